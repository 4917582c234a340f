// The stable pile's settling by blocks, finished by the sweeps, against the plain sweep alone;
// and counts that overshoot by more than a few sets, taken down at once, to the exact pile.
#include "step/stable.h"
#include "step/stable_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

MonteEstavel<std::int32_t> sorteado(std::int32_t m, std::int32_t n, std::int32_t menor,
                                    std::int32_t maior, Borda b, unsigned semente)
{
    MonteEstavel<std::int32_t> p;
    EXPECT_TRUE(aloque_monte(p, m, n, b));
    std::mt19937 g(semente);
    std::uniform_int_distribution<std::int32_t> d(menor, maior);
    for (auto &x : p.v)
        x = d(g);
    return p;
}

struct Feito {
    MonteEstavel<std::int32_t> p;
    Varredura r;
    bool por_blocos;
};

// Legal topplings to the end: by blocks first (then the fast sweeps), or the plain sweep alone.
Feito assentado(MonteEstavel<std::int32_t> p, bool blocos, std::int32_t fios)
{
    Equipe equipe;
    prepare_equipe(equipe, fios);
    p.faixa_minima = 128;
    bool feito = false;
    if (blocos) {
        const PorBlocos a = assente_monte(p, fios, nullptr);
        EXPECT_FALSE(a.parou);
        feito = a.feito;
    } else {
        p.via = Via::plana;
    }
    suje_tudo(p);
    const Varredura r = suba(p, equipe, nullptr, std::int64_t{1} << 62);
    return {std::move(p), r, feito};
}

// Boards smaller and larger than a block, thin ones, cells far past 3 and below 0, piles
// against the closed edge (its edge cells left to the sweeps), and closed piles of as many
// grains as the board has edges, which may never settle and are left to the sweeps: the same
// cells, counts and marks as the plain sweep (both see a pile that never settles).
TEST(AssentaMonte, ComoAVarreduraPlana)
{
    const struct {
        std::int32_t m, n, menor, maior;
    } casos[] = {{3, 3, 0, 2},        {3, 40, -5, 7},     {7, 5, -3, 7},       {130, 131, -2, 3},
                 {260, 129, -40, 42}, {300, 7, 0, 5},     {20, 21, -600, 600}, {2, 50, 0, 9},
                 {20, 21, 0, 600},    {4, 4, 0, 1 << 24}, {130, 131, 0, 9}};
    for (const Borda b : {Borda::fechada, Borda::aberta})
        for (const auto &c : casos)
            for (unsigned semente = 1; semente <= 2; semente++) {
                const MonteEstavel<std::int32_t> p =
                    sorteado(c.m, c.n, c.menor, c.maior, b, semente * 31U + 7U);
                const Feito plana = assentado(p, false, 1);
                std::int64_t graos = 0;
                for (const std::int32_t x : p.v)
                    graos += x;
                const std::int64_t arestas = std::int64_t{c.m} * (c.n - 1) + c.n * (c.m - 1);
                char onde[96];
                std::snprintf(onde, sizeof onde, "%s %dx%d [%d,%d] semente %u", nome_da_borda(b),
                              c.m, c.n, c.menor, c.maior, semente);
                SCOPED_TRACE(onde);
                for (const std::int32_t fios : {1, 4}) {
                    const Feito blocos = assentado(p, true, fios);
                    EXPECT_EQ(c.m > 2 && c.n > 2 && (b == Borda::aberta || graos < arestas),
                              blocos.por_blocos);
                    ASSERT_EQ(plana.r.todas, blocos.r.todas);
                    if (plana.r.todas)
                        continue;
                    EXPECT_EQ(plana.p.v, blocos.p.v);
                    EXPECT_EQ(plana.p.u, blocos.p.u);
                    EXPECT_EQ(plana.p.tocou, blocos.p.tocou);
                }
            }
}

// Counts above the true ones by a constant (closed border: the same board) or by a smooth bump
// (either border) take many sets unfired one at a time; taken down at once, they reach the
// exact pile and counts, those of the legal topplings alone.
TEST(AssentaMonte, SobraDeMuitosConjuntosTiradaDeUmaVez)
{
    for (const Borda b : {Borda::fechada, Borda::aberta}) {
        MonteEstavel<std::int32_t> p;
        ASSERT_TRUE(aloque_monte(p, 61, 67, b));
        p.v[static_cast<std::size_t>(30 * 67 + 33)] = 6000;
        const std::vector<std::int32_t> inicio = p.v;
        const Feito legal = assentado(p, false, 1);
        ASSERT_FALSE(legal.r.todas);
        for (const std::int64_t sobra : {std::int64_t{0}, std::int64_t{50}, std::int64_t{700}}) {
            std::vector<std::int64_t> u0 = legal.p.u;
            for (std::int32_t i = 0; i < 61; i++)
                for (std::int32_t j = 0; j < 67; j++) {
                    const std::int64_t bossa =
                        (30 * 30 - (i - 30) * (i - 30)) / 20 + (33 * 33 - (j - 33) * (j - 33)) / 20;
                    u0[static_cast<std::size_t>(i * 67 + j)] +=
                        b == Borda::fechada ? sobra + bossa : bossa * (sobra + 1);
                }
            std::vector<std::int32_t> v = inicio;
            std::vector<std::int32_t> ativ(v.size(), -1);
            const Estavel e = estabilize_a_partir_de(
                Tabuleiro(v.data(), 67, 61), Tabuleiro(ativ.data(), 67, 61), 61, 67, b, 2, u0);
            SCOPED_TRACE(testing::Message() << nome_da_borda(b) << " sobra " << sobra);
            ASSERT_FALSE(e.infinito || e.sem_memoria || e.estouro);
            EXPECT_EQ(legal.p.v, v);
            std::int64_t total = 0;
            for (const std::int64_t x : legal.p.u)
                total += x;
            EXPECT_EQ(total, e.espalhamentos);
            for (std::size_t k = 0; k < v.size(); k++)
                ASSERT_EQ(legal.p.u[k] > 0 ? 1 : 0, ativ[k]) << k;
        }
    }
}

} // namespace
