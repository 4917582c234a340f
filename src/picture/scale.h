// How grains become grays or colours: the scale every picture format draws with.
#pragma once

#include "picture/settings.h"

#include <cstdint>
#include <cstring>

inline constexpr std::int32_t CACHE_CINZAS = 256;
inline constexpr std::int32_t PAR = 16; // two cells of fewer grains are formatted as a pair

// The gray scale of a run: how grains become grays, and the text "%d " of the gray of 0 ..
// CACHE_CINZAS - 1 grains (the gray in the low 4 bytes, the length above them). A run never
// changes its total, so the run makes its scale once.
struct Escala {
    TipoEscala tipo;
    double media;
    std::uint64_t texto[CACHE_CINZAS];
    std::uint64_t por_cinza[256]; // the same text by gray, for larger counts
    std::uint64_t par[PAR * PAR]; // the text of two cells of a and b grains, at a x PAR + b
    std::uint8_t tam_par[PAR * PAR];
};

// The gray of a cell holding v grains on a board whose mean is media.
std::int32_t cinza(std::int32_t v, double media);
// The gray of v grains on the fixed scale that shows a pile's structure.
std::int32_t cinza_por_graos(std::int32_t v);
// The gray of v grains on the scale e.
std::int32_t cinza_na_escala(std::int32_t v, const Escala &e);

// The scale of a board of m x n cells holding total grains, with its PGM texts.
void prepare_escala(Escala &e, TipoEscala tipo, std::int64_t total, std::int32_t m, std::int32_t n);

// The text "%d " of a gray in the low 4 bytes, its length above them.
std::uint64_t texto_do_cinza(std::int32_t g);
// Writes such a text at p (4 bytes stored); returns its end. Inline: PGM frames call it per cell.
inline char *escreva_cinza(char *p, std::uint64_t texto)
{
    auto bytes = static_cast<std::uint32_t>(texto);
    std::memcpy(p, &bytes, sizeof bytes);
    return p + (texto >> 32);
}
