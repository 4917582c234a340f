// A whole run: steps until the pile settles, every cell has toppled or the user's limit is
// reached, then the summary.
#pragma once

#include "board/board.h"
#include "frames/frames.h"
#include "run/options.h"
#include "step/step.h"
#include "text/live_table.h"
#include "text/report.h"

#include <csignal>

// Everything one run carries: what the user asked, and where its text and frames go. Large
// (the output's buffers and the text of the last instant shown): made in place, never copied.
struct Execucao {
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
    bool interrompida;   // the run could not end: a counter's end, a cell off the board
};

// A run into saida with the default options, frames into the working directory.
void prepare_execucao(Execucao &ex, std::FILE *saida, std::FILE *erros);

// Fills ativ for the configuration read: 0 where a cell is already unstable, -1 elsewhere.
// Returns how many cells got 0.
std::int32_t prepare_ativacao(const Tabuleiro &tab, Tabuleiro ativ, std::int32_t m, std::int32_t n);

// The frames' part of the options.
PedidoDeQuadros pedido_de_quadros(const Opcoes &op);

// Whether instant 0 is shown: always, but with -a 0 where it is shown only as the last one.
bool mostra_o_inicio(const Opcoes &op);

// On return tab holds the last state computed.
void simule(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex);

// When a stop was asked and not yet told: flushes standard output, tells at which instant (and
// grain) and returns true (as it does once told); the caller then dies by ex.sinal.
bool pare_se_pedido(Execucao &ex);

// Tells how the output went; returns the exit status of the run.
int conclua_execucao(Execucao &ex);
