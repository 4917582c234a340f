// The open border's step against the plain rule, and its settling by blocks against a plain
// settling one firing at a time.
#include "helpers.h"
#include "reference/simples.h"
#include "run/run.h"
#include "step/identity.h"
#include "step/open_sweep.h"
#include "step/step.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

std::vector<std::int32_t> area(const Tabuleiro &t, int m, int n)
{
    std::vector<std::int32_t> v;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            v.push_back(t[i][j]);
    return v;
}

// Both steps from the same board, instant by instant, up to `instantes` or the end.
void compare_passos(Casas &t, int m, int n, int instantes, const std::string &caso)
{
    alignas(64) Casas a;
    alignas(64) Casas t2;
    alignas(64) Casas a2;
    static Casas novo;
    prepare_ativacao(t, a, m, n, Borda::aberta);
    copie_matriz(t, t2, m, n);
    copie_matriz(a, a2, m, n);
    alignas(64) Passo passo;
    prepare_passo(passo, t, m, n, Borda::aberta);
    for (int instante = 0; instante < instantes; instante++) {
        std::int64_t novas = 0;
        int novas2 = 0;
        const std::int64_t tombos = espalhe(t, a, m, n, instante, novas, passo);
        ASSERT_EQ(tombos, simples::passo_aberto(t2, a2, novo, m, n, instante, novas2))
            << caso << " instante " << instante;
        ASSERT_EQ(novas, novas2) << caso;
        ASSERT_EQ(area(t, m, n), area(t2, m, n)) << caso << " instante " << instante;
        ASSERT_EQ(area(a, m, n), area(a2, m, n)) << caso;
        if (tombos == 0)
            return;
    }
}

} // namespace

// Every shape and magnitude (wide values, negatives, the extremes), a few instants each.
TEST(BordaAberta, PassoIgualAoSimples)
{
    std::mt19937 r(240601);
    for (int k = 0; k < 300; k++) {
        const int m = 1 + static_cast<int>(r() % (k % 3 == 0 ? 128 : 9));
        const int n = 1 + static_cast<int>(r() % (k % 5 == 0 ? 128 : 9));
        alignas(64) Casas t;
        sorteie(t, r, m, n, k % 3);
        compare_passos(t, m, n, 12, std::to_string(m) + "x" + std::to_string(n));
    }
}

// Whole runs to the end (or 1500 instants): piles that grow, move and drain off the edge.
TEST(BordaAberta, PassoIgualAoSimplesAteOFim)
{
    std::mt19937 r(777);
    for (int k = 0; k < 80; k++) {
        const int m = 1 + static_cast<int>(r() % (k % 4 == 0 ? 128 : 24));
        const int n = 1 + static_cast<int>(r() % (k % 5 == 0 ? 128 : 24));
        alignas(64) Casas t;
        pilha_sorteada(t, r, m, n);
        compare_passos(t, m, n, 1500, "caso " + std::to_string(k));
    }
}

// The edge cells topple at 4, not at their number of neighbours; the corner of a 1 x 1 board
// loses all four grains.
TEST(BordaAberta, LimiarDeQuatro)
{
    alignas(64) Casas t;
    alignas(64) Casas a;
    preencha(t, 1, 3, {3, 4, 2});
    EXPECT_EQ(prepare_ativacao(t, a, 1, 3, Borda::aberta), 1);
    EXPECT_EQ(prepare_ativacao(t, a, 1, 3), 3);
    alignas(64) Passo passo;
    preencha(t, 1, 1, {4});
    prepare_ativacao(t, a, 1, 1, Borda::aberta);
    prepare_passo(passo, t, 1, 1, Borda::aberta);
    std::int64_t novas = 0;
    EXPECT_EQ(espalhe(t, a, 1, 1, 0, novas, passo), 1);
    EXPECT_EQ(t[0][0], 0);
}

namespace {

// One firing at a time, through a list of the cells to look at: the plain settling.
std::int64_t assente_simples(std::vector<std::int64_t> &v, std::vector<std::int64_t> &odo, int m,
                             int n)
{
    std::vector<int> fila;
    for (int x = 0; x < m * n; x++)
        fila.push_back(x);
    std::int64_t disparos = 0;
    while (!fila.empty()) {
        const int x = fila.back();
        fila.pop_back();
        if (v[static_cast<std::size_t>(x)] < 4)
            continue;
        v[static_cast<std::size_t>(x)] -= 4;
        odo[static_cast<std::size_t>(x)]++;
        disparos++;
        fila.push_back(x);
        const int i = x / n;
        const int j = x % n;
        const int vizinhos[4][2] = {{i - 1, j}, {i + 1, j}, {i, j - 1}, {i, j + 1}};
        for (const auto &p : vizinhos)
            if (p[0] >= 0 && p[0] < m && p[1] >= 0 && p[1] < n) {
                v[static_cast<std::size_t>(p[0] * n + p[1])]++;
                fila.push_back(p[0] * n + p[1]);
            }
    }
    return disparos;
}

} // namespace

// Blocks of every size, one to many threads (more than blocks, too), against the plain
// settling: the same board and the same firings per cell, negative cells and cells far above
// 4 included.
TEST(BordaAberta, AssentamentoIgualAoSimples)
{
    std::mt19937 r(4242);
    for (int k = 0; k < 60; k++) {
        const int m = 1 + static_cast<int>(r() % (k % 3 == 0 ? 90 : 12));
        const int n = 1 + static_cast<int>(r() % (k % 4 == 0 ? 90 : 12));
        std::vector<std::int32_t> cel(static_cast<std::size_t>(m * n));
        for (auto &c : cel)
            c = r() % 5 == 0 ? -static_cast<std::int32_t>(r() % 50)
                             : static_cast<std::int32_t>(r() % (k % 2 == 0 ? 9 : 400));
        std::vector<std::int64_t> v(cel.begin(), cel.end());
        std::vector<std::int64_t> odo_simples(cel.size(), 0);
        const std::int64_t disparos = assente_simples(v, odo_simples, m, n);
        const std::int32_t fios = 1 + static_cast<std::int32_t>(k % 7) * 3;
        for (const std::int32_t ordem : {2, 3, 5, ORDEM_DO_LADRILHO}) {
            std::vector<std::int32_t> b(cel);
            std::vector<std::int32_t> odo(cel.size(), 0);
            const Assentamento a = assente_em_ladrilhos(
                Tabuleiro(b.data(), n, m), Tabuleiro(odo.data(), n, m), m, n, fios, ordem);
            const std::string caso = std::to_string(m) + "x" + std::to_string(n) + " fios " +
                                     std::to_string(fios) + " ordem " + std::to_string(ordem);
            EXPECT_EQ(a.disparos, disparos) << caso;
            EXPECT_FALSE(a.parada) << caso;
            EXPECT_EQ(std::vector<std::int64_t>(b.begin(), b.end()), v) << caso;
            EXPECT_EQ(std::vector<std::int64_t>(odo.begin(), odo.end()), odo_simples) << caso;
        }
    }
}

// A stop is read before each block's settling: a stop already asked fires nothing and keeps
// every grain, on any number of threads, and the identity gives up; none, the same settling as
// without the pointer.
TEST(BordaAberta, AssentamentoParaQuandoPedido)
{
    const int m = 120;
    const int n = 90;
    for (std::int32_t fios : {1, 3, 8}) {
        for (const std::sig_atomic_t pedido : {0, SIGTERM}) {
            std::vector<std::int32_t> cel(static_cast<std::size_t>(m * n), 6);
            std::vector<std::int32_t> livre(cel);
            const volatile std::sig_atomic_t parada = pedido;
            const Assentamento a = assente_em_ladrilhos(
                Tabuleiro(cel.data(), n, m), Tabuleiro(nullptr, 0, 0), m, n, fios, 4, &parada);
            const Assentamento b = assente_em_ladrilhos(Tabuleiro(livre.data(), n, m),
                                                        Tabuleiro(nullptr, 0, 0), m, n, fios, 4);
            EXPECT_EQ(a.parada, pedido != 0) << fios;
            EXPECT_FALSE(b.parada);
            if (pedido == 0) {
                EXPECT_EQ(cel, livre) << fios;
            } else {
                EXPECT_EQ(a.disparos, 0) << fios;
                EXPECT_EQ(cel, std::vector<std::int32_t>(cel.size(), 6)) << fios;
                EXPECT_GT(b.disparos, 0) << fios;
            }
        }
    }
    std::vector<std::int32_t> e(static_cast<std::size_t>(m * n), 0);
    const volatile std::sig_atomic_t parada = SIGINT;
    EXPECT_FALSE(calcule_identidade(Tabuleiro(e.data(), n, m), m, n, 4, nullptr, &parada));
}

// The burning test: the board of threes is recurrent, the empty board and a board with one
// cell out of 0 to 3 are not; a 2 x 2 board of 1 1 / 1 0 is not (its 0 never fires).
TEST(BordaAberta, TesteDaQueima)
{
    std::vector<std::int32_t> c(12, 3);
    const Tabuleiro t(c.data(), 4, 3);
    EXPECT_TRUE(eh_recorrente(t, 3, 4));
    c[5] = 4;
    EXPECT_FALSE(eh_recorrente(t, 3, 4));
    c[5] = -1;
    EXPECT_FALSE(eh_recorrente(t, 3, 4));
    std::fill(c.begin(), c.end(), 0);
    EXPECT_FALSE(eh_recorrente(t, 3, 4));
    std::vector<std::int32_t> d{1, 1, 1, 0};
    EXPECT_FALSE(eh_recorrente(Tabuleiro(d.data(), 2, 2), 2, 2));
    d = {2, 1, 1, 0};
    EXPECT_TRUE(eh_recorrente(Tabuleiro(d.data(), 2, 2), 2, 2));
}

// Where the burning test does not fire a cell: in a 1 x 5 row, the threes at the ends burn and
// the three cells of 0 between them do not; a 2 x 2 board of 1 1 / 1 0 burns nowhere (its
// border gives each cell 2 grains); a board with a cell out of 0 to 3 is marked everywhere.
TEST(BordaAberta, TesteDaQueimaMarcaOQueNaoQueima)
{
    struct Caso {
        std::int32_t m, n;
        std::vector<std::int32_t> c;
        bool recorrente;
        std::vector<std::uint8_t> sem_queimar;
    };
    const Caso casos[] = {
        {1, 5, {3, 0, 0, 0, 3}, false, {0, 1, 1, 1, 0}},
        {1, 5, {1, 2, 2, 2, 1}, true, {0, 0, 0, 0, 0}},
        {2, 2, {1, 1, 1, 0}, false, {1, 1, 1, 1}},
        {2, 2, {2, 1, 1, 0}, true, {0, 0, 0, 0}},
        {2, 2, {3, 3, 4, 3}, false, {1, 1, 1, 1}},
        {2, 2, {3, -1, 3, 3}, false, {1, 1, 1, 1}},
    };
    for (const Caso &k : casos) {
        std::vector<std::int32_t> c(k.c);
        std::vector<std::uint8_t> sem_queimar;
        EXPECT_EQ(eh_recorrente(Tabuleiro(c.data(), k.n, k.m), k.m, k.n, &sem_queimar),
                  k.recorrente);
        EXPECT_EQ(sem_queimar, k.sem_queimar) << k.c[0] << k.c[1] << k.c[2];
    }
}
