// Settling on the open border by blocks of the board, and the burning test of recurrence.
// Settling is abelian: any order of legal firings ends in the same board with the same firings
// per cell, so a cell holding v >= 4 grains fires floor(v / 4) times at once, and each block of
// rows x columns settles on its own, on whichever thread takes it, handing the grains that
// cross its edges to its neighbours: no thread waits for another but for work.
#pragma once

#include "board/board.h"

#include <csignal>
#include <cstdint>
#include <vector>

// What one settling did.
struct Assentamento {
    std::int64_t rodadas;  // settlings of a block (each until the block holds no 4 or more)
    std::int64_t disparos; // firings, every cell's summed
    bool parada;           // a stop came: the board is unfinished (every grain kept)
};

// Blocks of the board, 2^ORDEM - 2 cells a side: cache-sized (the cells and the odometer of
// one fit a core's second level), and many more than the threads, so that none waits for the
// slowest.
inline constexpr std::int32_t ORDEM_DO_LADRILHO = 7;

// Settles the m x n board v on the open border with up to fios threads (1 or more), adding
// each cell's firings to odometro unless odometro.c is null. Cells below 0 never fire; they
// only receive. The caller keeps every value within 32 bits (a cell never holds more than 3
// plus the most any cell held before), and every odometer, or reads the firings of this
// settling modulo 2^32 from an odometer of zeros. parada, when not null, is read by the
// calling thread between blocks' settlings.
Assentamento assente_aberto(Tabuleiro v, Tabuleiro odometro, std::int32_t m, std::int32_t n,
                            std::int32_t fios, const volatile std::sig_atomic_t *parada = nullptr);

// The same with blocks of 2^ordem - 2 cells a side, ordem 2 to 12 (the tests' small blocks).
Assentamento assente_em_ladrilhos(Tabuleiro v, Tabuleiro odometro, std::int32_t m, std::int32_t n,
                                  std::int32_t fios, std::int32_t ordem,
                                  const volatile std::sig_atomic_t *parada = nullptr);

// The memory a settling of an m x n board takes beyond the board's: the blocks' copies.
std::size_t bytes_do_assentamento(std::int32_t m, std::int32_t n);

// Whether c, stable (0 to 3 grains in every cell), is recurrent: one grain added to a border
// cell for each of its sides on the edge makes every cell fire exactly once and gives c back.
// False for a board with a cell outside 0 to 3; std::bad_alloc when the memory for the test
// cannot be had (taken for "not recurrent", it would send the identity into ever larger
// margins).
// sem_queimar, when not null, gets a byte a cell, row by row, 1 where the test did not fire the
// cell (every cell when the board is not stable): where a board is not recurrent.
bool eh_recorrente(const Tabuleiro &c, std::int32_t m, std::int32_t n,
                   std::vector<std::uint8_t> *sem_queimar = nullptr);

// Grains a border cell gets from that test: one for each of its sides on the edge.
constexpr std::int32_t lados_na_borda(std::int32_t i, std::int32_t j, std::int32_t m,
                                      std::int32_t n)
{
    return static_cast<std::int32_t>(i == 0) + static_cast<std::int32_t>(i == m - 1) +
           static_cast<std::int32_t>(j == 0) + static_cast<std::int32_t>(j == n - 1);
}
