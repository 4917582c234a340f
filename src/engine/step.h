// One synchronous toppling step.
#pragma once

#include "engine/board.h"
#include "output/report.h"

// Advances tab from `instante` to `instante` + 1, records first topplings in ativ, and shows the
// new instant. Returns how many cells toppled; novas gets how many of them toppled first.
std::int32_t espalhe(Tabuleiro &tab, Tabuleiro &ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int32_t &novas, Execucao &ex);
