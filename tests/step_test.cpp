#include "helpers.h"
#include "reference/simples.h"
#include "step/step.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

int passo_simples(Tabuleiro t, Tabuleiro a, int m, int n, int instante, int &novas)
{
    static Casas novo;
    return simples::passo(t, a, novo, m, n, instante, novas);
}

std::vector<std::int32_t> area(const Tabuleiro &t, int m, int n)
{
    std::vector<std::int32_t> v;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            v.push_back(t[i][j]);
    return v;
}

} // namespace

TEST(Espalhe, Casos)
{
    struct Caso {
        const char *nome;
        int m, n, instante;
        std::initializer_list<std::int32_t> antes, ativ_antes, depois, ativ_depois;
        int tombos, novas;
    } casos[] = {
        {"centro de 3x3",
         3,
         3,
         0,
         {0, 0, 0, 0, 10, 0, 0, 0, 0},
         {-1, -1, -1, -1, 0, -1, -1, -1, -1},
         {0, 1, 0, 1, 6, 1, 0, 1, 0},
         {-1, -1, -1, -1, 0, -1, -1, -1, -1},
         1,
         0},
        {"segundo passo",
         3,
         3,
         1,
         {0, 1, 0, 1, 6, 1, 0, 1, 0},
         {-1, -1, -1, -1, 0, -1, -1, -1, -1},
         {0, 2, 0, 2, 2, 2, 0, 2, 0},
         {-1, -1, -1, -1, 0, -1, -1, -1, -1},
         1,
         0},
        {"dois juntos", 1, 3, 0, {2, 3, 0}, {0, 0, -1}, {2, 2, 1}, {0, 0, -1}, 2, 0},
        {"estavel",
         2,
         2,
         4,
         {1, 0, -5, 1},
         {-1, -1, -1, -1},
         {1, 0, -5, 1},
         {-1, -1, -1, -1},
         0,
         0},
        {"primeira vez no instante 3", 1, 2, 3, {1, 0}, {-1, 0}, {0, 1}, {3, 0}, 1, 1},
        {"negativo recebe e nao tomba",
         1,
         3,
         0,
         {1, -1, 1},
         {0, -1, 0},
         {0, 1, 0},
         {0, -1, 0},
         2,
         0},
        {"1x1 sempre tomba", 1, 1, 7, {5}, {-1}, {5}, {7}, 1, 1},
    };
    for (const auto &c : casos) {
        alignas(64) Casas t;
        alignas(64) Casas a;
        preencha(t, c.m, c.n, c.antes);
        preencha(a, c.m, c.n, c.ativ_antes);
        alignas(64) Passo passo;
        prepare_passo(passo, t, c.m, c.n);
        std::int64_t novas = -9;
        EXPECT_EQ(espalhe(t, a, c.m, c.n, c.instante, novas, passo), c.tombos) << c.nome;
        EXPECT_EQ(novas, c.novas) << c.nome;
        EXPECT_EQ(area(t, c.m, c.n), std::vector<std::int32_t>(c.depois)) << c.nome;
        EXPECT_EQ(area(a, c.m, c.n), std::vector<std::int32_t>(c.ativ_depois)) << c.nome;
        EXPECT_EQ(t[c.m][0], 987654321) << c.nome;
    }
}

TEST(Espalhe, SemLinhasNadaTomba)
{
    alignas(64) Casas t;
    alignas(64) Casas a;
    preencha(t, 0, 0, {});
    std::int64_t novas = -9;
    alignas(64) Passo passo;
    prepare_passo(passo, t, 0, 3);
    EXPECT_EQ(espalhe(t, a, 0, 3, 5, novas, passo), 0);
    EXPECT_EQ(novas, 0);
}

// Every shape and magnitude, over several instants: the vectorised step against the plain one.
TEST(Espalhe, IgualAoPassoSimples)
{
    std::mt19937 r(20261218);
    for (int k = 0; k < 300; k++) {
        int m = 1 + static_cast<int>(r() % (k % 3 == 0 ? 128 : 9));
        int n = 1 + static_cast<int>(r() % (k % 5 == 0 ? 128 : 9));
        alignas(64) Casas t;
        alignas(64) Casas a;
        alignas(64) Casas t2;
        alignas(64) Casas a2;
        sorteie(t, r, m, n, k % 3);
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                a[i][j] = r() % 3 == 0 ? static_cast<std::int32_t>(r() % 5) : -1;
        copie_matriz(t, t2, m, n);
        copie_matriz(a, a2, m, n);
        alignas(64) Passo passo;
        prepare_passo(passo, t, m, n);
        for (int instante = 0; instante < 8; instante++) {
            std::int64_t novas = 0;
            int novas2 = 0;
            ASSERT_EQ(espalhe(t, a, m, n, instante, novas, passo),
                      passo_simples(t2, a2, m, n, instante, novas2));
            ASSERT_EQ(novas, novas2);
            ASSERT_EQ(area(t, m, n), area(t2, m, n)) << m << "x" << n << " caso " << k;
            ASSERT_EQ(area(a, m, n), area(a2, m, n));
        }
    }
}

// Whole runs, instant by instant, to the end of the run: the carried box of the fast step must
// never miss a cell that the plain step topples.
TEST(Espalhe, IgualAoPassoSimplesAteOFim)
{
    std::mt19937 r(9091);
    for (int k = 0; k < 120; k++) {
        const int m = 1 + static_cast<int>(r() % (k % 4 == 0 ? 128 : 24));
        const int n = 1 + static_cast<int>(r() % (k % 5 == 0 ? 128 : 24));
        alignas(64) Casas t;
        alignas(64) Casas a;
        alignas(64) Casas t2;
        alignas(64) Casas a2;
        pilha_sorteada(t, r, m, n);
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                a[i][j] = -1;
        copie_matriz(t, t2, m, n);
        copie_matriz(a, a2, m, n);
        alignas(64) Passo passo;
        prepare_passo(passo, t, m, n);
        std::int64_t ativas = 0;
        for (int instante = 0; instante < 3000; instante++) {
            std::int64_t novas = 0;
            int novas2 = 0;
            const std::int64_t tombos = espalhe(t, a, m, n, instante, novas, passo);
            ASSERT_EQ(tombos, passo_simples(t2, a2, m, n, instante, novas2))
                << m << "x" << n << " caso " << k << " instante " << instante;
            ASSERT_EQ(novas, novas2);
            ASSERT_EQ(area(t, m, n), area(t2, m, n)) << m << "x" << n << " caso " << k;
            ASSERT_EQ(area(a, m, n), area(a2, m, n));
            ativas += novas;
            if (tombos == 0 || ativas == m * n)
                break;
        }
    }
}
