// The final board saved by --salve, as .npy or as the input's text.
#include "run/save.h"

#include "files/files.h"
#include "files/writer.h"
#include "text/digits.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Room for one cell's line, or a header line, at the end of the buffer.
char *reserve(Escritor &s, std::size_t tam)
{
    if (sizeof s.buf - s.usado < tam)
        esvazie(s);
    return s.buf + s.usado;
}

void avance(Escritor &s, const char *fim)
{
    s.usado = static_cast<std::size_t>(fim - s.buf);
}

// One line "i j v" per nonzero cell, as the reader takes them; the -1 ends the list.
void escreva_texto(Escritor &s, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                   const char *descricao)
{
    char cabeca[600];
    const int k = std::snprintf(cabeca, sizeof cabeca, "# %s\n%d %d\n", descricao, m, n);
    escreva(s, cabeca, std::min(sizeof cabeca - 1, static_cast<std::size_t>(k)));
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            if (tab[i][j] == 0)
                continue;
            char *p = reserve(s, 40);
            p = escreva_inteiro(p, i);
            *p++ = ' ';
            p = escreva_inteiro(p, j);
            *p++ = ' ';
            p = escreva_inteiro(p, tab[i][j]);
            *p++ = '\n';
            avance(s, p);
        }
    }
    escreva(s, "-1\n", 3);
}

// numpy's header: magic, version 1.0, the length, then the dictionary padded with spaces to a
// multiple of 64 bytes in all and ended by a newline.
void escreva_cabecalho_npy(Escritor &s, std::int32_t m, std::int32_t n)
{
    char dic[128];
    int k = std::snprintf(dic, sizeof dic,
                          "{'descr': '<i4', 'fortran_order': False, 'shape': (%d, %d), }", m, n);
    constexpr int ANTES = 10; // magic, version, length
    const int total = (ANTES + k + 1 + 63) / 64 * 64;
    std::memset(dic + k, ' ', static_cast<std::size_t>(total - ANTES - k - 1));
    dic[total - ANTES - 1] = '\n';
    const auto tam = static_cast<std::uint16_t>(total - ANTES);
    const char cabeca[ANTES] = {'\x93',
                                'N',
                                'U',
                                'M',
                                'P',
                                'Y',
                                1,
                                0,
                                static_cast<char>(tam & 0xff),
                                static_cast<char>(tam >> 8)};
    escreva(s, cabeca, sizeof cabeca);
    escreva(s, dic, static_cast<std::size_t>(total - ANTES));
}

// The cells as little-endian int32, rows first.
void escreva_npy(Escritor &s, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    escreva_cabecalho_npy(s, m, n);
    const auto largura = static_cast<std::size_t>(n);
    for (std::int32_t i = 0; i < m; i++) {
        if constexpr (std::endian::native == std::endian::little) {
            escreva(s, tab[i], largura * sizeof(std::int32_t));
            continue;
        }
        for (std::int32_t j = 0; j < n; j++) {
            const auto u = static_cast<std::uint32_t>(tab[i][j]);
            const unsigned char b[4] = {
                static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
            escreva(s, b, sizeof b);
        }
    }
}

bool termina_em(const char *nome, const char *fim)
{
    const std::size_t a = std::strlen(nome);
    const std::size_t b = std::strlen(fim);
    return a >= b && std::strcmp(nome + a - b, fim) == 0;
}

void escreva_o_tabuleiro(Escritor &s, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                         const char *descricao, bool npy)
{
    if (npy)
        escreva_npy(s, tab, m, n);
    else
        escreva_texto(s, tab, m, n, descricao);
    esvazie(s);
}

// The board's bytes into a new file, published under its name once all were written.
int grave(int dir, const char *base, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
          const char *descricao, bool npy)
{
    ArquivoNovo a{};
    const int erro = abra_arquivo_novo(a, dir, modo_de_arquivo(dir));
    if (erro != 0)
        return erro;
    Escritor s; // NOLINT(cppcoreguidelines-pro-type-member-init): made by prepare_escritor
    prepare_escritor(s, a.fd);
    escreva_o_tabuleiro(s, tab, m, n, descricao, npy);
    if (s.erro != 0) {
        descarte_arquivo(a);
        return s.erro;
    }
    return publique_arquivo(a, base);
}

// Into a device or a pipe, as it comes.
int grave_no_dispositivo(int fd, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                         const char *descricao, bool npy)
{
    Escritor s; // NOLINT(cppcoreguidelines-pro-type-member-init): made by prepare_escritor
    prepare_escritor(s, fd);
    escreva_o_tabuleiro(s, tab, m, n, descricao, npy);
    const int erro = close(fd) == 0 ? 0 : errno;
    return s.erro != 0 ? s.erro : erro;
}

// Where the board goes: a device or pipe written into, else a file made whole in its
// directory. Returns 0 or the errno of what failed.
int grave_em(const char *nome, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
             const char *descricao)
{
    const bool npy = termina_em(nome, ".npy");
    const int fd = abra_dispositivo(nome);
    if (fd >= 0)
        return grave_no_dispositivo(fd, tab, m, n, descricao, npy);
    if (fd == -1)
        return errno;
    const char *base = nome;
    const int dir = abra_diretorio_de(nome, base);
    if (dir == -1)
        return errno;
    const int erro = grave(dir, base, tab, m, n, descricao, npy);
    if (dir >= 0)
        close(dir);
    return erro;
}

} // namespace

bool salve_o_tabuleiro(const Tabuleiro &tab, std::int32_t m, std::int32_t n, const char *descricao,
                       Execucao &ex)
{
    const char *nome = ex.op.salve;
    if (nome == nullptr)
        return true;
    const int erro = grave_em(nome, tab, m, n, descricao);
    if (erro == 0)
        return true;
    avise(ex.con, "nao foi possivel gravar o tabuleiro final em %s: %s", escapado(nome).c,
          std::strerror(erro));
    ex.interrompida = true; // the run's status is then 1
    return false;
}
