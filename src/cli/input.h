// The configuration of a run: read, or with --identidade computed from the dimensions read.
#pragma once

#include "cli/reader.h"
#include "run/options.h"

#include <csignal>

// Into tab (m x n): a board of automatic storage, or one allocated in mem beyond DIM_MAX a
// side; false, told on erros, when the input is bad or the memory cannot be had. The identity
// takes a while: the stop signals are captured before it (parada set, when still null), and a
// stop during it gives false with nothing told.
bool leia_entrada(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n, Fonte &f,
                  const Opcoes &op, std::FILE *erros, const volatile std::sig_atomic_t *&parada);
