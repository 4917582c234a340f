// Legal topplings of the stable pile by the settler of blocks, for the closed and open borders.
//
// The settler fires only cells holding 4 or more, floor(v / 4) times at once, giving one grain
// to each side: on the open border the rule itself; on the closed one the rule of every inner
// cell, so the board's edge cells are lowered by FORA first and never fire there (they only
// receive). A cell's firings come back modulo 2^32; w, read so, is right when s = s0 + L w holds
// at every cell: a wrong w differs by 2^32 z with L z = 0, so z is constant (the closed board)
// or 0 (the open one), and on the closed board it is 0 on the edge cells, which never fire.
#include "step/stable_blocks.h"

#include "step/open_sweep.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// The closed board's edge cells are lowered by this while the blocks settle.
constexpr std::int32_t FORA = std::int32_t{1} << 30;

// Whether the settling keeps every value within 32 bits with the edge lowered by FORA (no
// cell ever holds more than the board's positive grains plus what its cells lack to 3, so an
// edge cell stays below 0 and above -2^31), and whether it pays. Inner firings are legal on
// the closed board, so by least action they never pass the true counts, but a pile that never
// settles has none to bound them: the blocks would push every grain to the edge. Such a pile
// holds at least as many grains as the board has edges (once every cell has fired, each edge
// holds a grain its later end gave the other), so only piles of fewer are settled here.
bool cabe(const MonteEstavel<std::int32_t> &p)
{
    std::int64_t folga = 0;
    std::int64_t graos = 0;
    for (const std::int32_t x : p.v) {
        graos += x;
        folga += std::max<std::int64_t>(x, 0) + std::max<std::int64_t>(3 - std::int64_t{x}, 0);
        if (folga > FORA - 8)
            return false;
    }
    const std::int64_t arestas = std::int64_t{p.m} * (p.n - 1) + std::int64_t{p.n} * (p.m - 1);
    return p.borda == Borda::aberta || graos < arestas;
}

// Adds d to the closed board's edge cells.
void desloque_a_ponta(MonteEstavel<std::int32_t> &p, std::int32_t d)
{
    if (p.borda != Borda::fechada)
        return;
    const auto some = [&p, d](std::int32_t i, std::int32_t j) { p.linha(i)[j] += d; };
    for (std::int32_t j = 0; j < p.n; j++) {
        some(0, j);
        some(p.m - 1, j);
    }
    for (std::int32_t i = 1; i < p.m - 1; i++) {
        some(i, 0);
        some(i, p.n - 1);
    }
}

std::int64_t lidos(const std::vector<std::int32_t> &w, std::size_t k)
{
    return static_cast<std::uint32_t>(w[k]);
}

// Whether s = s0 + L w at every cell, w read modulo 2^32.
bool confere(const MonteEstavel<std::int32_t> &p, const std::vector<std::int32_t> &s0,
             const std::vector<std::int32_t> &w)
{
    const auto le = [&w](std::size_t k) { return lidos(w, k); };
    for (std::int32_t i = 0; i < p.m; i++)
        for (std::int32_t j = 0; j < p.n; j++) {
            const auto k = static_cast<std::size_t>(static_cast<std::int64_t>(i) * p.n + j);
            if (s0[k] + efeito_dos_disparos(p, i, j, k, le) != p.v[k])
                return false;
        }
    return true;
}

void some_as_contas(MonteEstavel<std::int32_t> &p, const std::vector<std::int32_t> &w)
{
    for (std::size_t k = 0; k < w.size(); k++) {
        const std::int64_t x = lidos(w, k);
        p.u[k] += x;
        if (!p.tocou.empty())
            p.tocou[k] = static_cast<std::uint8_t>(p.tocou[k] | static_cast<std::uint8_t>(x > 0));
    }
}

} // namespace

PorBlocos assente_monte(MonteEstavel<std::int32_t> &p, std::int32_t fios,
                        const volatile std::sig_atomic_t *parada)
{
    PorBlocos r{false, false, 0};
    if (p.m < 3 || p.n < 3 || !cabe(p))
        return r;
    std::vector<std::int32_t> s0;
    std::vector<std::int32_t> w;
    try {
        s0 = p.v;
        w.assign(p.v.size(), 0);
    } catch (const std::bad_alloc &) {
        return r;
    }
    desloque_a_ponta(p, -FORA);
    Assentamento a{};
    try {
        a = assente_aberto(Tabuleiro(p.v.data(), p.n, p.m), Tabuleiro(w.data(), p.n, p.m), p.m, p.n,
                           fios, parada);
    } catch (const std::bad_alloc &) { // the blocks' copies, taken before any firing
        desloque_a_ponta(p, FORA);
        return r;
    }
    desloque_a_ponta(p, FORA);
    if (a.disparos >= (std::int64_t{1} << 31) && !confere(p, s0, w)) {
        p.v.swap(s0);
        return r;
    }
    some_as_contas(p, w);
    return {true, a.parada, a.disparos};
}
