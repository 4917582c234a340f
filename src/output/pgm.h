// One plain PGM frame per instant.
#pragma once

#include "engine/board.h"

#include <cstddef>

// The header, 128 rows of 128 grays of up to 4 characters and their newlines, plus slack.
inline constexpr std::size_t TAM_IMAGEM_MAX = 32 + DIM_MAX * (DIM_MAX * 4 + 1) + 16;

// The gray of a cell holding v grains on a board whose mean is media.
std::int32_t cinza(std::int32_t v, double media);

// Formats the whole file into buf (TAM_IMAGEM_MAX bytes); returns its length.
std::size_t formate_imagem(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n);

void nomeie_imagem(char (&nome)[32], std::int32_t instante);

// Creates or overwrites the frame of the instant; returns 0, or the errno of what failed.
int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n);
