// One plain PGM frame per instant, in a directory of the user's choice.
#pragma once

#include "engine/board.h"
#include "input/options.h"
#include "output/report.h"

#include <cstddef>

// The header, 128 rows of 128 grays of up to 4 characters and their newlines, plus slack.
inline constexpr std::size_t TAM_IMAGEM_MAX = 32 + DIM_MAX * (DIM_MAX * 4 + 1) + 16;
inline constexpr std::int32_t CACHE_CINZAS = 256;

// The gray scale of a run: how grains become grays, and the text "%d " of the gray of 0 ..
// CACHE_CINZAS - 1 grains (the gray in the low 4 bytes, the length above them). A run never
// changes its total, so the run makes its scale once.
struct Escala {
    TipoEscala tipo;
    double media;
    std::uint64_t texto[CACHE_CINZAS];
    std::uint64_t por_cinza[256]; // the same text by gray, for larger counts
};

// The gray of a cell holding v grains on a board whose mean is media.
std::int32_t cinza(std::int32_t v, double media);
// The gray of v grains on the fixed scale that shows a pile's structure.
std::int32_t cinza_por_graos(std::int32_t v);

void prepare_escala(Escala &e, TipoEscala tipo, std::int64_t total, std::int32_t m, std::int32_t n);

// Formats the whole file into buf (TAM_IMAGEM_MAX bytes); returns its length. trechos, the
// occupied span of every row, is found when null.
std::size_t formate_imagem(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                           const Escala &e, const Trecho *trechos);

void nomeie_imagem(char (&nome)[32], std::int32_t instante);

// Create or overwrite the frame of the instant in the working directory; return 0, or the
// errno of what failed.
int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// The frames of one run: where they go, their scale and how their writing went.
struct Quadros {
    bool ativos;          // false: no frame is written
    int dir;              // descriptor of the frame directory
    const char *nome_dir; // as the user gave it; null for the working directory
    Escala escala;
    std::int64_t falhos; // 64-bit: a long run in a read-only directory fails every frame
    std::int32_t ultimo; // the number of the last frame written, -1 before the first
};

// Creates the directory (and its parents) when missing and opens it; false, having told
// erros, when it cannot. Without a directory the frames go into the working one.
bool prepare_quadros(Quadros &q, const Opcoes &op, std::FILE *erros);

// Writes the frame of the instant, tells the first failure and counts the others.
void grave_quadro(Quadros &q, Console &con, std::int32_t instante, const Tabuleiro &tab,
                  std::int32_t m, std::int32_t n, const Trecho *trechos);

// Tells how the frames went: the count of failures, and frames of an earlier, longer run left
// after the last one. Returns true when every frame was written.
bool conclua_quadros(Quadros &q, Console &con);
