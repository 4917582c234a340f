// The tiny boards' step in AVX2: the same cells, marks and findings as tiny.cpp's plain loops.
#include "step/tiny.h"

#ifdef AREIA_X86
#include <immintrin.h>

namespace {

// The tiny step in AVX2: a row of 16-bit cells in one vector, its neighbours' marks by shifts
// of the vector, the whole area's rows read before any is written.
AVX2 SEMPRE_EM_LINHA __m256i uma_a_direita(__m256i t)
{
    // column j gets column j - 1's mark
    return _mm256_alignr_epi8(t, _mm256_permute2x128_si256(t, t, 0x08), 14);
}

AVX2 SEMPRE_EM_LINHA __m256i uma_a_esquerda(__m256i t)
{
    // column j gets column j + 1's mark
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(t, t, 0x81), t, 2);
}

AVX2 SEMPRE_EM_LINHA __m256i limiar_miudo(const Passo &p, std::int32_t grau)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i *>(p.limiar_miudo[grau]));
}

// Row k of the area: its marks, and its cells less what they give.
struct LinhaMiuda {
    __m256i t;
    __m256i resto;
};

// Reads row i into l, with the least and greatest value seen so far.
AVX2 SEMPRE_EM_LINHA void leia_linha_miuda(const std::int32_t *c, __m256i m0, __m256i m1,
                                           __m256i lim, LinhaMiuda &l, __m256i &menor,
                                           __m256i &maior)
{
    const __m256i lo = _mm256_maskload_epi32(c, m0);
    const __m256i hi = _mm256_maskload_epi32(c + 8, m1);
    menor = _mm256_min_epi32(menor, _mm256_min_epi32(lo, hi));
    maior = _mm256_max_epi32(maior, _mm256_max_epi32(lo, hi));
    const __m256i v = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
    const __m256i t = _mm256_cmpgt_epi16(v, lim);
    l.t = t;
    l.resto =
        _mm256_sub_epi16(v, _mm256_and_si256(_mm256_sub_epi16(lim, _mm256_set1_epi16(-1)), t));
}

} // namespace

AVX2 bool passe_miudo_avx2(Tabuleiro tab, Tabuleiro ativ, Passo &p, const Caixa &area,
                           std::int32_t instante, Achado &a)
{
    const std::int32_t i0 = area.i0;
    const std::int32_t linhas = area.i1 - i0;
    const __m256i coluna = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i m0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(p.n), coluna);
    const __m256i m1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(p.n - 8), coluna);
    // Inner rows have degree 2 by row on both borders; the first and the last share theirs.
    const __m256i lim_meio = limiar_miudo(p, 2);
    const __m256i lim_ponta = limiar_miudo(p, grau_da_linha(p, 0));
    LinhaMiuda l[DIM_MAX + 1];
    __m256i menor = _mm256_setzero_si256();
    __m256i maior = _mm256_setzero_si256();
    std::int32_t k0 = 0;
    std::int32_t k1 = linhas;
    if (i0 == 0) {
        leia_linha_miuda(tab[0], m0, m1, lim_ponta, l[0], menor, maior);
        k0 = 1;
    }
    if (area.i1 == p.m && k1 > k0) {
        k1--;
        leia_linha_miuda(tab[p.m - 1], m0, m1, lim_ponta, l[k1], menor, maior);
    }
    for (std::int32_t k = k0; k < k1; k++)
        leia_linha_miuda(tab[i0 + k], m0, m1, lim_meio, l[k], menor, maior);
    const __m256i fora = _mm256_or_si256(_mm256_cmpgt_epi32(maior, _mm256_set1_epi32(MIUDO_MAX)),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(MIUDO_MIN), menor));
    if (_mm256_testz_si256(fora, fora) == 0)
        return false;
    l[linhas].t = _mm256_setzero_si256();
    __m256i cima = _mm256_setzero_si256();
    __m256i soma = _mm256_setzero_si256();
    std::uint32_t colunas = 0;
    Achado achado{0, 0, {0, 0, 0, 0}};
    for (std::int32_t k = 0; k < linhas; k++) {
        const __m256i t = l[k].t;
        __m256i x = _mm256_sub_epi16(l[k].resto, _mm256_add_epi16(cima, l[k + 1].t));
        x = _mm256_sub_epi16(x, _mm256_add_epi16(uma_a_direita(t), uma_a_esquerda(t)));
        std::int32_t *c = tab[i0 + k];
        _mm256_maskstore_epi32(c, m0, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(x)));
        _mm256_maskstore_epi32(c + 8, m1, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(x, 1)));
        soma = _mm256_sub_epi16(soma, t);
        const auto marcas = static_cast<std::uint32_t>(_mm256_movemask_epi8(t));
        colunas |= marcas;
        anote_linha_miuda(p, ativ, i0 + k, marcas, instante, achado);
        cima = t;
    }
    // At most DIM_MAX topplings a column: the 16-bit sums hold them.
    const __m256i s32 = _mm256_madd_epi16(soma, _mm256_set1_epi16(1));
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(s32), _mm256_extracti128_si256(s32, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    achado.tombos = _mm_cvtsi128_si32(s);
    feche_caixa_miuda(colunas, achado);
    a = achado;
    return true;
}

// Steps of a tiny board one after the other with its cells kept in 16-bit vectors, read once
// and written once: at most `instantes` steps, ending after one where nothing toppled or after
// the one where the first topplings reach novas_ate. Every row is stepped every time (a tiny
// board's box saves little). Returns the steps done, 0 (with nothing written) when a value does
// not fit 16 bits.
AVX2 std::int32_t varios_miudos_avx2(Tabuleiro tab, Tabuleiro ativ, Passo &p, std::int32_t instante,
                                     std::int32_t instantes, std::int64_t novas_ate, Varios &r)
{
    const std::int32_t m = p.m;
    const __m256i coluna = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i m0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(p.n), coluna);
    const __m256i m1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(p.n - 8), coluna);
    const __m256i um = _mm256_set1_epi16(-1);
    const __m256i lim_meio = limiar_miudo(p, 2);
    const __m256i lim_ponta = limiar_miudo(p, grau_da_linha(p, 0));
    __m256i v[DIM_MAX + 1];
    __m256i menor = _mm256_setzero_si256();
    __m256i maior = _mm256_setzero_si256();
    for (std::int32_t i = 0; i < m; i++) {
        const __m256i lo = _mm256_maskload_epi32(tab[i], m0);
        const __m256i hi = _mm256_maskload_epi32(tab[i] + 8, m1);
        menor = _mm256_min_epi32(menor, _mm256_min_epi32(lo, hi));
        maior = _mm256_max_epi32(maior, _mm256_max_epi32(lo, hi));
        v[i] = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
    }
    const __m256i fora = _mm256_or_si256(_mm256_cmpgt_epi32(maior, _mm256_set1_epi32(MIUDO_MAX)),
                                         _mm256_cmpgt_epi32(_mm256_set1_epi32(MIUDO_MIN), menor));
    if (_mm256_testz_si256(fora, fora) == 0)
        return 0;
    r = {0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Each row's threshold - 1 and threshold; the row past the last never topples.
    __m256i lim[DIM_MAX + 1];
    __m256i g[DIM_MAX];
    for (std::int32_t i = 0; i < m; i++) {
        lim[i] = i == 0 || i == m - 1 ? lim_ponta : lim_meio;
        g[i] = _mm256_sub_epi16(lim[i], um);
    }
    lim[m] = _mm256_set1_epi16(MIUDO_MAX);
    v[m] = _mm256_setzero_si256();
    std::uint32_t todas_colunas = 0;
    std::int32_t feitos = 0;
    while (feitos < instantes) {
        std::uint32_t colunas = 0;
        std::int32_t primeira = -1;
        std::int32_t ultima = -1;
        std::int64_t novas = 0;
        __m256i soma = _mm256_setzero_si256();
        __m256i cima = _mm256_setzero_si256();
        __m256i t = _mm256_cmpgt_epi16(v[0], lim[0]);
        for (std::int32_t i = 0; i < m; i++) {
            const __m256i baixo = _mm256_cmpgt_epi16(v[i + 1], lim[i + 1]);
            __m256i x = _mm256_sub_epi16(v[i], _mm256_and_si256(g[i], t));
            x = _mm256_sub_epi16(x, _mm256_add_epi16(cima, baixo));
            v[i] = _mm256_sub_epi16(x, _mm256_add_epi16(uma_a_direita(t), uma_a_esquerda(t)));
            soma = _mm256_sub_epi16(soma, t);
            const auto marcas = static_cast<std::uint32_t>(_mm256_movemask_epi8(t));
            colunas |= marcas;
            primeira = primeira < 0 && marcas != 0 ? i : primeira;
            ultima = marcas != 0 ? i : ultima;
            if ((marcas & p.pendentes_miudos[i]) != 0)
                novas += ative_miudas(p, ativ, i, marcas, instante + feitos);
            cima = t;
            t = baixo;
        }
        feitos++;
        const __m256i s32 = _mm256_madd_epi16(soma, _mm256_set1_epi16(1));
        __m128i s = _mm_add_epi32(_mm256_castsi256_si128(s32), _mm256_extracti128_si256(s32, 1));
        s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
        s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
        const std::int64_t tombos = _mm_cvtsi128_si32(s);
        Achado a{tombos, novas, {primeira, ultima + 1, 0, 0}};
        feche_caixa_miuda(colunas, a);
        r.tombos += tombos;
        r.novas += novas;
        r.ultimos = tombos;
        r.ultima = a.caixa;
        if (tombos == 0)
            break;
        todas_colunas |= colunas;
        r.todas.i0 = r.todas.i1 == 0 ? a.caixa.i0 : std::min(r.todas.i0, a.caixa.i0);
        r.todas.i1 = std::max(r.todas.i1, a.caixa.i1);
        if (r.novas >= novas_ate)
            break;
    }
    Achado todas{0, 0, r.todas};
    feche_caixa_miuda(todas_colunas, todas);
    r.todas = todas.caixa;
    for (std::int32_t i = 0; i < m; i++) {
        _mm256_maskstore_epi32(tab[i], m0, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(v[i])));
        _mm256_maskstore_epi32(tab[i] + 8, m1,
                               _mm256_cvtepi16_epi32(_mm256_extracti128_si256(v[i], 1)));
    }
    return feitos;
}
#endif
