// The console tables of boards, small and large.
#include "text/table.h"

#include "text/digits.h"
#include "text/report.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The widest row pair: a rule and a row of 128 cells of the widest field (11), plus slack.
constexpr std::size_t LINHAS_MAX = 2 * TAM_LINHA_MAX;
constexpr std::size_t TAM_BUFFER = std::size_t{1} << 17;

struct Rotulos {
    char c[DIM_MAX][4];
};

constexpr Rotulos faca_rotulos()
{
    Rotulos r{};
    for (std::size_t i = 0; i < DIM_MAX; i++) {
        r.c[i][0] = i >= 100 ? static_cast<char>('0' + i / 100) : ' ';
        r.c[i][1] = i >= 10 ? static_cast<char>('0' + i / 10 % 10) : ' ';
        r.c[i][2] = static_cast<char>('0' + i % 10);
        r.c[i][3] = ' ';
    }
    return r;
}

// "%3d " of every row number.
constexpr Rotulos ROTULOS = faca_rotulos();

// A table's text on its way to a stream or, when con is set, into the console.
struct Texto {
    char *ini;
    char *p;
    std::FILE *saida;
    Console *con;
    int erro;
};

void descarregue(Texto &t)
{
    const auto tam = static_cast<std::size_t>(t.p - t.ini);
    if (t.con != nullptr)
        copie(*t.con, t.ini, tam);
    else if (t.erro == 0)
        t.erro = escreva_tudo(t.saida, t.ini, tam);
    t.p = t.ini;
}

} // namespace

std::int32_t digitos(std::int64_t h)
{
    std::int32_t w = 0;
    for (; h != 0; h /= 10)
        w++;
    return w;
}

char *formate_regua(char *p, std::int32_t tracos, std::int32_t n)
{
    std::memcpy(p, "    ", 4);
    p += 4;
    for (std::int32_t j = 0; j < n; j++) {
        *p++ = '+';
        std::memset(p, '-', static_cast<std::size_t>(tracos));
        p += tracos;
    }
    std::memcpy(p, "+\n", 2);
    return p + 2;
}

// "| %*d " for a value that fits the table's width, as every value of the table does. Writes
// 16 bytes, of which the cell keeps w + 3 (at most 14).
char *formate_celula(char *p, std::int32_t v, std::int32_t w)
{
    std::memcpy(p, "|               ", 16);
    char *fim = p + 2 + w;
    auto u = static_cast<std::uint32_t>(v);
    char *ini = escreva_decimal(fim, v < 0 ? 0 - u : u);
    if (v < 0)
        ini[-1] = '-';
    return fim + 1;
}

// The cell texts "| %*d " of 0 .. limite - 1, each padded to 8 bytes; limite stays 0 for
// fields too wide for them.
void prepare_cache(Cache &c, std::int32_t w)
{
    c.limite = w > LARGURA_CURTA ? 0 : w >= 3 ? CACHE_CELULAS : w == 2 ? 100 : w == 1 ? 10 : 0;
    for (std::int32_t v = 0; v < c.limite; v++) {
        char tmp[8];
        std::memcpy(tmp, "|       ", sizeof tmp);
        escreva_decimal(tmp + 2 + w, static_cast<std::uint32_t>(v));
        std::memcpy(&c.texto[v], tmp, sizeof tmp);
    }
}

// Column numbers never exceed n - 1, which the width always holds.
char *formate_cabecalho(char *p, std::int32_t w, std::int32_t n, const Cache &c)
{
    std::memcpy(p, "    ", 4);
    p += 4;
    for (std::int32_t j = 0; j < n; j++) {
        if (j < c.limite) {
            std::memcpy(p, &c.texto[j], sizeof c.texto[j]);
            *p = ' ';
            p += w + 3;
        } else {
            std::memcpy(p, "  ", 2);
            p = escreva_campo(p + 2, j, w);
            *p++ = ' ';
        }
    }
    *p++ = '\n';
    return p;
}

namespace {

char *formate_celulas_curtas(char *p, const std::int32_t *linha, std::int32_t n, std::int32_t w,
                             const Cache &c)
{
    const std::int32_t passo = w + 3;
    const auto limite = static_cast<std::uint32_t>(c.limite);
    for (std::int32_t j = 0; j < n; j++) {
        auto v = static_cast<std::uint32_t>(linha[j]);
        if (v < limite) {
            std::memcpy(p, &c.texto[v], sizeof c.texto[v]);
            p += passo;
        } else {
            p = formate_celula(p, linha[j], w);
        }
    }
    return p;
}

char *formate_celulas_largas(char *p, const std::int32_t *linha, std::int32_t n, std::int32_t w)
{
    for (std::int32_t j = 0; j < n; j++)
        p = formate_celula(p, linha[j], w);
    return p;
}

// The zeros outside a row's occupied span cannot change the width: the maximum is seeded with
// n > 0, and only a negative minimum counts.
std::int32_t largura_nos_trechos(const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                                 const Trecho *trechos)
{
    std::int32_t maior = n;
    std::int32_t menor = n;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = trechos[i].ini; j < trechos[i].fim; j++) {
            maior = std::max(maior, tab[i][j]);
            menor = std::min(menor, tab[i][j]);
        }
    }
    // 64-bit: -10 x the most negative cell does not fit in 32 bits.
    return digitos(std::max<std::int64_t>(maior, -10 * std::int64_t{menor}));
}

void ache_trechos(const Tabuleiro &tab, std::int32_t m, std::int32_t n, Trecho (&trechos)[DIM_MAX])
{
    for (std::int32_t i = 0; i < m; i++)
        trechos[i] = trecho_ocupado(tab[i], n);
}

} // namespace

// A row of n zero cells, copied from the cell text of 0.
void formate_zeros(char *p, std::int32_t n, std::int32_t w, const Cache &c)
{
    const auto passo = static_cast<std::size_t>(w) + 3;
    for (std::int32_t j = 0; j < n; j++, p += passo) {
        if (c.limite > 0)
            std::memcpy(p, &c.texto[0], sizeof c.texto[0]);
        else
            formate_celula(p, 0, w);
    }
}

// "%3d " of the row number, then the cells and the closing bar.
char *formate_linha(char *p, const std::int32_t *linha, std::int32_t n, Trecho tr, std::int32_t w,
                    const char *zeros, const Cache &cache, std::int32_t i)
{
    std::memcpy(p, ROTULOS.c[i], 4);
    p += 4;
    const auto passo = static_cast<std::size_t>(w) + 3;
    if (tr.ini >= tr.fim)
        tr = {n, n};
    std::memcpy(p, zeros, static_cast<std::size_t>(tr.ini) * passo);
    p += static_cast<std::size_t>(tr.ini) * passo;
    p = w <= LARGURA_CURTA ? formate_celulas_curtas(p, linha + tr.ini, tr.fim - tr.ini, w, cache)
                           : formate_celulas_largas(p, linha + tr.ini, tr.fim - tr.ini, w);
    std::memcpy(p, zeros, static_cast<std::size_t>(n - tr.fim) * passo);
    p += static_cast<std::size_t>(n - tr.fim) * passo;
    std::memcpy(p, "|\n", 2);
    return p + 2;
}

// The width that v alone asks for: the digits of v, or of -10 x v when it is negative.
std::int32_t largura_de(std::int32_t v)
{
    return digitos(std::max<std::int64_t>(v, -10 * std::int64_t{v}));
}

std::int32_t largura_campo(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    Trecho trechos[DIM_MAX] = {}; // filled up to m; zeroed, as g++ -O3 cannot see that
    ache_trechos(tab, m, n, trechos);
    return largura_nos_trechos(tab, m, n, trechos);
}

// Any number of dashes: the tables build their rules themselves, this serves other callers.
int linha_horizontal(std::int32_t tracos, std::int32_t n, std::FILE *saida)
{
    errno = 0;
    std::fputs("    ", saida);
    for (std::int32_t j = 0; j < n; j++) {
        std::fputc('+', saida);
        for (std::int32_t k = 0; k < tracos; k++)
            std::fputc('-', saida);
    }
    std::fputs("+\n", saida);
    if (std::ferror(saida) == 0)
        return 0;
    return errno != 0 ? errno : EIO;
}

namespace {

// Where a large table's text goes: the run's console, or a stream.
struct Pia {
    Console *con;
    std::FILE *saida;
    int erro;
};

void despeje(Pia &pia, const char *ini, const char *fim)
{
    const auto tam = static_cast<std::size_t>(fim - ini);
    if (pia.con != nullptr)
        copie(*pia.con, ini, tam);
    else if (pia.erro == 0)
        pia.erro = escreva_tudo(pia.saida, ini, tam);
}

std::int32_t largura_grande(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    std::int32_t maior = n;
    std::int32_t menor = n;
    for (std::int32_t i = 0; i < m; i++) {
        const Trecho tr = trecho_ocupado(tab[i], n);
        for (std::int32_t j = tr.ini; j < tr.fim; j++) {
            maior = std::max(maior, tab[i][j]);
            menor = std::min(menor, tab[i][j]);
        }
    }
    return digitos(std::max<std::int64_t>(maior, -10 * std::int64_t{menor}));
}

// "%3d " of a row number of any size, then every cell and "|\n".
char *formate_linha_grande(char *p, const std::int32_t *linha, std::int32_t n, std::int32_t w,
                           std::int32_t i)
{
    p = escreva_campo(p, i, 3);
    *p++ = ' ';
    for (std::int32_t j = 0; j < n; j++)
        p = formate_celula(p, linha[j], w);
    std::memcpy(p, "|\n", 2);
    return p + 2;
}

int escreva_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n, Texto &t)
{
    if (m > DIM_MAX || n > DIM_MAX) {
        // A large board outside a run (the run passes its own buffer): one buffer, checked.
        char *buf = static_cast<char *>(std::malloc(2 * bytes_da_tabela_grande(n)));
        if (buf == nullptr)
            return ENOMEM;
        const int erro = escreva_tabela_grande(tab, m, n, buf, t.con, t.saida);
        std::free(buf);
        return erro;
    }
    Trecho trechos[DIM_MAX] = {}; // filled up to m; zeroed, as g++ -O3 cannot see that
    ache_trechos(tab, m, n, trechos);
    const std::int32_t w = largura_nos_trechos(tab, m, n, trechos);
    char regua[LINHAS_MAX];
    const auto tam_regua = static_cast<std::size_t>(formate_regua(regua, w + 2, n) - regua);
    Cache cache;
    prepare_cache(cache, w);
    char zeros[LINHAS_MAX];
    formate_zeros(zeros, n, w, cache);

    char *buffer = t.ini;
    t.p = formate_cabecalho(t.p, w, n, cache);
    for (std::int32_t i = 0; i < m; i++) {
        if (static_cast<std::size_t>(buffer + TAM_BUFFER - t.p) < LINHAS_MAX)
            descarregue(t);
        std::memcpy(t.p, regua, tam_regua);
        t.p += tam_regua;
        t.p = formate_linha(t.p, tab[i], n, trechos[i], w, zeros, cache, i);
    }
    if (static_cast<std::size_t>(buffer + TAM_BUFFER - t.p) < LINHAS_MAX)
        descarregue(t);
    std::memcpy(t.p, regua, tam_regua);
    t.p += tam_regua;
    descarregue(t);
    return t.erro;
}

} // namespace

int imprima_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::FILE *saida)
{
    char buffer[TAM_BUFFER];
    Texto t{buffer, buffer, saida, nullptr, 0};
    return escreva_matriz(tab, m, n, t);
}

void mostre_matriz(Console &con, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    char buffer[TAM_BUFFER];
    Texto t{buffer, buffer, nullptr, &con, 0};
    escreva_matriz(tab, m, n, t);
}

std::size_t bytes_da_tabela_grande(std::int32_t n)
{
    // The header, a rule or a row: a margin of up to 6, n fields of up to 14, the end, slack.
    return 8 + static_cast<std::size_t>(n) * (LARGURA_MAXIMA + 3) + 32;
}

int escreva_tabela_grande(const Tabuleiro &tab, std::int32_t m, std::int32_t n, char *buf,
                          Console *con, std::FILE *saida)
{
    const std::int32_t w = largura_grande(tab, m, n);
    Pia pia{con, saida, 0};
    Cache cache;
    prepare_cache(cache, w);
    despeje(pia, buf, formate_cabecalho(buf, w, n, cache));
    const std::size_t k = bytes_da_tabela_grande(n);
    char *regua = buf + k;
    char *fim_regua = formate_regua(regua, w + 2, n);
    for (std::int32_t i = 0; i < m; i++) {
        despeje(pia, regua, fim_regua);
        despeje(pia, buf, formate_linha_grande(buf, tab[i], n, w, i));
    }
    despeje(pia, regua, fim_regua);
    return pia.erro;
}
