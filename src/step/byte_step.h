// The synchronous step of a closed-border pile held as bytes, compared as it goes with
// another board.
#pragma once

#include "board/board.h"

#include <cstddef>
#include <cstdint>

// (m + 2) rows of n + 2 bytes: each cell holds its grains plus 4 - its threshold, so every
// threshold is 4 and a toppling takes 4; before each step the pads copy the cells beside
// them, so that a border cell's grains toward a missing neighbour come back to it. Its values
// stay within what it started with and 0..7, so any pile of -128..127 once folded fits.
struct PilhaDeBytes {
    std::int8_t *c;
    std::int32_t m, n;
};

std::size_t bytes_da_pilha(std::int32_t m, std::int32_t n);

// Whether every cell of tab, folded, fits a byte.
bool cabe_na_pilha(const Tabuleiro &tab, std::int32_t m, std::int32_t n);
void para_a_pilha(const Tabuleiro &tab, PilhaDeBytes p);
void da_pilha(const PilhaDeBytes &p, Tabuleiro tab);
void copie_pilha(const PilhaDeBytes &de, PilhaDeBytes para);
bool pilhas_iguais(const PilhaDeBytes &a, const PilhaDeBytes &b);

// One instant from de into para; returns the topplings. igual tells whether para came out as
// modelo (not compared when modelo.c is null).
std::int64_t passe_pilha(PilhaDeBytes de, PilhaDeBytes para, const PilhaDeBytes &modelo,
                         bool &igual);
