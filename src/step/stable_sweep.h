// The working boards of the stable pile's search and the passes over them: legal topplings,
// untopplings of overfired cells and the search for a set of cells fired once too often.
#pragma once

#include "board/board.h"
#include "step/relax.h"

#include <csignal>
#include <cstdint>
#include <vector>

// How the sweeps fire: in 16-bit cells while the values allow it (AVX2 where the processor has
// it), the same loops without AVX2, or always in the pile's own cells (the plain sweep the
// others are checked against).
enum class Via { automatica, simples16, plana };

// The copy of a pile's cells that the sweeps fire (16-bit while its values fit, 32-bit before),
// rows padded for whole blocks, and what they fired since the counts were last brought up to
// date.
template <class T> struct Curto {
    std::int64_t passo = 0; // cells from one row to the next
    std::vector<T> v, du, resto, tocou;
    std::vector<std::int64_t> teto; // per row: the most any |du| of it can be
    std::vector<std::uint8_t> lida; // per row: copied in this run of sweeps (only rows the
                                    // sweeps reach are, and copied back)
};

// A pile being made stable: its cells (V is 32-bit where every value the passes can reach fits,
// 64-bit otherwise) and how often each cell has fired so far (u, never below 0).
template <class V> struct MonteEstavel {
    std::int32_t m = 0, n = 0;
    Borda borda = Borda::fechada;
    std::vector<V> v;
    std::vector<std::int64_t> u;
    std::vector<std::uint8_t> tocou;    // closed border: the cells fired by the topplings
    std::vector<Trecho> sujo;           // per row: the columns a pass may find work in
    std::vector<std::int64_t> correcao; // taken from the estimate before its firing
    std::vector<std::int64_t> erro;     // once exact: what the estimate overshot
    bool guarde_erro = false;           // erro is wanted (a coarse pile's, for a finer one)
    Via via = Via::automatica;
    // The fast sweeps' bands hold this many rows at least. On the shared machine (load 20 to
    // 50) the 801 x 801 pile took 4.9 s on one thread, 6.2 s on two and 7.0 s on six (bands
    // of 133 rows): a sweep of a smaller band costs less than the meetings around it.
    std::int32_t faixa_minima = 512;
    Curto<std::int16_t> curto16;
    Curto<std::int32_t> curto32;
    V *linha(std::int32_t i) { return v.data() + static_cast<std::int64_t>(i) * n; }
    std::int64_t *contas(std::int32_t i) { return u.data() + static_cast<std::int64_t>(i) * n; }
    std::int64_t casas() const { return static_cast<std::int64_t>(m) * n; }
};

// What a run of sweeps did.
struct Varredura {
    std::int64_t disparos; // firings (or unfirings) made
    bool parou;            // a stop was asked
    bool todas;            // closed border: every cell has now fired in these topplings
    bool estouro;          // the firings passed teto
};

// Allocates p for m x n (values and counts zeroed); false when the memory cannot be had.
template <class V>
bool aloque_monte(MonteEstavel<V> &p, std::int32_t m, std::int32_t n, Borda borda);

// The threshold of (i, j): 4 on the open border, its number of neighbours on the closed one.
template <class V> std::int32_t limiar(const MonteEstavel<V> &p, std::int32_t i, std::int32_t j)
{
    return p.borda == Borda::aberta ? 4 : grau(i, j, p.m, p.n);
}

// What firing each cell y f(y) times (any sign) does to cell (i, j), whose index is k: it loses
// its threshold per firing and gains one per firing of each neighbour on the board.
template <class V, class F>
std::int64_t efeito_dos_disparos(const MonteEstavel<V> &p, std::int32_t i, std::int32_t j,
                                 std::size_t k, F f)
{
    std::int64_t s = -limiar(p, i, j) * f(k);
    if (i > 0)
        s += f(k - static_cast<std::size_t>(p.n));
    if (i < p.m - 1)
        s += f(k + static_cast<std::size_t>(p.n));
    if (j > 0)
        s += f(k - 1);
    if (j < p.n - 1)
        s += f(k + 1);
    return s;
}

// Every row may hold work.
template <class V> void suje_tudo(MonteEstavel<V> &p);

// Legal topplings (cells at or above their threshold fire floor(v / threshold) times at once)
// until the pile is stable, every cell has fired (closed border) or the firings pass teto.
template <class V>
Varredura suba(MonteEstavel<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada,
               std::int64_t teto);

// Unfirings of cells below 0 that have fired (u > 0): each as often as brings it back to
// 0 .. threshold - 1, never below u = 0, until there is none.
template <class V>
Varredura desca(MonteEstavel<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada);

// The largest set of cells with u > 0 whose every cell holds fewer grains than it has
// neighbours in the set; unfires each of its cells once and returns how many it holds (-1 when
// a stop was asked, or the memory could not be had: then nothing changed).
template <class V>
std::int64_t queime(MonteEstavel<V> &p, const volatile std::sig_atomic_t *parada);
