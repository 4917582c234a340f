// Reading an .npy board against reading its bytes: the program's reader (the same call a run
// makes) beside one read() of the whole file into memory, each the best of VEZES on the wall
// clock, the file in the page cache.
//   leitura_npy ARQUIVO.npy [VEZES]
// A 4096 x 4096 int32 board to try it on:
//   python3 -c 'import numpy as np; np.save("b.npy", np.random.default_rng(1).integers(0, 4,
//   (4096, 4096), dtype=np.int32))'
#include "cli/reader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

double agora()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One read() of the file into buf, as fast as its bytes come.
double leia_bytes(const char *nome, std::vector<char> &buf)
{
    const double t0 = agora();
    const int fd = open(nome, O_RDONLY);
    std::size_t lidos = 0;
    while (fd >= 0 && lidos < buf.size()) {
        const ssize_t k = read(fd, buf.data() + lidos, buf.size() - lidos);
        if (k <= 0)
            break;
        lidos += static_cast<std::size_t>(k);
    }
    if (fd >= 0)
        close(fd);
    return agora() - t0;
}

double leia_tabuleiro(const char *nome, Memoria &mem, bool &ok)
{
    const double t0 = agora();
    std::FILE *f = std::fopen(nome, "r");
    alignas(64) static Casas casas;
    Tabuleiro tab = casas;
    std::int32_t m = 0;
    std::int32_t n = 0;
    Fonte fonte{f, nome, 1, 0, 0, 0, nullptr};
    ok = f != nullptr && leia_configuracao(tab, mem, m, n, fonte, stderr);
    if (f != nullptr)
        std::fclose(f);
    return agora() - t0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: leitura_npy ARQUIVO.npy [VEZES]\n");
        return 2;
    }
    const int vezes = argc > 2 ? std::atoi(argv[2]) : 10;
    struct stat st {};
    if (stat(argv[1], &st) != 0)
        return 1;
    std::vector<char> buf(static_cast<std::size_t>(st.st_size));
    double bytes = 1e9;
    double leitor = 1e9;
    for (int k = 0; k < vezes; k++) {
        Memoria mem;
        bool ok = false;
        bytes = std::min(bytes, leia_bytes(argv[1], buf));
        leitor = std::min(leitor, leia_tabuleiro(argv[1], mem, ok));
        if (!ok)
            return 1;
    }
    const double mb = static_cast<double>(st.st_size) / 1e6;
    std::printf("%s: %.1f MB, melhor de %d\n", argv[1], mb, vezes);
    std::printf("  read() do arquivo inteiro: %.4f s (%.0f MB/s)\n", bytes, mb / bytes);
    std::printf("  leitor de .npy (alocacao incluida): %.4f s (%.0f MB/s), %.2f x o read()\n",
                leitor, mb / leitor, leitor / bytes);
    return 0;
}
