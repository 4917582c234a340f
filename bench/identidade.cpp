// The identity of the open board's sandpile group: wall time of the fast way (estimate from
// the board of half the size, certificate, retries) and, up to a side, of the plain way.
//   areia_identidade [--fios N] [--simples ATE] [--pgm ARQUIVO] LADO...
// prints one line per side: side, wall seconds, user and system seconds, the machine's load
// (one-minute average) before and after, grains, levels, settlings, settlings of a block,
// firings; --pgm writes the last side's identity there (binary PGM, 0 to 3 grains as gray 0,
// 85, 170, 255), for a picture of a side too large for the program's own frames.
#include "step/identity.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

double agora()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// User and system seconds of the process so far.
void tempo_de_cpu(double &usuario, double &sistema)
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    usuario =
        static_cast<double>(u.ru_utime.tv_sec) + 1e-6 * static_cast<double>(u.ru_utime.tv_usec);
    sistema =
        static_cast<double>(u.ru_stime.tv_sec) + 1e-6 * static_cast<double>(u.ru_stime.tv_usec);
}

// The machine's load, averaged over the last minute.
double carga()
{
    double c = -1;
    if (std::FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &c) != 1)
            c = -1;
        std::fclose(f);
    }
    return c;
}

void grave_pgm(const char *arquivo, const Tabuleiro &e, std::int32_t lado)
{
    std::FILE *f = std::fopen(arquivo, "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "nao foi possivel criar %s\n", arquivo);
        return;
    }
    std::fprintf(f, "P5\n%d %d\n255\n", lado, lado);
    std::vector<unsigned char> linha(static_cast<std::size_t>(lado));
    for (std::int32_t i = 0; i < lado; i++) {
        for (std::int32_t j = 0; j < lado; j++)
            linha[static_cast<std::size_t>(j)] = static_cast<unsigned char>(85 * e[i][j]);
        std::fwrite(linha.data(), 1, linha.size(), f);
    }
    std::fclose(f);
}

int mede(std::int32_t lado, std::int32_t fios, bool simples, const char *pgm)
{
    Memoria mem;
    Tabuleiro vista(nullptr, 0, 0);
    if (!aloque_tabuleiro(mem, vista, lado, lado)) {
        std::fprintf(stderr, "sem memoria para %d x %d\n", lado, lado);
        return 1;
    }
    Tabuleiro e(mem.c, passo_para(lado), lado);
    ContasDaIdentidade c{0, 0, 0, 0};
    double u0 = 0;
    double s0 = 0;
    tempo_de_cpu(u0, s0);
    const double carga0 = carga();
    const double t0 = agora();
    const bool ok = simples ? calcule_identidade_simples(e, lado, lado, fios)
                            : calcule_identidade(e, lado, lado, fios, &c);
    const double t = agora() - t0;
    double u1 = 0;
    double s1 = 0;
    tempo_de_cpu(u1, s1);
    if (!ok) {
        std::fprintf(stderr, "falhou em %d x %d\n", lado, lado);
        return 1;
    }
    std::printf("%-8s %6d x %-6d %9.2f s (%.1f s usuario, %.1f s sistema, carga %.1f a %.1f) "
                "%12lld graos",
                simples ? "simples" : "rapido", lado, lado, t, u1 - u0, s1 - s0, carga0, carga(),
                static_cast<long long>(total_matriz(e, lado, lado)));
    if (!simples)
        std::printf("  %2d niveis %3d assentamentos %9lld blocos %14lld disparos", c.niveis,
                    c.tentativas, static_cast<long long>(c.rodadas),
                    static_cast<long long>(c.disparos));
    std::printf("\n");
    std::fflush(stdout);
    if (pgm != nullptr && !simples)
        grave_pgm(pgm, e, lado);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::int32_t fios = 0;
    std::int32_t simples_ate = 0;
    const char *pgm = nullptr;
    int k = 1;
    for (; k + 1 < argc && argv[k][0] == '-'; k += 2) {
        if (std::strcmp(argv[k], "--fios") == 0)
            fios = std::atoi(argv[k + 1]);
        else if (std::strcmp(argv[k], "--simples") == 0)
            simples_ate = std::atoi(argv[k + 1]);
        else if (std::strcmp(argv[k], "--pgm") == 0)
            pgm = argv[k + 1];
    }
    int status = 0;
    for (; k < argc; k++) {
        const std::int32_t lado = std::atoi(argv[k]);
        status |= mede(lado, fios, false, k + 1 == argc ? pgm : nullptr);
        if (lado <= simples_ate)
            status |= mede(lado, fios, true, nullptr);
    }
    return status;
}
