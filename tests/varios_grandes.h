// A large board stepped several instants at a time (espalhe_varios: 16-bit cells, passes of
// several levels over bands and valleys) against the plain step instant by instant, and its
// boxes against the common step's: shared by the step's tests and the threaded ones (tsan).
#pragma once

#include "reference/simples.h"
#include "step/step.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace varios {

// A board above 128 a side, allocated as the run allocates it.
struct Grande {
    Memoria mem;
    Tabuleiro t{nullptr, 0, 0};
    Grande(int m, int n)
    {
        EXPECT_TRUE(aloque_tabuleiro(mem, t, m, n));
        t = Tabuleiro(mem.c, passo_para(n), m);
    }
};

inline bool iguais(const Tabuleiro &a, const Tabuleiro &b, int m, int n)
{
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            if (a[i][j] != b[i][j])
                return false;
    return true;
}

inline bool caixas_iguais(const Caixa &x, const Caixa &y)
{
    return x.i0 == y.i0 && x.i1 == y.i1 && x.j0 == y.j0 && x.j1 == y.j1;
}

// Cells for the 16-bit step's switch points: at and past +-16383, where a cell is kept apart,
// the 16-bit extremes, the 32-bit ones, and the corner of bench/grande.
inline std::int32_t valor_da_fronteira(std::mt19937 &r)
{
    constexpr std::int32_t pontos[] = {16382,   16383,     16384,     -16383,     -16384,
                                       -16385,  32767,     -32768,    40000,      -40000,
                                       1 << 20, INT32_MAX, INT32_MIN, -2000000000};
    return pontos[r() % std::size(pontos)];
}

// A board: its size, how many cells at the switch points, how many instants it is followed,
// whether it is a growing pile, whether every cell can topple (so that on the closed border
// the run ends when they all have, mid-pass).
struct Forma {
    int m, n, apartadas, instantes;
    bool pilha;
    bool todas_tombam = false;
};

// A way of stepping it: threads, the fewest cells a band gets, the plain loops, the levels a
// pass takes (0: the Passo's own), whether the first topplings are bounded as a run bounds
// them.
struct Jeito {
    std::int32_t linhas;
    std::int64_t celulas;
    bool simples;
    std::int32_t niveis;
};

// Mostly 0 to 7 or a pile, with `apartadas` cells at the switch points.
inline void sorteie(Tabuleiro t, Tabuleiro a, std::mt19937 &r, const Forma &f)
{
    const int m = f.m;
    const int n = f.n;
    const unsigned base = f.todas_tombam ? 4 : 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            t[i][j] = f.pilha ? static_cast<std::int32_t>(r() % 3)
                              : static_cast<std::int32_t>(base + r() % 8);
            a[i][j] = r() % 4 == 0 ? 0 : -1;
        }
    if (f.pilha)
        t[m / 2][n / 3] = 30 * m;
    for (int k = 0; k < f.apartadas; k++)
        t[static_cast<int>(r() % static_cast<unsigned>(m))]
         [static_cast<int>(r() % static_cast<unsigned>(n))] = valor_da_fronteira(r);
}

// The plain step from `instante` for `feitos` instants: the counts, and whether a step before
// the last ended the run (which must not be).
struct Referencia {
    std::int64_t tombos = 0, novas = 0, ultimos = 0;
    bool parou_antes = false, parou = false;
};

inline Referencia passe_a_referencia(Tabuleiro ref, Tabuleiro ref_ativ, Tabuleiro novo, int m,
                                     int n, Borda borda, int instante, int feitos, std::int64_t ate)
{
    Referencia x;
    for (int k = 0; k < feitos; k++) {
        int nr = 0;
        x.ultimos = borda == Borda::aberta
                        ? simples::passo_aberto(ref, ref_ativ, novo, m, n, instante + k, nr)
                        : simples::passo(ref, ref_ativ, novo, m, n, instante + k, nr);
        x.tombos += x.ultimos;
        x.novas += nr;
        x.parou = x.ultimos == 0 || x.novas >= ate;
        x.parou_antes = x.parou_antes || (x.parou && k < feitos - 1);
    }
    return x;
}

// One board, one border, one way: every call against the plain step (cells, activations,
// counts, no step past one that ends the run) and the common step (boxes); returns the calls
// espalhe_varios took.
inline int confira(const Forma &f, Borda borda, const Jeito &jeito, std::mt19937 &r)
{
    const int m = f.m;
    const int n = f.n;
    Grande ref(m, n), ref_ativ(m, n), novo(m, n), t(m, n), a(m, n), tc(m, n), ac(m, n);
    sorteie(ref.t, ref_ativ.t, r, f);
    copie_matriz(ref.t, t.t, m, n);
    copie_matriz(ref_ativ.t, a.t, m, n);
    copie_matriz(ref.t, tc.t, m, n);
    copie_matriz(ref_ativ.t, ac.t, m, n);
    Passo p;
    Passo comum; // one espalhe an instant, 32-bit cells
    EXPECT_TRUE(prepare_passo(p, t.t, m, n, borda, jeito.linhas, jeito.celulas));
    EXPECT_TRUE(prepare_passo(comum, tc.t, m, n, borda, 1));
    if (jeito.simples)
        p.nucleo = Nucleo::simples;
    if (jeito.niveis > 0)
        p.niveis16 = jeito.niveis;
    std::int64_t ativas = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            ativas += ref_ativ.t[i][j] != -1;
    const std::int64_t casas = std::int64_t{m} * n;
    int instante = 0;
    int chamadas = 0;
    while (instante < f.instantes) {
        // Mostly a few instants, now and then many passes' worth.
        const auto pedidos =
            static_cast<std::int32_t>(r() % 5 == 0 ? 60 + r() % 200 : 1 + r() % 40);
        const std::int64_t ate = borda == Borda::fechada ? casas - ativas : INT64_MAX;
        Espalhados e{-1, -1, -1};
        std::int32_t feitos = espalhe_varios(t.t, a.t, m, n, instante, pedidos, ate, e, p);
        if (feitos == 0) {
            e.tombos = espalhe(t.t, a.t, m, n, instante, e.novas, p);
            e.ultimos = e.tombos;
            feitos = 1;
        } else {
            chamadas++;
        }
        for (int k = 0; k < feitos; k++) {
            std::int64_t nc = 0;
            espalhe(tc.t, ac.t, m, n, instante + k, nc, comum);
        }
        const std::string onde = std::to_string(m) + "x" + std::to_string(n) + " " +
                                 nome_da_borda(borda) + " " + std::to_string(jeito.linhas) +
                                 " linhas, " + std::to_string(p.niveis16) + " niveis, instante " +
                                 std::to_string(instante);
        EXPECT_LE(feitos, pedidos) << onde;
        const Referencia x =
            passe_a_referencia(ref.t, ref_ativ.t, novo.t, m, n, borda, instante, feitos, ate);
        // A call may do fewer steps than asked (a stop signal waits for it), but none past a
        // step that ends the run.
        EXPECT_FALSE(x.parou_antes) << onde;
        instante += feitos;
        ativas += x.novas;
        EXPECT_EQ(e.tombos, x.tombos) << onde;
        EXPECT_EQ(e.ultimos, x.ultimos) << onde;
        EXPECT_EQ(e.novas, x.novas) << onde;
        EXPECT_TRUE(iguais(t.t, ref.t, m, n)) << onde;
        EXPECT_TRUE(iguais(a.t, ref_ativ.t, m, n)) << onde;
        EXPECT_TRUE(caixas_iguais(p.mexida, comum.mexida)) << onde;
        EXPECT_TRUE(caixas_iguais(p.ocupada, comum.ocupada)) << onde;
        if (::testing::Test::HasFailure() || x.parou)
            break;
    }
    return chamadas;
}

} // namespace varios
