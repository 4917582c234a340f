// libFuzzer target: arbitrary bytes through the reader, and the run on what it accepts.
// Boards and grains are bounded so that one input runs in milliseconds.
#include "engine/run.h"
#include "input/reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool pequeno(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    if (m * n > 64)
        return false;
    std::int64_t positivos = 0;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            if (tab[i][j] < -2000)
                return false;
            positivos += tab[i][j] > 0 ? tab[i][j] : 0;
        }
    }
    return positivos <= 2000;
}

} // namespace

// Frames go to a directory of the fuzzer's own.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char modelo[] = "/tmp/areia-fuzz-XXXXXX";
    if (mkdtemp(modelo) == nullptr || chdir(modelo) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tam)
{
    static char vazio[1];
    std::FILE *entrada =
        tam > 0 ? fmemopen(const_cast<std::uint8_t *>(dados), tam, "r") : fmemopen(vazio, 0, "r");
    std::FILE *nulo = std::fopen("/dev/null", "w");
    if (entrada == nullptr || nulo == nullptr)
        std::abort();
    alignas(64) Tabuleiro tab;
    std::int32_t m = 0;
    std::int32_t n = 0;
    if (leia_configuracao_inicial(tab, m, n, entrada, nulo, nullptr) && pequeno(tab, m, n)) {
        Execucao ex = prepare_execucao(nulo, nullptr);
        simule(tab, m, n, ex);
        conclua_execucao(ex);
    }
    std::fclose(nulo);
    std::fclose(entrada);
    return 0;
}
