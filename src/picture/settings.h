// How a frame is drawn: its scale, its file format and its zoom.
#pragma once

#include <cstdint>

enum class TipoEscala { media, graos, cores };
enum class Formato { pgm, png };

inline constexpr std::int32_t AMPLIACAO_MAX = 32;
// A zoom to be chosen from the board: the least that makes the picture a screen's size.
inline constexpr std::int32_t AMPLIACAO_DA_TELA = 0;
inline constexpr std::int32_t TELA = 512; // pixels, of the picture's longer side
