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
};

// The keys in a fixed order: n (in a batch), arquivo (from a file), then the rest as above;
// borda and perdidos only when borda is given.
void escreva_resumo_json(Console &con, const Resumo &r);

// A JSON string of the bytes of texto: quotes, backslashes and control characters escaped,
// UTF-8 kept, and every byte that is not part of a UTF-8 character read as Latin-1.
void escreva_texto_json(Console &con, const char *texto);
