// One grain's avalanche after another on a stable pile held as bytes, ringed by pad cells.
#pragma once

#include "board/board.h"

#include <csignal>
#include <cstdint>

enum class FimDaGota { assentou, nunca_assenta, limite, parada, contador };

// The run of one grain, as a run of its own whose instant 0 is the pile with the grain on it.
struct Avalanche {
    std::int64_t espalhamentos;
    std::int32_t instantes; // in which some cell toppled
    std::int32_t instante;  // where the grain's run ended, as a run's summary counts
    std::int64_t area;      // distinct cells that toppled
    FimDaGota fim;
};

// Before each instant of a grain's run: whether it ends there, on a stop asked or at the end
// of the instants' counter (a.fim says which).
inline bool acaba_antes_do_instante(Avalanche &a, const volatile std::sig_atomic_t *parada)
{
    if (parada != nullptr && *parada != 0)
        a.fim = FimDaGota::parada;
    else if (a.instante == INT32_MAX)
        a.fim = FimDaGota::contador;
    else
        return false;
    return true;
}

// After an instant's topplings: whether the run ends there, every cell of the closed box having
// toppled in it (on the open border every pile settles: that tells nothing), or at the limit.
inline bool acaba_depois_do_instante(Avalanche &a, std::int64_t casas, Borda borda,
                                     std::int32_t limite)
{
    if (a.area == casas && borda == Borda::fechada) {
        a.fim = FimDaGota::nunca_assenta;
        return true;
    }
    return a.instante == limite;
}

// A stable pile plus one grain stays within 0..7 where it is not negative, so a byte holds a
// cell. On the closed border each cell holds its grains plus 4 - its threshold: every
// threshold is then 4; a toppling takes the cell's own threshold, and gives a grain to each
// side: what falls past the edge lands on the pads, as the open border's grains do. The pads start
// very negative and are set back before they could reach 4, so they never topple. The area needs to
// know whether a cell already toppled in this grain: a byte per cell holds the grain's number
// within a window of 255 grains (0: none in it), folded into the marks when the window moves on;
// the first instant is stored where the toppling is a cell's first, with no test, unless no one
// reads it.
struct MonteDeBytes {
    Bloco celulas; // std::int8_t, (m + 2) rows of largura
    Bloco selos;   // std::uint8_t per cell: its last grain in the window, from 1; 0: none
    Bloco quedas;  // std::uint8_t per cell: what a toppling takes from it
    Bloco marcas;  // std::int32_t per cell: its last grain before the window, -1: none
    Bloco inicios; // std::int32_t per cell: the instant of its first toppling in that grain
    Bloco listas;  // two lists of std::int32_t cells, m x n each
    std::int32_t m = 0, n = 0;
    std::int32_t largura = 0;   // n + 2
    std::int32_t sujas = 0;     // instants since the pads were set back
    std::int64_t base = 0;      // the grain of selo 1
    bool guarda_inicios = true; // false when no one reads the first instants
    Borda borda = Borda::fechada;
};

// Whether an m x n pile can go to bytes: its cells numbered in 32 bits.
bool cabe_em_bytes(std::int32_t m, std::int32_t n);
// The pile's memory for m x n; false when it cannot be had.
bool reserve_monte_de_bytes(MonteDeBytes &b, std::int32_t m, std::int32_t n);

// Takes a stable pile and its marks (the last grain in which each cell toppled, -1 for none)
// and first instants; false, leaving them as they are, when some cell is too negative for a
// byte (or the pile is not stable).
bool carregue_bytes(MonteDeBytes &b, const Tabuleiro &tab, const Tabuleiro &marca,
                    const Tabuleiro &inst, Borda borda);
// Gives the pile, the marks and the first instants back.
void devolva_bytes(const MonteDeBytes &b, Tabuleiro tab, Tabuleiro marca, Tabuleiro inst);

// Drops grain number gota on (i, j) and settles it as the synchronous run does, stopping at
// the first instant by which every cell has toppled in it (closed border only), at the limit
// (-1: none) or at a stop asked by parada.
Avalanche solte_em_bytes(MonteDeBytes &b, std::int32_t gota, std::int32_t i, std::int32_t j,
                         std::int32_t limite, const volatile std::sig_atomic_t *parada);
