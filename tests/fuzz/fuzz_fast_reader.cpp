// libFuzzer target: arbitrary text as a large board's list of cells, read by the threaded reader
// and by the serial one; whatever the threaded reader takes, the serial one must take alike.
// The first four bytes give the board's sides (129 to 384 rows, 1 to 256 columns) and the
// threads.
#include "cli/fast_reader.h"
#include "cli/reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool iguais(const Tabuleiro &a, const Tabuleiro &b, std::int32_t m, std::int32_t n)
{
    for (std::int32_t i = 0; i < m; i++)
        if (std::memcmp(a[i], b[i], static_cast<std::size_t>(n) * sizeof(std::int32_t)) != 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tam)
{
    if (tam < 4)
        return 0;
    const std::int32_t m = 129 + dados[0];
    const std::int32_t n = 1 + dados[1];
    const std::int32_t linhas = 1 + dados[2] % 16;
    // What follows the dimensions starts with the whitespace that ended them.
    const std::string corpo =
        "\n" + std::string(reinterpret_cast<const char *>(dados) + 4, tam - 4);
    Memoria mem;
    Tabuleiro tab;
    if (!aloque_tabuleiro(mem, tab, m, n))
        std::abort();
    if (!leia_casas_em_paralelo(corpo.data(), corpo.size(), tab, m, n, linhas))
        return 0;
    std::string todo = std::to_string(m) + " " + std::to_string(n) + corpo;
    std::FILE *entrada = fmemopen(todo.data(), todo.size(), "r");
    if (entrada == nullptr)
        std::abort();
    Memoria mem_serial;
    Tabuleiro serial;
    std::int32_t ms = 0;
    std::int32_t ns = 0;
    Fonte f{entrada, nullptr, 1, 0, 0, 0, nullptr};
    std::FILE *erros = std::tmpfile();
    const bool ok = leia_configuracao(serial, mem_serial, ms, ns, f, erros);
    const bool calado = erros != nullptr && std::ftell(erros) == 0;
    std::fclose(entrada);
    if (erros != nullptr)
        std::fclose(erros);
    if (!ok || !calado || ms != m || ns != n || !iguais(tab, serial, m, n))
        std::abort(); // taken by the threads, but not so by the serial reader
    return 0;
}
