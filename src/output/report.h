// Where a run's text goes, and what went wrong with it.
#pragma once

#include "output/pgm.h"
#include "output/progress.h"

#include <cstdint>
#include <cstdio>

struct Execucao {
    std::FILE *saida; // the tables and the summary
    std::FILE *erros; // messages; null keeps them quiet
    int erro_saida;   // errno of the first failed write on saida, 0 while none
    std::int32_t quadros_falhos;
    bool interrompida; // the run hit a limit before it could end
    Progresso progresso;
    bool escala_pronta; // the run's gray scale, made from its total before the first frame
    Escala escala;
    bool ocupado_pronto;     // the occupied spans of the board as the last step left it, valid
    Trecho ocupado[DIM_MAX]; // while nothing but the steps of one run writes the board
};

Execucao prepare_execucao(std::FILE *saida, std::FILE *erros);

// One line "areia: ..." on erros.
void avise(std::FILE *erros, const char *formato, ...) __attribute__((format(printf, 2, 3)));

// Record a write result (0 is success); the first failure of each kind is told at once.
void anote_saida(Execucao &ex, int erro);
void anote_quadro(Execucao &ex, std::int32_t instante, int erro);

// Tells how the frames went; returns the exit status of the run.
int conclua_execucao(Execucao &ex);
