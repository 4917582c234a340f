// A one-line progress indicator on standard error, for long runs whose tables go to a file.
#pragma once

#include <cstdint>
#include <cstdio>

struct Progresso {
    bool ativo;
    bool desenhado;
    std::int64_t proximo_ns; // no redraw before this monotonic time
};

// Shown only to a person watching a terminal while the tables go elsewhere.
Progresso prepare_progresso(int fd_saida, int fd_erros);

void mostre_progresso(Progresso &pr, std::FILE *erros, std::int32_t instante, std::int64_t ativas,
                      std::int64_t casas, std::int64_t espalhamentos);
void apague_progresso(Progresso &pr, std::FILE *erros);
