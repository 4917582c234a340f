// A batch: many configurations from one input, each simulated on its own, one after another.
#pragma once

#include "run/run.h"

#include <cstdio>

// Reads and runs every configuration of entrada (nome: its file, null for standard input)
// until the input ends, the first bad one (told with its number), the first failed write on
// standard output, or a stop signal (between two of them or inside one), after which the
// program dies by it. Returns the exit status.
int rode_lote(Execucao &ex, std::FILE *entrada, const char *nome);
