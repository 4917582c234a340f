// The console table, the frame writer and the step on full 128 x 128 boards, each beside the
// plain rendering of the same formats (snprintf per cell), so that the ratio shows in one run.
//   cmake --preset release && cmake --build --preset release && build/release/bench/areia_bench
#include "picture/pgm.h"
#include "reference/simples.h"
#include "step/step.h"
#include "text/table.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

namespace {

// Small: the counts of a settled pile (0 to 3). Wide: values up to a million, some negative.
void encha(Casas &t, bool largos)
{
    std::mt19937 r(42);
    for (auto &linha : t)
        for (auto &c : linha)
            c = largos ? static_cast<std::int32_t>(r() % 2000000) - 1000000
                       : static_cast<std::int32_t>(r() % 4);
}

std::FILE *nulo()
{
    static std::FILE *f = std::fopen("/dev/null", "w");
    return f;
}

void tabela_rapida(benchmark::State &st)
{
    alignas(64) Casas t;
    encha(t, st.range(0) != 0);
    for (auto _ : st)
        benchmark::DoNotOptimize(imprima_matriz(t, DIM_MAX, DIM_MAX, nulo()));
    st.SetItemsProcessed(st.iterations() * DIM_MAX * DIM_MAX);
}

void tabela_simples(benchmark::State &st)
{
    alignas(64) Casas t;
    encha(t, st.range(0) != 0);
    for (auto _ : st) {
        std::string s = simples::tabela(t, DIM_MAX, DIM_MAX);
        std::fwrite(s.data(), 1, s.size(), nulo());
    }
    st.SetItemsProcessed(st.iterations() * DIM_MAX * DIM_MAX);
}

void imagem_rapida(benchmark::State &st)
{
    alignas(64) Casas t;
    encha(t, st.range(0) != 0);
    std::vector<char> buf(TAM_IMAGEM_MAX);
    Escala e{};
    prepare_escala(e, TipoEscala::media, total_matriz(t, DIM_MAX, DIM_MAX), DIM_MAX, DIM_MAX);
    for (auto _ : st)
        benchmark::DoNotOptimize(formate_imagem(buf.data(), t, DIM_MAX, DIM_MAX, e, nullptr));
    st.SetItemsProcessed(st.iterations() * DIM_MAX * DIM_MAX);
}

void imagem_simples(benchmark::State &st)
{
    alignas(64) Casas t;
    encha(t, st.range(0) != 0);
    for (auto _ : st)
        benchmark::DoNotOptimize(simples::imagem(t, DIM_MAX, DIM_MAX));
    st.SetItemsProcessed(st.iterations() * DIM_MAX * DIM_MAX);
}

// A whole instant of a settling 128 x 128 pile: the step, its table (to /dev/null) and its
// frame (a file in the working directory), against the plain step and snprintf rendering.
// Each iteration starts again from the same board, outside the timing.
struct Instante {
    alignas(64) Casas original;
    alignas(64) Casas t;
    alignas(64) Casas a;
    alignas(64) Casas novo;
};

void recomece(benchmark::State &st, Instante &x)
{
    st.PauseTiming();
    copie_matriz(x.original, x.t, DIM_MAX, DIM_MAX);
    for (auto &linha : x.a)
        for (auto &c : linha)
            c = -1;
    st.ResumeTiming();
}

void instante_rapido(benchmark::State &st)
{
    static Instante x;
    encha(x.original, false);
    std::int64_t novas = 0;
    for (auto _ : st) {
        recomece(st, x);
        static Passo passo;
        prepare_passo(passo, x.t, DIM_MAX, DIM_MAX);
        benchmark::DoNotOptimize(espalhe(x.t, x.a, DIM_MAX, DIM_MAX, 0, novas, passo));
        benchmark::DoNotOptimize(imprima_matriz(x.t, DIM_MAX, DIM_MAX, nulo()));
        benchmark::DoNotOptimize(escreve_imagem(1, x.t, DIM_MAX, DIM_MAX));
    }
    st.SetItemsProcessed(st.iterations() * DIM_MAX * DIM_MAX);
}

void instante_simples(benchmark::State &st)
{
    static Instante x;
    encha(x.original, false);
    int novas = 0;
    for (auto _ : st) {
        recomece(st, x);
        benchmark::DoNotOptimize(simples::passo(x.t, x.a, x.novo, DIM_MAX, DIM_MAX, 0, novas));
        std::string s = simples::tabela(x.t, DIM_MAX, DIM_MAX);
        std::fwrite(s.data(), 1, s.size(), nulo());
        std::FILE *f = std::fopen("img000001.pgm", "w");
        std::fputs(simples::imagem(x.t, DIM_MAX, DIM_MAX).c_str(), f);
        std::fclose(f);
    }
    st.SetItemsProcessed(st.iterations() * DIM_MAX * DIM_MAX);
}

} // namespace

BENCHMARK(tabela_rapida)->Arg(0)->Arg(1);
BENCHMARK(tabela_simples)->Arg(0)->Arg(1);
BENCHMARK(imagem_rapida)->Arg(0)->Arg(1);
BENCHMARK(imagem_simples)->Arg(0)->Arg(1);
BENCHMARK(instante_rapido);
BENCHMARK(instante_simples);

BENCHMARK_MAIN();
