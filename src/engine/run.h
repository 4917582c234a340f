// A whole run: steps until the pile settles or every cell has toppled, then the summary.
#pragma once

#include "engine/board.h"
#include "output/report.h"

// Fills ativ for the configuration read: 0 where a cell is already unstable, -1 elsewhere.
// Returns how many cells got 0.
std::int32_t prepare_ativacao(const Tabuleiro &tab, Tabuleiro &ativ, std::int32_t m,
                              std::int32_t n);

// On return tab holds the last state shown.
void simule(Tabuleiro &tab, std::int32_t m, std::int32_t n, Execucao &ex);
