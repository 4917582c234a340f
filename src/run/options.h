// What a user asks of a run, as one plain struct; the command line fills it.
#pragma once

#include "board/board.h"
#include "picture/settings.h"

#include <cstdint>

struct Opcoes {
    const char *arquivo;    // the configuration; null is standard input ("-" on the command line)
    const char *diretorio;  // of the frames; null is the working directory
    const char *animacao;   // the GIF of the instants shown; null for none
    std::int32_t a_cada;    // show instant 0, its multiples and the last one; 0: the last only
    std::int32_t limite;    // stop at this instant if the run has not ended; -1: no limit
    std::int32_t ampliacao; // every cell drawn as ampliacao x ampliacao pixels
    std::int32_t atraso;    // of each GIF frame, in hundredths of a second
    bool resumo;            // no per-instant tables
    bool sem_quadros;       // no frames
    bool json;              // the summary as one JSON line, no banner
    bool lote;              // many configurations, each after the last one's -1
    bool identidade;        // the configuration is the identity of its board (dimensions only)
    bool borda_pedida;      // -b or --identidade given: the summary in JSON names the border
    Borda borda;
    TipoEscala escala;
    Formato formato;
};

Opcoes opcoes_padrao();
