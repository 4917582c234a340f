// The bytes that tables and frames take for every instant shown, and the warning before a run
// whose instants would fill a disk.
#pragma once

#include "board/board.h"
#include "run/options.h"
#include "text/report.h"

// Past this, an instant shown is warned of: a few hundred such instants are gigabytes.
inline constexpr std::int64_t VOLUME_DE_AVISO = 10'000'000;

struct Volume {
    std::int64_t tabela; // on standard output: the table of the instant, 0 with -r
    std::int64_t quadro; // the frame file, 0 with -s: the least of a PGM (empty cells), the
                         // most of a PNG (its pixels, before deflate)
    bool png;
};

// What one instant shown of tab (m x n) writes, as the run is asked to show it.
Volume volume_por_instante(const Opcoes &op, const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// Before the run of a board larger than DIM_MAX a side whose instant shown comes to more than
// VOLUME_DE_AVISO bytes: one warning with the bytes and the options that cut them. The run
// goes on as asked.
void avise_do_volume(const Opcoes &op, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                     Console &con);
