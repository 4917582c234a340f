// The board: a fixed-capacity grid of grain counts with a live top-left area.
#pragma once

#include <cstddef>
#include <cstdint>

// Boards up to DIM_MAX x DIM_MAX live in automatic storage; larger ones, up to DIM_LIMITE a
// side, are allocated once, checked, before the run (aloque_tabuleiro).
inline constexpr std::int32_t DIM_MAX = 128;
inline constexpr std::int32_t DIM_LIMITE = 65535;

// The cells of a board in automatic storage, rows first.
using Casas = std::int32_t[DIM_MAX][DIM_MAX];

// A board: its cells row by row, `passo` cells from one row's start to the next's, `linhas`
// rows of capacity; only the top-left m x n cells are live. A view: copying it copies no cell.
struct Tabuleiro {
    std::int32_t *c;
    std::int64_t passo;  // also the capacity in columns
    std::int32_t linhas; // the capacity in rows

    Tabuleiro() : c(nullptr), passo(0), linhas(0) {}
    // NOLINTNEXTLINE(google-explicit-constructor): a board in automatic storage is a board
    Tabuleiro(Casas &k) : c(&k[0][0]), passo(DIM_MAX), linhas(DIM_MAX) {}
    // Read through a const view only: the cells are never written through it.
    // NOLINTNEXTLINE(google-explicit-constructor,cppcoreguidelines-pro-type-const-cast)
    Tabuleiro(const Casas &k)
        : c(const_cast<std::int32_t *>(&k[0][0])), passo(DIM_MAX), linhas(DIM_MAX)
    {
    }
    Tabuleiro(std::int32_t *cel, std::int64_t p, std::int32_t l) : c(cel), passo(p), linhas(l) {}
    std::int32_t *operator[](std::int64_t i) const { return c + i * passo; }
};

// Whether an m x n live area fits the board's capacity (and has cells).
constexpr bool cabe(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    return m > 0 && n > 0 && m <= tab.linhas && n <= tab.passo;
}

// Row stride of an allocated board of n columns: whole cache lines, and one line more, so that
// a vector step may read past the last column without leaving the row.
constexpr std::int64_t passo_para(std::int32_t n)
{
    return (static_cast<std::int64_t>(n) + 15) / 16 * 16 + 16;
}

// What happens at the edge. fechada: a cell's threshold is its number of neighbours, and it
// gives one grain to each. aberta: every threshold is 4, one grain to each side, and the
// grains given past the edge are lost.
enum class Borda { fechada, aberta };

inline const char *nome_da_borda(Borda b)
{
    return b == Borda::aberta ? "aberta" : "fechada";
}

// Number of orthogonal neighbours of (i, j) inside an m x n live area.
constexpr std::int32_t grau(std::int32_t i, std::int32_t j, std::int32_t m, std::int32_t n)
{
    return static_cast<std::int32_t>(j > 0) + static_cast<std::int32_t>(i > 0) +
           static_cast<std::int32_t>(i < m - 1) + static_cast<std::int32_t>(j < n - 1);
}

void zere_matriz(Tabuleiro tab, std::int32_t m, std::int32_t n);
void copie_matriz(const Tabuleiro &origem, Tabuleiro destino, std::int32_t m, std::int32_t n);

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

// Cells allocated once, 64-byte aligned, freed with the owner.
struct Memoria {
    std::int32_t *c = nullptr;
    std::size_t bytes = 0;
    bool mapeada = false; // pages mapped by aloque_tabuleiro, not malloc's
    Memoria() = default;
    Memoria(const Memoria &) = delete;
    Memoria &operator=(const Memoria &) = delete;
    ~Memoria();
};

// Bytes allocated once, 64-byte aligned, freed with the owner; p is null when none.
struct Bloco {
    void *p = nullptr;
    std::size_t bytes = 0;
    Bloco() = default;
    Bloco(const Bloco &) = delete;
    Bloco &operator=(const Bloco &) = delete;
    ~Bloco();
};

// At least bytes in b (kept when it already holds as many); false when they cannot be had.
bool reserve_bloco(Bloco &b, std::size_t bytes);

// A board of m x n cells (any size up to DIM_LIMITE) in mem, zeroed; false when the memory
// cannot be had.
bool aloque_tabuleiro(Memoria &mem, Tabuleiro &tab, std::int32_t m, std::int32_t n);
// Bytes that aloque_tabuleiro takes for m x n.
std::size_t bytes_do_tabuleiro(std::int32_t m, std::int32_t n);
