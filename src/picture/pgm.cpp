// Plain PGM frames: their text, and their files written whole.
#include "picture/pgm.h"

#include "files/files.h"
#include "picture/image.h"
#include "text/digits.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Stores 4 bytes but moves p only past the text's own length, so the next cell overwrites the
// excess. The buffer therefore needs a few spare bytes after the last cell.
char *formate_celula(char *p, std::int32_t v, const Escala &e)
{
    // As unsigned, a negative count becomes huge, so one comparison sends both negatives and
    // counts of CACHE_CINZAS or more to the computed gray, which is clamped to 0..255 and so stays
    // inside por_cinza.
    const auto u = static_cast<std::uint32_t>(v);
    return escreva_cinza(p, u < CACHE_CINZAS ? e.texto[u] : e.por_cinza[cinza_na_escala(v, e)]);
}

// Two cells at a time where both hold fewer than PAR grains, as most cells of a pile do.
char *formate_celulas(char *p, const std::int32_t *linha, std::int32_t n, const Escala &e)
{
    std::int32_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const auto a = static_cast<std::uint32_t>(linha[j]);
        const auto b = static_cast<std::uint32_t>(linha[j + 1]);
        // PAR is a power of two, so the OR is below it exactly when both counts are; a negative
        // count sets the top bit and fails the test too.
        if ((a | b) < static_cast<std::uint32_t>(PAR)) {
            // Cells of 2 and 5 grains give k = 2 * 16 + 5 = 37, the index prepare_escala splits
            // back into 2 and 5.
            const std::uint32_t k = a * PAR + b;
            std::memcpy(p, &e.par[k], sizeof e.par[k]);
            p += e.tam_par[k];
        } else {
            p = formate_celula(p, linha[j], e);
            p = formate_celula(p, linha[j + 1], e);
        }
    }
    // An odd n leaves one cell without a partner.
    return j < n ? formate_celula(p, linha[j], e) : p;
}

// Wraps the array so that a constexpr function can return it.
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
    // Each turn writes DIM_MAX cells of two characters. With DIM_MAX at 128, n = 300 takes two
    // full copies and leaves 44 cells for the copy below; n = 0 copies nothing.
    for (; n > DIM_MAX; n -= DIM_MAX, p += sizeof ZEROS.c)
        std::memcpy(p, ZEROS.c, sizeof ZEROS.c);
    std::memcpy(p, ZEROS.c, 2 * static_cast<std::size_t>(n));
    return p + 2 * static_cast<std::ptrdiff_t>(n);
}

// The span is half-open: n = 5 with ini = 1 and fim = 3 gives one zero, two formatted cells and
// two zeros. Cells outside it are not read, so they must be 0.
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

char *formate_cabecalho(char *p, std::int32_t m, std::int32_t n);

// The whole file, given the occupied span of every row.
std::size_t formate_quadro(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                           const Escala &e, const Trecho *trechos)
{
    char *p = formate_cabecalho(buf, m, n);
    for (std::int32_t i = 0; i < m; i++)
        p = formate_linha(p, tab[i], n, trechos[i], e);
    return static_cast<std::size_t>(p - buf);
}

// PGM puts the width first, hence n before m. No terminator is written; the returned end gives the
// length.
char *formate_cabecalho(char *p, std::int32_t m, std::int32_t n)
{
    std::memcpy(p, "P2\n", 3);
    p = escreva_inteiro(p + 3, n);
    *p++ = ' ';
    p = escreva_inteiro(p, m);
    std::memcpy(p, "\n255\n", 5);
    return p + 5;
}

} // namespace

std::size_t formate_imagem(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                           const Escala &e, const Trecho *trechos)
{
    if (trechos != nullptr)
        return formate_quadro(buf, tab, m, n, e, trechos);
    // Room for DIM_MAX spans only, so a null trechos requires m <= DIM_MAX.
    Trecho achados[DIM_MAX];
    for (std::int32_t i = 0; i < m; i++)
        achados[i] = trecho_ocupado(tab[i], n);
    return formate_quadro(buf, tab, m, n, e, achados);
}

// The instant is padded to six digits, so 42 gives img000042.pgm and names sort in order of time
// up to 999999.
void nomeie_imagem(char (&nome)[32], std::int32_t instante, Formato f)
{
    std::snprintf(nome, sizeof nome, "img%06d.%s", instante, f == Formato::png ? "png" : "pgm");
}

int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    // The mean comes from this board alone, so the scale is rebuilt on each call.
    Escala e{};
    prepare_escala(e, TipoEscala::media, total_matriz(tab, m, n), m, n);
    char nome[32];
    nomeie_imagem(nome, instante);
    char buf[TAM_IMAGEM_MAX];
    return grave_arquivo(AT_FDCWD, ModoArquivo::anonimo, nome, buf,
                         formate_imagem(buf, tab, m, n, e, nullptr));
}

int grave_imagem(int dir, ModoArquivo modo, std::int32_t instante, const char *dados,
                 std::size_t tam)
{
    char nome[32];
    nomeie_imagem(nome, instante);
    return grave_arquivo(dir, modo, nome, dados, tam);
}

// linha is reused, so each row is handed to s before the next is formatted.
void codifique_pgm_texto(Escritor &s, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                         const Escala &e, const Caixa &ocupada, char *linha)
{
    char cabecalho[32];
    escreva(s, cabecalho, static_cast<std::size_t>(formate_cabecalho(cabecalho, m, n) - cabecalho));
    for (std::int32_t i = 0; i < m; i++) {
        const char *fim = formate_linha(linha, tab[i], n, trecho_na_caixa(ocupada, i, n), e);
        escreva(s, linha, static_cast<std::size_t>(fim - linha));
    }
}

// A zoomed frame, from its grays: each row's text is made once and written zoom times.
void codifique_pgm(Escritor &s, const Pixels &p)
{
    char cabecalho[32];
    const std::size_t k = static_cast<std::size_t>(
        formate_cabecalho(cabecalho, p.m * p.zoom, p.n * p.zoom) - cabecalho);
    escreva(s, cabecalho, k);
    // Texts made once for the 256 possible bytes leave only a lookup per pixel.
    std::uint64_t textos[256];
    for (std::int32_t g = 0; g < 256; g++)
        textos[g] = texto_do_cinza(g);
    // The row's text borrows fila, which bytes_da_fila sizes at 4 characters a pixel plus slack
    // for the newline.
    char *linha = reinterpret_cast<char *>(p.fila);
    for (std::int32_t i = 0; i < p.m; i++) {
        char *q = linha;
        const std::uint8_t *v = linha_de(p, i);
        for (std::int32_t j = 0; j < p.n; j++)
            for (std::int32_t r = 0; r < p.zoom; r++)
                q = escreva_cinza(q, textos[v[j]]);
        *q++ = '\n';
        for (std::int32_t r = 0; r < p.zoom; r++)
            escreva(s, linha, static_cast<std::size_t>(q - linha));
    }
}
