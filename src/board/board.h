// The board: a fixed-capacity grid of grain counts with a live top-left area.
#pragma once

#include <cstdint>

inline constexpr std::int32_t DIM_MAX = 128;

// Rows first; only the top-left m x n cells are live.
using Tabuleiro = std::int32_t[DIM_MAX][DIM_MAX];

// Number of orthogonal neighbours of (i, j) inside an m x n live area.
constexpr std::int32_t grau(std::int32_t i, std::int32_t j, std::int32_t m, std::int32_t n)
{
    return static_cast<std::int32_t>(j > 0) + static_cast<std::int32_t>(i > 0) +
           static_cast<std::int32_t>(i < m - 1) + static_cast<std::int32_t>(j < n - 1);
}

void zere_matriz(Tabuleiro &tab, std::int32_t m, std::int32_t n);
void copie_matriz(const Tabuleiro &origem, Tabuleiro &destino, std::int32_t m, std::int32_t n);

// The columns [ini, fim) of a row outside which every live cell is 0; ini = n, fim = 0 when
// the whole row is 0. Most of a pile is empty, and every pass skips what is.
struct Trecho {
    std::int32_t ini;
    std::int32_t fim;
};
Trecho trecho_ocupado(const std::int32_t *linha, std::int32_t n);

// Rows [i0, i1) x columns [j0, j1); empty when i0 >= i1.
struct Caixa {
    std::int32_t i0, i1, j0, j1;
};

// The columns of row i inside the box: its occupied span when the box holds every nonzero
// cell of a board of n columns ({n, 0} for a row outside it).
constexpr Trecho trecho_na_caixa(const Caixa &c, std::int32_t i, std::int32_t n)
{
    return i >= c.i0 && i < c.i1 ? Trecho{c.j0, c.j1} : Trecho{n, 0};
}

// 64-bit so that no board, however negative its cells, can overflow the sum.
std::int64_t total_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n);
