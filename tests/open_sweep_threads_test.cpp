// The open border's settling by blocks on many threads against one thread, and the identity
// computed on many threads against one: run alone under ThreadSanitizer (label tsan) as well
// as in every build.
#include "step/identity.h"
#include "step/open_sweep.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Resultado {
    std::vector<std::int32_t> cel, odo;
    Assentamento a;
};

Resultado assente(std::vector<std::int32_t> cel, int m, int n, std::int32_t fios,
                  std::int32_t ordem)
{
    std::vector<std::int32_t> odo(cel.size(), 0);
    const Assentamento a = assente_em_ladrilhos(Tabuleiro(cel.data(), n, m),
                                                Tabuleiro(odo.data(), n, m), m, n, fios, ordem);
    return {cel, odo, a};
}

} // namespace

// Seeded random boards (negative cells, and piles far above 4 that cross many blocks) settled
// by small blocks on 2 to 16 threads: the board, the odometer and the firings of one thread.
TEST(AssentamentoEmFios, IgualAUmFio)
{
    std::mt19937 r(777);
    for (int k = 0; k < 12; k++) {
        const int m = 20 + static_cast<int>(r() % 90);
        const int n = 20 + static_cast<int>(r() % 90);
        std::vector<std::int32_t> cel(static_cast<std::size_t>(m * n));
        for (auto &c : cel)
            c = r() % 7 == 0 ? -static_cast<std::int32_t>(r() % 30)
                             : static_cast<std::int32_t>(r() % (k % 3 == 0 ? 60 : 8));
        cel[static_cast<std::size_t>((m / 2) * n + n / 2)] += 1000;
        const std::int32_t ordem = 2 + k % 4;
        const Resultado um = assente(cel, m, n, 1, ordem);
        for (const std::int32_t fios : {2, 5, 16}) {
            const Resultado varios = assente(cel, m, n, fios, ordem);
            const std::string caso = std::to_string(m) + "x" + std::to_string(n) + " ordem " +
                                     std::to_string(ordem) + " fios " + std::to_string(fios);
            EXPECT_EQ(varios.cel, um.cel) << caso;
            EXPECT_EQ(varios.odo, um.odo) << caso;
            EXPECT_EQ(varios.a.disparos, um.a.disparos) << caso;
        }
    }
}

// The identity of a board of several blocks, on 8 threads and on one.
TEST(AssentamentoEmFios, IdentidadeIgualAUmFio)
{
    const int m = 300;
    const int n = 277;
    std::vector<std::int32_t> um(static_cast<std::size_t>(m * n));
    std::vector<std::int32_t> oito(um.size());
    ASSERT_TRUE(calcule_identidade(Tabuleiro(um.data(), n, m), m, n, 1));
    ASSERT_TRUE(calcule_identidade(Tabuleiro(oito.data(), n, m), m, n, 8));
    EXPECT_EQ(oito, um);
}
