// The driven run against chained single runs, its blocks against grain-by-grain feeding, the
// cycle against a search that keeps every configuration, and the kernels against plain steps.
#include "cli/options.h"
#include "helpers.h"
#include "reference/gotas.h"
#include "reference/simples.h"
#include "run/feed.h"
#include "run/run.h"
#include "run/threshold_search.h"
#include "step/relax.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The options of a command line, through the program's own parser.
Opcoes opcoes(const std::string &linha)
{
    // Words are split at whitespace, so no option in linha may hold a space; "areia" only fills
    // the place of the program's name.
    std::istringstream in(linha);
    std::vector<std::string> palavras{"areia"};
    for (std::string w; in >> w;)
        palavras.push_back(w);
    // These pointers go into the strings of palavras, so they are taken once that vector is
    // complete: a later push_back could move the strings and leave them dangling.
    std::vector<char *> argv;
    for (std::string &w : palavras)
        argv.push_back(w.data());
    // As in main, a null pointer ends argv and is not part of the count passed to the parser.
    argv.push_back(nullptr);
    Opcoes op{};
    EXPECT_EQ(leia_opcoes(static_cast<int>(palavras.size()), argv.data(), op, nullptr),
              Pedido::rodar)
        << linha;
    return op;
}

// What a run of tab with the options writes on standard output; tab holds its last state.
std::string rode(Tabuleiro tab, int m, int n, const std::string &linha)
{
    // The board is changed in place, so a caller that needs the starting pile again must keep its
    // own copy. The parsed options go into ex before prepare_quadros and simule, which depend on
    // them.
    const Opcoes op = opcoes(linha);
    return capture([&](std::FILE *f) {
        const auto ex = std::make_unique<Execucao>();
        prepare_execucao(*ex, f, nullptr);
        ex->op = op;
        prepare_quadros(ex->quadros, pedido_de_quadros(op), nullptr);
        simule(tab, m, n, *ex);
        feche_saida(ex->con);
    });
}

// Tells a missing key (-2) from a JSON null (-1), so a test that expects null fails if the field
// is not written at all.
long long campo(const std::string &json, const std::string &chave)
{
    // The quotes and the colon are part of the search, so a key that is merely the tail or the
    // start of a longer one does not match.
    const std::size_t k = json.find("\"" + chave + "\":");
    if (k == std::string::npos)
        return -2;
    // The 3 covers two quotes and a colon: for "gotas" the value begins 5 + 3 = 8 characters after
    // k. atoll stops at the comma or brace that follows the number.
    const char *p = json.c_str() + k + chave.size() + 3;
    return std::string(p, 4) == "null" ? -1 : std::atoll(p);
}

// The 12 is the length of the key with its quotes, the colon and the value's opening quote; the
// value runs up to the next quote. The key must be present, as k is not checked.
std::string desfecho(const std::string &json)
{
    const std::size_t k = json.find("\"desfecho\":\"");
    return json.substr(k + 12, json.find('"', k + 12) - k - 12);
}

// A small configuration: mostly 0 to 3 grains, now and then a negative or a heap.
void sorteie_pequena(Casas &t, std::mt19937 &r, int m, int n)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            // Of the 20 values of x, 14 give 0 to 3 grains, 3 give 0 to -2 and 3 give 0 to 11. The
            // remainder is made signed before it is negated, since negating it unsigned would
            // wrap.
            const auto x = r() % 20;
            t[i][j] = x < 14   ? static_cast<std::int32_t>(x % 4)
                      : x < 17 ? -static_cast<std::int32_t>(r() % 3)
                               : static_cast<std::int32_t>(r() % 12);
        }
}

std::string as_linha(long long gota, int i, int j, long long e, long long d, long long a)
{
    // The fixed text takes 67 characters, and four long long and two int values at most 4 * 20 + 2
    // * 11 = 102, so 200 leaves room for the ending null.
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "{\"gota\":%lld,\"linha\":%d,\"coluna\":%d,\"espalhamentos\":%lld,"
                  "\"instantes\":%lld,\"area\":%lld}\n",
                  gota, i, j, e, d, a);
    return buf;
}

} // namespace

// Each grain of a driven run is the single run of the pile it falls on: its tables are those
// runs' last boards, its avalanche lines their topplings, instants and activated cells.
TEST(Alimente, IgualAsRodadasEncadeadas)
{
    std::mt19937 r(23);
    for (int caso = 0; caso < 160; caso++) {
        const int m = 1 + static_cast<int>(r() % 7);
        const int n = 1 + static_cast<int>(r() % 7);
        const int k = 1 + static_cast<int>(r() % 40);
        alignas(64) Casas lida;
        sorteie_pequena(lida, r, m, n);
        // One case in three draws the cells from a seed and the others feed one fixed cell. oi and
        // oj are drawn in both kinds, so the sequence of r does not depend on the choice.
        const bool sorteadas = caso % 3 == 2;
        const int oi = static_cast<int>(r() % static_cast<unsigned>(m));
        const int oj = static_cast<int>(r() % static_cast<unsigned>(n));
        const std::string onde = sorteadas
                                     ? " --semente=" + std::to_string(caso)
                                     : " --onde=" + std::to_string(oi) + "," + std::to_string(oj);
        const std::string base = "-s -G " + std::to_string(k) + onde;

        // The chained runs.
        alignas(64) Casas t;
        // The whole array is copied, not only the m x n area, because the comparison of d with t
        // further down covers every byte.
        std::memcpy(t, lida, sizeof t);
        // This run settles the pile as read, before any grain falls: it is grain 0 of the tables,
        // and its topplings open the total.
        std::string json = rode(t, m, n, "-j -s");
        long long total = campo(json, "espalhamentos");
        std::string tabelas = "Configuracao inicial\nGota 0:\n" + simples::tabela(t, m, n);
        std::string linhas;
        // The cells come from the same options and the same generator as in the driven run, so
        // both feed the same sequence; o carries the generator's state from grain to grain.
        Opcoes op = opcoes(base);
        Origem o = origem_das_gotas(op, m, n);
        int g = 0;
        // Ends after k grains or after the first one that does not settle. That grain is counted
        // too, since g++ runs before the condition is tested again. If the pile read never
        // settles, the body is not entered and g stays 0.
        for (; g < k && desfecho(json) == "finito"; g++) {
            int i = 0;
            int j = 0;
            proxima_casa(o, m, n, i, j);
            // t still holds the last state of the previous run, so the grain falls on the pile
            // that run left.
            t[i][j]++;
            json = rode(t, m, n, "-j -s");
            // The instant reported by a finite run is one more than the avalanche line's count, so
            // 1 is taken off below; for a run that does not settle the two are equal.
            const bool fim = desfecho(json) == "finito";
            total += campo(json, "espalhamentos");
            tabelas += "\nGota " + std::to_string(g + 1) + ":\n" + simples::tabela(t, m, n);
            linhas += as_linha(g + 1, i, j, campo(json, "espalhamentos"),
                               campo(json, "instante") - (fim ? 1 : 0),
                               m * n - campo(json, "nunca_ativadas"));
        }
        SCOPED_TRACE(base + " em " + std::to_string(m) + " x " + std::to_string(n));

        alignas(64) Casas d;
        std::memcpy(d, lida, sizeof d);
        const std::string texto = rode(d, m, n, base);
        // The tables are everything before the closing "Tabuleiro" section; the text from there on
        // is checked separately.
        EXPECT_EQ(onde_difere(texto.substr(0, texto.find("\nTabuleiro ")), tabelas), "");
        // The instant belongs to the last grain's own run, while the total covers all the runs,
        // the settling of the pile read included.
        const std::string fecho = "Simulacao encerrada no instante " +
                                  std::to_string(campo(json, "instante")) + " da gota " +
                                  std::to_string(g) +
                                  ".\nTotal de espalhamentos ao longo do "
                                  "processo: " +
                                  std::to_string(total) + "\n";
        EXPECT_NE(texto.find(fecho), std::string::npos) << texto.substr(texto.find("\nTabuleiro "));
        EXPECT_EQ(std::memcmp(d, t, sizeof d), 0);
        // With g at 0 no grain fell, so there are no avalanche lines to compare.
        if (g > 0) {
            std::memcpy(d, lida, sizeof d);
            EXPECT_EQ(onde_difere(rode(d, m, n, base + " --avalanches"), linhas), "");
        }
        // The run before left its last state in d, so the pile read is put back first.
        std::memcpy(d, lida, sizeof d);
        const std::string j2 = rode(d, m, n, base + " -j");
        EXPECT_EQ(campo(j2, "gotas"), g);
        // A g of 0 here means that the pile read itself never settles; -1 is what campo gives for
        // null, when every grain settled.
        EXPECT_EQ(campo(j2, "gota_infinita"), desfecho(json) == "infinito" ? g : -1);
        EXPECT_EQ(campo(j2, "espalhamentos"), total);
    }
}

// -G 0 on one cell, in blocks, against the same run fed grain by grain (a limit it never
// reaches keeps it from blocks): the same summary, the same last board.
TEST(Alimente, BlocosIguaisAGotaAGota)
{
    std::mt19937 r(7);
    for (int caso = 0; caso < 120; caso++) {
        const int m = 1 + static_cast<int>(r() % 11);
        const int n = 1 + static_cast<int>(r() % 11);
        alignas(64) Casas lida;
        sorteie_pequena(lida, r, m, n);
        // Built once and passed to both runs, so they feed the same cell.
        const std::string onde = " --onde=" + std::to_string(r() % static_cast<unsigned>(m)) + "," +
                                 std::to_string(r() % static_cast<unsigned>(n));
        // Even cases also ask for the cycle, so the summaries are compared both with and without
        // its fields.
        const std::string ciclo = caso % 2 == 0 ? " -c" : "";
        alignas(64) Casas a;
        alignas(64) Casas b;
        std::memcpy(a, lida, sizeof a);
        std::memcpy(b, lida, sizeof b);
        const std::string blocos = rode(a, m, n, "-j -s -G 0" + onde + ciclo);
        const std::string uma = rode(b, m, n, "-j -s -G 0 -l 2000000000" + onde + ciclo);
        EXPECT_EQ(blocos, uma) << m << " x " << n << onde << ciclo;
        EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
    }
}

// The threshold in blocks against the plain grain-by-grain feeding, on empty boxes too, with
// one thread (the stack for small blocks) and with bands.
TEST(Alimente, LimiarIgualAoSimples)
{
    std::mt19937 r(11);
    for (int caso = 0; caso < 60; caso++) {
        const int m = 2 + static_cast<int>(r() % 14);
        const int n = 2 + static_cast<int>(r() % 14);
        const int i = static_cast<int>(r() % static_cast<unsigned>(m));
        const int j = static_cast<int>(r() % static_cast<unsigned>(n));
        // The plain feeding leaves its final pile in p, the grain that never settles included. The
        // loop below only reads p, so one result serves both thread counts.
        simples::Monte p{m, n, std::vector<std::int32_t>(static_cast<std::size_t>(m * n), 0)};
        long long esperado_esp = 0;
        const long long esperado = simples::limiar(p, i, j, esperado_esp);
        for (int linhas : {1, 3}) {
            Memoria mem;
            Tabuleiro tab(nullptr, 0, 0);
            // The board is not filled here: the comparison with p, which began empty, relies on
            // aloque giving cells at zero.
            ASSERT_TRUE(aloque(mem, tab, m, n));
            Monte mt;
            ASSERT_TRUE(prepare_monte(mt, tab, m, n));
            Equipe e;
            prepare_equipe(e, linhas);
            std::int64_t assentadas = 0;
            const Limiar l = ache_limiar(mt, i, j, e, nullptr, assentadas);
            EXPECT_EQ(l.gota, esperado) << m << " x " << n << " em " << i << "," << j;
            EXPECT_EQ(l.espalhamentos, esperado_esp);
            // ache_limiar leaves the pile as it was before the grain that never settles, while p
            // already has that grain, so it is added before the cells are compared.
            tab[i][j]++;
            for (int a = 0; a < m; a++)
                for (int b = 0; b < n; b++)
                    ASSERT_EQ(tab[a][b], p.at(a, b));
        }
    }
}

// Brent's search against a search that keeps every configuration, on piles read that never
// settle and on the last grain of -G 0.
TEST(Ciclo, IgualAoSimplesQueGuardaTudo)
{
    std::mt19937 r(5);
    int achados = 0;
    for (int caso = 0; caso < 150; caso++) {
        const int m = 1 + static_cast<int>(r() % 6);
        const int n = 1 + static_cast<int>(r() % 6);
        alignas(64) Casas t;
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                t[i][j] = static_cast<std::int32_t>(r() % 7);
        // p copies the pile row by row before rode changes t, so both searches begin from the same
        // configuration.
        simples::Monte p{m, n, {}};
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                p.v.push_back(t[i][j]);
        const std::string json = rode(t, m, n, "-j -s -c");
        // A pile that settles has no cycle: the period must be there as null, which campo turns
        // into -1; a missing field would give -2 and fail.
        if (desfecho(json) != "infinito") {
            EXPECT_EQ(campo(json, "periodo"), -1);
            continue;
        }
        achados++;
        const simples::Ciclo c = simples::ciclo(p);
        EXPECT_EQ(campo(json, "transiente"), c.transiente) << json;
        EXPECT_EQ(campo(json, "periodo"), c.periodo) << json;
    }
    // Guards against an empty test: if nearly all the drawn piles settled, the comparisons above
    // would hardly run.
    EXPECT_GT(achados, 50);
    // No --onde is given, so this also fixes the default cell of -G 0: on the 4 x 5 board the
    // plain feeding uses row 2, column 2.
    for (int lado = 1; lado <= 9; lado++) {
        alignas(64) Casas t;
        preencha(t, lado, lado + 1, {});
        simples::Monte p{lado, lado + 1,
                         std::vector<std::int32_t>(static_cast<std::size_t>(lado * (lado + 1)), 0)};
        long long esp = 0;
        // Called for its effect on p, which it leaves with the last grain on it, the configuration
        // from which the cycle's transient is counted.
        simples::limiar(p, lado / 2, (lado + 1) / 2, esp);
        const simples::Ciclo c = simples::ciclo(p);
        const std::string json = rode(t, lado, lado + 1, "-j -s -G 0 -c");
        EXPECT_EQ(campo(json, "transiente"), c.transiente) << json;
        EXPECT_EQ(campo(json, "periodo"), c.periodo) << json;
    }
}

// The closed (2n + 1)-square box fed at its centre: the published terms, and the plain
// feeding for the first ones.
TEST(Ciclo, A307097)
{
    // Indexed by k - 1: the 3 x 3 box has period 2 and the 23 x 23 one, k = 11, has period 26.
    const long long termos[] = {2, 4, 4, 4, 6, 6, 8, 6, 10, 18, 26, 10};
    for (int k = 1; k <= 12; k++) {
        const int lado = 2 * k + 1;
        Memoria mem;
        Tabuleiro tab(nullptr, 0, 0);
        ASSERT_TRUE(aloque(mem, tab, lado, lado));
        const std::string json = rode(tab, lado, lado, "-j -s -G 0 -c");
        EXPECT_EQ(campo(json, "periodo"), termos[k - 1]) << "n = " << k;
        // The plain feeding goes up to k = 7, a side of 15; beyond that the published term is the
        // only check.
        if (k > 7)
            continue;
        simples::Monte p{lado, lado,
                         std::vector<std::int32_t>(static_cast<std::size_t>(lado * lado), 0)};
        long long esp = 0;
        // limiar must run before ciclo, since it brings p from the empty box to the pile whose
        // cycle is sought.
        EXPECT_EQ(campo(json, "gotas"), simples::limiar(p, k, k, esp));
        EXPECT_EQ(campo(json, "periodo"), simples::ciclo(p).periodo);
    }
}

// The stabiliser (stack and bands of every width) and the whole-board step against the plain
// step, on boards with negatives and heaps.
TEST(Relaxe, IgualAoPassoSimples)
{
    std::mt19937 r(3);
    for (int caso = 0; caso < 150; caso++) {
        const int m = 1 + static_cast<int>(r() % 14);
        const int n = 1 + static_cast<int>(r() % 14);
        simples::Monte p{m, n, std::vector<std::int32_t>(static_cast<std::size_t>(m * n), 0)};
        for (auto &v : p.v) {
            // Seven cells in ten get 0 to 3 grains, two get 0 to -4 and one gets 0 to 39.
            const auto x = r() % 10;
            v = x < 7   ? static_cast<std::int32_t>(r() % 4)
                : x < 9 ? -static_cast<std::int32_t>(r() % 5)
                        : static_cast<std::int32_t>(r() % 40);
        }
        // Only q is settled; p keeps the starting pile, from which each board below is loaded.
        simples::Monte q = p;
        const simples::Gota g = simples::assente(q);
        for (int linhas : {1, 2, 5}) {
            for (bool esparsa : {false, true}) {
                // Board and marks are new for every combination, so no run starts from what
                // another left behind.
                Memoria mt;
                Memoria mm;
                Tabuleiro tab(nullptr, 0, 0);
                Tabuleiro marca(nullptr, 0, 0);
                ASSERT_TRUE(aloque(mt, tab, m, n) && aloque(mm, marca, m, n));
                for (int i = 0; i < m; i++)
                    for (int j = 0; j < n; j++)
                        tab[i][j] = p.at(i, j);
                Equipe e;
                prepare_equipe(e, linhas);
                const Relaxacao x = relaxe(tab, marca, 1, m, n, e, nullptr, esparsa);
                SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n) + " linhas " +
                             std::to_string(linhas) + (esparsa ? " pilha" : " faixas"));
                // For a pile that never settles only the verdict is compared, since there is no
                // final board to match.
                ASSERT_EQ(x.assentou, g.assentou);
                if (!g.assentou)
                    continue;
                EXPECT_EQ(x.espalhamentos, g.espalhamentos);
                EXPECT_EQ(x.tocadas, g.area);
                for (int i = 0; i < m; i++)
                    for (int j = 0; j < n; j++)
                        ASSERT_EQ(tab[i][j], q.at(i, j));
            }
            Memoria ma, mb, mc;
            Tabuleiro a(nullptr, 0, 0), b(nullptr, 0, 0), ativ(nullptr, 0, 0);
            ASSERT_TRUE(aloque(ma, a, m, n) && aloque(mb, b, m, n) && aloque(mc, ativ, m, n));
            // s takes a single plain step from the same start, and tombou records which cells
            // toppled in it.
            simples::Monte s = p;
            std::vector<char> tombou(s.v.size(), 0);
            for (int i = 0; i < m; i++)
                for (int j = 0; j < n; j++) {
                    a[i][j] = p.at(i, j);
                    ativ[i][j] = -1;
                }
            Equipe e;
            prepare_equipe(e, linhas);
            std::int64_t novas = 0;
            const std::int64_t t = passo_completo(a, b, ativ, m, n, 7, novas, e);
            EXPECT_EQ(t, simples::passo(s, tombou));
            // Every cell of ativ started at -1, so each toppling in this step is a first one and
            // the two counts must agree.
            EXPECT_EQ(novas, t);
            for (int i = 0; i < m; i++)
                for (int j = 0; j < n; j++) {
                    // All cells of b are checked although none was set beforehand, so the step
                    // must also write those that did not change.
                    ASSERT_EQ(b[i][j], s.at(i, j));
                    // Cells that toppled carry the instant given to the step, 7; the others must
                    // keep their -1.
                    ASSERT_EQ(ativ[i][j], tombou[static_cast<std::size_t>(i * n + j)] ? 7 : -1);
                }
        }
    }
}

// splitmix64 as published (seed 1234567), and cells drawn evenly.
TEST(Sorteio, SplitmixEUniforme)
{
    Sorteio s{1234567};
    const std::uint64_t esperados[] = {6457827717110365317ULL, 3203168211198807973ULL,
                                       9817491932198370423ULL, 4593380528125082431ULL,
                                       16408922859458223821ULL};
    for (std::uint64_t e : esperados)
        EXPECT_EQ(sorteie(s), e);
    Sorteio u{42};
    long long contas[7] = {};
    for (int k = 0; k < 70000; k++)
        contas[sorteie_ate(u, 7)]++;
    // 70000 draws over 7 cells average 10000 each with a standard deviation near 93, so 400 is
    // over four deviations; the fixed seed makes the counts the same on every run.
    for (long long c : contas)
        EXPECT_NEAR(static_cast<double>(c), 10000.0, 400.0);
    // The bound is just above half the 64-bit range, so nearly half of the raw values lie at or
    // above it, and the result must still come out below.
    Sorteio grande{9};
    for (int k = 0; k < 1000; k++)
        EXPECT_LT(sorteie_ate(grande, (1ULL << 63) + 1), (1ULL << 63) + 1);
}
