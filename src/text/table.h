// The console table in which every board is shown.
#pragma once

#include "board/board.h"
#include "text/report.h"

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

// One field width for every number of the table, column numbers included.
std::int32_t largura_campo(const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// Both return 0, or the errno of a failed write.
int linha_horizontal(std::int32_t tracos, std::int32_t n, std::FILE *saida);
int imprima_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::FILE *saida);
// The same table into the console, where a failed write is told and stops its output.
void mostre_matriz(Console &con, const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// A table of any size, row by row through buf: room for a rule and a row of n cells of the
// widest field (bytes_da_tabela_grande). Its text goes to con when con is not null, else to
// saida; returns 0, or the errno of a failed write on saida.
std::size_t bytes_da_tabela_grande(std::int32_t n);
int escreva_tabela_grande(const Tabuleiro &tab, std::int32_t m, std::int32_t n, char *buf,
                          Console *con, std::FILE *saida);

// The pieces of a table's text, shared with the kept table (live_table.h).

// Fields of up to this width fit, with "| " and the trailing space, in one 8-byte store.
inline constexpr std::int32_t LARGURA_CURTA = 5;

std::int32_t digitos(std::int64_t h);
// The width that v alone asks for: the digits of v, or of -10 x v when it is negative.
std::int32_t largura_de(std::int32_t v);
// 0 to 9 never ask for more than the column numbers do.
inline bool pequeno(std::int32_t v)
{
    return static_cast<std::uint32_t>(v) <= 9;
}

// Each writes at p and returns the end of what it wrote.
char *formate_regua(char *p, std::int32_t tracos, std::int32_t n);
// "| %*d " for a value that fits the width w; writes 16 bytes, of which the cell keeps w + 3.
char *formate_celula(char *p, std::int32_t v, std::int32_t w);
// Column numbers never exceed n - 1, which the width always holds.
char *formate_cabecalho(char *p, std::int32_t w, std::int32_t n, const Cache &c);
// "%3d " of the row number i, the cells (those outside tr are 0, copied from zeros) and "|\n".
char *formate_linha(char *p, const std::int32_t *linha, std::int32_t n, Trecho tr, std::int32_t w,
                    const char *zeros, const Cache &cache, std::int32_t i);

// The cell texts "| %*d " of 0 .. limite - 1, each padded to 8 bytes; limite stays 0 for
// fields too wide for them.
void prepare_cache(Cache &c, std::int32_t w);
// A row of n zero cells.
void formate_zeros(char *p, std::int32_t n, std::int32_t w, const Cache &c);
