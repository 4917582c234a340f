#include "output/table.h"

#include "output/digits.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

// Fields of up to this width fit, with "| " and the trailing space, in one 8-byte store.
constexpr std::int32_t LARGURA_CURTA = 5;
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

struct Texto {
    char *ini;
    char *p;
    std::FILE *saida;
    int erro;
};

std::int32_t digitos(std::int64_t h)
{
    std::int32_t w = 0;
    for (; h != 0; h /= 10)
        w++;
    return w;
}

void descarregue(Texto &t)
{
    if (t.erro == 0)
        t.erro = escreva_tudo(t.saida, t.ini, static_cast<std::size_t>(t.p - t.ini));
    t.p = t.ini;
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

// 0 to 9 never ask for more than the column numbers do: such cells are not counted.
bool pequeno(std::int32_t v)
{
    return static_cast<std::uint32_t>(v) <= 9;
}

void conte_larguras(TabelaViva &t, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    std::fill(std::begin(t.larguras), std::end(t.larguras), 0);
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            if (!pequeno(tab[i][j]))
                t.larguras[largura_de(tab[i][j])]++;
}

// The table's width: the widest a cell asks for, and at least the column numbers'.
std::int32_t largura_contada(const TabelaViva &t, std::int32_t n)
{
    const std::int32_t minima = digitos(n);
    for (std::int32_t k = LARGURA_MAXIMA; k > minima; k--)
        if (t.larguras[k] > 0)
            return k;
    return minima;
}

// Everything that depends on the width alone: the small values' texts, the header, the rule
// and a row of zeros.
void prepare_largura(TabelaViva &t, std::int32_t w, std::int32_t n)
{
    t.w = w;
    prepare_cache(t.cache, w);
    t.tam_cabecalho =
        static_cast<std::size_t>(formate_cabecalho(t.cabecalho, w, n, t.cache) - t.cabecalho);
    t.tam_regua = static_cast<std::size_t>(formate_regua(t.regua, w + 2, n) - t.regua);
    formate_zeros(t.zeros, n, w, t.cache);
    unsigned char bytes[8] = {};
    std::memset(bytes, 0xff, std::min<std::size_t>(8, static_cast<std::size_t>(w) + 3));
    std::memcpy(&t.mascara, bytes, sizeof bytes);
    t.tam_linha = 4 + static_cast<std::size_t>(n) * (static_cast<std::size_t>(w) + 3) + 2;
}

// One cell of a row already at this width, in place. A short field's text comes from the
// cache and is merged into the 8 bytes at p, so that the next cell's bytes stay as they are.
void ponha_celula(TabelaViva &t, char *p, std::int32_t v)
{
    if (static_cast<std::uint32_t>(v) >= static_cast<std::uint32_t>(t.cache.limite)) {
        char tmp[16];
        formate_celula(tmp, v, t.w);
        std::memcpy(p, tmp, static_cast<std::size_t>(t.w) + 3);
        return;
    }
    std::uint64_t velho = 0;
    std::memcpy(&velho, p, sizeof velho);
    const std::uint64_t novo = (t.cache.texto[v] & t.mascara) | (velho & ~t.mascara);
    std::memcpy(p, &novo, sizeof novo);
}

// Bit k set where cell k of the 64 from j differs from what the text shows (cells past n
// count as equal).
std::uint64_t diferentes(const std::int32_t *linha, const std::int32_t *visto, std::int32_t j,
                         std::int32_t n)
{
    std::uint64_t bits = 0;
    std::int32_t k = 0;
#if defined(__SSE2__)
    for (; k + 4 <= 64 && j + k + 4 <= n; k += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(linha + j + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(visto + j + k));
        const auto iguais =
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))));
        bits |= static_cast<std::uint64_t>(~iguais & 0xfU) << k;
    }
#endif
    for (; k < 64 && j + k < n; k++)
        bits |= static_cast<std::uint64_t>(linha[j + k] != visto[j + k]) << k;
    return bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define AREIA_AVX2 1
// The same, eight cells at a time, for a processor that has AVX2 (see TabelaViva::avx2).
__attribute__((target("avx2"))) std::uint64_t diferentes_avx2(const std::int32_t *linha,
                                                              const std::int32_t *visto,
                                                              std::int32_t j, std::int32_t n)
{
    std::uint64_t bits = 0;
    std::int32_t k = 0;
    for (; k + 8 <= 64 && j + k + 8 <= n; k += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(linha + j + k));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(visto + j + k));
        const auto iguais = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b))));
        bits |= static_cast<std::uint64_t>(~iguais & 0xffU) << k;
    }
    return bits | (k < 64 ? diferentes(linha, visto, j + k, n) << k : 0);
}
#endif

std::uint64_t diferentes_em(const TabelaViva &t, const std::int32_t *linha,
                            const std::int32_t *visto, std::int32_t j, std::int32_t n)
{
#ifdef AREIA_AVX2
    if (t.avx2)
        return diferentes_avx2(linha, visto, j, n);
#endif
    (void)t;
    return diferentes(linha, visto, j, n);
}

// The cells of [tr.ini, tr.fim) whose value is not the one the row's text shows: their text
// and their count by width. A large pile changes a few cells in most rows at every instant,
// scattered: they are found 64 at a time and visited bit by bit, without a branch per cell.
// A value too wide for the text is left for the whole table to be formatted again.
void atualize_trecho(TabelaViva &t, const std::int32_t *linha, std::int32_t i, Trecho tr,
                     std::int32_t n)
{
    const auto passo = static_cast<std::size_t>(t.w) + 3;
    std::int32_t *visto = t.visto[i];
    char *texto = t.linhas[i] + 4;
    for (std::int32_t j = tr.ini; j < tr.fim; j += 64) {
        for (std::uint64_t bits = diferentes_em(t, linha, visto, j, std::min(n, tr.fim)); bits != 0;
             bits &= bits - 1) {
            const std::int32_t c = j + std::countr_zero(bits);
            const std::int32_t velho = visto[c];
            const std::int32_t novo = linha[c];
            visto[c] = novo;
            char *celula = texto + static_cast<std::size_t>(c) * passo;
            if (!pequeno(velho))
                t.larguras[largura_de(velho)]--;
            if (!pequeno(novo) && largura_de(novo) > t.w) {
                t.larguras[largura_de(novo)]++;
                continue;
            }
            if (!pequeno(novo))
                t.larguras[largura_de(novo)]++;
            ponha_celula(t, celula, novo);
        }
    }
}

// Every row at a new width (or the first time).
void formate_tudo(TabelaViva &t, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                  std::int32_t w, const Caixa &ocupada)
{
    prepare_largura(t, w, n);
    for (std::int32_t i = 0; i < m; i++) {
        formate_linha(t.linhas[i], tab[i], n, trecho_na_caixa(ocupada, i, n), w, t.zeros, t.cache,
                      i);
        std::memcpy(t.visto[i], tab[i], static_cast<std::size_t>(n) * sizeof tab[i][0]);
    }
}

// The header, then a rule before every row and after the last one, copied into the output.
void entregue_tabela(const TabelaViva &t, Console &con, std::int32_t m)
{
    copie(con, t.cabecalho, t.tam_cabecalho);
    for (std::int32_t i = 0; i < m; i++) {
        copie(con, t.regua, t.tam_regua);
        copie(con, t.linhas[i], t.tam_linha);
    }
    copie(con, t.regua, t.tam_regua);
}

} // namespace

std::int32_t largura_campo(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    Trecho trechos[DIM_MAX];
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

int imprima_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::FILE *saida)
{
    Trecho trechos[DIM_MAX];
    ache_trechos(tab, m, n, trechos);
    const std::int32_t w = largura_nos_trechos(tab, m, n, trechos);
    char regua[LINHAS_MAX];
    const auto tam_regua = static_cast<std::size_t>(formate_regua(regua, w + 2, n) - regua);
    Cache cache;
    prepare_cache(cache, w);
    char zeros[LINHAS_MAX];
    formate_zeros(zeros, n, w, cache);

    char buffer[TAM_BUFFER];
    Texto t{buffer, buffer, saida, 0};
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

void prepare_tabela_viva(TabelaViva &t)
{
    t.w = -1;
#ifdef AREIA_AVX2
    t.avx2 = static_cast<bool>(__builtin_cpu_supports("avx2"));
#else
    t.avx2 = false;
#endif
}

void mostre_tabela(TabelaViva &t, Console &con, const Tabuleiro &tab, std::int32_t m,
                   std::int32_t n, const Trecho *mudou, const Caixa &ocupada)
{
    if (t.w < 0) {
        conte_larguras(t, tab, m, n);
    } else {
        for (std::int32_t i = 0; i < m; i++)
            if (mudou[i].ini < mudou[i].fim)
                atualize_trecho(t, tab[i], i, mudou[i], n);
    }
    const std::int32_t w = largura_contada(t, n);
    if (w != t.w)
        formate_tudo(t, tab, m, n, w, ocupada);
    entregue_tabela(t, con, m);
}
