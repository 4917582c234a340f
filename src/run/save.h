// The final board written whole into the file of --salve: .npy, or the input's own text.
#pragma once

#include "run/execution.h"

// When ex.op.salve names a file, writes tab (m x n) there: as numpy's .npy (int32, C order)
// when the name ends in .npy, else as a configuration the program reads, headed by a comment
// of descricao. The file appears whole or not at all. False, told on the console (and the run's
// status then 1), when it cannot be written.
bool salve_o_tabuleiro(const Tabuleiro &tab, std::int32_t m, std::int32_t n, const char *descricao,
                       Execucao &ex);
