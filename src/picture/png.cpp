// PNG frames through libpng: 8-bit gray on the gray scales, indexed colour on cores.
#include "picture/image.h"

#include <cerrno>
#include <csetjmp>
#include <png.h>
#include <zlib.h>

namespace {

extern "C" void escreva_png(png_structp png, png_bytep dados, png_size_t tam)
{
    escreva(*static_cast<Escritor *>(png_get_io_ptr(png)), dados, tam);
}

extern "C" void nada_png(png_structp /*png*/) {}

// libpng's errors come back here; its messages are not this program's, its cause is.
extern "C" void erro_png(png_structp png, png_const_charp /*msg*/)
{
    png_longjmp(png, 1);
}

extern "C" void aviso_png(png_structp /*png*/, png_const_charp /*msg*/) {}

void cabecalho_png(png_structp png, png_infop info, const Pixels &p)
{
    const auto largura = static_cast<png_uint_32>(p.n * p.zoom);
    const auto altura = static_cast<png_uint_32>(p.m * p.zoom);
    const int tipo = p.cores ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, info, largura, altura, 8, tipo, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (p.cores) {
        png_color cores[CORES];
        for (std::int32_t k = 0; k < CORES; k++)
            cores[k] = png_color{PALETA[k][0], PALETA[k][1], PALETA[k][2]};
        png_set_PLTE(png, info, cores, CORES);
    }
    // Deflate is most of a PNG run's work (60 % of its CPU). Level 1 with run-length matches
    // only, no row filters, and a small hash table (memory level 2): W takes 0.12 s where the
    // default memory level takes 0.22 s and the default strategy 0.27 s, for 1.5 MB of
    // frames against 1.4 MB and 2.0 MB (tmpfs, two writers).
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_mem_level(png, 2);
    png_set_filter(png, 0, PNG_FILTER_NONE);
}

} // namespace

void codifique_png(Escritor &s, const Pixels &p)
{
    std::uint8_t *linha = p.fila;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, erro_png, aviso_png);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        if (s.erro == 0)
            s.erro = ENOMEM; // libpng fails only when it cannot allocate
        return;
    }
    png_set_write_fn(png, &s, escreva_png, nada_png);
    cabecalho_png(png, info, p);
    png_write_info(png, info);
    for (std::int32_t i = 0; i < p.m; i++) {
        const std::uint8_t *v = linha_de(p, i);
        if (p.zoom > 1) {
            amplie_linha(p, i, linha);
            v = linha;
        }
        for (std::int32_t r = 0; r < p.zoom; r++)
            png_write_row(png, v);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}
