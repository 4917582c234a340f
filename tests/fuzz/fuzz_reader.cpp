// libFuzzer target: arbitrary bytes through the reader, and the run on what it accepts.
// Boards, grains and instants are bounded so that one input runs in milliseconds.
#include "cli/reader.h"
#include "run/run.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::int32_t INSTANTES_MAX = 300;

struct Ambiente {
    int dir; // the frames' directory, of the fuzzer's own
    std::FILE *nulo;
};

// Made once: the working directory stays where the fuzzer was started, so that relative
// corpus paths work.
Ambiente &ambiente()
{
    static Ambiente a = [] {
        char modelo[] = "/tmp/areia-fuzz-XXXXXX";
        if (mkdtemp(modelo) == nullptr)
            std::abort();
        Ambiente r{open(modelo, O_RDONLY | O_DIRECTORY | O_CLOEXEC), std::fopen("/dev/null", "w")};
        if (r.dir < 0 || r.nulo == nullptr)
            std::abort();
        return r;
    }();
    return a;
}

bool pequeno(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    if (m * n > 256)
        return false;
    std::int64_t positivos = 0;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            if (tab[i][j] < -2000)
                return false;
            positivos += tab[i][j] > 0 ? tab[i][j] : 0;
        }
    }
    return positivos <= 5000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tam)
{
    static char vazio[1];
    std::FILE *entrada =
        tam > 0 ? fmemopen(const_cast<std::uint8_t *>(dados), tam, "r") : fmemopen(vazio, 0, "r");
    std::FILE *nulo = ambiente().nulo;
    if (entrada == nullptr)
        std::abort();
    alignas(64) Casas casas;
    Tabuleiro tab = casas;
    Memoria mem;
    std::int32_t m = 0;
    std::int32_t n = 0;
    // Large boards are read, up to a few megabytes, so that the RSS limit holds.
    Fonte f{entrada, nullptr, 1, 0, 0, std::size_t{1} << 22, nullptr};
    if (leia_configuracao(tab, mem, m, n, f, nullptr) && pequeno(tab, m, n)) {
        Execucao ex;
        prepare_execucao(ex, nulo, nullptr);
        ex.op.limite = INSTANTES_MAX;
        ex.quadros.dir = ambiente().dir;
        simule(tab, m, n, ex);
        ex.quadros.dir = AT_FDCWD; // kept open for the next input
        conclua_execucao(ex);
    }
    std::fclose(entrada);
    return 0;
}
