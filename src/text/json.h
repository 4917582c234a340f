// The summary as one JSON object on one line (JSON Lines), for programs that read results.
#pragma once

#include "text/report.h"

#include <cstdint>

struct Resumo {
    std::int64_t numero; // in a batch, from 1; 0 outside one
    const char *arquivo; // the configuration's file; null for standard input
    std::int32_t linhas, colunas;
    std::int64_t graos;
    std::int32_t instante; // the last one
    std::int64_t espalhamentos;
    std::int64_t nunca_ativadas;
    const char *desfecho;        // "finito", "infinito" or "limite"
    const char *borda = nullptr; // "fechada" or "aberta"; null when the user named none
    std::int64_t perdidos = 0;   // grains lost past the open border
    std::int64_t restantes = 0;  // grains on the board at the end (graos: those it started from)
    // A driven run: the grains fed (-1 outside one) and the one after which the pile never
    // settles (-1 when the last one settled; 0 for the configuration read itself).
    std::int64_t gotas = -1;
    std::int64_t gota_infinita = -1;
    // With -c: the cycle's first instant and its length, -1 when none was found.
    bool ciclo = false;
    std::int64_t transiente = -1;
    std::int64_t periodo = -1;
};

// The keys in a fixed order: n (in a batch), arquivo (from a file), then the rest as above;
// borda, perdidos and restantes only when borda is given, gotas and gota_infinita only in a driven
// run, transiente and periodo only with -c (null where there is none).
void escreva_resumo_json(Console &con, const Resumo &r);

// A JSON string of the bytes of texto: quotes, backslashes and control characters escaped,
// UTF-8 kept, and every byte that is not part of a UTF-8 character read as Latin-1.
void escreva_texto_json(Console &con, const char *texto);
