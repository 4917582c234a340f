// The stable pile's legal topplings by blocks of the board that settle on their own, on threads.
#pragma once

#include "step/stable_sweep.h"

#include <csignal>
#include <cstdint>

// What a settling by blocks did.
struct PorBlocos {
    bool feito;            // the firings are in p; false: p untouched (the sweeps do it all)
    bool parou;            // a stop was asked
    std::int64_t disparos; // firings made
};

// Legal topplings of p's cells until every cell that may fire here is stable: on the closed
// border only the inner cells fire (the board's edge cells, with other thresholds, are left to
// the sweeps that follow), on the open one every cell. Counts and the marks of cells fired are
// brought up to date (the rows' dirty spans are not: every row may now hold work). Not done
// (nothing changed) when the values could leave 32 bits, the memory cannot be had, or the counts
// came out wrong modulo 2^32.
PorBlocos assente_monte(MonteEstavel<std::int32_t> &p, std::int32_t fios,
                        const volatile std::sig_atomic_t *parada);
