// Deflate by ISA-L's igzip, in zlib's format: at level 0 about a third of zlib's time on the
// frames, at level 1 about half (bench/png).
#include "picture/deflate.h"

#include <isa-l/igzip_lib.h>

#include <new>

struct Deflate {
    isal_zstream z;
    // Level 1's hash table and tokens; a frame is small, and the small size is enough.
    std::uint8_t nivel1[ISAL_DEF_LVL1_SMALL];
};

Deflate *abra_deflate(int nivel)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): isal_deflate_init sets it
    auto *d = new (std::nothrow) Deflate;
    if (d == nullptr)
        return nullptr;
    isal_deflate_init(&d->z);
    d->z.gzip_flag = IGZIP_ZLIB;
    d->z.flush = NO_FLUSH;
    d->z.level = nivel > 0 ? 1 : 0;
    if (nivel > 0) {
        d->z.level_buf = d->nivel1;
        d->z.level_buf_size = sizeof d->nivel1;
    }
    return d;
}

void feche_deflate(Deflate *d)
{
    delete d;
}

bool comprima(Deflate &d, Fluxo &f, bool ultima)
{
    isal_zstream &z = d.z;
    z.next_in = f.entrada;
    z.avail_in = static_cast<std::uint32_t>(f.n_entrada);
    z.next_out = f.saida;
    z.avail_out = static_cast<std::uint32_t>(f.n_saida);
    z.end_of_stream = ultima ? 1 : 0;
    const int r = isal_deflate(&z);
    f.entrada = z.next_in;
    f.n_entrada = z.avail_in;
    f.saida = z.next_out;
    f.n_saida = z.avail_out;
    f.fim = z.internal_state.state == ZSTATE_END;
    return r == COMP_OK;
}

const char *nome_do_deflate()
{
    return "ISA-L igzip";
}
