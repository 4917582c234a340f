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
    std::int32_t desde;     // of those, show only the instants from this one on, and the last
    std::int32_t primeiro;  // the number of a batch's first configuration
    std::int32_t parte;     // a batch runs only the configurations numbered parte modulo
    std::int32_t partes;    // partes (1 to partes; 1 of 1: all of them)
    std::int32_t limite;    // stop at this instant if the run has not ended; -1: no limit
    std::int32_t ampliacao; // every cell of a frame as ampliacao x ampliacao pixels;
                            // AMPLIACAO_DA_TELA: by the board
    std::int32_t ampliacao_animacao; // the same in the GIF
    std::int32_t atraso;             // of each GIF frame, in hundredths of a second
    bool resumo;                     // no per-instant tables
    bool sem_quadros;                // no frames
    bool json;                       // the summary as one JSON line, no banner
    bool lote;                       // many configurations, each after the last one's -1
    TipoEscala escala;               // of the frames
    TipoEscala escala_animacao;      // of the GIF
    bool identidade;                 // the configuration is the identity of its board
    bool borda_pedida;               // -b or --identidade given: the JSON names the border
    Borda borda;
    // A driven run: once the configuration read has settled, grains fed one at a time.
    std::int32_t gotas;  // how many; 0: until one after which the pile never settles; -1: none
    std::int32_t onde_i; // the cell they fall on; -1: the centre
    std::int32_t onde_j;
    std::uint64_t semente; // with sorteadas, of the generator that draws their cells
    bool sorteadas;        // each grain on a cell drawn at random
    bool avalanches;       // one JSON line per grain and nothing else on standard output
    bool ciclo;            // a run that never settles goes on until a configuration repeats
    bool estavel;          // the stable pile alone, found without its instants
    Formato formato;
    const char *salve; // the final board's file (.npy, else the input's text); null for none
    // The part of the board drawn in frames and the GIF; janela.i0 >= janela.i1: all of it.
    Caixa janela;
};

// The options of a run given none: PGM frames in media at zoom 1, a GIF in cores at the
// screen's zoom.
Opcoes opcoes_padrao();
