// The stable pile's unfirings of whole sets of cells, searched first among the last set.
#pragma once

#include "step/stable_sweep.h"

#include <csignal>
#include <cstdint>
#include <vector>

// The last set of cells unfired (none yet when dentro is empty): rows [i0, i1) and columns
// [j0, j1) hold it, dentro marks its cells in that box with one cell of margin, rows first.
struct UltimaQueima {
    std::int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    std::vector<std::uint8_t> dentro;
};

// As queime, but the set is searched first among the cells of ultima, where it is most often
// found again one ring thinner (any set that can be unfired keeps the counts above the true
// ones); only when none is there is every fired cell searched, so that 0 still means that no
// set can be unfired. ultima becomes the set unfired.
template <class V>
std::int64_t queime_a_partir_de(MonteEstavel<V> &p, const volatile std::sig_atomic_t *parada,
                                UltimaQueima &ultima);
