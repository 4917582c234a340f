// The listed cells of a large board read from text in memory, in line-aligned pieces on threads.
#pragma once

#include "board/board.h"

#include <cstddef>
#include <cstdint>

// Reads texto (what follows the dimensions) into tab, zeroed, m x n, on `linhas` threads, in
// pieces cut at line ends. True only when the text is plain: "row column value" triples of
// decimal numbers, none cut by a piece's end, each cell listed after the one before it (row by
// row, then column by column) and inside the board, whitespace and # comments between them, up
// to the -1 that ends the list, positive values summing to no more than INT32_MAX. Otherwise
// false, tab then holding anything: the serial reader reads it again from the start, and says
// what it finds exactly as it always does.
bool leia_casas_em_paralelo(const char *texto, std::size_t tam, Tabuleiro tab, std::int32_t m,
                            std::int32_t n, std::int32_t linhas);
