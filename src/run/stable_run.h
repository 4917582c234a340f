// A run that shows the stable pile alone, found without its instants (--estavel).
#pragma once

#include "run/execution.h"

// Replaces tab by its stable pile and shows it as a run shows its last instant: the table, the
// one frame, the summary with the counts that do not depend on the order of the topplings.
void simule_estavel(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex);
