// The initial configuration: m, n, then "row column value" triples up to the row number -1.
#pragma once

#include "engine/board.h"

#include <cstdio>

// Prints the banner on saida, then reads from entrada into tab, m and n. Returns false, having
// told erros why (unless it is null), when the input cannot be run. Messages name the file
// nome, or only the line when it is null (standard input).
bool leia_configuracao_inicial(Tabuleiro &tab, std::int32_t &m, std::int32_t &n, std::FILE *entrada,
                               std::FILE *saida, std::FILE *erros, const char *nome = nullptr);
