// The table of a run's instants, kept from one instant shown to the next.
#pragma once

#include "text/report.h"
#include "text/table.h"

// The table of a run's instants, kept from one instant shown to the next: a row whose cells
// and field width did not change has the same text, so only changed cells are formatted again.
// Against formatting every table whole: 1.31 of the wall time on W into a file on disk, 1.21
// into tmpfs, 1.15 on the 32768-grain pile into tmpfs (bench/ablacao).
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

void prepare_tabela_viva(TabelaViva &t);

// The table of the board on con, formatting again only the columns mudou[i] of each row i
// (all of them the first time, or when the width changes). Every live cell outside ocupada
// must be 0.
void mostre_tabela(TabelaViva &t, Console &con, const Tabuleiro &tab, std::int32_t m,
                   std::int32_t n, const Trecho *mudou, const Caixa &ocupada);
