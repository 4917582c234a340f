// How a frame is drawn: its scale, its file format and its zoom.
#pragma once

#include <cstdint>

enum class TipoEscala { media, graos, cores };
enum class Formato { pgm, png };

inline constexpr std::int32_t AMPLIACAO_MAX = 32;
