// The PNG encoder read back by an independent decoder: every chunk's CRC by zlib's crc32, the
// image data by zlib's inflate, the rows unfiltered here, each pixel compared with the cells.
#include "picture/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// PNG integers are big-endian. Each byte is widened before its shift, since a plain uint8_t would
// be promoted to a signed int and a high byte moved by 24 would reach the sign bit.
std::uint32_t leia_32(const std::uint8_t *p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// The file's bytes as the encoder writes them through a writer, as a frame writer does.
std::vector<std::uint8_t> codifique(const Pixels &p, int nivel)
{
    const int fd = memfd_create("png_test", 0);
    EXPECT_GE(fd, 0);
    auto s = std::make_unique<Escritor>();
    prepare_escritor(*s, fd);
    codifique_png_no_nivel(*s, p, nivel);
    // The flush has to come before fstat, or bytes still held in the writer would be missing from
    // the size.
    EXPECT_EQ(esvazie(*s), 0);
    struct stat st {};
    fstat(fd, &st);
    std::vector<std::uint8_t> b(static_cast<std::size_t>(st.st_size));
    // Reading at offset 0 with pread ignores the file position, which the writes left at the end.
    EXPECT_EQ(pread(fd, b.data(), b.size(), 0), static_cast<ssize_t>(b.size()));
    close(fd);
    return b;
}

struct Png {
    // Once this is set, the other fields hold only what was decoded before the error.
    std::string erro; // empty when the file is sound
    std::uint32_t largura = 0, altura = 0;
    std::uint8_t profundidade = 0, tipo = 0;
    std::vector<std::uint8_t> paleta;
    int idats = 0;
    std::vector<std::uint8_t> pixels; // altura x largura, unfiltered
};

// The rows of the inflated data without their filters: only none (0) and up (2) are written.
std::string desfiltre(Png &r, const std::vector<std::uint8_t> &dados)
{
    // Pixels are one byte each, gray or palette index, so an inflated row takes w + 1 bytes: the
    // filter number, then w values.
    const std::size_t w = r.largura;
    r.pixels.assign(w * r.altura, 0);
    for (std::size_t i = 0; i < r.altura; i++) {
        const std::uint8_t filtro = dados[i * (w + 1)];
        const std::uint8_t *linha = &dados[i * (w + 1) + 1];
        for (std::size_t j = 0; j < w; j++) {
            std::uint8_t v = linha[j];
            // Filter 2 adds the pixel above, already restored because rows go from top to bottom.
            // The first row has nothing above it, which counts as zero, so its bytes stand as they
            // are.
            if (filtro == 2 && i > 0)
                v = static_cast<std::uint8_t>(v + r.pixels[(i - 1) * w + j]);
            else if (filtro != 0 && filtro != 2)
                return "filtro " + std::to_string(filtro) + " na linha " + std::to_string(i);
            r.pixels[i * w + j] = v;
        }
    }
    return "";
}

std::string inflate_tudo(Png &r, const std::vector<std::uint8_t> &z)
{
    // One byte more than the rows need, so that a stream that is too long shows up: a 3 x 5
    // picture needs 3 * 6 = 18 bytes, the buffer has 19, and an output of 19 is an error.
    std::vector<std::uint8_t> dados(std::size_t{r.altura} * (r.largura + 1) + 1);
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return "inflateInit";
    s.next_in = const_cast<std::uint8_t *>(z.data()); // NOLINT: zlib's input is not const
    s.avail_in = static_cast<uInt>(z.size());
    s.next_out = dados.data();
    s.avail_out = static_cast<uInt>(dados.size());
    // The whole input and all the room for output are given at once, so a single call must reach
    // the end of the stream; any other result means a damaged, cut or overlong one.
    const int rc = inflate(&s, Z_FINISH);
    const std::size_t saiu = dados.size() - s.avail_out;
    const uInt sobra = s.avail_in;
    inflateEnd(&s);
    if (rc != Z_STREAM_END)
        return "inflate: " + std::to_string(rc);
    if (sobra != 0)
        return "bytes depois do fluxo zlib";
    if (saiu != dados.size() - 1)
        return "tamanho inflado " + std::to_string(saiu);
    return desfiltre(r, dados);
}

// Signature, chunks in order with their CRCs, the image data inflated and unfiltered.
Png leia_png(const std::vector<std::uint8_t> &b)
{
    static constexpr std::uint8_t assinatura[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Png r;
    // Here and below, the comma expression sets the error and then returns r with whatever has
    // been read so far.
    if (b.size() < 8 || std::memcmp(b.data(), assinatura, 8) != 0)
        return r.erro = "assinatura", r;
    std::vector<std::uint8_t> z;
    std::vector<std::string> tipos;
    std::size_t k = 8;
    // A chunk is 12 bytes besides its data: 4 of length, 4 of type and 4 of CRC. The length counts
    // the data alone.
    while (k + 12 <= b.size()) {
        const std::uint32_t tam = leia_32(&b[k]);
        if (k + 12 + tam > b.size())
            return r.erro = "bloco cortado", r;
        const std::string tipo(reinterpret_cast<const char *>(&b[k + 4]), 4);
        const std::uint8_t *d = &b[k + 8];
        // The CRC covers the type and the data but not the length, hence tam + 4 bytes from the
        // type on.
        const auto crc = static_cast<std::uint32_t>(crc32(0, &b[k + 4], tam + 4));
        if (crc != leia_32(d + tam))
            return r.erro = "CRC de " + tipo, r;
        tipos.push_back(tipo);
        if (tipo == "IHDR" && tam == 13) {
            r.largura = leia_32(d);
            r.altura = leia_32(d + 4);
            r.profundidade = d[8];
            r.tipo = d[9];
            // Compression, filter method and interlace: the last must be 0 for the rows to come in
            // plain order, as desfiltre reads them.
            if (d[10] != 0 || d[11] != 0 || d[12] != 0)
                return r.erro = "IHDR", r;
        } else if (tipo == "PLTE") {
            r.paleta.assign(d, d + tam);
        } else if (tipo == "IDAT") {
            // The IDAT chunks are pieces of one zlib stream, which may be split anywhere, so they
            // are joined before inflating.
            z.insert(z.end(), d, d + tam);
            r.idats++;
        }
        k += 12 + tam;
    }
    // The loop also ends when fewer than 12 bytes remain; k falls short of the size in that case.
    if (k != b.size())
        return r.erro = "bytes depois dos blocos", r;
    if (tipos.size() < 3 || tipos.front() != "IHDR" || tipos.back() != "IEND")
        return r.erro = "ordem dos blocos", r;
    // Between IHDR and IEND only IDAT may appear, except for a PLTE directly after IHDR.
    for (std::size_t t = 1; t + 1 < tipos.size(); t++)
        if (tipos[t] != "IDAT" && !(t == 1 && tipos[t] == "PLTE"))
            return r.erro = "bloco " + tipos[t], r;
    r.erro = inflate_tudo(r, z);
    return r;
}

enum class Conteudo { ruido, corridas, classes };

// Grays of every value at random, long runs of one gray, or the colour scale's five classes.
void encha(Pixels &p, Conteudo c, std::mt19937 &r)
{
    for (std::int32_t i = 0; i < p.m; i++)
        for (std::int32_t j = 0; j < p.n; j++) {
            // Drawn for runs too, where it is then replaced, so the generator advances by one per
            // cell whatever the content.
            auto v = static_cast<std::uint32_t>(r());
            if (c == Conteudo::corridas)
                v = static_cast<std::uint32_t>(i / 7 + j / 13) * 37u;
            else if (c == Conteudo::classes)
                v %= CORES;
            p.v[i * p.passo + j] = static_cast<std::uint8_t>(v);
        }
}

} // namespace

TEST(Png, DecodificadoIgualAosPixels)
{
    struct Caso {
        std::int32_t m, n, zoom;
        bool cores;
        Conteudo conteudo;
        // Only a true value is checked; a false one says nothing about the number of chunks.
        bool varios_idat; // data beyond the encoder's 16 KB of output: IDAT after IDAT
    } casos[] = {
        {1, 1, 1, false, Conteudo::ruido, false},
        {1, 1, 32, true, Conteudo::classes, false},
        {3, 5, 1, false, Conteudo::ruido, false},
        {5, 3, 3, true, Conteudo::classes, false},
        {1, 128, 1, false, Conteudo::corridas, false},
        {128, 1, 5, true, Conteudo::classes, false},
        {127, 33, 7, false, Conteudo::corridas, false},
        {128, 128, 1, false, Conteudo::ruido, true}, // 16 KB that no deflate makes smaller
        {128, 128, 1, true, Conteudo::classes, false},
        {128, 128, 3, false, Conteudo::ruido, false},
        {101, 127, 9, true, Conteudo::classes, false},
        {9, 128, 32, false, Conteudo::ruido, false},
        {128, 128, 32, true, Conteudo::classes, false}, // the largest frame there is
    };
    std::mt19937 r(21);
    // One board serves all the cases, so cells outside the current m x n may still hold values of
    // an earlier, larger case.
    auto dono = std::make_unique<PixelsProprios>();
    Pixels *p = &dono->p;
    for (const Caso &c : casos)
        for (int nivel = 0; nivel <= 1; nivel++) {
            const std::string nome = std::to_string(c.m) + "x" + std::to_string(c.n) + " z" +
                                     std::to_string(c.zoom) + (c.cores ? " cores" : " cinza") +
                                     " nivel " + std::to_string(nivel);
            p->m = c.m;
            p->n = c.n;
            p->zoom = c.zoom;
            p->cores = c.cores;
            encha(*p, c.conteudo, r);
            const Png png = leia_png(codifique(*p, nivel));
            // This must stop the test on failure, because after an error png.pixels may be empty
            // and the loop below would index it.
            ASSERT_EQ(png.erro, "") << nome;
            EXPECT_EQ(png.largura, static_cast<std::uint32_t>(c.n * c.zoom)) << nome;
            EXPECT_EQ(png.altura, static_cast<std::uint32_t>(c.m * c.zoom)) << nome;
            EXPECT_EQ(png.profundidade, 8) << nome;
            // Colour type 3 is indexed by the palette and 0 is grayscale, which carries no PLTE.
            EXPECT_EQ(png.tipo, c.cores ? 3 : 0) << nome;
            const std::vector<std::uint8_t> paleta =
                c.cores ? std::vector<std::uint8_t>(&PALETA[0][0], &PALETA[0][0] + 3 * CORES)
                        : std::vector<std::uint8_t>{};
            EXPECT_EQ(png.paleta, paleta) << nome;
            EXPECT_TRUE(!c.varios_idat || png.idats > 1) << nome << ": " << png.idats;
            // Mismatches are counted and checked once: the largest frame has 4096 x 4096 pixels,
            // too many for a check and a message each.
            std::size_t errados = 0;
            for (std::size_t i = 0; i < png.altura; i++)
                for (std::size_t j = 0; j < png.largura; j++)
                    errados += png.pixels[i * png.largura + j] !=
                               p->v[i / static_cast<std::size_t>(c.zoom) *
                                        static_cast<std::size_t>(p->passo) +
                                    j / static_cast<std::size_t>(c.zoom)];
            EXPECT_EQ(errados, 0u) << nome;
        }
}

// A file that cannot be written: its error is kept, the encoder stops, nothing breaks.
TEST(Png, FalhaDeEscritaFicaNoEscritor)
{
    auto dono = std::make_unique<PixelsProprios>();
    Pixels *p = &dono->p;
    p->m = p->n = 128;
    p->zoom = 8;
    std::mt19937 r(5);
    encha(*p, Conteudo::ruido, r);
    auto s = std::make_unique<Escritor>();
    // No write can succeed on descriptor -1, so the error to be kept is EBADF.
    prepare_escritor(*s, -1);
    codifique_png(*s, *p);
    EXPECT_EQ(esvazie(*s), EBADF);
    // An earlier failure: nothing more is written.
    const int fd = memfd_create("png_test", 0);
    prepare_escritor(*s, fd);
    // Set after the writer is prepared on a good descriptor, so the ENOSPC returned at the end can
    // only be this one.
    s->erro = ENOSPC;
    codifique_png(*s, *p);
    // With the error already set, the encoder must not even leave bytes waiting in the buffer.
    EXPECT_EQ(s->usado, 0u);
    EXPECT_EQ(esvazie(*s), ENOSPC);
    close(fd);
}
