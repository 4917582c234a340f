// One run's state beside the board: what the user asked, where its text and frames go, what a
// large board takes beyond automatic storage; and how a run that stops or ends is told.
#pragma once

#include "board/board.h"
#include "frames/frames.h"
#include "run/options.h"
#include "step/step.h"
#include "text/live_table.h"
#include "text/report.h"

#include <csignal>

// What a board larger than DIM_MAX a side takes beyond automatic storage (the step's marks
// are in the step): allocated once before its run, checked, and kept for the next board of a
// batch that fits.
struct Espaco {
    std::int32_t m, n; // the board it was made for; 0 x 0 before any
    Memoria ativ;      // the activation board
    Bloco mudou;       // the changed span of every row
    Bloco texto;       // a large table's rule and row
};

// Whether a board is larger than DIM_MAX a side: its activation board, changed spans and table's
// row are then Espaco's.
bool tabuleiro_grande(std::int32_t m, std::int32_t n);
// The activation board of a run of m x n: fixo, or a large board's in esp.
Tabuleiro tabuleiro_de_ativacao(Espaco &esp, Casas &fixo, std::int32_t m, std::int32_t n);
// A whole table of a board of any size: a large board's row by row through esp's text.
void mostre_tabuleiro(Console &con, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                      Espaco &esp);

// Everything one run carries: what the user asked, and where its text and frames go. Large
// (the output's buffers and the text of the last instant shown): made in place, never copied.
struct Execucao {
    Passo passo;
    Espaco espaco;
    Quadros quadros;
    TabelaViva tabela;
    Console con;
    Opcoes op;
    const volatile std::sig_atomic_t *parada; // a signal asking to stop, 0 while none; may be null
    int sinal;                                // the signal that stopped the run, 0 if none
    std::int32_t instante;                    // the last instant computed
    std::int64_t numero; // of the configuration in a batch, from 1; 0 outside one
    std::int64_t gota;   // in a driven run, the grain being settled (0: the configuration read)
    bool em_blocos;      // the driven run looks for its last grain in blocks of grains
    bool na_identidade;  // the configuration is the identity being computed
    bool interrompida;   // the run could not end: a counter's end, a cell off the board
};

// A run into saida with the default options, frames into the working directory.
void prepare_execucao(Execucao &ex, std::FILE *saida, std::FILE *erros);

// The frames' part of the options.
PedidoDeQuadros pedido_de_quadros(const Opcoes &op);

// When a stop was asked and not yet told: flushes standard output, tells at which instant (and
// in a batch, which configuration; in a driven run, which grain) and returns true (as it does
// once told); the caller then dies by ex.sinal.
bool pare_se_pedido(Execucao &ex);

// Tells how the output went; returns the exit status of the run.
int conclua_execucao(Execucao &ex);
