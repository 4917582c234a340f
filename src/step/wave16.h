// The 16-bit step several instants to a pass: each band's rows stepped by a wave of levels.
#pragma once

#include "step/band16.h"

// A pass steps `niveis` instants (levels) at once: level s steps row u as soon as level s - 1
// has stepped row u + 1, so that the rows between the wave's front and its back, a few dozen,
// are all it touches and they stay in the core's cache for every level. The bands of rows are
// stepped in two rounds: first each band's trapezoid, the space-time its own rows determine
// (level s leaves out s + 1 rows at each inner edge), saving the marks of the rows at its
// slanted edges; then each valley between two bands, from those saved marks. Every row of every
// level is stepped once, by one thread, as the plain step would.
inline constexpr std::int32_t NIVEIS16_MAX = 32;

// What one band (and then the valley below it) found, level by level.
struct Niveis16 {
    std::int64_t tombos[NIVEIS16_MAX];
    std::int64_t novas[NIVEIS16_MAX];
    std::int32_t i0[NIVEIS16_MAX]; // rows that toppled: [i0, i1), i1 = 0 when none
    std::int32_t i1[NIVEIS16_MAX];
};

// One pass: its area (the cells that can change in its instants), its levels and its bands.
struct Onda16 {
    Passo *p;
    Tabuleiro ativ{nullptr, 0, 0};
    Caixa area;
    std::int32_t instante; // of level 0
    std::int32_t niveis;
    std::int32_t faixas;
    std::int32_t inicio[MAX_FAIXAS + 1];
};

// Where a level's marks of the row just outside its rows come from.
enum class Fonte16 : std::uint8_t {
    zeros,   // outside the area: nothing topples there
    linha,   // the row itself, which stands at the level's instant
    guardada // saved by the band beside, level by level
};

// The rows of one band or valley: level s steps [lo0 + dlo s, hi0 + dhi s).
struct Varredura16 {
    std::int32_t lo0, hi0, dlo, dhi;
    Fonte16 acima, abaixo;
    const std::int16_t *guardadas_acima;  // level s's row, when acima is guardada
    const std::int16_t *guardadas_abaixo; // the same below
    std::int16_t *guarde_topo;            // where level s saves its first row's marks, or null
    std::int16_t *guarde_base;            // its last row's
};

// Band k's arrays in the Passo's memory16: 3 rows of marks a level, the marks saved at its top
// and at its bottom (a row a level each), the OR of its columns over the pass and in the last
// level, and its findings.
inline std::int16_t *onda_marcas(const Passo &p, std::int32_t k, std::int32_t nivel)
{
    return p.onda16 +
           (std::int64_t{k} * p.linhas_onda16 + std::int64_t{3} * nivel) * p.largura_marcas +
           MARGEM;
}

inline std::int16_t *onda_guardadas(const Passo &p, std::int32_t k, std::int32_t qual)
{
    const std::int64_t linha = std::int64_t{k} * p.linhas_onda16 +
                               std::int64_t{3} * p.niveis16_max +
                               std::int64_t{qual} * p.niveis16_max;
    return p.onda16 + linha * p.largura_marcas + MARGEM;
}

inline std::int16_t *onda_colunas(const Passo &p, std::int32_t k, std::int32_t qual)
{
    const std::int64_t linha =
        std::int64_t{k} * p.linhas_onda16 + std::int64_t{5} * p.niveis16_max + qual;
    return p.onda16 + linha * p.largura_marcas + MARGEM;
}

inline Niveis16 &onda_niveis(const Passo &p, std::int32_t k)
{
    return p.achados16[k];
}

// Rows of 16-bit cells a band's arrays take in memory16 for `niveis` levels at most (the
// third row of columns gathers the bands' when the pass ends).
constexpr std::int64_t linhas_da_onda16(std::int32_t niveis)
{
    return 5 * std::int64_t{niveis} + 3;
}

// Row x's marks at level s into t (zeros on both sides of the area), counted and recorded.
SEMPRE_EM_LINHA void marque_nivel16(const Onda16 &o, std::int32_t s, std::int32_t x,
                                    std::int16_t *t, std::int16_t *col, Niveis16 &nv)
{
    Passo &p = *o.p;
    const std::int32_t j0 = o.area.j0;
    const std::int32_t largura = o.area.j1 - j0;
    const std::int32_t k =
        marque16(linha16(p, x) + j0, limiar16(p, x) + j0, t + j0, col + j0, largura);
    t[j0 - 1] = 0;
    t[j0 + largura] = 0;
    if (k == 0)
        return;
    nv.tombos[s] += k;
    nv.i0[s] = nv.i1[s] == 0 ? x : std::min(nv.i0[s], x);
    nv.i1[s] = std::max(nv.i1[s], x + 1);
    std::int32_t &pendentes = p.pendentes[x];
    if (pendentes == 0)
        return;
    if (pendentes < 0)
        pendentes = conte_pendentes16(o.ativ[x], p.n);
    const std::int32_t novas = ative16(o.ativ[x] + j0, t + j0, largura, o.instante + s);
    pendentes -= novas;
    nv.novas[s] += novas;
}

// The marks of a row just outside level s's rows: none, the row's own, or the saved ones.
SEMPRE_EM_LINHA const std::int16_t *marcas_de_fora16(const Onda16 &o, Fonte16 fonte,
                                                     const std::int16_t *guardadas, std::int32_t s,
                                                     std::int32_t x, std::int16_t *t)
{
    const Passo &p = *o.p;
    if (fonte == Fonte16::zeros)
        return p.zeros16 + MARGEM;
    if (fonte == Fonte16::guardada)
        return guardadas + std::int64_t{s} * p.largura_marcas;
    const std::int32_t j0 = o.area.j0;
    const std::int32_t largura = o.area.j1 - j0;
    sinalize16(linha16(p, x) + j0, limiar16(p, x) + j0, t + j0, largura);
    t[j0 - 1] = 0;
    t[j0 + largura] = 0;
    return t;
}

// A row of marks kept for the valley beside, its edges with it.
SEMPRE_EM_LINHA void guarde16(const Onda16 &o, const std::int16_t *t, std::int16_t *destino,
                              std::int32_t s)
{
    const std::int32_t j0 = o.area.j0 - 1;
    std::int16_t *d = destino + std::int64_t{s} * o.p->largura_marcas;
    for (std::int32_t j = j0; j <= o.area.j1; j++)
        d[j] = t[j];
}

// Level s steps row u of [lo, hi): the marks of the row below taken first, then the rule.
SEMPRE_EM_LINHA void passe_nivel16(const Onda16 &o, std::int32_t k, const Varredura16 &v,
                                   std::int32_t s, std::int32_t u, const std::int16_t **cima)
{
    Passo &p = *o.p;
    const std::int32_t lo = v.lo0 + v.dlo * s;
    const std::int32_t hi = v.hi0 + v.dhi * s;
    std::int16_t *rolo = onda_marcas(p, k, s);
    auto vez = [&](std::int32_t x) { return rolo + ((x - lo + 3) % 3) * p.largura_marcas; };
    std::int16_t *col = onda_colunas(p, k, s == o.niveis - 1 ? 1 : 0);
    Niveis16 &nv = onda_niveis(p, k);
    if (u == lo) {
        cima[s] = marcas_de_fora16(o, v.acima, v.guardadas_acima, s, lo - 1, vez(lo - 1));
        marque_nivel16(o, s, lo, vez(lo), col, nv);
        if (v.guarde_topo != nullptr)
            guarde16(o, vez(lo), v.guarde_topo, s);
    }
    const std::int16_t *baixo = vez(u + 1);
    if (u + 1 < hi)
        marque_nivel16(o, s, u + 1, vez(u + 1), col, nv);
    else
        baixo = marcas_de_fora16(o, v.abaixo, v.guardadas_abaixo, s, hi, vez(u + 1));
    if (u + 1 == hi && v.guarde_base != nullptr)
        guarde16(o, vez(u), v.guarde_base, s);
    const std::int32_t j0 = o.area.j0;
    derrame16(linha16(p, u) + j0, limiar16(p, u) + p.largura_marcas + j0, cima[s] + j0, vez(u) + j0,
              baixo + j0, o.area.j1 - j0);
    cima[s] = vez(u);
}

// The wave over one band or valley: at position r, level s steps row r - s, the levels in
// order, so that each finds the row below at its own instant.
SEMPRE_EM_LINHA void varra16_corpo(const Onda16 &o, std::int32_t k, const Varredura16 &v)
{
    const std::int16_t *cima[NIVEIS16_MAX] = {}; // level s: the marks of the row above its next
    const std::int32_t fim = v.hi0 + (v.dhi + 1) * (o.niveis - 1);
    for (std::int32_t r = v.lo0; r < fim; r++)
        for (std::int32_t s = 0; s < o.niveis; s++) {
            const std::int32_t u = r - s;
            if (u >= v.lo0 + v.dlo * s && u < v.hi0 + v.dhi * s)
                passe_nivel16(o, k, v, s, u, cima);
        }
}

// By the Passo's kernel: the plain loops, or the same loops built for AVX2.
void varra16(const Onda16 &o, std::int32_t k, const Varredura16 &v);
void varra16_simples(const Onda16 &o, std::int32_t k, const Varredura16 &v);
#ifdef AREIA_X86
void varra16_avx2(const Onda16 &o, std::int32_t k, const Varredura16 &v);
#endif

// Bytes of the arrays of `faixas` bands, for boards of n columns.
std::size_t bytes_da_onda16(std::int32_t n, std::int32_t faixas);

// Levels a pass takes on boards of n columns: as many as keep its rows in a core's cache.
std::int32_t niveis16_para(std::int32_t n);

// One pass over the 16-bit cells converted in regiao, from the box of the last step: up to
// `instantes` steps (NIVEIS16_MAX at most), adding what they did to e. Returns the steps that
// count: all of them, or up to the first where nothing toppled; 0, with nothing done, when the
// pass would take fewer than 2 steps, could leave regiao, or could bring the first topplings
// to novas_ate before its last step (the caller then steps one instant at a time).
std::int32_t passe_em_onda16(Tabuleiro ativ, std::int32_t instante, std::int32_t instantes,
                             std::int64_t novas_ate, const Caixa &regiao, Espalhados &e, Passo &p);
