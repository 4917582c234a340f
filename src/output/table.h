// The console table in which every board is shown.
#pragma once

#include "engine/board.h"
#include "output/report.h"

#include <cstdio>

// A row's text: "%3d ", 128 cells of the widest field (11 + 3), "|\n", and slack for the cell
// writers, which store a few bytes past their cell.
inline constexpr std::size_t TAM_LINHA_MAX = 4 + DIM_MAX * 14 + 2 + 16;
// The widest field: -10 x -2147483648 has 11 digits.
inline constexpr std::int32_t LARGURA_MAXIMA = 11;
// Small values, and every column number, get their cell text from a per-width cache.
inline constexpr std::int32_t CACHE_CELULAS = DIM_MAX;

struct Cache {
    std::int32_t limite; // values below it have their text here
    std::uint64_t texto[CACHE_CELULAS];
};

// The table of a run's instants, kept from one instant shown to the next: a row whose cells
// and field width did not change has the same text, so only changed cells are formatted again.
struct TabelaViva {
    std::int32_t w; // the field width of the rows' text; -1 before the first table
    bool avx2;      // the processor compares eight cells at a time
    std::int32_t larguras[LARGURA_MAXIMA + 1]; // how many cells ask for each width (of 2 up)
    Cache cache;
    std::size_t tam_cabecalho;
    std::size_t tam_regua;
    std::size_t tam_linha; // every row's text has the same length
    char cabecalho[TAM_LINHA_MAX];
    char regua[TAM_LINHA_MAX];
    char zeros[TAM_LINHA_MAX]; // a row of zero cells
    std::uint64_t mascara;     // the first w + 3 bytes of 8, for a cell stored in place
    char linhas[DIM_MAX][TAM_LINHA_MAX];
    std::int32_t visto[DIM_MAX][DIM_MAX]; // the values the rows' text shows
};

// One field width for every number of the table, column numbers included.
std::int32_t largura_campo(const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// Both return 0, or the errno of a failed write.
int linha_horizontal(std::int32_t tracos, std::int32_t n, std::FILE *saida);
int imprima_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::FILE *saida);

void prepare_tabela_viva(TabelaViva &t);

// The table of the board on con, formatting again only the columns mudou[i] of each row i
// (all of them the first time, or when the width changes). Every live cell outside ocupada
// must be 0.
void mostre_tabela(TabelaViva &t, Console &con, const Tabuleiro &tab, std::int32_t m,
                   std::int32_t n, const Trecho *mudou, const Caixa &ocupada);
