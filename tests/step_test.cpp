#include "helpers.h"
#include "reference/simples.h"
#include "run/run.h"
#include "step/step.h"
#include "varios_grandes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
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

namespace {

using varios::Grande;

bool iguais(const Tabuleiro &a, const Tabuleiro &b, int m, int n)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            if (a[i][j] != b[i][j])
                return false;
    return true;
}

// The ways of stepping a board that must agree: bands over 2 to 15 threads (bands of few
// cells, so that boards of a few hundred cells a side split, and their count changes from one
// instant to the next as the box grows or shrinks), one thread, and the plain loops in bands.
struct Maneira {
    const char *nome;
    std::int32_t linhas;
    std::int64_t celulas_por_faixa;
    bool simples;
};
constexpr Maneira maneiras[] = {{"4 linhas", 4, 2048, false},         {"1 linha", 1, 0, false},
                                {"4 linhas, simples", 4, 2048, true}, {"2 linhas", 2, 1024, false},
                                {"3 linhas", 3, 700, false},          {"8 linhas", 8, 512, false},
                                {"15 linhas", 15, 300, false}};

} // namespace

// Boards of 129 to 1024 cells a side, wide and negative values and the extremes, or a pile
// whose box grows across the bands: every way of stepping against the plain step, every
// instant, both borders.
TEST(Espalhe, GrandesIguaisAoPassoSimples)
{
    std::mt19937 r(20260422);
    struct Forma {
        int m, n, instantes;
        bool pilha;
    } formas[] = {{129, 129, 30, false},  {131, 600, 12, false}, {700, 130, 12, false},
                  {1024, 1024, 3, false}, {257, 301, 600, true}, {129, 1000, 200, true}};
    for (const Forma &f : formas) {
        for (Borda borda : {Borda::fechada, Borda::aberta}) {
            const int m = f.m;
            const int n = f.n;
            Grande ref(m, n);
            Grande ref_ativ(m, n);
            Grande novo(m, n);
            for (int i = 0; i < m; i++)
                for (int j = 0; j < n; j++) {
                    ref.t[i][j] = f.pilha ? static_cast<std::int32_t>(r() % 3)
                                          : (r() % 2 ? valor_sorteado(r)
                                                     : static_cast<std::int32_t>(r() % 8));
                    ref_ativ.t[i][j] = r() % 4 == 0 ? 0 : -1;
                }
            if (f.pilha)
                ref.t[static_cast<int>(r() % static_cast<unsigned>(m))]
                     [static_cast<int>(r() % static_cast<unsigned>(n))] = 40 * m;
            struct Estado {
                Grande t, a;
                Passo p;
                Estado(int mm, int nn) : t(mm, nn), a(mm, nn) {}
            };
            std::vector<std::unique_ptr<Estado>> estados;
            for (const Maneira &w : maneiras) {
                estados.push_back(std::make_unique<Estado>(m, n));
                Estado &e = *estados.back();
                copie_matriz(ref.t, e.t.t, m, n);
                copie_matriz(ref_ativ.t, e.a.t, m, n);
                ASSERT_TRUE(prepare_passo(e.p, e.t.t, m, n, borda, w.linhas, w.celulas_por_faixa));
                if (w.simples)
                    e.p.nucleo = Nucleo::simples;
            }
            for (int instante = 0; instante < f.instantes; instante++) {
                int novas_ref = 0;
                const int tombos =
                    borda == Borda::aberta
                        ? simples::passo_aberto(ref.t, ref_ativ.t, novo.t, m, n, instante,
                                                novas_ref)
                        : simples::passo(ref.t, ref_ativ.t, novo.t, m, n, instante, novas_ref);
                for (std::size_t k = 0; k < estados.size(); k++) {
                    Estado &e = *estados[k];
                    std::int64_t novas = 0;
                    ASSERT_EQ(espalhe(e.t.t, e.a.t, m, n, instante, novas, e.p), tombos)
                        << m << "x" << n << " " << maneiras[k].nome << " instante " << instante;
                    ASSERT_EQ(novas, novas_ref);
                    ASSERT_TRUE(iguais(e.t.t, ref.t, m, n))
                        << m << "x" << n << " " << maneiras[k].nome << " instante " << instante;
                    ASSERT_TRUE(iguais(e.a.t, ref_ativ.t, m, n));
                }
                if (tombos == 0)
                    break;
            }
        }
    }
}

// The AVX2 kernel against its plain twin on small boards too, where the row's last block is
// partial: same boards, same counts, same box.
TEST(Espalhe, Avx2IgualAoSimples)
{
    std::mt19937 r(777);
    for (int k = 0; k < 200; k++) {
        const int m = 1 + static_cast<int>(r() % 40);
        const int n = 1 + static_cast<int>(r() % 40);
        const Borda borda = k % 2 ? Borda::aberta : Borda::fechada;
        alignas(64) Casas t;
        alignas(64) Casas a;
        alignas(64) Casas t2;
        alignas(64) Casas a2;
        sorteie(t, r, m, n, k % 3);
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                a[i][j] = r() % 3 == 0 ? static_cast<std::int32_t>(r() % 5) : -1;
        std::memcpy(t2, t, sizeof t);
        std::memcpy(a2, a, sizeof a);
        Passo p;
        Passo p2;
        prepare_passo(p, t, m, n, borda);
        prepare_passo(p2, t2, m, n, borda);
        p2.nucleo = Nucleo::simples;
        for (int instante = 0; instante < 20; instante++) {
            std::int64_t novas = 0;
            std::int64_t novas2 = 0;
            ASSERT_EQ(espalhe(t, a, m, n, instante, novas, p),
                      espalhe(t2, a2, m, n, instante, novas2, p2));
            ASSERT_EQ(novas, novas2);
            ASSERT_EQ(std::memcmp(t, t2, sizeof t), 0) << m << "x" << n << " caso " << k;
            ASSERT_EQ(std::memcmp(a, a2, sizeof a), 0);
            ASSERT_EQ(p.mexida.i0, p2.mexida.i0);
            ASSERT_EQ(p.mexida.j1, p2.mexida.j1);
        }
    }
}

// The open border on a 3 x 3 board: the centre's 4 grains go one to each side; a corner's 4
// give 2 to the board and lose 2.
TEST(Espalhe, BordaAberta)
{
    alignas(64) Casas t;
    alignas(64) Casas a;
    preencha(t, 3, 3, {4, 0, 0, 0, 4, 0, 0, 0, 3});
    preencha(a, 3, 3, {-1, -1, -1, -1, -1, -1, -1, -1, -1});
    Passo p;
    ASSERT_TRUE(prepare_passo(p, t, 3, 3, Borda::aberta));
    std::int64_t novas = 0;
    EXPECT_EQ(espalhe(t, a, 3, 3, 0, novas, p), 2);
    EXPECT_EQ(novas, 2);
    EXPECT_EQ(area(t, 3, 3), (std::vector<std::int32_t>{0, 2, 0, 2, 0, 1, 0, 1, 3}));
    EXPECT_EQ(t[3][0], 987654321);
}

TEST(Espalhe, BytesDoPasso)
{
    EXPECT_EQ(bytes_do_passo(128, 128, 8), 0U);
    EXPECT_GT(bytes_do_passo(129, 4096, 8), 0U);
    EXPECT_GT(bytes_do_passo(4096, 4096, 8), bytes_do_passo(4096, 4096, 1));
}

namespace {

// Cells for the tiny step: small counts, the edges of 16 bits on both sides (one past them
// makes the board step as any other), wide values and the extremes.
std::int32_t valor_miudo(std::mt19937 &r, int modo)
{
    switch (modo) {
    case 0: return static_cast<std::int32_t>(r() % 8);
    case 1: {
        constexpr std::int32_t bordas[] = {32767, -32768, 32766, -32767, 4, 3, 0, -1};
        return r() % 3 == 0 ? bordas[r() % 8] : static_cast<std::int32_t>(r() % 6);
    }
    case 2: {
        constexpr std::int32_t fora[] = {32768, -32769, INT32_MAX, INT32_MIN};
        return r() % 40 == 0 ? fora[r() % 4] : static_cast<std::int32_t>(r() % 5);
    }
    default: return valor_sorteado(r);
    }
}

// The ways a tiny board is stepped: its own kernel in AVX2 and plain, and as any other board.
struct Miudo {
    const char *nome;
    bool miudo;
    bool simples;
};
constexpr Miudo miudos[] = {
    {"miudo", true, false}, {"miudo simples", true, true}, {"comum", false, false}};

// One way's board, with a row stride of exactly n (tight: a lane past the last column is the
// next row's first cell) or the automatic board's (the cells past the live area hold junk).
struct EstadoMiudo {
    Casas t_casas, a_casas;
    std::vector<std::int32_t> t_justo, a_justo;
    Tabuleiro t, a;
    Passo p;
    EstadoMiudo(const Casas &t0, const Casas &a0, int m, int n, bool justo)
    {
        std::memcpy(t_casas, t0, sizeof t_casas);
        std::memcpy(a_casas, a0, sizeof a_casas);
        t = t_casas;
        a = a_casas;
        if (justo) {
            t_justo.assign(static_cast<std::size_t>(m * n) + 1, 555);
            a_justo.assign(static_cast<std::size_t>(m * n) + 1, 555);
            t = Tabuleiro(t_justo.data(), n, m);
            a = Tabuleiro(a_justo.data(), n, m);
            copie_matriz(t0, t, m, n);
            copie_matriz(a0, a, m, n);
        }
    }
};

// An automatic board's cells on the heap: the test holds many.
struct CasasSoltas {
    Casas c;
};

bool caixas_iguais(const Caixa &x, const Caixa &y)
{
    return x.i0 == y.i0 && x.i1 == y.i1 && x.j0 == y.j0 && x.j1 == y.j1;
}

} // namespace

// Every tiny shape (all widths the tiny step takes, rows from 1 to DIM_MAX), both borders, small,
// 16-bit edge, out-of-range and extreme values: the tiny step in AVX2 and plain and the common
// step against the plain reference, every instant; the carried boxes as the common step's.
TEST(Espalhe, MiudoIgualAoPassoSimples)
{
    std::mt19937 r(20261219);
    std::vector<int> alturas;
    for (int m = 1; m <= 20; m++)
        alturas.push_back(m);
    for (int m : {31, 32, 33, 64, 127, DIM_MAX})
        alturas.push_back(m);
    int caso = 0;
    for (int n = 1; n <= MIUDO_COLUNAS; n++)
        for (int m : alturas)
            for (Borda borda : {Borda::fechada, Borda::aberta}) {
                const int modo = caso % 4;
                const bool justo = caso % 2 == 1;
                caso++;
                auto ref_ = std::make_unique<CasasSoltas>();
                Casas *ref = &ref_->c;
                auto ref_ativ_ = std::make_unique<CasasSoltas>();
                Casas *ref_ativ = &ref_ativ_->c;
                auto novo_ = std::make_unique<CasasSoltas>();
                Casas *novo = &novo_->c;
                sorteie(*ref, r, m, n, 1); // junk past the live area
                for (int i = 0; i < DIM_MAX; i++)
                    for (int j = 0; j < DIM_MAX; j++)
                        (*ref_ativ)[i][j] = static_cast<std::int32_t>(r());
                for (int i = 0; i < m; i++)
                    for (int j = 0; j < n; j++) {
                        (*ref)[i][j] = valor_miudo(r, modo);
                        (*ref_ativ)[i][j] = r() % 4 == 0 ? static_cast<std::int32_t>(r() % 3) : -1;
                    }
                if (modo == 0 && r() % 2 == 0)
                    (*ref)[static_cast<int>(r() % static_cast<unsigned>(m))]
                          [static_cast<int>(r() % static_cast<unsigned>(n))] = 32767;
                std::vector<std::unique_ptr<EstadoMiudo>> estados;
                for (const Miudo &w : miudos) {
                    estados.push_back(std::make_unique<EstadoMiudo>(*ref, *ref_ativ, m, n, justo));
                    EstadoMiudo &e = *estados.back();
                    ASSERT_TRUE(prepare_passo(e.p, e.t, m, n, borda));
                    ASSERT_TRUE(e.p.miudo);
                    e.p.miudo = w.miudo;
                    if (w.simples)
                        e.p.nucleo = Nucleo::simples;
                }
                for (int instante = 0; instante < 60; instante++) {
                    int novas_ref = 0;
                    const int tombos =
                        borda == Borda::aberta
                            ? simples::passo_aberto(*ref, *ref_ativ, *novo, m, n, instante,
                                                    novas_ref)
                            : simples::passo(*ref, *ref_ativ, *novo, m, n, instante, novas_ref);
                    for (std::size_t k = 0; k < estados.size(); k++) {
                        EstadoMiudo &e = *estados[k];
                        std::int64_t novas = 0;
                        ASSERT_EQ(espalhe(e.t, e.a, m, n, instante, novas, e.p), tombos)
                            << m << "x" << n << " " << miudos[k].nome << " instante " << instante;
                        ASSERT_EQ(novas, novas_ref);
                        ASSERT_TRUE(iguais(e.t, *ref, m, n))
                            << m << "x" << n << " " << miudos[k].nome << " instante " << instante;
                        ASSERT_TRUE(iguais(e.a, *ref_ativ, m, n))
                            << m << "x" << n << " " << miudos[k].nome << " instante " << instante;
                    }
                    for (const auto &e : estados) {
                        ASSERT_TRUE(caixas_iguais(e->p.mexida, estados.back()->p.mexida))
                            << m << "x" << n << " instante " << instante;
                        ASSERT_TRUE(caixas_iguais(e->p.ocupada, estados.back()->p.ocupada));
                    }
                    if (tombos == 0)
                        break;
                }
                // Nothing past the live area was written.
                for (std::size_t k = 0; k < estados.size(); k++) {
                    const EstadoMiudo &e = *estados[k];
                    if (justo) {
                        ASSERT_EQ(e.t_justo.back(), 555) << miudos[k].nome;
                        ASSERT_EQ(e.a_justo.back(), 555) << miudos[k].nome;
                        continue;
                    }
                    for (int i = 0; i < DIM_MAX; i++)
                        for (int j = 0; j < DIM_MAX; j++)
                            if (i >= m || j >= n) {
                                ASSERT_EQ(e.t_casas[i][j], (*ref)[i][j])
                                    << m << "x" << n << " " << miudos[k].nome;
                                ASSERT_EQ(e.a_casas[i][j], (*ref_ativ)[i][j]);
                            }
                }
            }
}

// Many steps at one go against the plain reference stepped one at a time: the same boards and
// counts after every call, a stop exactly after the first step where nothing toppled or after
// the one whose first topplings reach the bound, the boxes as the common step leaves them.
TEST(Espalhe, VariosDeUmaVezIgualAoPassoSimples)
{
    std::mt19937 r(424242);
    int caso = 0;
    for (int n = 1; n <= MIUDO_COLUNAS; n++)
        for (int m : {1, 2, 3, 5, 9, 16, 17, 40, DIM_MAX})
            for (Borda borda : {Borda::fechada, Borda::aberta})
                for (bool simples_ : {false, true}) {
                    const int modo = caso % 3;
                    const bool justo = caso % 2 == 1;
                    caso++;
                    auto ref_ = std::make_unique<CasasSoltas>();
                    auto ref_ativ_ = std::make_unique<CasasSoltas>();
                    auto novo_ = std::make_unique<CasasSoltas>();
                    Casas &ref = ref_->c;
                    Casas &ref_ativ = ref_ativ_->c;
                    sorteie(ref, r, m, n, 1);
                    for (int i = 0; i < m; i++)
                        for (int j = 0; j < n; j++) {
                            ref[i][j] = valor_miudo(r, modo);
                            ref_ativ[i][j] = r() % 4 == 0 ? 0 : -1;
                        }
                    if (r() % 2 == 0)
                        ref[static_cast<int>(r() % static_cast<unsigned>(m))]
                           [static_cast<int>(r() % static_cast<unsigned>(n))] =
                               static_cast<std::int32_t>(200 + r() % 3000);
                    EstadoMiudo v(ref, ref_ativ, m, n, justo);
                    EstadoMiudo comum(ref, ref_ativ, m, n, false);
                    ASSERT_TRUE(prepare_passo(v.p, v.t, m, n, borda));
                    ASSERT_TRUE(prepare_passo(comum.p, comum.t, m, n, borda));
                    comum.p.miudo = false;
                    if (simples_)
                        v.p.nucleo = Nucleo::simples;
                    std::int64_t ativas = 0;
                    for (int i = 0; i < m; i++)
                        for (int j = 0; j < n; j++)
                            ativas += ref_ativ[i][j] != -1;
                    const std::int64_t casas = std::int64_t{m} * n;
                    int instante = 0;
                    bool fim = false;
                    while (!fim && instante < 400) {
                        const auto pedidos = static_cast<std::int32_t>(1 + r() % 17);
                        const std::int64_t ate =
                            borda == Borda::fechada ? casas - ativas : INT64_MAX;
                        Espalhados e{-1, -1, -1};
                        const std::int32_t feitos =
                            espalhe_varios(v.t, v.a, m, n, instante, pedidos, ate, e, v.p);
                        if (feitos == 0) {
                            // Only a board whose values leave 16 bits is left to espalhe.
                            ASSERT_EQ(modo, 2) << m << "x" << n;
                            break;
                        }
                        ASSERT_LE(feitos, pedidos);
                        std::int64_t tombos = 0;
                        std::int64_t novas = 0;
                        int ultimos = 0;
                        for (int k = 0; k < feitos; k++) {
                            int nr = 0;
                            ultimos = borda == Borda::aberta
                                          ? simples::passo_aberto(ref, ref_ativ, novo_->c, m, n,
                                                                  instante + k, nr)
                                          : simples::passo(ref, ref_ativ, novo_->c, m, n,
                                                           instante + k, nr);
                            std::int64_t nc = 0;
                            espalhe(comum.t, comum.a, m, n, instante + k, nc, comum.p);
                            tombos += ultimos;
                            novas += nr;
                            const bool para = ultimos == 0 || novas >= ate;
                            // Only the last step may be one that ends the run, and a
                            // call that did fewer steps than asked ended with one.
                            if (k < feitos - 1) {
                                ASSERT_FALSE(para) << m << "x" << n << " instante " << instante + k;
                            } else if (feitos < pedidos) {
                                ASSERT_TRUE(para) << m << "x" << n << " instante " << instante + k;
                            }
                        }
                        ASSERT_EQ(e.tombos, tombos) << m << "x" << n << " instante " << instante;
                        ASSERT_EQ(e.ultimos, ultimos);
                        ASSERT_EQ(e.novas, novas);
                        instante += feitos;
                        ativas += novas;
                        ASSERT_TRUE(iguais(v.t, ref, m, n))
                            << m << "x" << n << " instante " << instante;
                        ASSERT_TRUE(iguais(v.a, ref_ativ, m, n));
                        ASSERT_TRUE(caixas_iguais(v.p.mexida, comum.p.mexida))
                            << m << "x" << n << " instante " << instante;
                        ASSERT_TRUE(caixas_iguais(v.p.ocupada, comum.p.ocupada));
                        fim = ultimos == 0 || (borda == Borda::fechada && ativas == casas);
                    }
                    if (!justo)
                        for (int i = 0; i < DIM_MAX; i++)
                            for (int j = 0; j < DIM_MAX; j++)
                                if (i >= m || j >= n) {
                                    ASSERT_EQ(v.t_casas[i][j], ref[i][j]);
                                }
                }
}

// A large board stepped several instants at a time in 16-bit cells, against the plain step
// instant by instant: a few cells at the switch points (kept apart), none, and more than can be
// kept apart (the 32-bit step then); random boards, a growing pile, and boards whose cells all
// topple first mid-pass (the closed border's end); one and two rows, bands of exactly 2 levels
// + 1 rows (the valleys of their two edges meet), odd sizes; both borders; one, 3 and 8
// threads, passes of 2, 3, 5 levels and of the Passo's own, AVX2 and the plain twin. Cells,
// activations, every count and the boxes after each call (varios_grandes.h).
TEST(Espalhe, VariosGrandesIguaisAoPassoSimples)
{
    std::mt19937 r(20261219);
    const varios::Forma formas[] = {{130, 140, 0, 60, false},       {200, 129, 12, 60, false},
                                    {129, 300, 5, 400, true},       {160, 160, 9000, 30, false},
                                    {300, 131, 1, 40, false},       {21, 300, 0, 80, false},
                                    {1, 200, 2, 100, false},        {2, 150, 0, 100, false},
                                    {257, 131, 0, 50, false, true}, {133, 129, 3, 300, true}};
    const varios::Jeito jeitos[] = {{1, 0, false, 0},
                                    {8, 512, false, 3},
                                    {3, 700, true, 2},
                                    {3, 64, false, 5},
                                    {8, 64, true, 0}};
    for (const varios::Forma &f : formas)
        for (Borda borda : {Borda::fechada, Borda::aberta})
            for (const varios::Jeito &jeito : jeitos) {
                const int chamadas = varios::confira(f, borda, jeito, r);
                if (::testing::Test::HasFailure())
                    return;
                // Too many cells past 16 bits: only the 32-bit step; else mostly 16-bit steps.
                if (f.apartadas > 4096)
                    EXPECT_EQ(chamadas, 0);
                else
                    EXPECT_GT(chamadas, 0);
            }
}

// Instant 0 of a large board in bands on the pool, against the run's plain loops: activations,
// their count and the grains, both borders, odd sizes, wide values, one, 3 and 8 threads, AVX2
// and the plain twin.
TEST(Espalhe, InstanteZeroIgualAoSimples)
{
    std::mt19937 r(5150);
    for (const auto &[m, n] : {std::pair{129, 130}, std::pair{300, 131}, std::pair{1, 257}})
        for (Borda borda : {Borda::fechada, Borda::aberta})
            for (std::int32_t linhas : {1, 3, 8})
                for (bool simples_ : {false, true}) {
                    varios::Grande t(m, n), a(m, n), a_ref(m, n);
                    for (int i = 0; i < m; i++)
                        for (int j = 0; j < n; j++)
                            t.t[i][j] = r() % 5 == 0 ? varios::valor_da_fronteira(r)
                                                     : static_cast<std::int32_t>(r() % 9) - 1;
                    Passo p;
                    ASSERT_TRUE(prepare_passo(p, t.t, m, n, borda, linhas, 64));
                    if (simples_)
                        p.nucleo = Nucleo::simples;
                    std::int64_t graos = 0;
                    const std::int64_t ativas = prepare_instante0(t.t, a.t, graos, p);
                    const std::string onde = std::to_string(m) + "x" + std::to_string(n) + " " +
                                             nome_da_borda(borda) + " " + std::to_string(linhas);
                    EXPECT_EQ(ativas, prepare_ativacao(t.t, a_ref.t, m, n, borda)) << onde;
                    EXPECT_EQ(graos, total_matriz(t.t, m, n)) << onde;
                    EXPECT_TRUE(varios::iguais(a.t, a_ref.t, m, n)) << onde;
                }
}
