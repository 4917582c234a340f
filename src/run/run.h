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

// What a board larger than DIM_MAX a side takes beyond automatic storage (the step's marks
// are in the step): allocated once before its run, checked, and kept for the next board of a
// batch that fits.
struct Espaco {
    std::int32_t m, n; // the board it was made for; 0 x 0 before any
    Memoria ativ;      // the activation board
    Bloco mudou;       // the changed span of every row
    Bloco texto;       // a large table's rule and row
};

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

// Fills ativ for the configuration read: 0 where a cell is already unstable (at its number of
// neighbours on the closed border, at 4 on the open one), -1 elsewhere. Returns how many cells
// got 0.
std::int64_t prepare_ativacao(const Tabuleiro &tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                              Borda borda = Borda::fechada);

// The frames' part of the options.
PedidoDeQuadros pedido_de_quadros(const Opcoes &op);

// Whether instant 0 is shown: always, but with -a 0 or --desde where it is shown only as the
// last one.
bool mostra_o_inicio(const Opcoes &op);

// Works out and allocates what a run of an m x n board needs, before it starts; false, having
// told why, when the memory cannot be had.
bool reserve_execucao(Execucao &ex, const Tabuleiro &tab, std::int32_t m, std::int32_t n);
// The bytes reserve_execucao has yet to allocate for m x n: 0 up to DIM_MAX a side and when
// they are held already.
std::size_t bytes_a_reservar(const Execucao &ex, std::int32_t m, std::int32_t n);

// On return tab holds the last state computed.
void simule(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex);

// When a stop was asked and not yet told: flushes standard output, tells at which instant (and
// in a batch, which configuration; in a driven run, which grain) and returns true (as it does
// once told); the caller then dies by ex.sinal.
bool pare_se_pedido(Execucao &ex);

// Tells how the output went; returns the exit status of the run.
int conclua_execucao(Execucao &ex);
