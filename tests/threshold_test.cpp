// The threshold of a pile fed on one cell of the closed box, decided from the class of each
// candidate pile: the box's potential, and the threshold, topplings and settled pile against
// the plain grain-by-grain feeding on piles of every shape and start.
#include "reference/gotas.h"
#include "run/threshold_search.h"
#include "step/relax.h"
#include "step/threshold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// L phi = delta - 1 / (m n) and the mean 0, on boxes odd and even, long and thin, off centre.
TEST(Limiar, PotencialDeUmGrao)
{
    const int casos[][4] = {{1, 2, 0, 1}, {1, 9, 0, 4},  {7, 1, 2, 0},    {5, 5, 2, 2},
                            {6, 9, 0, 8}, {13, 8, 3, 5}, {40, 41, 20, 20}};
    for (const auto &c : casos) {
        const int m = c[0];
        const int n = c[1];
        std::vector<double> phi;
        ASSERT_TRUE(potencial_de_um_grao(phi, m, n, c[2], c[3]));
        ASSERT_EQ(phi.size(), static_cast<std::size_t>(m * n));
        double soma = 0;
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++) {
                auto at = [&](int x, int y) { return phi[static_cast<std::size_t>(x * n + y)]; };
                double l = 0;
                for (const auto &[x, y] : {std::pair{a - 1, b}, {a + 1, b}, {a, b - 1}, {a, b + 1}})
                    if (x >= 0 && x < m && y >= 0 && y < n)
                        l += at(a, b) - at(x, y);
                const double esperado = (a == c[2] && b == c[3] ? 1.0 : 0.0) - 1.0 / (m * n);
                EXPECT_NEAR(l, esperado, 1e-9) << m << "x" << n << " em " << a << "," << b;
                soma += at(a, b);
            }
        EXPECT_NEAR(soma, 0, 1e-8);
    }
}

// A stable pile of 0 .. degree - 1 grains, or the empty one; mirrored about the middle row,
// the middle column, both or neither (the symmetric piles are settled on a fold of the box).
void sorteie_estavel(std::mt19937 &r, simples::Monte &p)
{
    const bool vazia = r() % 4 == 0;
    const unsigned espelho = r() % 4;
    for (int a = 0; a < p.m; a++)
        for (int b = 0; b < p.n; b++) {
            const int x = (espelho & 1) != 0 ? std::min(a, p.m - 1 - a) : a;
            const int y = (espelho & 2) != 0 ? std::min(b, p.n - 1 - b) : b;
            const auto g = static_cast<unsigned>(simples::grau_de(x, y, p.m, p.n));
            p.at(a, b) =
                vazia || (x != a || y != b) ? p.at(x, y) : static_cast<std::int32_t>(r() % g);
        }
}

// The threshold, the topplings before it and the pile they leave, as grains falling one by
// one make them, on boxes up to 33 a side (past the tiny boards), odd and even, on any cell,
// mostly the middle one, piles symmetric and not.
TEST(Limiar, PelaClasseIgualAGotaAGota)
{
    std::mt19937 r(2027);
    for (int caso = 0; caso < 80; caso++) {
        const int m = 2 + static_cast<int>(r() % 32);
        const int n = caso % 5 == 0 ? m : 2 + static_cast<int>(r() % 32);
        const bool no_meio = caso % 3 != 2;
        const int i = no_meio ? m / 2 : static_cast<int>(r() % static_cast<unsigned>(m));
        const int j = no_meio ? n / 2 : static_cast<int>(r() % static_cast<unsigned>(n));
        simples::Monte p{m, n, std::vector<std::int32_t>(static_cast<std::size_t>(m * n), 0)};
        sorteie_estavel(r, p);
        Memoria mem;
        Tabuleiro tab(nullptr, 0, 0);
        ASSERT_TRUE(aloque(mem, tab, m, n));
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++)
                tab[a][b] = p.at(a, b);
        long long esperado_esp = 0;
        const long long esperado = simples::limiar(p, i, j, esperado_esp);
        Monte mt;
        ASSERT_TRUE(prepare_monte(mt, tab, m, n));
        Equipe e;
        prepare_equipe(e, 1);
        std::int64_t assentadas = 0;
        const Limiar l = ache_limiar(mt, i, j, e, nullptr, assentadas);
        EXPECT_EQ(l.gota, esperado) << m << " x " << n << " em " << i << "," << j;
        EXPECT_EQ(l.espalhamentos, esperado_esp) << m << " x " << n;
        EXPECT_EQ(assentadas, esperado - 1);
        tab[i][j]++;
        for (int a = 0; a < m; a++)
            for (int b = 0; b < n; b++)
                ASSERT_EQ(tab[a][b], p.at(a, b)) << m << " x " << n << " em " << a << "," << b;
    }
}

} // namespace
