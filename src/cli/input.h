// The configuration of a run: read, or with --identidade computed from the dimensions read.
#pragma once

#include "cli/reader.h"
#include "run/options.h"

// Into tab (m x n): a board of automatic storage, or one allocated in mem beyond DIM_MAX a
// side; false, told on erros, when the input is bad or the memory cannot be had.
bool leia_entrada(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n, Fonte &f,
                  const Opcoes &op, std::FILE *erros);
