// Boards in numpy's .npy format: a 2-D array of integers read as the configuration.
#pragma once

#include "cli/reader.h"

// The first byte of numpy's magic string, which no configuration in text can start with.
inline constexpr int PRIMEIRO_BYTE_NPY = 0x93;

// Reads the rest of an .npy file whose first byte was taken from f.entrada: its header, then
// its m x n values into tab (allocated in mem beyond DIM_MAX a side). False, told on erros,
// when the file is bad or its values cannot be a board.
bool leia_npy(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n, Fonte &f,
              std::FILE *erros);
