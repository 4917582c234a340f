// PNG frames: the chunks written by the program, the deflate from ISA-L or zlib.
#pragma once

#include "picture/image.h"

// The frames' deflate level: 0, the fastest, keeps W's frames at 1/49 of the PGM bytes (level 1:
// 1/80, and a slower run; bench/png). AREIA_NIVEL_PNG, a CMake cache variable, sets another
// for the benchmark.
#ifndef AREIA_NIVEL_PNG
#define AREIA_NIVEL_PNG 0
#endif
inline constexpr int NIVEL_PNG = AREIA_NIVEL_PNG;

// codifique_png at a given level (0 or 1), for the tests and the benchmark.
void codifique_png_no_nivel(Escritor &s, const Pixels &p, int nivel);
