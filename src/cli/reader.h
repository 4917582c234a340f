// The initial configuration: m, n, then "row column value" triples up to the row number -1.
#pragma once

#include "board/board.h"
#include "text/report.h"

#include <cstdio>

struct Execucao;

void mostre_banner(std::FILE *saida);
void mostre_banner(Console &con);

// Prints the banner on saida, then reads from entrada into tab, m and n. Returns false, having
// told erros why (unless it is null), when the input cannot be run. Messages name the file
// nome, or only the line when it is null (standard input).
// tab is a board of automatic storage; one larger than DIM_MAX a side is allocated in mem and
// tab then views it.
bool leia_configuracao_inicial(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n,
                               std::FILE *entrada, std::FILE *saida, std::FILE *erros,
                               const char *nome = nullptr);

// Where the configurations of a batch come from: each one ends at its -1, and the next begins.
struct Fonte {
    std::FILE *entrada;
    const char *nome;      // of the file, null for standard input
    std::int64_t linha;    // of the next character, counted across configurations
    std::int64_t numero;   // of the configuration being read, from 1; 0 outside a batch
    int erro;              // errno of a failed read, 0 while none
    std::size_t bytes_max; // of a board allocated for the input; 0: as much as memory allows
    // The run the board is read for: what it will allocate is checked, with the board, against
    // the memory the machine has before the board is allocated. Null: the board alone.
    const Execucao *corrida;
    // Called once the dimensions are read (lidas: whether they could be), before any cell is
    // read or anything allocated; false stops the reading there. May be null.
    bool (*ao_ler_dimensoes)(void *contexto, bool lidas, std::int32_t m, std::int32_t n) = nullptr;
    void *contexto = nullptr;
};

// Whether the machine can give what a large m x n board and its run (f.corrida) still need
// beyond mem (AREIA_MEMORIA, when set, is taken as what it has); told on erros when not, or
// when AREIA_MEMORIA is not a size.
bool memoria_basta(const Memoria &mem, const Fonte &f, std::int32_t m, std::int32_t n,
                   std::FILE *erros);

// One configuration, with no banner; messages name the file, the configuration's number (in a
// batch) and the line.
bool leia_configuracao(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n, Fonte &f,
                       std::FILE *erros);
// Only the dimensions and the -1 (the cells are computed, not read): a cell given is an error.
bool leia_dimensoes_sozinhas(std::int32_t &m, std::int32_t &n, Fonte &f, std::FILE *erros);
// Skips whitespace; true when the input ends there, or cannot be read (f.erro set, told on
// erros).
bool fonte_no_fim(Fonte &f, std::FILE *erros);
