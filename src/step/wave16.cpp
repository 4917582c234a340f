// The 16-bit passes of several instants: their levels and bands, the valleys between the
// bands, what they found, and whether a pass may be taken; the plain build of the wave.
#include "step/wave16.h"

#include <cstring>

namespace {

// Bytes of rows a pass keeps in a core's cache: most of a 1 MB L2 (one core of this machine's).
constexpr std::int64_t CACHE_DA_ONDA = std::int64_t{768} << 10;

// Bands of equal rows, as many as the area pays for and each of 2 levels + 1 rows at least,
// so that the valleys of a band's two edges never meet.
void reparta_onda(Onda16 &o, const Passo &p)
{
    const std::int32_t linhas = o.area.i1 - o.area.i0;
    const std::int64_t celulas = std::int64_t{linhas} * (o.area.j1 - o.area.j0);
    const std::int64_t pagas = std::max<std::int64_t>(1, celulas / p.celulas_por_faixa);
    const std::int64_t cabem = std::max<std::int64_t>(1, linhas / (2 * o.niveis + 1));
    o.faixas = static_cast<std::int32_t>(std::min<std::int64_t>({p.faixas, pagas, cabem}));
    for (std::int32_t k = 0; k <= o.faixas; k++)
        o.inicio[k] = o.area.i0 + static_cast<std::int32_t>(std::int64_t{linhas} * k / o.faixas);
}

// Band k's trapezoid: its rows shrink by one a level at each edge another band shares.
Varredura16 faixa_da_onda(const Onda16 &o, std::int32_t k)
{
    const Passo &p = *o.p;
    const bool topo = k == 0;
    const bool base = k == o.faixas - 1;
    Varredura16 v{};
    v.lo0 = topo ? o.inicio[k] : o.inicio[k] + 1;
    v.dlo = topo ? 0 : 1;
    v.hi0 = base ? o.inicio[k + 1] : o.inicio[k + 1] - 1;
    v.dhi = base ? 0 : -1;
    v.acima = topo ? Fonte16::zeros : Fonte16::linha;
    v.abaixo = base ? Fonte16::zeros : Fonte16::linha;
    v.guarde_topo = topo ? nullptr : onda_guardadas(p, k, 0);
    v.guarde_base = base ? nullptr : onda_guardadas(p, k, 1);
    return v;
}

// The valley between bands k and k + 1: it grows by one row a level on each side.
Varredura16 vale_da_onda(const Onda16 &o, std::int32_t k)
{
    const std::int32_t b = o.inicio[k + 1];
    Varredura16 v{};
    v.lo0 = b - 1;
    v.dlo = -1;
    v.hi0 = b + 1;
    v.dhi = 1;
    v.acima = Fonte16::guardada;
    v.abaixo = Fonte16::guardada;
    v.guardadas_acima = onda_guardadas(*o.p, k, 1);
    v.guardadas_abaixo = onda_guardadas(*o.p, k + 1, 0);
    return v;
}

void limpe_faixa(const Onda16 &o, std::int32_t k)
{
    const Passo &p = *o.p;
    onda_niveis(p, k) = Niveis16{};
    for (std::int32_t q = 0; q < 2; q++) {
        std::int16_t *col = onda_colunas(p, k, q);
        std::fill(col + o.area.j0, col + o.area.j1, std::int16_t{0});
    }
}

// The trapezoids on the pool, then the valleys.
void rode_onda(Onda16 &o)
{
    Passo &p = *o.p;
    auto faixa = [&o](std::int32_t k) {
        limpe_faixa(o, k);
        varra16(o, k, faixa_da_onda(o, k));
    };
    if (o.faixas == 1) {
        faixa(0);
        return;
    }
    rode_no_grupo(*p.grupo, o.faixas, faixa);
    auto vale = [&o](std::int32_t k) { varra16(o, k, vale_da_onda(o, k)); };
    rode_no_grupo(*p.grupo, o.faixas - 1, vale);
}

// The columns [c0, c1) where some band's marks of columns qual0 .. qual1 are set; c0 = c1 = 0
// when none. The OR of them all is gathered in band 0's first row.
void colunas_tocadas(const Onda16 &o, std::int32_t qual0, std::int32_t qual1, std::int32_t &c0,
                     std::int32_t &c1)
{
    const Passo &p = *o.p;
    std::int16_t *soma = onda_colunas(p, 0, 2);
    std::fill(soma + o.area.j0, soma + o.area.j1, std::int16_t{0});
    for (std::int32_t k = 0; k < o.faixas; k++)
        for (std::int32_t q = qual0; q <= qual1; q++) {
            const std::int16_t *col = onda_colunas(p, k, q);
            for (std::int32_t j = o.area.j0; j < o.area.j1; j++)
                soma[j] = static_cast<std::int16_t>(soma[j] | col[j]);
        }
    c1 = o.area.j1;
    while (c1 > o.area.j0 && soma[c1 - 1] == 0)
        c1--;
    c0 = o.area.j0;
    while (c0 < c1 && soma[c0] == 0)
        c0++;
    if (c0 == c1)
        c0 = c1 = 0;
}

// The rows [i0, i1) that toppled in levels s0 .. s1 of every band and valley.
void linhas_tocadas(const Onda16 &o, std::int32_t s0, std::int32_t s1, Caixa &c)
{
    c.i0 = c.i1 = 0;
    for (std::int32_t k = 0; k < o.faixas; k++)
        for (std::int32_t s = s0; s <= s1; s++) {
            const Niveis16 &nv = onda_niveis(*o.p, k);
            if (nv.i1[s] == 0)
                continue;
            c.i0 = c.i1 == 0 ? nv.i0[s] : std::min(c.i0, nv.i0[s]);
            c.i1 = std::max(c.i1, nv.i1[s]);
        }
}

// The box of the cells that toppled in levels s0 .. s1 (the last one's columns are apart).
Caixa tocadas(const Onda16 &o, std::int32_t s0, std::int32_t s1)
{
    Caixa c{0, 0, 0, 0};
    linhas_tocadas(o, s0, s1, c);
    colunas_tocadas(o, s0 == o.niveis - 1 ? 1 : 0, s1 == o.niveis - 1 ? 1 : 0, c.j0, c.j1);
    return c.i0 < c.i1 && c.j0 < c.j1 ? c : Caixa{0, 0, 0, 0};
}

// The levels' findings summed into e, up to the first where nothing toppled (the levels after
// it changed nothing); the boxes of the next step. Returns the levels that count.
std::int32_t conclua_onda(const Onda16 &o, Espalhados &e)
{
    Passo &p = *o.p;
    std::int32_t feitos = 0;
    while (feitos < o.niveis) {
        std::int64_t tombos = 0;
        for (std::int32_t k = 0; k < o.faixas; k++) {
            tombos += onda_niveis(p, k).tombos[feitos];
            e.novas += onda_niveis(p, k).novas[feitos];
        }
        feitos++;
        e.tombos += tombos;
        e.ultimos = tombos;
        if (tombos == 0)
            break;
    }
    const Caixa todas = tocadas(o, 0, o.niveis - 1);
    if (!vazia(todas))
        p.ocupada = una(p.ocupada, com_vizinhos(todas, p.m, p.n));
    p.mexida = e.ultimos > 0 ? com_vizinhos(tocadas(o, o.niveis - 1, o.niveis - 1), p.m, p.n)
                             : Caixa{0, 0, 0, 0};
    return feitos;
}

// The cells still to topple first in the area's rows, less the kept-apart ones below
// -LARGO16 (which stand at -LARGO16 and cannot topple in PASSOS16_MAX steps). The rows not yet
// counted are counted on the pool.
std::int64_t pendentes_da_area(const Onda16 &o)
{
    Passo &p = *o.p;
    const Caixa linhas{o.area.i0, o.area.i1, 0, p.n};
    em_faixas16(p, linhas, [&](std::int32_t i) {
        if (p.pendentes[i] < 0)
            p.pendentes[i] = conte_pendentes16(o.ativ[i], p.n);
    });
    std::int64_t pendentes = 0;
    for (std::int32_t i = o.area.i0; i < o.area.i1; i++)
        pendentes += p.pendentes[i];
    for (std::int32_t k = 0; k < p.n_apartadas; k++) {
        const Apartada &a = p.apartadas[k];
        const bool na_area = a.i >= o.area.i0 && a.i < o.area.i1;
        pendentes -= static_cast<std::int64_t>(na_area && a.valor < 0 && o.ativ[a.i][a.j] == -1);
    }
    return pendentes;
}

std::int64_t celulas_da(const Caixa &c)
{
    return std::int64_t{c.i1 - c.i0} * (c.j1 - c.j0);
}

// Whether no level of the pass can bring the first topplings to the bound: a step where they
// reach it must be the last one done.
bool onda_segura(const Onda16 &o, std::int64_t falta)
{
    const std::int64_t celulas = std::int64_t{o.area.i1 - o.area.i0} * (o.area.j1 - o.area.j0);
    return falta > celulas || pendentes_da_area(o) < falta;
}

} // namespace

void varra16_simples(const Onda16 &o, std::int32_t k, const Varredura16 &v)
{
    varra16_corpo(o, k, v);
}

void varra16(const Onda16 &o, std::int32_t k, const Varredura16 &v)
{
#ifdef AREIA_X86
    if (o.p->nucleo == Nucleo::avx2) {
        varra16_avx2(o, k, v);
        return;
    }
#endif
    varra16_simples(o, k, v);
}

std::size_t bytes_da_onda16(std::int32_t n, std::int32_t faixas)
{
    const std::int64_t largura = (std::int64_t{n} + std::int64_t{2} * MARGEM + 15) / 16 * 16;
    const std::int64_t linhas = linhas_da_onda16(niveis16_para(n)) * faixas;
    return static_cast<std::size_t>(linhas * largura) * sizeof(std::int16_t) +
           static_cast<std::size_t>(faixas) * sizeof(Niveis16);
}

std::int32_t niveis16_para(std::int32_t n)
{
    // A level holds three rows of marks and one of cells, 16 bits a cell.
    const std::int64_t linha = (std::int64_t{n} + std::int64_t{2} * MARGEM) * 2;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(CACHE_DA_ONDA / (4 * linha) - 1, 1, NIVEIS16_MAX));
}

std::int32_t passe_em_onda16(Tabuleiro ativ, std::int32_t instante, std::int32_t instantes,
                             std::int64_t novas_ate, const Caixa &regiao, Espalhados &e, Passo &p)
{
    Onda16 o{};
    o.p = &p;
    o.ativ = ativ;
    o.instante = instante;
    // A pass steps every cell its levels can reach: on a small box, few levels, so that the
    // margin they add (within the board) is at most half the box's cells.
    o.niveis = std::min({instantes, p.niveis16, p.niveis16_max});
    const std::int64_t celulas = celulas_da(p.mexida);
    while (o.niveis >= 2 && 2 * celulas_da(cresca(p.mexida, o.niveis, p.m, p.n)) > 3 * celulas)
        o.niveis--;
    if (o.niveis < 2)
        return 0;
    o.area = cresca(p.mexida, o.niveis, p.m, p.n);
    if (!dentro(o.area, regiao) || !onda_segura(o, novas_ate - e.novas))
        return 0;
    reparta_onda(o, p);
    rode_onda(o);
    return conclua_onda(o, e);
}
