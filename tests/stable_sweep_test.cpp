// The stable pile's fast sweeps (16-bit and 32-bit copies, AVX2 or plain loops, bands of rows
// on threads) against its plain sweep on the pile's own cells: the same pile and counts.
#include "step/stable_sweep.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Sorteio {
    std::int32_t m, n, menor, maior; // cells drawn from [menor, maior]
    std::int64_t contas;             // unfirings: counts drawn from [0, contas]
    std::int32_t grande = 0;         // when not 0, the value of every 65537th cell
};

MonteEstavel<std::int32_t> sorteado(const Sorteio &c, Borda b, unsigned semente)
{
    MonteEstavel<std::int32_t> p;
    EXPECT_TRUE(aloque_monte(p, c.m, c.n, b));
    std::mt19937 g(semente);
    std::uniform_int_distribution<std::int32_t> d(c.menor, c.maior);
    std::uniform_int_distribution<std::int64_t> du(0, c.contas);
    for (auto &x : p.v)
        x = d(g);
    for (auto &u : p.u)
        u = du(g);
    if (c.grande != 0)
        for (std::size_t k = 0; k < p.v.size(); k += 65537)
            p.v[k] = c.grande;
    return p;
}

struct Feito {
    MonteEstavel<std::int32_t> p;
    Varredura r;
};

// Legal firings (sinal > 0) or unfirings of p to the end, by way via on the given threads.
Feito varrido(MonteEstavel<std::int32_t> p, Via via, std::int32_t linhas, std::int32_t sinal)
{
    Equipe equipe;
    prepare_equipe(equipe, linhas);
    p.via = via;
    p.faixa_minima = 128; // bands on boards a test can sweep
    suje_tudo(p);
    const Varredura r =
        sinal > 0 ? suba(p, equipe, nullptr, std::int64_t{1} << 62) : desca(p, equipe, nullptr);
    return {std::move(p), r};
}

// Both ended where the plain sweep ends: the same cells, counts and marks of cells fired
// (or, for a closed pile that never settles, both saw every cell fire).
void confira(const Feito &plana, const Feito &rapida, const char *onde)
{
    SCOPED_TRACE(onde);
    ASSERT_FALSE(rapida.r.parou || rapida.r.estouro);
    ASSERT_EQ(plana.r.todas, rapida.r.todas);
    if (plana.r.todas)
        return;
    EXPECT_EQ(plana.p.v, rapida.p.v);
    EXPECT_EQ(plana.p.u, rapida.p.u);
    EXPECT_EQ(plana.p.tocou, rapida.p.tocou);
    EXPECT_EQ(plana.r.disparos, rapida.r.disparos);
}

// Odd and even sides, one row or column, small values, values past 16 bits (the 32-bit copy
// first), values whose firings pass them (back to 32 bits on the way), negative ones, and for
// unfirings counts past 16 bits: on a closed row of -1 the unfirings only end where the counts
// do, past the capped ones of the 16-bit copy (swept again).
const Sorteio CASOS[] = {
    {1, 1, -3, 9, 5},
    {1, 9, 0, 7, 3},
    {8, 1, 0, 9, 4},
    {2, 2, 0, 5, 2},
    {3, 5, -4, 8, 6},
    {16, 17, 0, 3, 1},
    {31, 30, -9, 9, 9},
    {20, 33, -20000, 30000, 40000},
    {12, 12, 0, 400, 300},
    {17, 40, 7000, 8192, 8},
    {9, 37, -9000, 9000, 70000},
    {40, 41, -2, 3, 2},
    {1, 8, -1, -1, 1000000},
};

TEST(VarreduraEstavel, RapidasComoAPlanaEmSorteados)
{
    for (const Borda b : {Borda::fechada, Borda::aberta})
        for (const Sorteio &c : CASOS)
            for (unsigned semente = 1; semente <= 3; semente++) {
                if (c.m == 1 && c.n == 1 && b == Borda::fechada)
                    continue; // never swept: told apart before
                const MonteEstavel<std::int32_t> p = sorteado(c, b, semente * 7919U + 13U);
                for (const std::int32_t sinal : {1, -1}) {
                    const Feito plana = varrido(p, Via::plana, 1, sinal);
                    for (const Via via : {Via::automatica, Via::simples16}) {
                        char onde[96];
                        std::snprintf(onde, sizeof onde, "%s %dx%d [%d,%d] semente %u %s via %d",
                                      nome_da_borda(b), c.m, c.n, c.menor, c.maior, semente,
                                      sinal > 0 ? "suba" : "desca", static_cast<int>(via));
                        confira(plana, varrido(p, via, 1, sinal), onde);
                    }
                }
            }
}

// Bands of rows on threads give what the plain sweep gives on one (label tsan too): boards
// of four bands and more, on the 16-bit copy alone and through the 32-bit one (a few cells past
// 16 bits).
TEST(VarreduraEstavel, FaixasComoAPlana)
{
    const Sorteio casos[] = {{513, 512, -3, 3, 3, 9000}};
    for (const Borda b : {Borda::fechada, Borda::aberta})
        for (const Sorteio &c : casos) {
            const MonteEstavel<std::int32_t> p = sorteado(c, b, 29U);
            for (const std::int32_t sinal : {1, -1}) {
                const Feito plana = varrido(p, Via::plana, 1, sinal);
                char onde[64];
                std::snprintf(onde, sizeof onde, "%s %dx%d %s", nome_da_borda(b), c.m, c.n,
                              sinal > 0 ? "suba" : "desca");
                confira(plana, varrido(p, Via::automatica, 4, sinal), onde);
                confira(plana, varrido(p, Via::automatica, 3, sinal), onde);
            }
        }
}

} // namespace
