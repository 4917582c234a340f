// The zlib stream inside a PNG's IDAT chunks: ISA-L's deflate where the build found it
// (deflate_isal.cpp), zlib's otherwise (deflate_zlib.cpp). Both have the same calls.
#pragma once

#include <cstddef>
#include <cstdint>

struct Deflate; // the library's stream, one per file

// A stream for one file, nullptr when memory is short. nivel 0 is the fastest, 1 a little
// smaller and slower.
Deflate *abra_deflate(int nivel);
void feche_deflate(Deflate *d);

// What one call of comprima takes and gives: both ends advance, fim once the stream is whole.
struct Fluxo {
    std::uint8_t *entrada;
    std::size_t n_entrada;
    std::uint8_t *saida;
    std::size_t n_saida; // room left at saida
    bool fim;
};

// Compresses what it can of the input into the room left; ultima says no input follows (the
// stream then ends once there is room for its end). Returns false on an encoder error.
bool comprima(Deflate &d, Fluxo &f, bool ultima);

// The library's name, for the benchmark's report.
const char *nome_do_deflate();
