// The identity of the sandpile group of a board with the open border: the one recurrent
// board that, added to any recurrent board and settled, gives that board back.
#pragma once

#include "board/board.h"

#include <csignal>
#include <cstdint>

// How a computation went, for the benchmark.
struct ContasDaIdentidade {
    std::int32_t niveis;     // boards computed, from the coarsest up
    std::int32_t tentativas; // settlings, retries with a larger margin included
    std::int64_t rodadas;    // settlings of a block, in every settling
    std::int64_t disparos;   // firings of every settling
};

// e gets the identity of the m x n board (1 to DIM_LIMITE a side), computed with up to fios
// threads (0: one per processor) and certified recurrent. False when the memory cannot be had,
// or when parada (read between the settlings' rounds, when not null) asked to stop.
bool calcule_identidade(Tabuleiro e, std::int32_t m, std::int32_t n, std::int32_t fios = 0,
                        ContasDaIdentidade *contas = nullptr,
                        const volatile std::sig_atomic_t *parada = nullptr);

// What the computation takes at most: the boards of every level (four at the finest, as many a
// quarter as large at each coarser one), the settling's copies of the finest and the burning
// test's.
std::size_t bytes_da_identidade(std::int32_t m, std::int32_t n);

// The same by the plain way, e = S(6 - S(6)) with S the settling and 6 the board of sixes,
// with no estimate: the yardstick of the fast way.
bool calcule_identidade_simples(Tabuleiro e, std::int32_t m, std::int32_t n, std::int32_t fios = 0);
