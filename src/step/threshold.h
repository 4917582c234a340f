// The first grain after which a pile on the closed box never settles, decided from the class
// of each candidate pile, and the settled pile of the grains before it, exact.
#pragma once

#include "board/board.h"

#include <csignal>
#include <cstdint>
#include <vector>

struct LimiarPelaClasse {
    std::int64_t gota;          // the first grain that never settles; 0: not computed this way
    std::int64_t espalhamentos; // topplings of the grains before it, as they fall one by one
    bool parada;                // a stop was asked: tab is as it came
};

// tab, a stable pile of the closed m x n box, gets grains on (i, j): lo of them are known to
// settle, hi never. Whether k grains settle depends only on the class of the pile (the piles
// that firings, legal or not, lead to): each test starts from the k grains already spread by
// the box's potential, which settles in a few sweeps. On return (gota > 0) tab holds the pile
// of gota - 1 grains settled, and marca holds selo where a cell toppled in them. gota is 0
// when the values would not fit 32 bits or the memory cannot be had: nothing was changed. On a
// stop tab holds the pile of the assentadas grains the tests have shown to settle, settled.
LimiarPelaClasse ache_limiar_pela_classe(Tabuleiro tab, Tabuleiro marca, std::int32_t selo,
                                         std::int32_t m, std::int32_t n, std::int32_t i,
                                         std::int32_t j, std::int64_t lo, std::int64_t hi,
                                         const volatile std::sig_atomic_t *parada,
                                         std::int64_t &assentadas);

// The potential of one grain on (i, j) of the closed m x n box, the board's mean taken away:
// L phi = delta(i, j) - 1 / (m n), with L the box's Laplacian, phi of mean 0, row by row.
// By the cosine transform of the box (its eigenvectors), in doubles. False when a stop was
// asked (parada, when not null, is read between rows).
bool potencial_de_um_grao(std::vector<double> &phi, std::int32_t m, std::int32_t n, std::int32_t i,
                          std::int32_t j, const volatile std::sig_atomic_t *parada = nullptr);

// The same potential on the cells of rows i0 .. i1 - 1 and columns j0 .. j1 - 1 only (row by row),
// without the tables of the whole box: its cost is m n (j1 - j0) + (i1 - i0) (j1 - j0) m.
void potencial_perto_do_grao(std::vector<double> &phi, std::int32_t m, std::int32_t n,
                             std::int32_t i, std::int32_t j, std::int32_t i0, std::int32_t i1,
                             std::int32_t j0, std::int32_t j1);

// The odometer u of the settling of a pile eta of the closed box, from any w >= 0 (row by
// row) with s = eta - L w stable: every such w is >= u (the least action principle), and while
// it is not u the cells where w - u is largest can be unfired (w - 1 there) leaving the pile
// stable. So w comes down to u by unfiring, each time, the largest such set of cells (found as
// the burning test finds the cells that burn); on return w is u and s the settled pile.
void desca_ao_odometro(std::vector<std::int64_t> &w, std::vector<std::int32_t> &s, std::int32_t m,
                       std::int32_t n);
