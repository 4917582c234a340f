// One plain PGM frame: its text, and its file written whole.
#pragma once

#include "board/board.h"
#include "files/files.h"
#include "picture/scale.h"

#include <cstddef>

// The header, 128 rows of 128 grays of up to 4 characters and their newlines, plus slack.
inline constexpr std::size_t TAM_IMAGEM_MAX = 32 + DIM_MAX * (DIM_MAX * 4 + 1) + 16;
// Formats the whole file into buf (TAM_IMAGEM_MAX bytes); returns its length. trechos, the
// occupied span of every row, is found when null.
std::size_t formate_imagem(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                           const Escala &e, const Trecho *trechos);
void nomeie_imagem(char (&nome)[32], std::int32_t instante, Formato f = Formato::pgm);

// Create or overwrite the frame of the instant in the working directory; return 0, or the
// errno of what failed.
int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// Writes the frame file of the instant in the directory dir (a descriptor, or AT_FDCWD) whole,
// the way modo says; return 0, or the errno of what failed.
int grave_imagem(int dir, ModoArquivo modo, std::int32_t instante, const char *dados,
                 std::size_t tam);
