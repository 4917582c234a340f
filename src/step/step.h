// One synchronous toppling step.
#pragma once

#include "board/board.h"

// What the step carries from one instant to the next. Only a cell whose value changed can
// have turned unstable, and none changes outside the topplings and their neighbours: so each
// step looks only at the box of cells the last one changed.
struct Passo {
    // -1 where a cell topples in the step under way, 0 elsewhere and between steps; one zero
    // of padding on every side, so that the end cells' neighbours need no test.
    alignas(64) std::int32_t tomba[DIM_MAX + 2][DIM_MAX + 2];
    std::int32_t grau_coluna[DIM_MAX]; // a cell's threshold counted along its row only
    std::int32_t grau_linha[DIM_MAX];  // and along its column only
    Caixa mexida;  // cells changed by the last step (every cell before the first)
    Caixa ocupada; // outside it every live cell is 0
};

// Before the first step of a board.
void prepare_passo(Passo &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                   Borda b = Borda::fechada);

// Advances tab from `instante` to `instante` + 1 and records first topplings in ativ. Returns
// how many cells toppled; novas gets how many of them toppled first.
std::int32_t espalhe(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int32_t &novas, Passo &p);
