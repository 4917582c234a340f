// The cycle's search on bytes against Brent's search on the board's own cells followed by
// the transient stepped from instant 0, and the byte step against the plain step.
#include "reference/simples.h"
#include "run/cycle.h"
#include "step/byte_step.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Brent {
    std::int64_t periodo, transiente, espalhamentos;
    std::int32_t instante;
};

// From agora at instant t0 of the run whose instant 0 is inicio.
Brent por_brent(const Tabuleiro &inicio, Tabuleiro agora, int m, int n, std::int32_t t0)
{
    BuscaDeCiclo b;
    Memoria mem;
    Tabuleiro livre;
    EXPECT_TRUE(prepare_busca(b, m, n) && aloque(mem, livre, m, n));
    Equipe e;
    prepare_equipe(e, 1);
    comece_busca(b, agora, m, n);
    Brent r{0, 0, 0, t0};
    Tabuleiro atual = agora;
    while (r.periodo == 0) {
        std::int64_t novas = 0;
        r.espalhamentos += passo_completo(atual, livre, Tabuleiro(), m, n, 0, novas, e);
        std::swap(atual, livre);
        r.instante++;
        r.periodo = avance_busca(b, atual, m, n);
    }
    if (atual.c != agora.c)
        copie_matriz(atual, agora, m, n);
    r.transiente = ache_transiente(b, inicio, m, n, r.periodo, e, nullptr);
    return r;
}

} // namespace

// Piles read that never settle, odd and even sides, a few negative cells, the search begun at
// instant 0 or some instants later (as after a grain's verdict).
TEST(CicloEmBytes, IgualABrent)
{
    std::mt19937 r(11);
    int comparados = 0;
    for (int caso = 0; caso < 120; caso++) {
        const int m = 1 + static_cast<int>(r() % 24);
        const int n = 1 + static_cast<int>(r() % 24);
        Memoria m1, m2, m3, m4;
        Tabuleiro inicio, a, b, livre;
        ASSERT_TRUE(aloque(m1, inicio, m, n) && aloque(m2, a, m, n) && aloque(m3, b, m, n) &&
                    aloque(m4, livre, m, n));
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                inicio[i][j] = r() % 30 == 0 ? -static_cast<std::int32_t>(r() % 20)
                                             : static_cast<std::int32_t>(r() % 8);
        copie_matriz(inicio, a, m, n);
        const auto t0 = static_cast<std::int32_t>(caso % 3 == 0 ? 0 : r() % 40);
        Equipe e;
        prepare_equipe(e, 1);
        bool estavel = false;
        for (std::int32_t t = 0; t < t0 && !estavel; t++) {
            std::int64_t novas = 0;
            estavel = passo_completo(a, livre, Tabuleiro(), m, n, 0, novas, e) == 0;
            copie_matriz(livre, a, m, n);
        }
        bool tomba = false;
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                tomba = tomba || a[i][j] >= grau(i, j, m, n);
        if (estavel || !tomba || total_matriz(a, m, n) < 2 * (2LL * m * n - m - n) - m * n + 1)
            continue; // settles
        copie_matriz(a, b, m, n);
        SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n) + " de " + std::to_string(t0));
        const Brent esperado = por_brent(inicio, a, m, n, t0);
        CicloAchado c{};
        ASSERT_TRUE(ache_ciclo_em_bytes(inicio, b, m, n, t0, nullptr, c));
        EXPECT_TRUE(c.achado);
        EXPECT_EQ(c.periodo, esperado.periodo);
        EXPECT_EQ(c.transiente, esperado.transiente);
        EXPECT_EQ(c.instante, esperado.instante);
        EXPECT_EQ(c.espalhamentos, esperado.espalhamentos);
        bool iguais = true;
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                iguais = iguais && a[i][j] == b[i][j];
        EXPECT_TRUE(iguais);
        comparados++;
    }
    EXPECT_GT(comparados, 40);
}

// A cell of 128 grains or more (folded) does not go to bytes: the search is left undone.
TEST(CicloEmBytes, ForaDosBytes)
{
    Memoria m1, m2;
    Tabuleiro inicio, a;
    ASSERT_TRUE(aloque(m1, inicio, 3, 3) && aloque(m2, a, 3, 3));
    a[1][1] = 127; // the centre's threshold is 4: folded it stays 127
    EXPECT_TRUE(cabe_na_pilha(a, 3, 3));
    a[0][0] = 126; // a corner holds 2 more
    EXPECT_FALSE(cabe_na_pilha(a, 3, 3));
    CicloAchado c{};
    EXPECT_FALSE(ache_ciclo_em_bytes(inicio, a, 3, 3, 0, nullptr, c));
    EXPECT_EQ(a[0][0], 126);
}

// The byte step against the plain one, on piles with negative cells and heaps.
TEST(PassoEmBytes, IgualAoSimples)
{
    std::mt19937 r(3);
    for (int caso = 0; caso < 60; caso++) {
        const int m = 1 + static_cast<int>(r() % 40);
        const int n = 1 + static_cast<int>(r() % 70);
        alignas(64) static Casas t, ativ, novo, volta;
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++) {
                t[i][j] = static_cast<std::int32_t>(r() % 12) - 2;
                ativ[i][j] = -1;
            }
        std::vector<std::int8_t> x(bytes_da_pilha(m, n)), y(x.size());
        PilhaDeBytes de{x.data(), m, n};
        PilhaDeBytes para{y.data(), m, n};
        ASSERT_TRUE(cabe_na_pilha(t, m, n));
        para_a_pilha(t, de);
        for (int k = 0; k < 30; k++) {
            int novas = 0;
            const int tombos = simples::passo(t, ativ, novo, m, n, k, novas);
            bool igual = true;
            ASSERT_EQ(passe_pilha(de, para, PilhaDeBytes{nullptr, m, n}, igual), tombos);
            EXPECT_FALSE(igual);
            std::swap(de, para);
            da_pilha(de, volta);
            for (int i = 0; i < m; i++)
                for (int j = 0; j < n; j++)
                    ASSERT_EQ(volta[i][j], t[i][j]) << k;
        }
    }
}
