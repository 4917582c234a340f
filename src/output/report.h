// Where a run's text and messages go, and what went wrong with them.
#pragma once

#include "output/progress.h"

#include <cstdint>
#include <cstdio>

struct Console {
    std::FILE *saida; // the tables and the summary
    std::FILE *erros; // messages; null keeps them quiet
    int erro;         // errno of the first failed write on saida, 0 while none
    Progresso progresso;
};

Console prepare_console(std::FILE *saida, std::FILE *erros);

// One line "areia: ..." on erros (nothing when it is null).
void avise(std::FILE *erros, const char *formato, ...) __attribute__((format(printf, 2, 3)));

// Record a write result on saida (0 is success); the first failure is told at once.
void anote_saida(Console &con, int erro);

// Flushes saida and records a failure left in it; returns the errno recorded, 0 when none.
int feche_saida(Console &con);

// "SIGINT", "SIGTERM" or "SIGHUP", for the message of a run stopped by one.
const char *nome_do_sinal(int sinal);
