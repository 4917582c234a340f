// One synchronous toppling step.
#pragma once

#include "engine/board.h"

// What the step carries from one instant to the next: the occupied span of every row.
struct Passo {
    bool pronto;
    Trecho ocupado[DIM_MAX];
};

// Advances tab from `instante` to `instante` + 1 and records first topplings in ativ. Returns
// how many cells toppled; novas gets how many of them toppled first.
std::int32_t espalhe(Tabuleiro &tab, Tabuleiro &ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int32_t &novas, Passo &passo);
