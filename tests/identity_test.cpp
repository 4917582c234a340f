// The identity of the open board's sandpile group: a published table, the group laws it must
// satisfy, and the fast way against the plain one on boards of every shape, past 128 too.
#include "step/identity.h"
#include "step/open_sweep.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Placa {
    std::int32_t m, n;
    std::vector<std::int32_t> c;
    Placa(std::int32_t linhas, std::int32_t colunas, std::int32_t v = 0)
        : m(linhas), n(colunas), c(static_cast<std::size_t>(linhas * colunas), v)
    {
    }
    Tabuleiro t() { return {c.data(), n, m}; }
};

Placa identidade(std::int32_t m, std::int32_t n)
{
    Placa e(m, n);
    EXPECT_TRUE(calcule_identidade(e.t(), m, n)) << m << "x" << n;
    return e;
}

// a + b, settled.
Placa some_e_assente(const Placa &a, const Placa &b)
{
    Placa s(a.m, a.n);
    for (std::size_t k = 0; k < s.c.size(); k++)
        s.c[k] = a.c[k] + b.c[k];
    assente_aberto(s.t(), Tabuleiro(nullptr, 0, 0), s.m, s.n, 3);
    return s;
}

// Recurrent by construction: the board of threes plus random grains, settled.
Placa recorrente_sorteada(std::mt19937 &r, std::int32_t m, std::int32_t n)
{
    Placa a(m, n, 3);
    Placa b(m, n);
    for (auto &c : b.c)
        c = static_cast<std::int32_t>(r() % (r() % 4 == 0 ? 40 : 3));
    return some_e_assente(a, b);
}

} // namespace

// Grains of the identity of the (k+1) x (k+1) board, k = 1 .. 8 (OEIS A307652).
TEST(Identidade, GraosPublicados)
{
    const std::int64_t graos[] = {8, 12, 40, 52, 72, 88, 136, 160};
    for (std::int32_t k = 1; k <= 8; k++) {
        Placa e = identidade(k + 1, k + 1);
        EXPECT_EQ(total_matriz(e.t(), k + 1, k + 1), graos[k - 1]) << k + 1;
    }
}

// e + e settles to e, and e + r to r for recurrent r; e itself passes the burning test.
TEST(Identidade, LeisDoGrupo)
{
    std::mt19937 r(2024);
    const std::int32_t lados[][2] = {{1, 1},   {1, 7},   {2, 9},   {5, 5},   {8, 13},
                                     {31, 17}, {40, 64}, {64, 64}, {70, 33}, {130, 97}};
    for (const auto &l : lados) {
        const std::int32_t m = l[0];
        const std::int32_t n = l[1];
        Placa e = identidade(m, n);
        EXPECT_TRUE(eh_recorrente(e.t(), m, n)) << m << "x" << n;
        EXPECT_EQ(some_e_assente(e, e).c, e.c) << m << "x" << n;
        for (int k = 0; k < 3; k++) {
            const Placa rec = recorrente_sorteada(r, m, n);
            EXPECT_EQ(some_e_assente(e, rec).c, rec.c) << m << "x" << n;
        }
    }
}

// Boards deep enough for several levels of estimates, square and not, odd and even sides,
// thin ones, and one above 128: the fast way gives the plain way's board.
TEST(Identidade, RapidaIgualASimples)
{
    const std::int32_t lados[][2] = {{32, 32},  {33, 33},  {63, 63}, {64, 64},  {100, 100},
                                     {127, 61}, {40, 200}, {3, 150}, {150, 31}, {150, 141}};
    for (const auto &l : lados) {
        const std::int32_t m = l[0];
        const std::int32_t n = l[1];
        Placa rapida(m, n);
        Placa simples(m, n);
        ContasDaIdentidade contas{};
        ASSERT_TRUE(calcule_identidade(rapida.t(), m, n, 4, &contas));
        ASSERT_TRUE(calcule_identidade_simples(simples.t(), m, n, 4));
        EXPECT_EQ(rapida.c, simples.c) << m << "x" << n;
        EXPECT_GE(contas.niveis, 1);
    }
}

// Rows far apart (a board with a row stride) and a side outside the limits.
TEST(Identidade, PassoDeLinhaELimites)
{
    Placa larga(9, 40, -7);
    ASSERT_TRUE(calcule_identidade(Tabuleiro(larga.c.data(), 40, 9), 9, 9));
    Placa e = identidade(9, 9);
    for (std::int32_t i = 0; i < 9; i++)
        for (std::int32_t j = 0; j < 40; j++)
            EXPECT_EQ(larga.c[static_cast<std::size_t>(i * 40 + j)],
                      j < 9 ? e.c[static_cast<std::size_t>(i * 9 + j)] : -7);
    Placa p(1, 1);
    EXPECT_FALSE(calcule_identidade(p.t(), 0, 1));
    EXPECT_FALSE(calcule_identidade(p.t(), 1, DIM_LIMITE + 1));
}
