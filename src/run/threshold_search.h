// The threshold of -G 0 on one cell: from the class of the pile, else by blocks of grains bisected.
#pragma once

#include "run/pile.h"
#include "step/relax.h"

#include <csignal>
#include <cstdint>

// The block search's copies; false when the memory cannot be had. Kept once made.
bool reserve_blocos(Monte &mt);

// The pile settled after k grains on one cell does not depend on how they were added: so the
// first grain after which it never settles is found in blocks, bisecting between the counts
// that bound it (a pile of fewer grains than the board has edges always settles; one of more
// than 2 x edges - cells never does). On return the pile holds that grain's predecessors,
// settled, and marca the last block in which each cell toppled.
struct Limiar {
    std::int64_t gota;          // the first grain that never settles
    std::int64_t espalhamentos; // of the grains before it
    bool parada;
};
// Whether the blocks' values fit the cells: otherwise grains go one at a time.
bool cabe_em_blocos(const Tabuleiro &tab, std::int32_t m, std::int32_t n);
// assentadas follows the grains known to settle; on a stop the pile is left as it was after
// them, settled (Limiar::parada).
Limiar ache_limiar(Monte &mt, std::int32_t i, std::int32_t j, Equipe &equipe,
                   const volatile std::sig_atomic_t *parada, std::int64_t &assentadas);
