// Deflate by zlib, where the build found no ISA-L: level 1, run-length matches only at level 0
// (the frames' runs of one gray are most of what there is to find).
#include "picture/deflate.h"

#include <zlib.h>

#include <new>

struct Deflate {
    z_stream z;
};

Deflate *abra_deflate(int nivel)
{
    auto *d = new (std::nothrow) Deflate{};
    if (d == nullptr)
        return nullptr;
    // A small hash table (memory level 2), as with libpng before: zlib's default (8) allocates
    // and clears a few hundred KB a file, and W's run took 0.64 s against 0.35 s, most of the
    // difference in the kernel's page faults.
    const int estrategia = nivel > 0 ? Z_DEFAULT_STRATEGY : Z_RLE;
    if (deflateInit2(&d->z, 1, Z_DEFLATED, 15, 2, estrategia) != Z_OK) {
        delete d;
        return nullptr;
    }
    return d;
}

void feche_deflate(Deflate *d)
{
    deflateEnd(&d->z);
    delete d;
}

bool comprima(Deflate &d, Fluxo &f, bool ultima)
{
    z_stream &z = d.z;
    z.next_in = f.entrada;
    z.avail_in = static_cast<uInt>(f.n_entrada);
    z.next_out = f.saida;
    z.avail_out = static_cast<uInt>(f.n_saida);
    const int r = deflate(&z, ultima ? Z_FINISH : Z_NO_FLUSH);
    f.entrada = z.next_in;
    f.n_entrada = z.avail_in;
    f.saida = z.next_out;
    f.n_saida = z.avail_out;
    f.fim = r == Z_STREAM_END;
    // Z_BUF_ERROR is no failure: only that nothing could move this time.
    return r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR;
}

const char *nome_do_deflate()
{
    return "zlib";
}
