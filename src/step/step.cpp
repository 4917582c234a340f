#include "step/step.h"

#include "step/pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Cells of padding before column 0 of a row of marks (and at least as many after the last):
// the marks left and right of a row's end cells need no test.
constexpr std::int32_t MARGEM = 16;
constexpr std::int32_t MAX_FAIXAS = GRUPO_MAX;

#define SEMPRE_EM_LINHA __attribute__((always_inline)) inline

// The row loops: branch-free, so that the compiler vectorises them.

// Marks of one row from its old values (-1 where the cell topples); the OR of the marks
// goes into col. Returns how many cells topple.
SEMPRE_EM_LINHA std::int32_t marque(const std::int32_t *__restrict v,
                                    const std::int32_t *__restrict g, std::int32_t gi,
                                    std::int32_t *__restrict t, std::int32_t *__restrict col,
                                    std::int32_t largura)
{
    std::int32_t conta = 0;
    for (std::int32_t j = 0; j < largura; j++) {
        const std::int32_t x = -static_cast<std::int32_t>(v[j] >= g[j] + gi);
        t[j] = x;
        col[j] |= x;
        conta -= x;
    }
    return conta;
}

// The marks alone, for the rows at the edge of a band.
SEMPRE_EM_LINHA void sinalize(const std::int32_t *__restrict v, const std::int32_t *__restrict g,
                              std::int32_t gi, std::int32_t *__restrict t, std::int32_t largura)
{
    for (std::int32_t j = 0; j < largura; j++)
        t[j] = -static_cast<std::int32_t>(v[j] >= g[j] + gi);
}

// Stores the instant in the activation cells of first topplings; returns how many.
SEMPRE_EM_LINHA std::int32_t ative(std::int32_t *__restrict a, const std::int32_t *__restrict t,
                                   std::int32_t largura, std::int32_t instante)
{
    std::int32_t novas = 0;
    for (std::int32_t j = 0; j < largura; j++) {
        const std::int32_t sel = t[j] & -static_cast<std::int32_t>(a[j] == -1);
        a[j] = (a[j] & ~sel) | (instante & sel);
        novas -= sel;
    }
    return novas;
}

// The toppling rule, pulled: a cell loses its threshold if it topples and gains one grain from
// each toppling neighbour. No sum leaves 32 bits: a toppling cell holds at least its threshold
// and ends at most where it began; a stable one holds less than 4 and gains at most 4.
SEMPRE_EM_LINHA void derrame(std::int32_t *__restrict v, const std::int32_t *__restrict g,
                             std::int32_t gi, const std::int32_t *__restrict cima,
                             const std::int32_t *__restrict t, const std::int32_t *__restrict baixo,
                             std::int32_t largura)
{
    for (std::int32_t j = 0; j < largura; j++)
        v[j] = v[j] - ((g[j] + gi) & t[j]) - cima[j] - baixo[j] - t[j - 1] - t[j + 1];
}

SEMPRE_EM_LINHA std::int32_t conte_pendentes(const std::int32_t *a, std::int32_t n)
{
    std::int32_t k = 0;
    for (std::int32_t j = 0; j < n; j++)
        k += static_cast<std::int32_t>(a[j] == -1);
    return k;
}

bool vazia(const Caixa &c)
{
    return c.i0 >= c.i1 || c.j0 >= c.j1;
}

Caixa una(const Caixa &a, const Caixa &b)
{
    if (vazia(a))
        return b;
    if (vazia(b))
        return a;
    return {std::min(a.i0, b.i0), std::max(a.i1, b.i1), std::min(a.j0, b.j0), std::max(a.j1, b.j1)};
}

// The box grown by one cell on every side, within the board.
Caixa com_vizinhos(const Caixa &c, std::int32_t m, std::int32_t n)
{
    return {std::max(0, c.i0 - 1), std::min(m, c.i1 + 1), std::max(0, c.j0 - 1),
            std::min(n, c.j1 + 1)};
}

// The columns [j0, j1) of the first and last nonzero entry of v; j0 = j1 = 0 when none.
void ache_extremos(const std::int32_t *v, std::int32_t n, std::int32_t &j0, std::int32_t &j1)
{
    j0 = 0;
    while (j0 < n && v[j0] == 0)
        j0++;
    j1 = n;
    while (j1 > j0 && v[j1 - 1] == 0)
        j1--;
    if (j0 == j1)
        j0 = j1 = 0;
}

// What one band of rows found.
struct alignas(64) Achado {
    std::int64_t tombos;
    std::int64_t novas;
    Caixa caixa; // of the cells that toppled
};

// One step's work: the rows [inicio[k], inicio[k + 1]) of the box are band k's.
struct Trabalho {
    Tabuleiro tab{nullptr, 0, 0};
    Tabuleiro ativ{nullptr, 0, 0};
    Passo *p;
    Caixa area; // cells that may change: the last step's box grown by one
    std::int32_t instante;
    std::int32_t faixas;
    std::int32_t inicio[MAX_FAIXAS + 1];
    Achado achados[MAX_FAIXAS];
};

std::int32_t grau_da_linha(const Passo &p, std::int32_t i)
{
    if (p.borda == Borda::aberta)
        return 2;
    return static_cast<std::int32_t>(i > 0) + static_cast<std::int32_t>(i < p.m - 1);
}

std::int32_t *marcas_da_faixa(const Passo &p, std::int32_t k, std::int32_t qual)
{
    return p.marcas + (static_cast<std::int64_t>(k) * 4 + qual) * p.largura_marcas + MARGEM;
}

// Row 0: the marks of the row above the band; row 1: of the row below it.
std::int32_t *borda_da_faixa(const Passo &p, std::int32_t k, std::int32_t qual)
{
    return p.bordas + (static_cast<std::int64_t>(k) * 2 + qual) * p.largura_marcas + MARGEM;
}

const std::int32_t *zeros(const Passo &p)
{
    return p.zeros + MARGEM;
}

// Marks row i into t (with the zeros on both sides of the area), records its activations and
// adds to what the band found.
SEMPRE_EM_LINHA void marque_linha(const Trabalho &w, std::int32_t i, std::int32_t *t,
                                  std::int32_t *col, Achado &a)
{
    Passo &p = *w.p;
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    const std::int32_t k =
        marque(w.tab[i] + j0, p.grau_coluna + j0, grau_da_linha(p, i), t + j0, col + j0, largura);
    t[j0 - 1] = 0;
    t[j0 + largura] = 0;
    if (k == 0)
        return;
    a.tombos += k;
    a.caixa.i0 = a.caixa.i1 == 0 ? i : a.caixa.i0;
    a.caixa.i1 = i + 1;
    // A row whose every cell has toppled once is done with activations.
    std::int32_t &pendentes = p.pendentes[i];
    if (pendentes == 0)
        return;
    if (pendentes < 0)
        pendentes = conte_pendentes(w.ativ[i], p.n);
    const std::int32_t novas = ative(w.ativ[i] + j0, t + j0, largura, w.instante);
    pendentes -= novas;
    a.novas += novas;
}

// Band k: every row's new values, from the marks of its row and of the rows on both sides,
// each made from old values before the row is written.
SEMPRE_EM_LINHA void passe_faixa_corpo(Trabalho &w, std::int32_t k)
{
    Passo &p = *w.p;
    const std::int32_t a = w.inicio[k];
    const std::int32_t b = w.inicio[k + 1];
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    Achado &achado = w.achados[k];
    achado = {0, 0, {0, 0, 0, 0}};
    std::int32_t *col = marcas_da_faixa(p, k, 3);
    for (std::int32_t j = j0; j < j0 + largura; j++)
        col[j] = 0;
    std::int32_t *rolo[3] = {marcas_da_faixa(p, k, 0), marcas_da_faixa(p, k, 1),
                             marcas_da_faixa(p, k, 2)};
    const std::int32_t *cima = a > w.area.i0 ? borda_da_faixa(p, k, 0) : zeros(p);
    const std::int32_t *fora = b < w.area.i1 ? borda_da_faixa(p, k, 1) : zeros(p);
    marque_linha(w, a, rolo[0], col, achado);
    for (std::int32_t i = a; i < b; i++) {
        const std::int32_t *t = rolo[(i - a) % 3];
        const std::int32_t *baixo = fora;
        if (i + 1 < b) {
            std::int32_t *prox = rolo[(i + 1 - a) % 3];
            marque_linha(w, i + 1, prox, col, achado);
            baixo = prox;
        }
        derrame(w.tab[i] + j0, p.grau_coluna + j0, grau_da_linha(p, i), cima + j0, t + j0,
                baixo + j0, largura);
        cima = t;
    }
    std::int32_t c0 = 0;
    std::int32_t c1 = 0;
    ache_extremos(col + j0, largura, c0, c1);
    achado.caixa.j0 = c0 + j0;
    achado.caixa.j1 = c1 + j0;
}

// The marks of the rows on both sides of every band but the outer ones, made before any band
// writes a row.
SEMPRE_EM_LINHA void marque_bordas_corpo(Trabalho &w)
{
    Passo &p = *w.p;
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    for (std::int32_t k = 0; k < w.faixas; k++) {
        for (std::int32_t q = 0; q < 2; q++) {
            const std::int32_t i = q == 0 ? w.inicio[k] - 1 : w.inicio[k + 1];
            if ((q == 0 && k == 0) || (q == 1 && k == w.faixas - 1))
                continue;
            std::int32_t *t = borda_da_faixa(p, k, q);
            sinalize(w.tab[i] + j0, p.grau_coluna + j0, grau_da_linha(p, i), t + j0, largura);
            t[j0 - 1] = 0;
            t[j0 + largura] = 0;
        }
    }
}

// Tiny boards: at most MIUDO_COLUNAS columns, one 16-bit cell a column, a row in one vector.
// 16 bits hold every value a run reaches from cells that fit them: a toppling cell ends between
// 0 and where it began, a stable one holds less than 4 and gains at most 4, so that no cell
// leaves [min(smallest, 0), max(largest, 7)]. They are checked on every call all the same, and a
// board that does not fit is stepped as any other.
constexpr std::int32_t MIUDO_MIN = -32768;
constexpr std::int32_t MIUDO_MAX = 32767;

// The marks of a row, 2 bits a column (as the vector's byte mask gives them).
SEMPRE_EM_LINHA std::uint32_t bits_da_coluna(std::int32_t j)
{
    return 3U << (2 * j);
}

// First topplings of row i from its marks: the pending bits say which cells still hold -1.
// Returns how many.
std::int32_t ative_miudas(Passo &p, Tabuleiro ativ, std::int32_t i, std::uint32_t marcas,
                          std::int32_t instante)
{
    std::uint32_t novas = marcas & p.pendentes_miudos[i];
    p.pendentes_miudos[i] &= ~novas;
    std::int32_t *linha = ativ[i];
    std::int32_t k = 0;
    while (novas != 0) {
        linha[__builtin_ctz(novas) / 2] = instante;
        novas &= novas - 1;
        novas &= novas - 1;
        k++;
    }
    return k;
}

// The row's part of the box of topplings, and its first topplings.
SEMPRE_EM_LINHA void anote_linha_miuda(Passo &p, Tabuleiro ativ, std::int32_t i,
                                       std::uint32_t marcas, std::int32_t instante, Achado &a)
{
    if (marcas == 0)
        return;
    a.caixa.i0 = a.caixa.i1 == 0 ? i : a.caixa.i0;
    a.caixa.i1 = i + 1;
    if ((marcas & p.pendentes_miudos[i]) != 0)
        a.novas += ative_miudas(p, ativ, i, marcas, instante);
}

// The columns of the cells that toppled, from the OR of the rows' marks.
void feche_caixa_miuda(std::uint32_t colunas, Achado &a)
{
    if (colunas == 0) {
        a.caixa = {0, 0, 0, 0};
        return;
    }
    a.caixa.j0 = __builtin_ctz(colunas) / 2;
    a.caixa.j1 = (31 - __builtin_clz(colunas)) / 2 + 1;
}

// Before a tiny board's first step: which cells of ativ are still -1.
void conte_pendentes_miudos(Passo &p, const Tabuleiro &ativ)
{
    for (std::int32_t i = 0; i < p.m; i++) {
        std::uint32_t b = 0;
        for (std::int32_t j = 0; j < p.n; j++)
            b |= ativ[i][j] == -1 ? bits_da_coluna(j) : 0U;
        p.pendentes_miudos[i] = b;
    }
    p.pendentes_miudos_contados = true;
}

// The tiny step as plain loops (where the machine has no AVX2, and the twin the vectors are
// checked against): the same cells, marks and bookkeeping. False, with nothing written, when a
// value does not fit 16 bits.
bool passe_miudo_simples(Tabuleiro tab, Tabuleiro ativ, Passo &p, const Caixa &area,
                         std::int32_t instante, Achado &a)
{
    const std::int32_t linhas = area.i1 - area.i0;
    const std::int32_t n = p.n;
    std::int16_t v[DIM_MAX][MIUDO_COLUNAS];
    // Marks with a row of zeros above and below and a column on both sides.
    std::int16_t t[DIM_MAX + 2][MIUDO_COLUNAS + 2] = {};
    for (std::int32_t k = 0; k < linhas; k++)
        for (std::int32_t j = 0; j < n; j++) {
            const std::int32_t x = tab[area.i0 + k][j];
            if (x < MIUDO_MIN || x > MIUDO_MAX)
                return false;
            v[k][j] = static_cast<std::int16_t>(x);
        }
    for (std::int32_t k = 0; k < linhas; k++) {
        const std::int16_t *lim = p.limiar_miudo[grau_da_linha(p, area.i0 + k)];
        for (std::int32_t j = 0; j < n; j++)
            t[k + 1][j + 1] =
                static_cast<std::int16_t>(-static_cast<std::int32_t>(v[k][j] > lim[j]));
    }
    std::uint32_t colunas = 0;
    for (std::int32_t k = 0; k < linhas; k++) {
        const std::int32_t i = area.i0 + k;
        const std::int16_t *lim = p.limiar_miudo[grau_da_linha(p, i)];
        std::uint32_t marcas = 0;
        for (std::int32_t j = 0; j < n; j++) {
            const std::int32_t x = t[k + 1][j + 1];
            tab[i][j] = v[k][j] - ((lim[j] + 1) & x) - t[k][j + 1] - t[k + 2][j + 1] - t[k + 1][j] -
                        t[k + 1][j + 2];
            marcas |= x != 0 ? bits_da_coluna(j) : 0U;
            a.tombos -= x;
        }
        colunas |= marcas;
        anote_linha_miuda(p, ativ, i, marcas, instante, a);
    }
    feche_caixa_miuda(colunas, a);
    return true;
}

// What several steps found: their sums, the last step's topplings and box, and the box of every
// cell that toppled in any of them.
struct Varios {
    std::int64_t tombos;
    std::int64_t novas;
    std::int64_t ultimos;
    Caixa ultima;
    Caixa todas;
};

// The plain twin of the steps below: the tiny step repeated on the board itself.
std::int32_t varios_miudos_simples(Tabuleiro tab, Tabuleiro ativ, Passo &p, std::int32_t instante,
                                   std::int32_t instantes, std::int64_t novas_ate, Varios &r)
{
    r = {0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}};
    std::int32_t feitos = 0;
    while (feitos < instantes) {
        Achado a{0, 0, {0, 0, 0, 0}};
        if (!passe_miudo_simples(tab, ativ, p, Caixa{0, p.m, 0, p.n}, instante + feitos, a))
            return feitos;
        feitos++;
        r.tombos += a.tombos;
        r.novas += a.novas;
        r.ultimos = a.tombos;
        r.ultima = a.caixa;
        if (a.tombos == 0)
            break;
        r.todas = una(r.todas, a.caixa);
        if (r.novas >= novas_ate)
            break;
    }
    return feitos;
}

#if defined(__x86_64__) || defined(__i386__)
#define AREIA_X86 1
#define AVX2 __attribute__((target("avx2")))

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

AVX2 void marque_bordas_avx2(Trabalho &w)
{
    marque_bordas_corpo(w);
}
#endif

void passe_faixa_simples(Trabalho &w, std::int32_t k)
{
    passe_faixa_corpo(w, k);
}

void marque_bordas_simples(Trabalho &w)
{
    marque_bordas_corpo(w);
}

void passe_faixa(Trabalho &w, std::int32_t k)
{
#ifdef AREIA_X86
    if (w.p->nucleo == Nucleo::avx2) {
        passe_faixa_avx2(w, k);
        return;
    }
#endif
    passe_faixa_simples(w, k);
}

void marque_bordas(Trabalho &w)
{
#ifdef AREIA_X86
    if (w.p->nucleo == Nucleo::avx2) {
        marque_bordas_avx2(w);
        return;
    }
#endif
    marque_bordas_simples(w);
}

bool passe_miudo(Tabuleiro tab, Tabuleiro ativ, Passo &p, const Caixa &area, std::int32_t instante,
                 Achado &a)
{
    if (!p.pendentes_miudos_contados)
        conte_pendentes_miudos(p, ativ);
#ifdef AREIA_X86
    if (p.nucleo == Nucleo::avx2)
        return passe_miudo_avx2(tab, ativ, p, area, instante, a);
#endif
    return passe_miudo_simples(tab, ativ, p, area, instante, a);
}

Nucleo melhor_nucleo()
{
#ifdef AREIA_X86
    if (__builtin_cpu_supports("avx2"))
        return Nucleo::avx2;
#endif
    return Nucleo::simples;
}

// Cells of one row of marks: the board's columns, the padding on both sides, whole lines.
std::int64_t largura_de_marcas(std::int32_t n)
{
    return (static_cast<std::int64_t>(n) + static_cast<std::int64_t>(2 * MARGEM) + 15) / 16 * 16;
}

// The allocated arrays, in cells: the thresholds, a row of zeros, the pending counts, and per
// band four rows of marks and two of edges.
std::int64_t celulas_do_passo(std::int32_t m, std::int32_t n, std::int32_t faixas)
{
    const std::int64_t w = largura_de_marcas(n);
    const std::int64_t pend = (static_cast<std::int64_t>(m) + 15) / 16 * 16;
    return w + w + pend + static_cast<std::int64_t>(faixas) * 6 * w;
}

std::int64_t por_faixa(std::int64_t celulas_por_faixa)
{
    return celulas_por_faixa > 0 ? celulas_por_faixa : CELULAS_POR_FAIXA;
}

std::int32_t faixas_para(std::int32_t m, std::int32_t n, std::int32_t linhas,
                         std::int64_t celulas_por_faixa)
{
    const std::int64_t celulas = static_cast<std::int64_t>(m) * n;
    const std::int64_t cabem = std::max<std::int64_t>(1, celulas / por_faixa(celulas_por_faixa));
    const std::int64_t k = std::min<std::int64_t>({linhas, cabem, m / 4 + 1, MAX_FAIXAS});
    return static_cast<std::int32_t>(std::max<std::int64_t>(1, k));
}

void rode_faixas(Passo &p, Trabalho &w)
{
    if (w.faixas == 1) {
        passe_faixa(w, 0);
        return;
    }
    marque_bordas(w);
    rode_no_grupo(
        *p.grupo, w.faixas,
        [](void *d, std::int32_t k) { passe_faixa(*static_cast<Trabalho *>(d), k); }, &w);
}

// Bands of equal rows, as many as the area pays for.
void reparta(Trabalho &w, const Passo &p)
{
    const std::int32_t linhas = w.area.i1 - w.area.i0;
    const std::int64_t celulas = static_cast<std::int64_t>(linhas) * (w.area.j1 - w.area.j0);
    const std::int64_t pagas = std::max<std::int64_t>(1, celulas / p.celulas_por_faixa);
    w.faixas = static_cast<std::int32_t>(std::min<std::int64_t>({p.faixas, pagas, linhas}));
    for (std::int32_t k = 0; k <= w.faixas; k++)
        w.inicio[k] =
            w.area.i0 + static_cast<std::int32_t>(static_cast<std::int64_t>(linhas) * k / w.faixas);
}

void aponte_pequenos(Passo &p)
{
    p.grau_coluna = p.grau_pequeno + MARGEM;
    p.pendentes = p.pendentes_pequenos;
    p.marcas = &p.marcas_pequenas[0][0];
    p.bordas = nullptr; // one band: no edges
    p.zeros = &p.marcas_pequenas[4][0];
    p.largura_marcas = DIM_MAX + 2 * MARGEM;
    p.faixas = 1;
}

bool aponte_grandes(Passo &p, std::int32_t m, std::int32_t n, std::int32_t faixas)
{
    const auto bytes =
        static_cast<std::size_t>(celulas_do_passo(m, n, faixas)) * sizeof(std::int32_t);
    // Kept when large enough: the run reserves it before it starts, and prepares again.
    if (p.memoria.c == nullptr || p.memoria.bytes < bytes) {
        std::free(p.memoria.c);
        p.memoria.c = static_cast<std::int32_t *>(std::aligned_alloc(64, bytes));
        p.memoria.bytes = p.memoria.c == nullptr ? 0 : bytes;
        if (p.memoria.c == nullptr)
            return false;
    }
    std::memset(p.memoria.c, 0, bytes);
    const std::int64_t w = largura_de_marcas(n);
    const std::int64_t pend = (static_cast<std::int64_t>(m) + 15) / 16 * 16;
    std::int32_t *c = p.memoria.c;
    p.grau_coluna = c + MARGEM;
    p.pendentes = c + 2 * w;
    p.marcas = c + 2 * w + pend;
    p.bordas = p.marcas + static_cast<std::int64_t>(faixas) * 4 * w;
    p.zeros = c + w;
    p.largura_marcas = w;
    p.faixas = faixas;
    return true;
}

// Threads for `faixas` bands: the pool of an earlier board when it has enough of them (a
// batch starts its threads once), else a new one. No pool (no memory for it) leaves one band.
std::int32_t prepare_grupo(Passo &p, std::int32_t faixas)
{
    if (faixas <= 1)
        return 1;
    if (p.grupo != nullptr && tamanho_do_grupo(*p.grupo) >= faixas)
        return faixas;
    p.grupo.reset();
    p.grupo.reset(new (std::nothrow) Grupo);
    return p.grupo != nullptr ? inicie_grupo(*p.grupo, faixas) : 1;
}

// The bands' findings summed; the box of the next step.
std::int64_t conclua_passo(Passo &p, const Achado *achados, std::int32_t faixas,
                           std::int64_t &novas)
{
    std::int64_t tombos = 0;
    Caixa t{0, 0, 0, 0};
    for (std::int32_t k = 0; k < faixas; k++) {
        tombos += achados[k].tombos;
        novas += achados[k].novas;
        t = una(t, achados[k].caixa);
    }
    const Caixa mexe = tombos > 0 ? com_vizinhos(t, p.m, p.n) : Caixa{0, 0, 0, 0};
    p.mexida = mexe;
    p.ocupada = una(p.ocupada, mexe);
    return tombos;
}

// The same for the one band of a tiny board.
std::int64_t conclua_miudo(Passo &p, const Achado &a, std::int64_t &novas)
{
    novas = a.novas;
    if (a.tombos == 0) {
        p.mexida = {0, 0, 0, 0};
        return 0;
    }
    p.mexida = com_vizinhos(a.caixa, p.m, p.n);
    p.ocupada = una(p.ocupada, p.mexida);
    return a.tombos;
}

// A tiny board whose values leave 16 bits is stepped as any other from then on; the other
// step counts its rows' pending cells afresh.
void desista_do_miudo(Passo &p)
{
    p.miudo = false;
    std::fill(p.pendentes, p.pendentes + p.m, -1);
}

void prepare_miudo(Passo &p, std::int32_t m, std::int32_t n)
{
    p.miudo = n <= MIUDO_COLUNAS && m <= DIM_MAX;
    p.pendentes_miudos_contados = false;
    if (!p.miudo)
        return;
    for (std::int32_t g = 0; g < 3; g++)
        for (std::int32_t j = 0; j < MIUDO_COLUNAS; j++)
            p.limiar_miudo[g][j] = j < n ? static_cast<std::int16_t>(p.grau_coluna[j] + g - 1)
                                         : static_cast<std::int16_t>(MIUDO_MAX);
}

} // namespace

Passo::Passo() = default;
Passo::~Passo() = default;

std::int32_t linhas_de_execucao_padrao()
{
    if (const char *e = std::getenv("AREIA_LINHAS_DE_EXECUCAO")) {
        char *fim = nullptr;
        const long k = std::strtol(e, &fim, 10);
        if (fim != e && *fim == '\0' && k >= 1 && k <= MAX_FAIXAS)
            return static_cast<std::int32_t>(k);
    }
    const unsigned nucleos = std::thread::hardware_concurrency();
    return static_cast<std::int32_t>(std::clamp(nucleos, 1U, 8U));
}

std::size_t bytes_do_passo(std::int32_t m, std::int32_t n, std::int32_t linhas,
                           std::int64_t celulas_por_faixa)
{
    if (m <= 0 || n <= 0 || (m <= DIM_MAX && n <= DIM_MAX))
        return 0;
    const std::int32_t faixas =
        faixas_para(m, n, linhas > 0 ? linhas : linhas_de_execucao_padrao(), celulas_por_faixa);
    return static_cast<std::size_t>(celulas_do_passo(m, n, faixas)) * sizeof(std::int32_t) +
           bytes_do_grupo(faixas);
}

bool prepare_passo(Passo &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n, Borda borda,
                   std::int32_t linhas, std::int64_t celulas_por_faixa)
{
    p.celulas_por_faixa = por_faixa(celulas_por_faixa);
    p.m = 0;
    p.n = 0;
    p.mexida = {0, 0, 0, 0};
    p.ocupada = {0, 0, 0, 0};
    p.borda = borda;
    p.nucleo = melhor_nucleo();
    p.miudo = false;
    if (m <= 0 || n <= 0)
        return true; // nothing to step
    if (!cabe(tab, m, n) || m > DIM_LIMITE || n > DIM_LIMITE)
        return false;
    if (m <= DIM_MAX && n <= DIM_MAX) {
        aponte_pequenos(p);
        // Only the marks a small board uses are cleared: a batch of them clears little.
        const auto bytes = static_cast<std::size_t>(n + 2 * MARGEM) * sizeof(std::int32_t);
        for (auto &linha : p.marcas_pequenas)
            std::memset(linha, 0, bytes);
    } else {
        const std::int32_t faixas = faixas_para(
            m, n, linhas > 0 ? linhas : linhas_de_execucao_padrao(), p.celulas_por_faixa);
        if (!aponte_grandes(p, m, n, faixas))
            return false;
        p.faixas = prepare_grupo(p, faixas);
    }
    for (std::int32_t j = 0; j < n; j++)
        p.grau_coluna[j] = borda == Borda::aberta ? 2
                                                  : static_cast<std::int32_t>(j > 0) +
                                                        static_cast<std::int32_t>(j < n - 1);
    std::fill(p.pendentes, p.pendentes + m, -1);
    prepare_miudo(p, m, n);
    p.m = m;
    p.n = n;
    p.mexida = {0, m, 0, n};
    for (std::int32_t i = 0; i < m; i++) {
        const Trecho t = trecho_ocupado(tab[i], n);
        if (t.ini < t.fim)
            p.ocupada = una(p.ocupada, Caixa{i, i + 1, t.ini, t.fim});
    }
    return true;
}

std::int64_t espalhe(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int64_t &novas, Passo &p)
{
    novas = 0;
    if (m <= 0 || n <= 0 || m != p.m || n != p.n || !cabe(tab, m, n) || !cabe(ativ, m, n) ||
        vazia(p.mexida)) {
        p.mexida = {0, 0, 0, 0};
        return 0;
    }
    if (p.miudo) {
        Achado a{0, 0, {0, 0, 0, 0}};
        if (passe_miudo(tab, ativ, p, com_vizinhos(p.mexida, m, n), instante, a))
            return conclua_miudo(p, a, novas);
        desista_do_miudo(p);
    }
    Trabalho w; // not zeroed: a small board's step is too short for 4 KB of stores
    w.tab = tab;
    w.ativ = ativ;
    w.p = &p;
    w.area = com_vizinhos(p.mexida, m, n);
    w.instante = instante;
    reparta(w, p);
    rode_faixas(p, w);
    return conclua_passo(p, w.achados, w.faixas, novas);
}

std::int32_t espalhe_varios(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                            std::int32_t instante, std::int32_t instantes, std::int64_t novas_ate,
                            Espalhados &e, Passo &p)
{
    e = {0, 0, 0};
    if (!p.miudo || instantes <= 0 || m <= 0 || n <= 0 || m != p.m || n != p.n ||
        !cabe(tab, m, n) || !cabe(ativ, m, n) || vazia(p.mexida))
        return 0;
    if (!p.pendentes_miudos_contados)
        conte_pendentes_miudos(p, ativ);
    Varios r{};
    std::int32_t feitos = 0;
#ifdef AREIA_X86
    if (p.nucleo == Nucleo::avx2)
        feitos = varios_miudos_avx2(tab, ativ, p, instante, instantes, novas_ate, r);
    else
#endif
        feitos = varios_miudos_simples(tab, ativ, p, instante, instantes, novas_ate, r);
    if (feitos == 0)
        return 0;
    e = {r.tombos, r.ultimos, r.novas};
    p.mexida = r.ultimos > 0 ? com_vizinhos(r.ultima, m, n) : Caixa{0, 0, 0, 0};
    if (!vazia(r.todas))
        p.ocupada = una(p.ocupada, com_vizinhos(r.todas, m, n));
    return feitos;
}
