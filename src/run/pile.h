// A driven run's pile on its own cells, and one grain's avalanche on it in synchronous instants.
#pragma once

#include "board/board.h"
#include "step/avalanche.h"

#include <csignal>
#include <cstdint>
#include <vector>

// The pile of a driven run and what each grain's avalanche leaves on it.
struct Monte {
    Tabuleiro tab{nullptr, 0, 0};
    std::int32_t m = 0, n = 0;
    Memoria mem_marca, mem_inst, mem_visto;
    Tabuleiro marca{nullptr, 0, 0}; // the last grain in which each cell toppled; -1: never
    Tabuleiro inst{nullptr, 0, 0};  // the instant of its first toppling in that grain
    Tabuleiro visto{nullptr, 0, 0}; // holds selo for cells already listed in this instant
    std::int32_t selo = 0;
    std::vector<std::int64_t> lista, proxima; // cells i x n + j that topple now, next
    std::vector<Trecho> mudou;                // per row: columns changed since the last table shown
    Borda borda = Borda::fechada; // aberta: every threshold 4, grains past the edge lost
    // The block search's copies of the pile and its marks, to go back to when a block turns out
    // too many.
    Memoria mem_copia, mem_copia_marca;
    Tabuleiro copia{nullptr, 0, 0};
    Tabuleiro copia_marca{nullptr, 0, 0};
};

// The pile's own boards, for tab of m x n, and room for every cell in both lists (so that no
// instant allocates); false when the memory cannot be had.
bool prepare_monte(Monte &mt, Tabuleiro tab, std::int32_t m, std::int32_t n);

// Settles the grain just dropped on (i, j), or with i < 0 the configuration read (every cell
// may topple), in synchronous instants as the run does, stopping at the first instant by
// which every cell has toppled in it, at the limit (-1: none) or at a stop asked by parada.
Avalanche derrube(Monte &mt, std::int32_t gota, std::int32_t i, std::int32_t j, std::int32_t limite,
                  const volatile std::sig_atomic_t *parada);
