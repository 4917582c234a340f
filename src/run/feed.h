// A driven run: once the configuration read has settled, grains fall one at a time, each let
// to settle before the next, on one cell or on cells drawn at random.
#pragma once

#include "board/board.h"
#include "run/execution.h"

#include <cstddef>
#include <cstdint>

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

// What a driven run takes beyond the plain run's reservation, all had before its instant 0: the
// pile's marks and lists, the block search's copies and the cycle's boards.
std::size_t bytes_da_alimentacao(const Execucao &ex, std::int32_t m, std::int32_t n);

// The whole driven run of ex.op on the configuration read, its tables, frames and summary.
void alimente(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex);
