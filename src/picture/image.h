// What every picture format is made from: one byte per cell and the colour scale; the encoders
// write through Escritor. Each format is one file of its own (pgm.cpp, png.cpp, gif.cpp).
#pragma once

#include "board/board.h"
#include "files/writer.h"
#include "picture/scale.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::int32_t CORES = 5;
// The colour scale: 0, 1, 2 and 3 or more grains, dark to light (viridis at 0, 1/3, 2/3 and 1,
// a perceptually ordered map), then cells below 0 in a red that no step of the map comes near.
inline constexpr std::uint8_t PALETA[CORES][3] = {
    {0x44, 0x01, 0x54}, {0x31, 0x68, 0x8e}, {0x35, 0xb7, 0x79},
    {0xfd, 0xe7, 0x25}, {0xe4, 0x1a, 0x1c},
};

// A frame as a picture: per cell its gray (media, graos) or its colour's index (cores), row i
// at v + i * passo; fila has room for one zoomed row in any format (bytes_da_fila).
struct Pixels {
    std::int32_t m, n;
    std::int32_t zoom; // each cell is zoom x zoom pixels
    bool cores;
    std::uint8_t *v;
    std::int64_t passo;
    std::uint8_t *fila;
};

// The bytes of one zoomed row, as pixels or as PGM text (up to 4 characters a pixel).
constexpr std::size_t bytes_da_fila(std::int32_t n, std::int32_t zoom)
{
    return static_cast<std::size_t>(n) * static_cast<std::size_t>(zoom) * 4 + 16;
}

// The pixels of a board up to DIM_MAX a side, in place; larger ones are allocated once.
struct PixelsFixos {
    std::uint8_t v[DIM_MAX][DIM_MAX];
    std::uint8_t fila[bytes_da_fila(DIM_MAX, AMPLIACAO_MAX)];
};

// A picture up to DIM_MAX a side with its own room, for callers that keep pictures.
struct PixelsProprios {
    PixelsFixos fixos;
    Pixels p{0, 0, 1, false, &fixos.v[0][0], DIM_MAX, fixos.fila};
    PixelsProprios() = default;
    PixelsProprios(const PixelsProprios &) = delete;
    PixelsProprios &operator=(const PixelsProprios &) = delete;
};

inline const std::uint8_t *linha_de(const Pixels &p, std::int32_t i)
{
    return p.v + i * p.passo;
}

// The least zoom that makes the longer side of an m x n board TELA pixels or more, at most
// AMPLIACAO_MAX: a picture a screen shows whole and large.
std::int32_t ampliacao_da_tela(std::int32_t m, std::int32_t n);

// A cell's byte on the scale.
std::uint8_t pixel(std::int32_t v, const Escala &e);

// The pixels of a board whose cells outside ocupada are 0; p.v and p.fila must have room.
void preencha_pixels(Pixels &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                     const Caixa &ocupada, const Escala &e, std::int32_t zoom);

// Row i of the picture widened to the zoom: n x zoom bytes into linha.
void amplie_linha(const Pixels &p, std::int32_t i, std::uint8_t *linha);

// The encoders: the whole file through s; a failure is left in s.erro.
void codifique_pgm(Escritor &s, const Pixels &p);
void codifique_png(Escritor &s, const Pixels &p);
// A PGM of one pixel per cell straight from a board of any size whose cells outside ocupada are
// 0, row by row through linha (bytes_da_fila(n, 1)).
void codifique_pgm_texto(Escritor &s, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                         const Escala &e, const Caixa &ocupada, char *linha);

const char *extensao(Formato f);
