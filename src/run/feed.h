// A driven run: once the configuration read has settled, grains fall one at a time, each let
// to settle before the next, on one cell or on cells drawn at random.
#pragma once

#include "board/board.h"
#include "run/execution.h"
#include "step/avalanche.h"
#include "step/relax.h"

#include <csignal>
#include <cstdint>
#include <vector>

// The generator of random cells, splitmix64: the state grows by 0x9e3779b97f4a7c15 per draw
// and the draw is the state mixed. Uniform cells by rejection, so that every machine draws
// the same ones.
struct Sorteio {
    std::uint64_t estado;
};
std::uint64_t sorteie(Sorteio &s);
// From 0 to casas - 1 (casas > 0): draws x until x < 2^64 - (2^64 mod casas), then x mod casas.
std::uint64_t sorteie_ate(Sorteio &s, std::uint64_t casas);

// Where a run's grains fall.
struct Origem {
    std::int32_t i, j; // the one cell, when not sorteada
    bool sorteada;
    Sorteio sorteio;
};
// The cell of --onde, the centre (row m / 2, column n / 2) or the generator of --semente.
Origem origem_das_gotas(const Opcoes &op, std::int32_t m, std::int32_t n);
// The cell of the next grain: drawn as cell c = i x n + j.
void proxima_casa(Origem &o, std::int32_t m, std::int32_t n, std::int32_t &i, std::int32_t &j);

// The pile of a driven run and what each grain's avalanche leaves on it.
struct Monte {
    Tabuleiro tab{nullptr, 0, 0};
    std::int32_t m = 0, n = 0;
    Memoria mem_marca, mem_inst, mem_visto;
    Tabuleiro marca{nullptr, 0, 0}; // the last grain in which each cell toppled; -1: never
    Tabuleiro inst{nullptr, 0, 0};  // the instant of its first toppling in that grain
    Tabuleiro visto{nullptr, 0, 0}; // holds selo for cells already listed in this instant
    std::int32_t selo = 0;
    std::vector<std::int64_t> lista, proxima; // cells i x n + j that topple now, next
    std::vector<Trecho> mudou;                // per row: columns changed since the last table shown
    Borda borda = Borda::fechada; // aberta: every threshold 4, grains past the edge lost
    // The block search's copies of the pile and its marks, to go back to when a block turns out
    // too many.
    Memoria mem_copia, mem_copia_marca;
    Tabuleiro copia{nullptr, 0, 0};
    Tabuleiro copia_marca{nullptr, 0, 0};
};

// The pile's own boards, for tab of m x n, and room for every cell in both lists (so that no
// instant allocates); false when the memory cannot be had.
bool prepare_monte(Monte &mt, Tabuleiro tab, std::int32_t m, std::int32_t n);
// The block search's copies; false when the memory cannot be had. Kept once made.
bool reserve_blocos(Monte &mt);

// Settles the grain just dropped on (i, j), or with i < 0 the configuration read (every cell
// may topple), in synchronous instants as the run does, stopping at the first instant by
// which every cell has toppled in it, at the limit (-1: none) or at a stop asked by parada.
Avalanche derrube(Monte &mt, std::int32_t gota, std::int32_t i, std::int32_t j, std::int32_t limite,
                  const volatile std::sig_atomic_t *parada);

// The pile settled after k grains on one cell does not depend on how they were added: so the
// first grain after which it never settles is found in blocks, bisecting between the counts
// that bound it (a pile of fewer grains than the board has edges always settles; one of more
// than 2 x edges - cells never does). On return the pile holds that grain's predecessors,
// settled, and marca the last block in which each cell toppled.
struct Limiar {
    std::int64_t gota;          // the first grain that never settles
    std::int64_t espalhamentos; // of the grains before it
    bool parada;
};
// Whether the blocks' values fit the cells: otherwise grains go one at a time.
bool cabe_em_blocos(const Tabuleiro &tab, std::int32_t m, std::int32_t n);
// assentadas follows the grains known to settle; on a stop the pile is left as it was after
// them, settled (Limiar::parada).
Limiar ache_limiar(Monte &mt, std::int32_t i, std::int32_t j, Equipe &equipe,
                   const volatile std::sig_atomic_t *parada, std::int64_t &assentadas);

// What a driven run takes beyond the plain run's reservation, all had before its instant 0: the
// pile's marks and lists, the block search's copies and the cycle's boards.
std::size_t bytes_da_alimentacao(const Execucao &ex, std::int32_t m, std::int32_t n);

// The whole driven run of ex.op on the configuration read, its tables, frames and summary.
void alimente(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex);
