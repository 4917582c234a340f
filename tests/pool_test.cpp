// The worker pool and the threaded step at 1 to 15 threads: run alone under ThreadSanitizer
// (label tsan) as well as in every build.
#include "helpers.h"
#include "step/pool.h"
#include "step/step.h"
#include "varios_grandes.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// What the tasks of a round leave: each counted task once, no other.
struct Marcas {
    std::uint64_t rodada = 0;
    std::int32_t vezes[GRUPO_MAX] = {};
    std::uint64_t ultima[GRUPO_MAX] = {};
};

void marque(void *d, std::int32_t k)
{
    Marcas &m = *static_cast<Marcas *>(d);
    m.vezes[k]++;
    m.ultima[k] = m.rodada;
}

} // namespace

// Rounds of every size one after the other, the size changing each time (where the old pool
// let a late worker take a later round's band twice): every counted task runs exactly once,
// the others never, and the caller sees what they wrote.
TEST(Grupo, CadaTarefaContadaUmaVezPorRodada)
{
    for (std::int32_t linhas : {1, 2, 3, 8, 15}) {
        Grupo g;
        ASSERT_EQ(inicie_grupo(g, linhas), linhas);
        std::mt19937 r(static_cast<unsigned>(linhas));
        Marcas m;
        for (int rodada = 1; rodada <= 3000; rodada++) {
            const auto tarefas =
                static_cast<std::int32_t>(r() % (static_cast<unsigned>(linhas) + 2));
            m.rodada = static_cast<std::uint64_t>(rodada);
            std::int32_t antes[GRUPO_MAX];
            std::copy(std::begin(m.vezes), std::end(m.vezes), antes);
            rode_no_grupo(g, tarefas, marque, &m);
            for (std::int32_t k = 0; k < GRUPO_MAX; k++) {
                const bool contada = k < std::min(tarefas, linhas);
                ASSERT_EQ(m.vezes[k] - antes[k], contada ? 1 : 0)
                    << linhas << " linhas, rodada " << rodada << ", tarefa " << k;
                if (contada) {
                    ASSERT_EQ(m.ultima[k], m.rodada);
                }
            }
        }
    }
}

// Any callable, and a pool asked for more threads than it may have.
TEST(Grupo, LambdaEMaximo)
{
    Grupo g;
    EXPECT_EQ(inicie_grupo(g, GRUPO_MAX + 5), GRUPO_MAX);
    std::vector<std::int64_t> soma(GRUPO_MAX, 0);
    auto tarefa = [&](std::int32_t k) { soma[static_cast<std::size_t>(k)] += k; };
    for (int i = 0; i < 10; i++)
        rode_no_grupo(g, GRUPO_MAX, tarefa);
    for (std::int32_t k = 0; k < GRUPO_MAX; k++)
        EXPECT_EQ(soma[static_cast<std::size_t>(k)], 10 * k);
    EXPECT_EQ(bytes_do_grupo(1), 0U);
    EXPECT_EQ(bytes_do_grupo(3), 2 * PILHA_DO_OPERARIO);
}

namespace {

using varios::Grande;

struct Estado {
    Grande t, a;
    Passo p;
    Estado(int m, int n) : t(m, n), a(m, n) {}
};

bool iguais(const Tabuleiro &a, const Tabuleiro &b, int m, int n)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            if (a[i][j] != b[i][j])
                return false;
    return true;
}

} // namespace

// A pile on the centre of a board past 128 a side, split into bands of a few hundred cells:
// the box grows from one cell to most of the board, so the bands go from 1 to 15 one instant
// after another (the workload that hung or miscounted with 3 threads). Every instant, every
// thread count against one thread: topplings, first topplings, cells and activations.
TEST(Grupo, PassoIgualEmCadaNumeroDeLinhas)
{
    const int m = 150;
    const int n = 170;
    const std::int32_t linhas[] = {1, 2, 3, 8, 15};
    std::vector<std::unique_ptr<Estado>> estados;
    for (std::int32_t l : linhas) {
        estados.push_back(std::make_unique<Estado>(m, n));
        Estado &e = *estados.back();
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++) {
                e.t.t[i][j] = (i * 7 + j * 3) % 3;
                e.a.t[i][j] = -1;
            }
        e.t.t[m / 2][n / 3] = 6000;
        ASSERT_TRUE(prepare_passo(e.p, e.t.t, m, n, Borda::fechada, l, 64));
    }
    std::int64_t total = 0;
    for (int instante = 0; instante < 100000; instante++) {
        std::int64_t novas_1 = 0;
        const std::int64_t tombos =
            espalhe(estados[0]->t.t, estados[0]->a.t, m, n, instante, novas_1, estados[0]->p);
        for (std::size_t k = 1; k < estados.size(); k++) {
            Estado &e = *estados[k];
            std::int64_t novas = 0;
            ASSERT_EQ(espalhe(e.t.t, e.a.t, m, n, instante, novas, e.p), tombos)
                << linhas[k] << " linhas, instante " << instante;
            ASSERT_EQ(novas, novas_1) << linhas[k] << " linhas, instante " << instante;
        }
        total += tombos;
        if (tombos == 0)
            break;
    }
    EXPECT_GT(total, 100000);
    for (std::size_t k = 1; k < estados.size(); k++) {
        EXPECT_TRUE(iguais(estados[k]->t.t, estados[0]->t.t, m, n)) << linhas[k] << " linhas";
        EXPECT_TRUE(iguais(estados[k]->a.t, estados[0]->a.t, m, n)) << linhas[k] << " linhas";
    }
}

// The 16-bit passes of several instants on 2 to 15 threads (bands of few cells, so that the
// bands, their trapezoids and the valleys between them change as the box grows and shrinks),
// against the plain step instant by instant: random boards with cells kept apart, a growing
// pile, boards whose cells all topple first mid-pass; both borders; passes of 2, 3, 5 levels
// and of the Passo's own (varios_grandes.h).
TEST(Grupo, VariosGrandesIguaisEmCadaNumeroDeLinhas)
{
    std::mt19937 r(1219);
    const varios::Forma formas[] = {
        {150, 170, 3, 120, false}, {141, 133, 0, 300, true}, {129, 150, 0, 40, false, true}};
    const varios::Jeito jeitos[] = {
        {2, 64, false, 3}, {3, 64, true, 2}, {8, 64, false, 5}, {15, 32, false, 0}};
    for (const varios::Forma &f : formas)
        for (Borda borda : {Borda::fechada, Borda::aberta})
            for (const varios::Jeito &jeito : jeitos) {
                EXPECT_GT(varios::confira(f, borda, jeito, r), 0);
                if (::testing::Test::HasFailure())
                    return;
            }
}
