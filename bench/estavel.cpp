// The stable pile of N grains on the centre of a closed board just large enough: the time of
// the stable pile's search, its counts, and (with --compare) the same without the estimate.
// Usage: estavel N [lado] [--compare] [--threads T]
#include "step/stable.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A disc of density 2.1 holds N grains at radius sqrt(N / (2.1 pi)); a little room beyond.
std::int32_t lado_para(std::int64_t graos)
{
    const double r = std::sqrt(static_cast<double>(graos) / (2.1 * 3.14159265358979));
    return static_cast<std::int32_t>(2.0 * r * 1.02) / 2 * 2 + 3;
}

struct Medida {
    Estavel e;
    double segundos;
    std::int64_t soma_do_tabuleiro;
    std::uint64_t impressao; // a hash of the final board
};

Medida meça(std::int64_t graos, std::int32_t lado, Estimativa est, std::int32_t linhas)
{
    std::vector<std::int32_t> cel(static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado),
                                  0);
    Tabuleiro tab(cel.data(), lado, lado);
    tab[lado / 2][lado / 2] = static_cast<std::int32_t>(graos);
    const auto t0 = std::chrono::steady_clock::now();
    Medida md{estabilize(tab, Tabuleiro(), lado, lado, Borda::fechada, linhas, nullptr, est), 0, 0,
              1469598103934665603ULL};
    md.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const std::int32_t c : cel) {
        md.soma_do_tabuleiro += c;
        md.impressao = (md.impressao ^ static_cast<std::uint32_t>(c)) * 1099511628211ULL;
    }
    return md;
}

void mostre(const char *nome, std::int64_t graos, std::int32_t lado, const Medida &md)
{
    std::printf("%s: N=%lld lado=%d tempo=%.3f s espalhamentos=%lld ativadas=%lld infinito=%d "
                "graos=%lld impressao=%016llx\n",
                nome, static_cast<long long>(graos), lado, md.segundos,
                static_cast<long long>(md.e.espalhamentos), static_cast<long long>(md.e.ativadas),
                static_cast<int>(md.e.infinito), static_cast<long long>(md.soma_do_tabuleiro),
                static_cast<unsigned long long>(md.impressao));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: estavel N [lado] [--compare] [--threads T]\n");
        return 2;
    }
    const std::int64_t graos = std::atoll(argv[1]);
    std::int32_t lado = lado_para(graos);
    bool compare = false;
    auto linhas = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    for (int a = 2; a < argc; a++) {
        if (std::strcmp(argv[a], "--compare") == 0)
            compare = true;
        else if (std::strcmp(argv[a], "--threads") == 0 && a + 1 < argc)
            linhas = std::atoi(argv[++a]);
        else
            lado = std::atoi(argv[a]);
    }
    const Medida rapida = meça(graos, lado, Estimativa::automatica, linhas);
    mostre("estimada", graos, lado, rapida);
    if (!compare)
        return 0;
    const Medida plena = meça(graos, lado, Estimativa::nenhuma, linhas);
    mostre("legal", graos, lado, plena);
    const bool iguais = plena.impressao == rapida.impressao &&
                        plena.e.espalhamentos == rapida.e.espalhamentos &&
                        plena.e.ativadas == rapida.e.ativadas;
    std::printf("%s\n", iguais ? "iguais" : "DIFERENTES");
    return iguais ? 0 : 1;
}
