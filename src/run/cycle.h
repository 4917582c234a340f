// The cycle a pile that never settles falls into, found by Brent's method (a few boards,
// whatever the period, and no history kept), and on bytes with checkpoints.
#pragma once

#include "board/board.h"
#include "step/relax.h"

#include <csignal>
#include <cstdint>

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

// What the search on bytes found, from the instant it was given.
struct CicloAchado {
    std::int64_t periodo;
    std::int64_t transiente;
    std::int64_t espalhamentos; // of the instants stepped after the one given
    std::int32_t instante;      // of the configuration left: where Brent's search detects the
                                // cycle, or where a stop or the counter's end came
    bool achado;                // false: stopped, or the counter's end (instante INT32_MAX)
};

// The same answer as the search above and ache_transiente, for a closed-border pile held in
// agora at instant instante of a run whose instant 0 is inicio, with no limit on the instants:
// the period, the transient, and agora left as Brent's search would leave it, with its
// instant and topplings. Steps on bytes, with the comparison in the step; the tortoise is
// set down every max(64, t / 8) instants and kept as a checkpoint, and the transient is found
// by bisection over the checkpoints. False when the pile does not fit bytes or the memory
// cannot be had: then nothing was done.
bool ache_ciclo_em_bytes(const Tabuleiro &inicio, Tabuleiro agora, std::int32_t m, std::int32_t n,
                         std::int32_t instante, const volatile std::sig_atomic_t *parada,
                         CicloAchado &r);
