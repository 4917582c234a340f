// The cycle a pile that never settles falls into, found by Brent's method: a few boards,
// whatever the period, and no history kept.
#pragma once

#include "board/board.h"
#include "step/relax.h"

#include <csignal>

struct BuscaDeCiclo {
    Memoria mem_tartaruga, mem_a, mem_b, mem_c;
    Tabuleiro tartaruga{nullptr, 0, 0}; // the configuration the later ones are compared with
    Tabuleiro a{nullptr, 0, 0}, b{nullptr, 0, 0}, c{nullptr, 0, 0}; // for the transient
    std::int64_t potencia;
    std::int64_t lambda; // instants since the tortoise was taken
    bool ativa;          // the tortoise has been taken
};

// The boards of a search for m x n; false when the memory cannot be had.
bool prepare_busca(BuscaDeCiclo &b, std::int32_t m, std::int32_t n);

// The search starts from the configuration now held.
void comece_busca(BuscaDeCiclo &b, const Tabuleiro &agora, std::int32_t m, std::int32_t n);

// After each instant of the run: returns the period when agora repeats a configuration of
// the cycle, 0 while none has.
std::int64_t avance_busca(BuscaDeCiclo &b, const Tabuleiro &agora, std::int32_t m, std::int32_t n);

// The transient once the period is known: the first instant of the run (whose instant 0 is
// inicio) whose configuration comes back periodo instants later. Steps from inicio again, on
// the search's own boards; -1 when parada asked to stop first.
std::int64_t ache_transiente(BuscaDeCiclo &b, const Tabuleiro &inicio, std::int32_t m,
                             std::int32_t n, std::int64_t periodo, Equipe &equipe,
                             const volatile std::sig_atomic_t *parada);
