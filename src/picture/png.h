// PNG frames: the chunks written by the program, the deflate from ISA-L or zlib.
#pragma once

#include "picture/image.h"

// The frames' deflate level, the fastest that keeps the files small (bench/png).
inline constexpr int NIVEL_PNG = 0;

// codifique_png at a given level (0 or 1), for the tests and the benchmark.
void codifique_png_no_nivel(Escritor &s, const Pixels &p, int nivel);
