// What the step's kernels share: a band's findings, one step's work, the rows of marks, boxes.
#pragma once

#include "step/pool.h"
#include "step/step.h"

#include <algorithm>
#include <cstdint>

#define SEMPRE_EM_LINHA __attribute__((always_inline)) inline

#if defined(__x86_64__) || defined(__i386__)
#define AREIA_X86 1
#define AVX2 __attribute__((target("avx2")))
#endif

// Cells of padding before column 0 of a row of marks (and at least as many after the last):
// the marks left and right of a row's end cells need no test.
constexpr std::int32_t MARGEM = 16;
constexpr std::int32_t MAX_FAIXAS = GRUPO_MAX;

inline bool vazia(const Caixa &c)
{
    return c.i0 >= c.i1 || c.j0 >= c.j1;
}

inline Caixa una(const Caixa &a, const Caixa &b)
{
    if (vazia(a))
        return b;
    if (vazia(b))
        return a;
    return {std::min(a.i0, b.i0), std::max(a.i1, b.i1), std::min(a.j0, b.j0), std::max(a.j1, b.j1)};
}

// The box grown by one cell on every side, within the board.
inline Caixa com_vizinhos(const Caixa &c, std::int32_t m, std::int32_t n)
{
    return {std::max(0, c.i0 - 1), std::min(m, c.i1 + 1), std::max(0, c.j0 - 1),
            std::min(n, c.j1 + 1)};
}

// The box grown by d cells on every side, within the board.
inline Caixa cresca(const Caixa &c, std::int32_t d, std::int32_t m, std::int32_t n)
{
    return {std::max(0, c.i0 - d), std::min(m, c.i1 + d), std::max(0, c.j0 - d),
            std::min(n, c.j1 + d)};
}

inline bool dentro(const Caixa &a, const Caixa &b)
{
    return a.i0 >= b.i0 && a.i1 <= b.i1 && a.j0 >= b.j0 && a.j1 <= b.j1;
}

// The columns [j0, j1) of the first and last nonzero entry of v; j0 = j1 = 0 when none.
inline void ache_extremos(const std::int32_t *v, std::int32_t n, std::int32_t &j0, std::int32_t &j1)
{
    j0 = 0;
    while (j0 < n && v[j0] == 0)
        j0++;
    j1 = n;
    while (j1 > j0 && v[j1 - 1] == 0)
        j1--;
    if (j0 == j1)
        j0 = j1 = 0;
}

// What one band of rows found.
struct alignas(64) Achado {
    std::int64_t tombos;
    std::int64_t novas;
    Caixa caixa; // of the cells that toppled
};

// One step's work: the rows [inicio[k], inicio[k + 1]) of the box are band k's.
struct Trabalho {
    Tabuleiro tab{nullptr, 0, 0};
    Tabuleiro ativ{nullptr, 0, 0};
    Passo *p;
    Caixa area; // cells that may change: the last step's box grown by one
    std::int32_t instante;
    std::int32_t faixas;
    std::int32_t inicio[MAX_FAIXAS + 1];
    Achado achados[MAX_FAIXAS];
};

inline std::int32_t grau_da_linha(const Passo &p, std::int32_t i)
{
    if (p.borda == Borda::aberta)
        return 2;
    return static_cast<std::int32_t>(i > 0) + static_cast<std::int32_t>(i < p.m - 1);
}

inline std::int32_t *marcas_da_faixa(const Passo &p, std::int32_t k, std::int32_t qual)
{
    return p.marcas + (static_cast<std::int64_t>(k) * 4 + qual) * p.largura_marcas + MARGEM;
}

// Row 0: the marks of the row above the band; row 1: of the row below it.
inline std::int32_t *borda_da_faixa(const Passo &p, std::int32_t k, std::int32_t qual)
{
    return p.bordas + (static_cast<std::int64_t>(k) * 2 + qual) * p.largura_marcas + MARGEM;
}

inline const std::int32_t *zeros(const Passo &p)
{
    return p.zeros + MARGEM;
}
