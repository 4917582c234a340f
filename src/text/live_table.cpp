// The table of the instants shown, rows formatted again only where they changed.
#include "text/live_table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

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
// The same, eight cells at a time, for a processor that has AVX2 (see TabelaViva::avx2): on the
// 32768-grain pile, where most rows change at every instant, SSE2 alone takes 1.12 of the
// wall time into a pipe (bench/ablacao).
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
