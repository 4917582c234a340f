// The step alone on a large board, outside the program: a board allocated as the run allocates
// it, stepped `instantes` times, cell-updates per second (m x n per instant) on the wall clock.
//   passo_grande M N INSTANTES LINHAS [aleatorio|pilha] [fechada|aberta] [simples] [CELULAS]
//                [um|varios] [NIVEIS]
// aleatorio: values 0 to 7 (seed 1) and the corner (0, 0) at -2,000,000,000, as bench/grande
// writes them; pilha: 4 grains a cell more than the board holds, all on the centre cell.
// LINHAS threads at most; `simples` steps with the plain loops instead of AVX2 (any other word
// there keeps AVX2); CELULAS: the fewest cells a band gets a thread for (0: the run's default);
// varios: the instants stepped as a run with nothing shown per instant steps them (espalhe_varios,
// 16-bit cells while the values fit), um: one espalhe an instant in 32-bit cells (the default);
// NIVEIS: the instants a pass of varios takes over each band (0: the program's choice).
#include "step/step.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "uso: passo_grande M N INSTANTES LINHAS [aleatorio|pilha] "
                             "[fechada|aberta] [simples] [CELULAS] [um|varios] [NIVEIS]\n");
        return 2;
    }
    const auto m = static_cast<std::int32_t>(std::atoi(argv[1]));
    const auto n = static_cast<std::int32_t>(std::atoi(argv[2]));
    const int instantes = std::atoi(argv[3]);
    const auto linhas = static_cast<std::int32_t>(std::atoi(argv[4]));
    const bool pilha = argc > 5 && std::strcmp(argv[5], "pilha") == 0;
    const Borda borda =
        argc > 6 && std::strcmp(argv[6], "aberta") == 0 ? Borda::aberta : Borda::fechada;
    const bool simples = argc > 7 && std::strcmp(argv[7], "simples") == 0;
    const std::int64_t celulas = argc > 8 ? std::atoll(argv[8]) : 0;
    const bool varios = argc > 9 && std::strcmp(argv[9], "varios") == 0;
    const auto niveis = static_cast<std::int32_t>(argc > 10 ? std::atoi(argv[10]) : 0);
    Memoria mt;
    Memoria ma;
    Tabuleiro tab(nullptr, 0, 0);
    Tabuleiro ativ(nullptr, 0, 0);
    if (!aloque_tabuleiro(mt, tab, m, n) || !aloque_tabuleiro(ma, ativ, m, n)) {
        std::fprintf(stderr, "passo_grande: memoria insuficiente\n");
        return 1;
    }
    tab = Tabuleiro(mt.c, passo_para(n), m);
    ativ = Tabuleiro(ma.c, passo_para(n), m);
    std::mt19937 r(1);
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            tab[i][j] = pilha ? 0 : static_cast<std::int32_t>(r() % 8);
            ativ[i][j] = -1;
        }
    if (pilha)
        tab[m / 2][n / 2] =
            static_cast<std::int32_t>(std::min<std::int64_t>(INT32_MAX, 4LL * m * n));
    else
        tab[0][0] = -2000000000;
    Passo p;
    if (!prepare_passo(p, tab, m, n, borda, linhas, celulas)) {
        std::fprintf(stderr, "passo_grande: memoria insuficiente\n");
        return 1;
    }
    if (simples)
        p.nucleo = Nucleo::simples;
    if (niveis > 0)
        p.niveis16 = niveis;
    std::int64_t tombos = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < instantes;) {
        Espalhados e{0, 0, 0};
        const std::int32_t feitos =
            varios ? espalhe_varios(tab, ativ, m, n, k, instantes - k, INT64_MAX, e, p) : 0;
        if (feitos == 0) {
            std::int64_t novas = 0;
            tombos += espalhe(tab, ativ, m, n, k, novas, p);
            k++;
        }
        tombos += e.tombos;
        k += feitos;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double atualizacoes = static_cast<double>(m) * n * instantes;
    std::printf("%d x %d %s %s, %d instants, %d threads (%d bands)%s%s: %.3f s, %.3g "
                "cell-updates/s, %lld topplings\n",
                m, n, pilha ? "pilha" : "aleatorio", borda == Borda::aberta ? "aberta" : "fechada",
                instantes, linhas, p.faixas, simples ? " plain" : "",
                varios ? (" varios, " + std::to_string(p.niveis16) + " levels a pass").c_str() : "",
                s, atualizacoes / s, static_cast<long long>(tombos));
    return 0;
}
