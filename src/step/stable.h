// The stable pile of any configuration and its order-free counts, found without its instants.
#pragma once

#include "board/board.h"

#include <csignal>
#include <cstdint>
#include <vector>

// What the stable pile's search found. The counts are those of any legal order of topplings
// (the abelian property): the synchronous run's own, whatever order was used here.
struct Estavel {
    std::int64_t espalhamentos; // topplings: the sum of every cell's count
    std::int64_t ativadas;      // cells that toppled at least once
    bool infinito;    // closed border: every cell toppled, so the pile never settles (the board
                      // and counts are then those of the moment it was seen, in this order)
    bool parada;      // a stop was asked: the board is not the answer
    bool sem_memoria; // the working boards could not be had: the board is untouched
    bool estouro;     // the topplings would pass 2^62: not counted, the board is not the answer
};

// How the counts of topplings are estimated before they are made exact.
enum class Estimativa {
    automatica, // from the pile of a quarter of the grains on half the side, when it pays
    nenhuma,    // none: legal topplings only, from the configuration read
    sempre,     // from the half-side pile whenever the board is large enough (tests)
};

// Replaces tab by its stable pile (m x n, any size, either border); ativ, when its cells are
// not null, gets 1 where a cell toppled and 0 where it never did. linhas: the threads to use.
// parada, when not null, is read between sweeps.
Estavel estabilize(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n, Borda borda,
                   std::int32_t linhas, const volatile std::sig_atomic_t *parada,
                   Estimativa estimativa = Estimativa::automatica);

// The same from the given counts u0 (m x n, rows first, none below 0) fired at once, however
// far from the true ones: the answer does not depend on them, only the time. The values
// reached must fit 32 bits (a configuration of small cells and u0 of small counts).
Estavel estabilize_a_partir_de(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                               Borda borda, std::int32_t linhas,
                               const std::vector<std::int64_t> &u0);
