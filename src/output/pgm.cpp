#include "output/pgm.h"

#include "output/digits.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The text "%d " of a gray in the low 4 bytes, its length above them.
std::uint64_t texto_do_cinza(std::int32_t g)
{
    char tmp[8] = {};
    char *fim = escreva_inteiro(tmp, g);
    *fim++ = ' ';
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, tmp, sizeof bytes);
    return bytes | static_cast<std::uint64_t>(fim - tmp) << 32;
}

char *escreva_cinza(char *p, std::uint64_t texto)
{
    auto bytes = static_cast<std::uint32_t>(texto);
    std::memcpy(p, &bytes, sizeof bytes);
    return p + (texto >> 32);
}

char *formate_celulas(char *p, const std::int32_t *linha, std::int32_t n, const Escala &e)
{
    for (std::int32_t j = 0; j < n; j++) {
        auto v = static_cast<std::uint32_t>(linha[j]);
        p = escreva_cinza(p, v < CACHE_CINZAS ? e.texto[v] : e.por_cinza[cinza(linha[j], e.media)]);
    }
    return p;
}

struct LinhaDeZeros {
    char c[2 * DIM_MAX];
};

constexpr LinhaDeZeros faca_zeros()
{
    LinhaDeZeros z{};
    for (std::size_t k = 0; k < sizeof z.c; k += 2) {
        z.c[k] = '0';
        z.c[k + 1] = ' ';
    }
    return z;
}

// An empty cell is black whatever the scale: "0 ".
constexpr LinhaDeZeros ZEROS = faca_zeros();

char *formate_zeros(char *p, std::int32_t n)
{
    std::memcpy(p, ZEROS.c, 2 * static_cast<std::size_t>(n));
    return p + 2 * static_cast<std::ptrdiff_t>(n);
}

char *formate_linha(char *p, const std::int32_t *linha, std::int32_t n, Trecho tr, const Escala &e)
{
    if (tr.ini >= tr.fim) {
        p = formate_zeros(p, n);
    } else {
        p = formate_zeros(p, tr.ini);
        p = formate_celulas(p, linha + tr.ini, tr.fim - tr.ini, e);
        p = formate_zeros(p, n - tr.fim);
    }
    *p++ = '\n';
    return p;
}

char *formate_cabecalho(char *p, std::int32_t m, std::int32_t n)
{
    std::memcpy(p, "P2\n", 3);
    p = escreva_inteiro(p + 3, n);
    *p++ = ' ';
    p = escreva_inteiro(p, m);
    std::memcpy(p, "\n255\n", 5);
    return p + 5;
}

int escreva_fd(int fd, const char *dados, std::size_t tam)
{
    while (tam > 0) {
        ssize_t k = write(fd, dados, tam);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return k < 0 ? errno : EIO;
        dados += k;
        tam -= static_cast<std::size_t>(k);
    }
    return 0;
}

int grave_arquivo(const char *nome, const char *dados, std::size_t tam)
{
    int fd = open(nome, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int erro = escreva_fd(fd, dados, tam);
    if (close(fd) != 0 && erro == 0)
        erro = errno;
    // A frame cut short would pass for a whole one; leave none instead.
    if (erro != 0)
        unlink(nome);
    return erro;
}

} // namespace

std::int32_t cinza(std::int32_t v, double media)
{
    // A board without grains (or with a negative total) has no scale: grains are white.
    if (!(media > 0))
        return v > 0 ? 255 : 0;
    // The product is 64-bit, exact in a double, and equal to the 32-bit one wherever that fits.
    double q = static_cast<double>(std::int64_t{v} * 255) / (media + media);
    if (q >= 255)
        return 255;
    if (q <= 0)
        return 0;
    return static_cast<std::int32_t>(q);
}

void prepare_escala(Escala &e, std::int64_t total, std::int32_t m, std::int32_t n)
{
    // Every partial sum of the cells is an integer below 2^53, so a double accumulated
    // cell by cell equals the exact total converted once.
    e.media = static_cast<double>(total) / (static_cast<double>(n) * static_cast<double>(m));
    for (std::int32_t g = 0; g < 256; g++)
        e.por_cinza[g] = texto_do_cinza(g);
    for (std::int32_t v = 0; v < CACHE_CINZAS; v++)
        e.texto[v] = e.por_cinza[cinza(v, e.media)];
}

std::size_t formate_imagem(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                           const Escala &e, const Trecho *trechos)
{
    char *p = formate_cabecalho(buf, m, n);
    for (std::int32_t i = 0; i < m; i++)
        p = formate_linha(p, tab[i], n, trechos != nullptr ? trechos[i] : trecho_ocupado(tab[i], n),
                          e);
    return static_cast<std::size_t>(p - buf);
}

void nomeie_imagem(char (&nome)[32], std::int32_t instante)
{
    std::snprintf(nome, sizeof nome, "img%06d.pgm", instante);
}

int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                   const Escala &e, const Trecho *trechos)
{
    char nome[32];
    nomeie_imagem(nome, instante);
    char buf[TAM_IMAGEM_MAX];
    return grave_arquivo(nome, buf, formate_imagem(buf, tab, m, n, e, trechos));
}

int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    Escala e{};
    prepare_escala(e, total_matriz(tab, m, n), m, n);
    return escreve_imagem(instante, tab, m, n, e, nullptr);
}
