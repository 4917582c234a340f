// The reader alone on a large text board: the file mapped and read on threads, beside the same
// text through a pipe (read one character at a time). Wall and CPU seconds, the least of R runs.
//   bench/leitura ARQUIVO [R] [THREADS...]      (3; 1 2 4 8 15)
#include "cli/reader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Medida {
    double parede = 1e9;
    double cpu = 1e9;
};

double agora()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One read of the board (its allocation outside the time); false when it fails.
bool leia(const std::string &arquivo, bool por_pipe, Medida &md)
{
    const std::string comando = "cat '" + arquivo + "'";
    std::FILE *f = por_pipe ? popen(comando.c_str(), "r") : std::fopen(arquivo.c_str(), "r");
    if (f == nullptr)
        return false;
    alignas(64) static Casas casas;
    Tabuleiro tab = casas;
    Memoria mem;
    std::int32_t m = 0;
    std::int32_t n = 0;
    Fonte fonte{f, nullptr, 1, 0, 0, 0, nullptr};
    const double p0 = agora();
    const double c0 = cpu();
    const bool ok = leia_configuracao(tab, mem, m, n, fonte, stderr);
    md.parede = std::min(md.parede, agora() - p0);
    md.cpu = std::min(md.cpu, cpu() - c0);
    if (por_pipe)
        pclose(f);
    else
        std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: leitura ARQUIVO [R] [THREADS...]\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const int r = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<std::string> linhas(argv + std::min(argc, 3), argv + argc);
    if (linhas.empty())
        linhas = {"1", "2", "4", "8", "15"};
    std::printf("%-22s %8s %8s %10s\n", "reader", "wall_s", "cpu_s", "MB/s");
    std::FILE *f = std::fopen(arquivo.c_str(), "r");
    if (f == nullptr || std::fseek(f, 0, SEEK_END) != 0)
        return 1;
    const double mb = static_cast<double>(std::ftell(f)) / 1e6;
    std::fclose(f);
    for (const std::string &t : linhas) {
        setenv("AREIA_LINHAS_DE_EXECUCAO", t.c_str(), 1);
        Medida md;
        for (int k = 0; k < r; k++)
            if (!leia(arquivo, false, md))
                return 1;
        std::printf("%-22s %8.3f %8.3f %10.0f\n", ("mapped, " + t + " threads").c_str(), md.parede,
                    md.cpu, mb / md.parede);
    }
    Medida md;
    for (int k = 0; k < r; k++)
        if (!leia(arquivo, true, md))
            return 1;
    std::printf("%-22s %8.3f %8.3f %10.0f\n", "pipe, one character", md.parede, md.cpu,
                mb / md.parede);
    return 0;
}
