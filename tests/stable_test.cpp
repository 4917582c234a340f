// The stable pile without its instants against the plain synchronous run: the same board, the
// same topplings, the same cells toppled, the same verdict, on both borders and any board.
#include "step/stable.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Quadro {
    std::int32_t m, n;
    std::vector<std::int32_t> v;
    Tabuleiro tab() { return {v.data(), n, m}; }
};

struct Sincrona {
    std::vector<std::int32_t> v;
    std::int64_t espalhamentos = 0;
    std::vector<std::int32_t> ativ; // 1 where a cell toppled
    bool infinito = false;
};

std::int32_t limiar_de(std::int32_t i, std::int32_t j, std::int32_t m, std::int32_t n, Borda b)
{
    return b == Borda::aberta ? 4 : grau(i, j, m, n);
}

// Every unstable cell topples once an instant, until none does or, on the closed border, every
// cell has toppled: the run's rule, cell by cell.
Sincrona sincrona(const Quadro &q, Borda b)
{
    Sincrona s{q.v, 0, std::vector<std::int32_t>(q.v.size(), 0), false};
    const std::int32_t m = q.m;
    const std::int32_t n = q.n;
    std::int64_t tocadas = 0;
    for (;;) {
        std::vector<std::int32_t> prox = s.v;
        std::int64_t tombos = 0;
        for (std::int32_t i = 0; i < m; i++)
            for (std::int32_t j = 0; j < n; j++) {
                const std::size_t k = static_cast<std::size_t>(i * n + j);
                const std::int32_t l = limiar_de(i, j, m, n, b);
                if (s.v[k] < l)
                    continue;
                tombos++;
                tocadas += s.ativ[k] == 0 ? 1 : 0;
                s.ativ[k] = 1;
                prox[k] -= l;
                if (i > 0)
                    prox[k - static_cast<std::size_t>(n)]++;
                if (i < m - 1)
                    prox[k + static_cast<std::size_t>(n)]++;
                if (j > 0)
                    prox[k - 1]++;
                if (j < n - 1)
                    prox[k + 1]++;
            }
        s.v = prox;
        s.espalhamentos += tombos;
        if (tombos == 0)
            return s;
        if (b == Borda::fechada && tocadas == std::int64_t{m} * n) {
            s.infinito = true;
            return s;
        }
    }
}

Quadro sorteado(std::int32_t m, std::int32_t n, std::int32_t menor, std::int32_t maior,
                unsigned semente)
{
    std::mt19937 g(semente);
    std::uniform_int_distribution<std::int32_t> d(menor, maior);
    Quadro q{m, n, std::vector<std::int32_t>(static_cast<std::size_t>(m * n))};
    for (auto &c : q.v)
        c = d(g);
    return q;
}

Quadro pilha(std::int32_t lado, std::int32_t graos)
{
    Quadro q{lado, lado, std::vector<std::int32_t>(static_cast<std::size_t>(lado * lado), 0)};
    q.v[static_cast<std::size_t>((lado / 2) * lado + lado / 2)] = graos;
    return q;
}

struct Obtido {
    Quadro q;
    std::vector<std::int32_t> ativ;
    Estavel e;
};

Obtido estavel(Quadro q, Borda b, Estimativa est, std::int32_t linhas = 2)
{
    Obtido o{q, std::vector<std::int32_t>(q.v.size(), -7), {}};
    o.e = estabilize(o.q.tab(), Tabuleiro(o.ativ.data(), q.n, q.m), q.m, q.n, b, linhas, nullptr,
                     est);
    return o;
}

// A finite pile: everything equal. One that never settles: the verdict, every cell toppled.
void confira(const Sincrona &s, const Obtido &o, const char *onde)
{
    SCOPED_TRACE(onde);
    ASSERT_FALSE(o.e.parada || o.e.sem_memoria || o.e.estouro);
    ASSERT_EQ(s.infinito, o.e.infinito);
    std::int64_t ativadas = 0;
    for (const std::int32_t a : s.ativ)
        ativadas += a;
    EXPECT_EQ(ativadas, o.e.ativadas);
    if (s.infinito)
        return;
    EXPECT_EQ(s.v, o.q.v);
    EXPECT_EQ(s.espalhamentos, o.e.espalhamentos);
    EXPECT_EQ(s.ativ, o.ativ);
}

struct Caso {
    std::int32_t m, n, menor, maior;
};

// Odd and even sides, one row or column, values near the threshold, wide ones, negative ones.
const Caso CASOS[] = {{1, 1, -3, 9},  {1, 9, 0, 7},    {8, 1, 0, 9},     {2, 2, 0, 5},
                      {3, 5, -4, 8},  {8, 8, 0, 4},    {9, 9, -50, 60},  {16, 17, 0, 3},
                      {31, 30, 0, 6}, {20, 33, -9, 9}, {12, 12, 0, 400}, {40, 41, 1, 3}};

TEST(Estavel, SorteadosComoASincronaEmCadaBordaECadaEstimativa)
{
    for (const Borda b : {Borda::fechada, Borda::aberta})
        for (const Caso &c : CASOS)
            for (unsigned semente = 1; semente <= 3; semente++) {
                const Quadro q = sorteado(c.m, c.n, c.menor, c.maior, semente * 7919U + 11U);
                const Sincrona s = sincrona(q, b);
                for (const Estimativa est :
                     {Estimativa::nenhuma, Estimativa::sempre, Estimativa::automatica}) {
                    char onde[96];
                    std::snprintf(onde, sizeof onde, "%s %dx%d [%d,%d] semente %u estimativa %d",
                                  nome_da_borda(b), c.m, c.n, c.menor, c.maior, semente,
                                  static_cast<int>(est));
                    confira(s, estavel(q, b, est), onde);
                }
            }
}

// Single piles large enough that the estimate from the half-side pile is used (automatic),
// and on a board too small for them (the edge reached on both borders).
TEST(Estavel, PilhasUnicasComoASincrona)
{
    const struct {
        std::int32_t lado, graos;
    } pilhas[] = {{27, 1000}, {28, 1000}, {81, 10000}, {16, 3000}, {15, 640}};
    for (const Borda b : {Borda::fechada, Borda::aberta})
        for (const auto &p : pilhas) {
            const Quadro q = pilha(p.lado, p.graos);
            const Sincrona s = sincrona(q, b);
            char onde[64];
            std::snprintf(onde, sizeof onde, "%s lado %d graos %d", nome_da_borda(b), p.lado,
                          p.graos);
            confira(s, estavel(q, b, Estimativa::automatica, 4), onde);
            confira(s, estavel(q, b, Estimativa::sempre, 1), onde);
        }
}

// The answer does not depend on the estimate: counts far below and far above the true ones,
// at random, fired at once, are corrected to the exact pile (least action, both ways).
TEST(Estavel, QualquerEstimativaDaOMesmoMonte)
{
    for (const Borda b : {Borda::fechada, Borda::aberta})
        for (unsigned semente = 1; semente <= 12; semente++) {
            const std::int32_t m = 5 + static_cast<std::int32_t>(semente % 7);
            const std::int32_t n = 4 + static_cast<std::int32_t>(semente % 5);
            const Quadro q = semente % 3 == 0 ? pilha(m, 300) : sorteado(m, n, -2, 9, semente);
            const Sincrona s = sincrona(q, b);
            std::mt19937 g(semente);
            std::uniform_int_distribution<std::int64_t> d(0, semente % 2 == 0 ? 3 : 60);
            std::vector<std::int64_t> u0(q.v.size());
            for (auto &u : u0)
                u = d(g);
            Obtido o{q, std::vector<std::int32_t>(q.v.size(), -7), {}};
            o.e = estabilize_a_partir_de(o.q.tab(), Tabuleiro(o.ativ.data(), q.n, q.m), q.m, q.n, b,
                                         2, u0);
            char onde[64];
            std::snprintf(onde, sizeof onde, "%s %dx%d semente %u", nome_da_borda(b), q.m, q.n,
                          semente);
            confira(s, o, onde);
        }
}

// A constant overestimate of a pile that never topples hides from every single-cell test: only
// the whole board, unfired once, brings it back.
TEST(Estavel, SobraEscondidaEmTodoOTabuleiro)
{
    for (const Borda b : {Borda::fechada, Borda::aberta}) {
        Quadro q{6, 7, std::vector<std::int32_t>(42, 0)};
        for (std::int32_t i = 0; i < 6; i++)
            for (std::int32_t j = 0; j < 7; j++)
                q.v[static_cast<std::size_t>(i * 7 + j)] = limiar_de(i, j, 6, 7, b) - 1;
        Obtido o{q, std::vector<std::int32_t>(42, -7), {}};
        o.e = estabilize_a_partir_de(o.q.tab(), Tabuleiro(o.ativ.data(), 7, 6), 6, 7, b, 1,
                                     std::vector<std::int64_t>(42, 5));
        confira(sincrona(q, b), o, nome_da_borda(b));
        EXPECT_EQ(0, o.e.espalhamentos);
    }
}

// Bands of rows, one thread each, give what one thread gives.
TEST(Estavel, FaixasComoUmaLinha)
{
    const Quadro q = sorteado(300, 257, -3, 6, 5);
    for (const Borda b : {Borda::fechada, Borda::aberta}) {
        const Obtido um = estavel(q, b, Estimativa::nenhuma, 1);
        const Obtido varias = estavel(q, b, Estimativa::nenhuma, 4);
        EXPECT_EQ(um.q.v, varias.q.v);
        EXPECT_EQ(um.e.espalhamentos, varias.e.espalhamentos);
        EXPECT_EQ(um.ativ, varias.ativ);
        const Obtido estimada = estavel(pilha(201, 20000), b, Estimativa::automatica, 4);
        const Obtido legal = estavel(pilha(201, 20000), b, Estimativa::nenhuma, 3);
        EXPECT_EQ(legal.q.v, estimada.q.v);
        EXPECT_EQ(legal.e.espalhamentos, estimada.e.espalhamentos);
    }
}

// The estimate near a full cell takes its potential at each scale: piles in the middle, near a
// corner (the window about the cell cut by the edge), on odd and even cells, on a background of
// grains and of holes, up to 10^5 grains, as the legal topplings alone leave them.
TEST(Estavel, PilhasGrandesComoALegal)
{
    const struct {
        std::int32_t m, n, i, j, graos, menor, maior;
    } casos[] = {{161, 161, 80, 80, 30000, 0, 0},
                 {120, 97, 5, 90, 20000, 0, 0},
                 {101, 100, 50, 49, 12000, 0, 1},
                 {90, 91, 44, 46, 9000, -2, 3},
                 {301, 301, 150, 150, 100000, 0, 0}};
    for (const Borda b : {Borda::fechada, Borda::aberta})
        for (const auto &c : casos) {
            Quadro q = sorteado(c.m, c.n, c.menor, c.maior, static_cast<unsigned>(c.graos));
            q.v[static_cast<std::size_t>(c.i * c.n + c.j)] = c.graos;
            const Obtido legal = estavel(q, b, Estimativa::nenhuma, 4);
            char onde[96];
            std::snprintf(onde, sizeof onde, "%s %dx%d (%d, %d) graos %d", nome_da_borda(b), c.m,
                          c.n, c.i, c.j, c.graos);
            SCOPED_TRACE(onde);
            for (const Estimativa est : {Estimativa::automatica, Estimativa::sempre}) {
                const Obtido o = estavel(q, b, est, 3);
                ASSERT_FALSE(o.e.parada || o.e.sem_memoria || o.e.estouro || o.e.infinito);
                EXPECT_EQ(legal.q.v, o.q.v);
                EXPECT_EQ(legal.e.espalhamentos, o.e.espalhamentos);
                EXPECT_EQ(legal.ativ, o.ativ);
            }
        }
}

// Values whose sums pass 32 bits take the 64-bit cells; the open border loses what falls.
TEST(Estavel, ValoresLargos)
{
    Quadro q{3, 4, std::vector<std::int32_t>(12, 0)};
    q.v[5] = INT32_MAX;
    q.v[6] = INT32_MAX - 5;
    q.v[0] = INT32_MIN;
    const Obtido o = estavel(q, Borda::aberta, Estimativa::automatica);
    ASSERT_FALSE(o.e.estouro || o.e.sem_memoria || o.e.infinito);
    for (std::size_t k = 1; k < 12; k++)
        EXPECT_TRUE(o.q.v[k] >= 0 && o.q.v[k] <= 3) << k;
    EXPECT_GT(o.e.espalhamentos, std::int64_t{INT32_MAX});
    const Obtido f = estavel(q, Borda::fechada, Estimativa::automatica);
    EXPECT_TRUE(f.e.infinito);
    EXPECT_EQ(12, f.e.ativadas);
}

} // namespace
