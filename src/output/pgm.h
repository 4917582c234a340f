// One plain PGM frame per instant.
#pragma once

#include "engine/board.h"

#include <cstddef>

// The header, 128 rows of 128 grays of up to 4 characters and their newlines, plus slack.
inline constexpr std::size_t TAM_IMAGEM_MAX = 32 + DIM_MAX * (DIM_MAX * 4 + 1) + 16;
inline constexpr std::int32_t CACHE_CINZAS = 256;

// The gray scale of a board: its mean, and the text "%d " of the gray of 0 .. CACHE_CINZAS - 1
// grains (the gray in the low 4 bytes, the length above them). A run never changes its total,
// so the run makes its scale once.
struct Escala {
    double media;
    std::uint64_t texto[CACHE_CINZAS];
    std::uint64_t por_cinza[256]; // the same text by gray, for larger counts
};

// The gray of a cell holding v grains on a board whose mean is media.
std::int32_t cinza(std::int32_t v, double media);

void prepare_escala(Escala &e, std::int64_t total, std::int32_t m, std::int32_t n);

// Formats the whole file into buf (TAM_IMAGEM_MAX bytes); returns its length. trechos, the
// occupied span of every row, is found when null.
std::size_t formate_imagem(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                           const Escala &e, const Trecho *trechos);

void nomeie_imagem(char (&nome)[32], std::int32_t instante);

// Create or overwrite the frame of the instant; return 0, or the errno of what failed. The
// second takes the scale of a board whose total is known, and its spans if known.
int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n);
int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                   const Escala &e, const Trecho *trechos);
