/*
 * Runs whole simulations from small or random boards and checks the text they print. resumo drives
 * one run and keeps its output from the summary on, which a table of boards compares with expected
 * outcomes; random boards then check that a run conserves the sum of the cells. The last test
 * compares the text of the instants with that of instantes_simples, which steps by simples::passo,
 * so both must start from equal boards and stop at the same limit.
 */
#include "helpers.h"
#include "reference/simples.h"
#include "run/run.h"

#include <gtest/gtest.h>

namespace {

std::string resumo(std::int32_t m, std::int32_t n, std::initializer_list<std::int32_t> valores)
{
    alignas(64) Casas t;
    preencha(t, m, n, valores);
    std::string s = capture([&](std::FILE *f) {
        Execucao ex;
        prepare_execucao(ex, f, nullptr);
        simule(t, m, n, ex);
        feche_saida(ex.con);
    });
    // If the summary is missing, find gives npos and substr throws, so the test fails here instead
    // of comparing other text.
    return s.substr(s.find("\nTabuleiro "));
}

} // namespace

// The summary and the activation board tell the stopping rule apart from every near miss.
TEST(Simule, Desfechos)
{
    // A worked case: the thresholds of a 1 x 4 board are 1, 2, 2, 1. From 0 3 0 0 the steps leave
    // 1 1 1 0, then 0 2 1 0, 1 0 2 0, 0 2 0 1 and 1 0 2 0, with 1 + 1 + 1 + 2 + 2 = 7 topplings.
    // The last cell first topples in step 4, counted from 0, so the run ends at instant 5.
    struct Caso {
        const char *nome;
        int m, n;
        std::initializer_list<std::int32_t> valores;
        const char *esperado; // the summary lines up to the final board's table
        const char *ativacao; // one row of the activation table
    } casos[] = {
        {"ja estavel",
         2,
         2,
         {1, 0, 0, 1},
         "\nTabuleiro 2 x 2, 2 graos.\nSimulacao encerrada no instante 1.\n"
         "Total de espalhamentos ao longo do processo: 0\n"
         "Total de casas que nunca foram ativadas: 4 (100.0%)\nSistema finito.\nConfiguracao "
         "estavel:\n",
         "  0 | -1 | -1 |"},
        {"2x2 cheio",
         2,
         2,
         {2, 2, 2, 2},
         "\nTabuleiro 2 x 2, 8 graos.\nSimulacao encerrada no instante 1.\n"
         "Total de espalhamentos ao longo do processo: 4\n"
         "Total de casas que nunca foram ativadas: 0 (0.0%)\nSistema infinito.\n"
         "Configuracao quando detectado:\n",
         "  0 | 0 | 0 |"},
        {"1x3 com 5 no meio",
         1,
         3,
         {0, 5, 0},
         "\nTabuleiro 1 x 3, 5 graos.\nSimulacao encerrada no instante 2.\n"
         "Total de espalhamentos ao longo do processo: 4\n"
         "Total de casas que nunca foram ativadas: 0 (0.0%)\nSistema infinito.\n",
         "  0 | 1 | 0 | 1 |"},
        {"1x4 com 3 na segunda",
         1,
         4,
         {0, 3, 0, 0},
         "\nTabuleiro 1 x 4, 3 graos.\nSimulacao encerrada no instante 5.\n"
         "Total de espalhamentos ao longo do processo: 7\n"
         "Total de casas que nunca foram ativadas: 0 (0.0%)\nSistema infinito.\n",
         "  0 | 1 | 0 | 3 | 4 |"},
        {"3x3 com 10 no centro",
         3,
         3,
         {0, 0, 0, 0, 10, 0, 0, 0, 0},
         "\nTabuleiro 3 x 3, 10 graos.\nSimulacao encerrada no instante 3.\n"
         "Total de espalhamentos ao longo do processo: 2\n"
         "Total de casas que nunca foram ativadas: 8 (88.9%)\nSistema finito.\n",
         "  1 | -1 |  0 | -1 |"},
        {"1x1 vazio",
         1,
         1,
         {0},
         "\nTabuleiro 1 x 1, 0 graos.\nSimulacao encerrada no instante 1.\n"
         "Total de espalhamentos ao longo do processo: 1\n"
         "Total de casas que nunca foram ativadas: 0 (0.0%)\nSistema infinito.\n",
         "  0 | 0 |"},
        {"negativos somam abaixo de 32 bits",
         1,
         3,
         {INT32_MIN, INT32_MIN, 0},
         "\nTabuleiro 1 x 3, -4294967296 graos.\nSimulacao encerrada no instante 1.\n"
         "Total de espalhamentos ao longo do processo: 0\n"
         "Total de casas que nunca foram ativadas: 3 (100.0%)\nSistema finito.\n",
         "  0 | -1 | -1 | -1 |"},
    };
    for (const auto &c : casos) {
        std::string s = resumo(c.m, c.n, c.valores);
        // rfind from position 0 tests for a prefix, so an expected text may stop before the final
        // board.
        EXPECT_EQ(s.rfind(c.esperado, 0), 0U) << c.nome << "\n" << s;
        // The cut keeps a row of the final board's table from passing for a row of activations.
        auto ativ = s.substr(s.find("Primeiro instante"));
        EXPECT_NE(ativ.find(c.ativacao), std::string::npos) << c.nome << "\n" << ativ;
    }
}

TEST(Simule, GraosSeConservam)
{
    std::mt19937 r(7);
    for (int k = 0; k < 40; k++) {
        int m = 1 + static_cast<int>(r() % 6);
        int n = 1 + static_cast<int>(r() % 6);
        alignas(64) Casas t;
        // Values go from -1 to 5, so cells can start below zero as well as above the highest
        // threshold, 4.
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                t[i][j] = static_cast<std::int32_t>(r() % 7) - 1;
        std::int64_t antes = total_matriz(t, m, n);
        std::string s = capture([&](std::FILE *f) {
            Execucao ex;
            prepare_execucao(ex, f, nullptr);
            simule(t, m, n, ex);
            feche_saida(ex.con);
        });
        // simule works on t in place, so this is the sum of the final board.
        EXPECT_EQ(total_matriz(t, m, n), antes);
        EXPECT_NE(s.find(", " + std::to_string(antes) + " graos.\n"), std::string::npos);
    }
}

namespace {

// The plain run's per-instant text: each step by the plain rule, each table by snprintf.
std::string instantes_simples(Tabuleiro t, int m, int n, int limite)
{
    static Casas ativ;
    static Casas novo;
    int ativas = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            // Cells that topple in the first step are marked and counted here; passo counts as new
            // only cells still at -1, so none is counted twice.
            ativ[i][j] = t[i][j] >= grau(i, j, m, n) ? 0 : -1;
            ativas += ativ[i][j] == 0 ? 1 : 0;
        }
    std::string s;
    for (int instante = 0; instante < limite;) {
        int novas = 0;
        const int tombos = simples::passo(t, ativ, novo, m, n, instante, novas);
        ativas += novas;
        // The step takes the number before the increment and the heading the one after: step 0
        // prints as Instante 1.
        s += "\nInstante " + std::to_string(++instante) + ":\n" + simples::tabela(t, m, n);
        if (tombos == 0 || ativas == m * n)
            break;
    }
    return s;
}

} // namespace

// Whole runs through the kept table text, where cells change, rows stay and the width moves,
// against the plain rendering of every instant.
TEST(Simule, TabelasIguaisAoSimplesEmTodaARodada)
{
    std::mt19937 r(1218);
    constexpr int LIMITE = 1500;
    for (int k = 0; k < 40; k++) {
        const int m = 1 + static_cast<int>(r() % (k % 4 == 0 ? 128 : 20));
        const int n = 1 + static_cast<int>(r() % (k % 5 == 0 ? 128 : 20));
        alignas(64) static Casas inicial;
        alignas(64) static Casas t;
        pilha_sorteada(inicial, r, m, n);
        copie_matriz(inicial, t, m, n);
        const std::string esperado = instantes_simples(t, m, n, LIMITE);
        // instantes_simples has stepped t to its last instant, so the starting board is restored
        // for the real run.
        copie_matriz(inicial, t, m, n);
        // One Execucao serves all 40 runs and is prepared anew for each, so text left over from an
        // earlier board would show as a difference.
        static Execucao ex;
        std::string s = capture([&](std::FILE *f) {
            prepare_execucao(ex, f, nullptr);
            ex.op.limite = LIMITE;
            ex.quadros.ativos = false;
            simule(t, m, n, ex);
            conclua_execucao(ex);
        });
        ASSERT_EQ(onde_difere(s.substr(0, s.find("\nTabuleiro ")), esperado), "")
            << m << "x" << n << " caso " << k;
    }
}
