// The progress line on standard error for long runs.
#include "text/progress.h"

#include <ctime>
#include <unistd.h>

namespace {

// A tenth of a second, so at most about ten redraws a second.
constexpr std::int64_t INTERVALO_NS = 100'000'000;

std::int64_t agora_ns()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

Progresso prepare_progresso(int fd_saida, int fd_erros)
{
    // A next time of 0 lets the first call draw at once.
    return Progresso{isatty(fd_erros) == 1 && isatty(fd_saida) == 0, false, 0};
}

void mostre_progresso(Progresso &pr, std::FILE *erros, std::int32_t instante, std::int64_t ativas,
                      std::int64_t casas, std::int64_t espalhamentos)
{
    if (!pr.ativo || erros == nullptr)
        return;
    std::int64_t t = agora_ns();
    if (t < pr.proximo_ns)
        return;
    // Counted from now rather than from the previous deadline, so a late call is not followed by a
    // burst of redraws.
    pr.proximo_ns = t + INTERVALO_NS;
    pr.desenhado = true;
    // \033[K clears what a longer earlier line left behind.
    std::fprintf(erros, "\rinstante %d: %lld de %lld casas ativadas, %lld espalhamentos\033[K",
                 instante, static_cast<long long>(ativas), static_cast<long long>(casas),
                 static_cast<long long>(espalhamentos));
    // The text has no newline, so without a flush a buffered stream could hold it back.
    std::fflush(erros);
}

void apague_progresso(Progresso &pr, std::FILE *erros)
{
    // avise also resets this flag when its message clears the line, and then nothing is left to
    // erase.
    if (!pr.desenhado || erros == nullptr)
        return;
    std::fputs("\r\033[K", erros);
    std::fflush(erros);
    pr.desenhado = false;
}
