// The avalanches on bytes against the driven run's own cells and the plain reference: grain
// after grain on the same seeded piles, every field of every avalanche, the pile, its marks
// and first instants.
#include "reference/simples.h"
#include "run/pile.h"
#include "step/avalanche.h"
#include "step/relax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// Mostly 0 to 3, now and then a negative cell (on some boards too negative for a byte) or, on
// the open border, a heap.
void sorteie(Tabuleiro t, std::mt19937 &r, int m, int n, Borda borda)
{
    const bool muito = r() % 3 == 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            const auto x = r() % 40;
            t[i][j] = x < 30                   ? static_cast<std::int32_t>(x % 4)
                      : x < 34                 ? -static_cast<std::int32_t>(r() % 126)
                      : x < 35 && muito        ? -static_cast<std::int32_t>(r() % 1000000)
                      : borda == Borda::aberta ? static_cast<std::int32_t>(r() % 30)
                                               : static_cast<std::int32_t>(x % 4);
        }
}

struct Caso {
    int m, n;
    Borda borda;
    int limite;
    int gotas;
};

bool iguais_em(const Tabuleiro &a, const Tabuleiro &b, int m, int n)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            if (a[i][j] != b[i][j])
                return false;
    return true;
}

// Feeds the same grains to mt's pile through derrube and to its byte copy; the number of
// piles that went to bytes.
int compare(const Caso &c, std::uint32_t semente)
{
    std::mt19937 r(semente);
    Monte mt;
    Memoria mem, mt_mem, mc_mem, in_mem;
    Tabuleiro tab, t, mc, in;
    EXPECT_TRUE(aloque(mem, tab, c.m, c.n) && aloque(mt_mem, t, c.m, c.n) &&
                aloque(mc_mem, mc, c.m, c.n) && aloque(in_mem, in, c.m, c.n));
    sorteie(tab, r, c.m, c.n, c.borda);
    EXPECT_TRUE(prepare_monte(mt, tab, c.m, c.n));
    mt.borda = c.borda;
    if (derrube(mt, 0, -1, -1, -1, nullptr).fim != FimDaGota::assentou)
        return 0;
    MonteDeBytes b;
    EXPECT_TRUE(reserve_monte_de_bytes(b, c.m, c.n));
    if (!carregue_bytes(b, mt.tab, mt.marca, mt.inst, c.borda))
        return 0;
    for (int g = 1; g <= c.gotas; g++) {
        const int i = static_cast<int>(r() % static_cast<unsigned>(c.m));
        const int j = static_cast<int>(r() % static_cast<unsigned>(c.n));
        mt.tab[i][j]++;
        const Avalanche a = derrube(mt, g, i, j, c.limite, nullptr);
        const Avalanche e = solte_em_bytes(b, g, i, j, c.limite, nullptr);
        SCOPED_TRACE("gota " + std::to_string(g));
        EXPECT_EQ(e.espalhamentos, a.espalhamentos);
        EXPECT_EQ(e.instantes, a.instantes);
        EXPECT_EQ(e.instante, a.instante);
        EXPECT_EQ(e.area, a.area);
        EXPECT_EQ(e.fim, a.fim);
        if (a.fim != FimDaGota::assentou || g % 97 == 0 || g == c.gotas) {
            devolva_bytes(b, t, mc, in);
            EXPECT_TRUE(iguais_em(t, mt.tab, c.m, c.n));
            EXPECT_TRUE(iguais_em(mc, mt.marca, c.m, c.n));
            EXPECT_TRUE(iguais_em(in, mt.inst, c.m, c.n));
        }
        if (a.fim != FimDaGota::assentou || ::testing::Test::HasFailure())
            break;
    }
    return 1;
}

} // namespace

// Odd and even sides, both borders, with and without a limit per grain; enough grains for the
// grain window to move on several times, and piles whose avalanches outlast the pads' reset.
TEST(AvalanchesEmBytes, IguaisAoMonteDeInteiros)
{
    const Caso casos[] = {
        {2, 1, Borda::fechada, -1, 50},     {1, 1, Borda::aberta, -1, 50},
        {1, 7, Borda::fechada, -1, 300},    {2, 2, Borda::aberta, 2, 300},
        {5, 8, Borda::fechada, -1, 900},    {5, 8, Borda::aberta, -1, 900},
        {16, 15, Borda::aberta, 3, 600},    {16, 15, Borda::fechada, 3, 600},
        {33, 33, Borda::fechada, -1, 1500}, {33, 33, Borda::aberta, -1, 1500},
        {64, 65, Borda::aberta, -1, 700},   {130, 129, Borda::aberta, -1, 300},
    };
    for (const Caso &c : casos) {
        int em_bytes = 0;
        for (std::uint32_t s = 0; s < 6; s++) {
            SCOPED_TRACE(std::to_string(c.m) + " x " + std::to_string(c.n) + " " +
                         nome_da_borda(c.borda) + ", semente " + std::to_string(s));
            em_bytes += compare(c, s);
        }
        EXPECT_GT(em_bytes, 0) << c.m << " x " << c.n;
    }
}

namespace {

struct Plano {
    long long espalhamentos = 0;
    int instantes = 0;
    long long area = 0;
    bool assentou = false;
};

// The grain's run by the plain whole-board step, to its end as the driven run has it;
// ativ gets each cell's first instant.
Plano assente(Tabuleiro t, Tabuleiro ativ, int m, int n, Borda borda)
{
    alignas(64) static Casas novo;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            ativ[i][j] = -1;
    Plano p;
    for (int instante = 0;; instante++) {
        int novas = 0;
        const int t0 = borda == Borda::aberta
                           ? simples::passo_aberto(t, ativ, novo, m, n, instante, novas)
                           : simples::passo(t, ativ, novo, m, n, instante, novas);
        p.area += novas;
        if (t0 == 0) {
            p.assentou = true;
            return p;
        }
        p.espalhamentos += t0;
        p.instantes++;
        if (borda == Borda::fechada && p.area == static_cast<long long>(m) * n)
            return p;
    }
}

} // namespace

// Piles at the edge of stability: the avalanches run long (the pads are set back many times,
// the closed border's first grain never settles) and match the plain whole-board step, first
// instants included.
TEST(AvalanchesEmBytes, IguaisAoPassoSimples)
{
    for (const Borda borda : {Borda::aberta, Borda::fechada}) {
        const int m = 40;
        const int n = 37;
        alignas(64) static Casas tab, plano, ativ, mc, in;
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                tab[i][j] = plano[i][j] = borda == Borda::aberta ? 3 : grau(i, j, m, n) - 1;
        Monte mt;
        ASSERT_TRUE(prepare_monte(mt, tab, m, n));
        MonteDeBytes b;
        ASSERT_TRUE(reserve_monte_de_bytes(b, m, n));
        ASSERT_TRUE(carregue_bytes(b, mt.tab, mt.marca, mt.inst, borda));
        std::mt19937 r(7);
        long long instantes = 0;
        for (int g = 1; g <= 400; g++) {
            const int i = static_cast<int>(r() % m);
            const int j = static_cast<int>(r() % n);
            plano[i][j]++;
            const Plano p = assente(plano, ativ, m, n, borda);
            const Avalanche e = solte_em_bytes(b, g, i, j, -1, nullptr);
            ASSERT_EQ(e.espalhamentos, p.espalhamentos) << g;
            ASSERT_EQ(e.instantes, p.instantes) << g;
            ASSERT_EQ(e.area, p.area) << g;
            ASSERT_EQ(e.fim == FimDaGota::assentou, p.assentou) << g;
            instantes += e.instantes;
            devolva_bytes(b, tab, mc, in);
            for (int a = 0; a < m; a++)
                for (int c = 0; c < n; c++) {
                    ASSERT_EQ(tab[a][c], plano[a][c]) << g;
                    ASSERT_EQ(mc[a][c] == g, ativ[a][c] >= 0) << g;
                    if (ativ[a][c] >= 0) {
                        ASSERT_EQ(in[a][c], ativ[a][c]) << g;
                    }
                }
            if (!p.assentou)
                break;
        }
        EXPECT_TRUE(borda == Borda::fechada || instantes > 1200); // past ten resets of the pads
    }
}

// A cell goes to a byte when its grains plus 4 - its threshold are at least -128.
TEST(AvalanchesEmBytes, CelulasNegativasDemais)
{
    Memoria mem, mc_mem, in_mem;
    Tabuleiro tab, mc, in;
    ASSERT_TRUE(aloque(mem, tab, 3, 3) && aloque(mc_mem, mc, 3, 3) && aloque(in_mem, in, 3, 3));
    MonteDeBytes b;
    ASSERT_TRUE(reserve_monte_de_bytes(b, 3, 3));
    tab[0][0] = -128;
    EXPECT_TRUE(carregue_bytes(b, tab, mc, in, Borda::aberta));
    tab[0][0] = -129;
    EXPECT_FALSE(carregue_bytes(b, tab, mc, in, Borda::aberta));
    tab[0][0] = -130; // a corner of the closed board holds 2 more
    EXPECT_TRUE(carregue_bytes(b, tab, mc, in, Borda::fechada));
    tab[1][1] = -129;
    EXPECT_FALSE(carregue_bytes(b, tab, mc, in, Borda::fechada));
    tab[1][1] = 4; // not stable
    EXPECT_FALSE(carregue_bytes(b, tab, mc, in, Borda::aberta));
}
