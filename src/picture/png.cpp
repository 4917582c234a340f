// PNG frames, chunk by chunk: 8-bit gray on the gray scales, indexed colour with its palette
// on cores. Rows go unfiltered, and the rows a zoom repeats as "up" rows of zeros, which cost
// deflate next to nothing.
#include "picture/png.h"

#include "picture/deflate.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The CRC-32 of PNG (and of zlib and gzip) eight bytes at a time: t[0] is the byte-wise table,
// t[k] a byte followed by k zero bytes.
using TabelaCrc = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr TabelaCrc faca_tabela_crc()
{
    TabelaCrc t{};
    for (std::uint32_t b = 0; b < 256; b++) {
        std::uint32_t c = b;
        for (int k = 0; k < 8; k++)
            c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t[0][b] = c;
    }
    for (std::size_t k = 1; k < 8; k++)
        for (std::size_t b = 0; b < 256; b++)
            t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xffu];
    return t;
}

constexpr TabelaCrc TABELA_CRC = faca_tabela_crc();

std::uint32_t acumule_crc(std::uint32_t crc, const std::uint8_t *p, std::size_t n)
{
    const TabelaCrc &t = TABELA_CRC;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t a = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                       std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        crc = t[7][a & 0xffu] ^ t[6][(a >> 8) & 0xffu] ^ t[5][(a >> 16) & 0xffu] ^ t[4][a >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; n--, p++)
        crc = t[0][(crc ^ *p) & 0xffu] ^ (crc >> 8);
    return crc;
}

void ponha_32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// One chunk: the length of its data, its type, the data, and the CRC of type and data.
void grave_bloco(Escritor &s, const char *tipo, const std::uint8_t *dados, std::size_t tam)
{
    std::uint8_t cabeca[8];
    ponha_32(cabeca, static_cast<std::uint32_t>(tam));
    std::memcpy(cabeca + 4, tipo, 4);
    const std::uint32_t crc = acumule_crc(acumule_crc(0xffffffffu, cabeca + 4, 4), dados, tam);
    std::uint8_t cauda[4];
    ponha_32(cauda, crc ^ 0xffffffffu);
    escreva(s, cabeca, sizeof cabeca);
    escreva(s, dados, tam);
    escreva(s, cauda, sizeof cauda);
}

// The signature, the header and, for cores, the palette.
void grave_cabecalho(Escritor &s, const Pixels &p)
{
    static constexpr std::uint8_t assinatura[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    escreva(s, assinatura, sizeof assinatura);
    std::uint8_t ihdr[13];
    ponha_32(ihdr, static_cast<std::uint32_t>(p.n * p.zoom));
    ponha_32(ihdr + 4, static_cast<std::uint32_t>(p.m * p.zoom));
    ihdr[8] = 8;               // bits per sample
    ihdr[9] = p.cores ? 3 : 0; // indexed colour, or gray
    ihdr[10] = ihdr[11] = 0;   // deflate; the one filter method
    ihdr[12] = 0;              // not interlaced
    grave_bloco(s, "IHDR", ihdr, sizeof ihdr);
    if (p.cores)
        grave_bloco(s, "PLTE", &PALETA[0][0], sizeof PALETA);
}

// One file's encoding: the image's bytes gathered for deflate, so that it is called on large
// pieces, and its output before it becomes an IDAT chunk. On the heap: a writer thread's stack
// may be small.
struct Codificador {
    Deflate *d;
    std::size_t usado; // of entrada
    Fluxo f;
    std::uint8_t entrada[std::size_t{1} << 16];
    std::uint8_t saida[std::size_t{1} << 14]; // the largest IDAT chunk
};

// Hands what is gathered to deflate; each full output, and the last, goes out as one IDAT
// chunk. Returns false when the encoder fails or the file cannot be written.
bool comprima_entrada(Codificador &c, Escritor &s, bool ultima)
{
    c.f.entrada = c.entrada;
    c.f.n_entrada = c.usado;
    c.usado = 0;
    for (;;) {
        const std::size_t entrada = c.f.n_entrada;
        const std::size_t livre = c.f.n_saida;
        if (!comprima(*c.d, c.f, ultima))
            return false;
        const bool parado = c.f.n_entrada == entrada && c.f.n_saida == livre;
        const std::size_t feito = sizeof c.saida - c.f.n_saida;
        if (parado && feito == 0)
            return false; // nothing moved with all the room there is
        if (c.f.fim || c.f.n_saida == 0 || parado) {
            grave_bloco(s, "IDAT", c.saida, feito);
            c.f.saida = c.saida;
            c.f.n_saida = sizeof c.saida;
        }
        if (s.erro != 0)
            return false;
        if (c.f.fim || (c.f.n_entrada == 0 && !ultima))
            return true;
    }
}

// n bytes of the image (zeros when dados is null) onto what is gathered.
bool acrescente(Codificador &c, Escritor &s, const std::uint8_t *dados, std::size_t n)
{
    while (n > 0) {
        if (c.usado == sizeof c.entrada && !comprima_entrada(c, s, false))
            return false;
        const std::size_t k = std::min(n, sizeof c.entrada - c.usado);
        if (dados != nullptr) {
            std::memcpy(c.entrada + c.usado, dados, k);
            dados += k;
        } else {
            std::memset(c.entrada + c.usado, 0, k);
        }
        c.usado += k;
        n -= k;
    }
    return true;
}

// A row's filter byte.
bool acrescente_filtro(Codificador &c, Escritor &s, std::uint8_t filtro)
{
    if (c.usado == sizeof c.entrada && !comprima_entrada(c, s, false))
        return false;
    c.entrada[c.usado++] = filtro;
    return true;
}

// Every row behind its filter byte: none (0) for the first of each cell's rows, up (2) for
// the others, whose differences from the row above are all 0.
bool acrescente_linhas(Codificador &c, Escritor &s, const Pixels &p)
{
    const auto largura = static_cast<std::size_t>(p.n) * static_cast<std::size_t>(p.zoom);
    for (std::int32_t i = 0; i < p.m; i++) {
        const std::uint8_t *v = linha_de(p, i);
        if (p.zoom > 1) {
            amplie_linha(p, i, p.fila);
            v = p.fila;
        }
        if (!acrescente_filtro(c, s, 0) || !acrescente(c, s, v, largura))
            return false;
        for (std::int32_t r = 1; r < p.zoom; r++)
            if (!acrescente_filtro(c, s, 2) || !acrescente(c, s, nullptr, largura))
                return false;
    }
    return true;
}

} // namespace

void codifique_png_no_nivel(Escritor &s, const Pixels &p, int nivel)
{
    if (s.erro != 0)
        return;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): its buffers are filled as used
    const std::unique_ptr<Codificador> c(new (std::nothrow) Codificador);
    const std::unique_ptr<Deflate, decltype(&feche_deflate)> d(
        c != nullptr ? abra_deflate(nivel) : nullptr, feche_deflate);
    if (d == nullptr) {
        s.erro = ENOMEM;
        return;
    }
    c->d = d.get();
    c->usado = 0;
    c->f = Fluxo{nullptr, 0, c->saida, sizeof c->saida, false};
    grave_cabecalho(s, p);
    if (!acrescente_linhas(*c, s, p) || !comprima_entrada(*c, s, true)) {
        if (s.erro == 0)
            s.erro = EIO; // the encoder's own failure: the libraries fail only on bad use
        return;
    }
    grave_bloco(s, "IEND", nullptr, 0);
}

void codifique_png(Escritor &s, const Pixels &p)
{
    codifique_png_no_nivel(s, p, NIVEL_PNG);
}
