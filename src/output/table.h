// The console table in which every board is shown.
#pragma once

#include "engine/board.h"

#include <cstdio>

// One field width for every number of the table, column numbers included.
std::int32_t largura_campo(const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// Both return 0, or the errno of a failed write.
int linha_horizontal(std::int32_t tracos, std::int32_t n, std::FILE *saida);
int imprima_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::FILE *saida);
// The same, for a board whose occupied spans are known.
int imprima_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                   const Trecho (&trechos)[DIM_MAX], std::FILE *saida);

// Returns 0, or the errno of the failed write.
int escreva_tudo(std::FILE *saida, const char *dados, std::size_t tam);
