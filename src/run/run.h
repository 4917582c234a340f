// A whole run: steps until the pile settles, every cell has toppled or the user's limit is
// reached, then the summary.
#pragma once

#include "board/board.h"
#include "run/execution.h"
#include "step/step.h"

#include <csignal>

// Fills ativ for the configuration read: 0 where a cell is already unstable (at its number of
// neighbours on the closed border, at 4 on the open one), -1 elsewhere. Returns how many cells
// got 0.
std::int64_t prepare_ativacao(const Tabuleiro &tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                              Borda borda = Borda::fechada);

// Whether instant 0 is shown: always, but with -a 0 or --desde where it is shown only as the
// last one.
bool mostra_o_inicio(const Opcoes &op);

// Works out and allocates what a run of an m x n board needs, before it starts; false, having
// told why, when the memory cannot be had.
bool reserve_execucao(Execucao &ex, const Tabuleiro &tab, std::int32_t m, std::int32_t n);
// The bytes reserve_execucao has yet to allocate for m x n: 0 up to DIM_MAX a side and when
// they are held already.
std::size_t bytes_a_reservar(const Execucao &ex, std::int32_t m, std::int32_t n);

// On return tab holds the last state computed.
void simule(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex);
