// The general step's band in AVX2, 8 cells at a time: the same marks, cells and findings as
// band.cpp's plain loops.
#include "step/band.h"

#ifdef AREIA_X86
#include <immintrin.h>

namespace {

// One pass over the area's columns, 8 at a time: the marks of row x from its old values, with
// its activations when a != nullptr (MARCA), and the new values of the row above it (DERRAMA),
// whose neighbours below are those marks, or `fora` when the row below is not marked here.
struct Linhas {
    std::int32_t *v;          // the row written
    std::int32_t gi;          // its degree by row
    const std::int32_t *cima; // marks of the row above it
    const std::int32_t *t;    // its marks
    const std::int32_t *fora; // marks of the row below, made elsewhere
    const std::int32_t *vx;   // the row marked
    std::int32_t gx;          // its degree by row
    std::int32_t *tx;         // its marks
    std::int32_t *a;          // its activations, or nullptr
};

// Cells of a board row: the lanes past the area's end are neither read nor written.
AVX2 SEMPRE_EM_LINHA __m256i leia(const std::int32_t *p, __m256i mascara, bool parcial)
{
    return parcial ? _mm256_maskload_epi32(p, mascara)
                   : _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// Marks: their rows have padding, read whole.
AVX2 SEMPRE_EM_LINHA __m256i leia_marcas(const std::int32_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

template <bool MARCA, bool DERRAMA>
AVX2 SEMPRE_EM_LINHA __m256i bloco_avx2(const Linhas &l, const std::int32_t *g, std::int32_t *col,
                                        std::int32_t j, __m256i mascara, bool parcial,
                                        __m256i instante, __m256i &novas)
{
    const __m256i um = _mm256_set1_epi32(-1);
    const __m256i grau = leia(g + j, mascara, parcial);
    __m256i marcas = _mm256_setzero_si256();
    if constexpr (MARCA) {
        // x >= grau + gx, as x > grau + gx - 1, which cannot overflow
        const __m256i limiar = _mm256_add_epi32(grau, _mm256_set1_epi32(l.gx - 1));
        marcas =
            _mm256_and_si256(_mm256_cmpgt_epi32(leia(l.vx + j, mascara, parcial), limiar), mascara);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(l.tx + j), marcas);
        auto *c = reinterpret_cast<__m256i *>(col + j);
        _mm256_storeu_si256(c, _mm256_or_si256(_mm256_loadu_si256(c), marcas));
        if (l.a != nullptr) {
            const __m256i sel =
                _mm256_and_si256(marcas, _mm256_cmpeq_epi32(leia(l.a + j, mascara, parcial), um));
            _mm256_maskstore_epi32(l.a + j, sel, instante);
            novas = _mm256_sub_epi32(novas, sel);
        }
    }
    if constexpr (DERRAMA) {
        const __m256i baixo = MARCA ? marcas : leia_marcas(l.fora + j);
        const __m256i t = leia_marcas(l.t + j);
        const __m256i perda = _mm256_and_si256(_mm256_add_epi32(grau, _mm256_set1_epi32(l.gi)), t);
        __m256i x = _mm256_sub_epi32(leia(l.v + j, mascara, parcial), perda);
        x = _mm256_sub_epi32(x, _mm256_add_epi32(leia_marcas(l.cima + j), baixo));
        x = _mm256_sub_epi32(x,
                             _mm256_add_epi32(leia_marcas(l.t + j - 1), leia_marcas(l.t + j + 1)));
        if (parcial)
            _mm256_maskstore_epi32(l.v + j, mascara, x);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(l.v + j), x);
    }
    return marcas;
}

AVX2 SEMPRE_EM_LINHA std::int32_t some(__m256i x)
{
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4e));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xb1));
    return _mm_cvtsi128_si32(s);
}

// Returns how many cells of the marked row topple; novas gets how many first.
template <bool MARCA, bool DERRAMA>
AVX2 SEMPRE_EM_LINHA std::int32_t passe_linha_avx2(const Linhas &l, const std::int32_t *g,
                                                   std::int32_t *col, std::int32_t largura,
                                                   std::int32_t instante, std::int32_t &novas)
{
    const __m256i inst = _mm256_set1_epi32(instante);
    const __m256i tudo = _mm256_set1_epi32(-1);
    __m256i conta = _mm256_setzero_si256();
    __m256i nov = _mm256_setzero_si256();
    std::int32_t j = 0;
    for (; j + 8 <= largura; j += 8)
        conta = _mm256_sub_epi32(conta,
                                 bloco_avx2<MARCA, DERRAMA>(l, g, col, j, tudo, false, inst, nov));
    if (j < largura) {
        const __m256i mascara = _mm256_cmpgt_epi32(_mm256_set1_epi32(largura - j),
                                                   _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        conta = _mm256_sub_epi32(
            conta, bloco_avx2<MARCA, DERRAMA>(l, g, col, j, mascara, true, inst, nov));
    }
    novas = some(nov);
    return some(conta);
}

// Marks of row i into t (zeros on both sides of the area), its activations, its count.
template <bool DERRAMA>
AVX2 SEMPRE_EM_LINHA void passe_avx2(const Trabalho &w, Linhas &l, std::int32_t i,
                                     std::int32_t *col, Achado &a)
{
    Passo &p = *w.p;
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    std::int32_t &pendentes = p.pendentes[i];
    if (pendentes < 0)
        pendentes = conte_pendentes(w.ativ[i], p.n);
    l.vx = w.tab[i] + j0;
    l.gx = grau_da_linha(p, i);
    l.a = pendentes > 0 ? w.ativ[i] + j0 : nullptr;
    std::int32_t novas = 0;
    const std::int32_t k = passe_linha_avx2<true, DERRAMA>(l, p.grau_coluna + j0, col + j0, largura,
                                                           w.instante, novas);
    l.tx[-1] = 0;
    l.tx[largura] = 0;
    pendentes -= novas;
    a.novas += novas;
    if (k == 0)
        return;
    a.tombos += k;
    a.caixa.i0 = a.caixa.i1 == 0 ? i : a.caixa.i0;
    a.caixa.i1 = i + 1;
}

} // namespace

AVX2 void passe_faixa_avx2(Trabalho &w, std::int32_t k)
{
    Passo &p = *w.p;
    const std::int32_t a = w.inicio[k];
    const std::int32_t b = w.inicio[k + 1];
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    const std::int32_t *g = p.grau_coluna + j0;
    Achado &achado = w.achados[k];
    achado = {0, 0, {0, 0, 0, 0}};
    std::int32_t *col = marcas_da_faixa(p, k, 3);
    for (std::int32_t j = j0; j < j0 + largura; j++)
        col[j] = 0;
    std::int32_t *rolo[3] = {marcas_da_faixa(p, k, 0) + j0, marcas_da_faixa(p, k, 1) + j0,
                             marcas_da_faixa(p, k, 2) + j0};
    Linhas l{};
    l.cima = (a > w.area.i0 ? borda_da_faixa(p, k, 0) : zeros(p)) + j0;
    l.fora = (b < w.area.i1 ? borda_da_faixa(p, k, 1) : zeros(p)) + j0;
    l.tx = rolo[0];
    passe_avx2<false>(w, l, a, col, achado);
    for (std::int32_t i = a; i < b; i++) {
        l.v = w.tab[i] + j0;
        l.gi = grau_da_linha(p, i);
        l.t = rolo[(i - a) % 3];
        if (i + 1 < b) {
            l.tx = rolo[(i + 1 - a) % 3];
            passe_avx2<true>(w, l, i + 1, col, achado);
        } else {
            std::int32_t nada = 0;
            passe_linha_avx2<false, true>(l, g, col + j0, largura, w.instante, nada);
        }
        l.cima = l.t;
    }
    std::int32_t c0 = 0;
    std::int32_t c1 = 0;
    ache_extremos(col + j0, largura, c0, c1);
    achado.caixa.j0 = c0 + j0;
    achado.caixa.j1 = c1 + j0;
}

AVX2 void marque_bordas_avx2(Trabalho &w)
{
    marque_bordas_corpo(w);
}
#endif
