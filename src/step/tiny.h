// The tiny boards' step: up to MIUDO_COLUNAS columns in 16-bit cells, a row in one vector.
#pragma once

#include "step/kernel.h"

// Tiny boards: at most MIUDO_COLUNAS columns, one 16-bit cell a column, a row in one vector.
// 16 bits hold every value a run reaches from cells that fit them: a toppling cell ends between
// 0 and where it began, a stable one holds less than 4 and gains at most 4, so that no cell
// leaves [min(smallest, 0), max(largest, 7)]. They are checked on every call all the same, and a
// board that does not fit is stepped as any other.
constexpr std::int32_t MIUDO_MIN = -32768;
constexpr std::int32_t MIUDO_MAX = 32767;

// The marks of a row, 2 bits a column (as the vector's byte mask gives them).
SEMPRE_EM_LINHA std::uint32_t bits_da_coluna(std::int32_t j)
{
    return 3U << (2 * j);
}

// First topplings of row i from its marks: the pending bits say which cells still hold -1.
// Returns how many.
inline std::int32_t ative_miudas(Passo &p, Tabuleiro ativ, std::int32_t i, std::uint32_t marcas,
                                 std::int32_t instante)
{
    std::uint32_t novas = marcas & p.pendentes_miudos[i];
    p.pendentes_miudos[i] &= ~novas;
    std::int32_t *linha = ativ[i];
    std::int32_t k = 0;
    while (novas != 0) {
        linha[__builtin_ctz(novas) / 2] = instante;
        novas &= novas - 1;
        novas &= novas - 1;
        k++;
    }
    return k;
}

// The row's part of the box of topplings, and its first topplings.
SEMPRE_EM_LINHA void anote_linha_miuda(Passo &p, Tabuleiro ativ, std::int32_t i,
                                       std::uint32_t marcas, std::int32_t instante, Achado &a)
{
    if (marcas == 0)
        return;
    a.caixa.i0 = a.caixa.i1 == 0 ? i : a.caixa.i0;
    a.caixa.i1 = i + 1;
    if ((marcas & p.pendentes_miudos[i]) != 0)
        a.novas += ative_miudas(p, ativ, i, marcas, instante);
}

// The columns of the cells that toppled, from the OR of the rows' marks.
inline void feche_caixa_miuda(std::uint32_t colunas, Achado &a)
{
    if (colunas == 0) {
        a.caixa = {0, 0, 0, 0};
        return;
    }
    a.caixa.j0 = __builtin_ctz(colunas) / 2;
    a.caixa.j1 = (31 - __builtin_clz(colunas)) / 2 + 1;
}

// What several steps found: their sums, the last step's topplings and box, and the box of every
// cell that toppled in any of them.
struct Varios {
    std::int64_t tombos;
    std::int64_t novas;
    std::int64_t ultimos;
    Caixa ultima;
    Caixa todas;
};

// Before a tiny board's first step: which cells of ativ are still -1.
void conte_pendentes_miudos(Passo &p, const Tabuleiro &ativ);

// One step of the area's rows, by the Passo's kernel; false, with nothing written, when a value
// does not fit 16 bits.
bool passe_miudo(Tabuleiro tab, Tabuleiro ativ, Passo &p, const Caixa &area, std::int32_t instante,
                 Achado &a);
bool passe_miudo_simples(Tabuleiro tab, Tabuleiro ativ, Passo &p, const Caixa &area,
                         std::int32_t instante, Achado &a);

// Up to `instantes` steps at one go (see varios_miudos_avx2); 0 where a value does not fit.
std::int32_t varios_miudos_simples(Tabuleiro tab, Tabuleiro ativ, Passo &p, std::int32_t instante,
                                   std::int32_t instantes, std::int64_t novas_ate, Varios &r);

#ifdef AREIA_X86
bool passe_miudo_avx2(Tabuleiro tab, Tabuleiro ativ, Passo &p, const Caixa &area,
                      std::int32_t instante, Achado &a);
// Steps of a tiny board one after the other with its cells kept in 16-bit vectors, read once
// and written once: at most `instantes` steps, ending after one where nothing toppled or after
// the one where the first topplings reach novas_ate. Returns the steps done, 0 (with nothing
// written) when a value does not fit 16 bits.
std::int32_t varios_miudos_avx2(Tabuleiro tab, Tabuleiro ativ, Passo &p, std::int32_t instante,
                                std::int32_t instantes, std::int64_t novas_ate, Varios &r);
#endif
