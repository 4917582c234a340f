// The general step on 16-bit cells: a large board's band stepped from three rows of marks.
#pragma once

#include "step/kernel.h"

// Cells of a large board held in 16 bits between LARGO16 and -LARGO16; the others stand at
// +-LARGO16 and are kept apart exactly (cells16.cpp). In 16 bits a cell that topples ends
// between 0 and where it began and a stable one below its threshold gains at most 4, so no
// cell leaves [min(v, 0), max(v, 7)]: nothing overflows. One standing at LARGO16 stays at 4 or
// more for (LARGO16 - 4) / 4 steps, and topples on each, as the cell it stands for does; one at
// -LARGO16 stays negative as long, and never topples, as its cell never does.
inline constexpr std::int32_t LARGO16 = 16383;
inline constexpr std::int32_t PASSOS16_MAX = 1024; // steps from one conversion to the next

// The 16-bit rows of a large board and their marks, in the Passo's memory16.
inline std::int16_t *linha16(const Passo &p, std::int32_t i)
{
    return p.c16 + static_cast<std::int64_t>(i) * p.passo16;
}

// Row i's thresholds less one; one row of marks further on, the thresholds themselves.
inline const std::int16_t *limiar16(const Passo &p, std::int32_t i)
{
    return p.grau16 + static_cast<std::int64_t>(2 * grau_da_linha(p, i)) * p.largura_marcas;
}

inline std::int16_t *marcas16_da_faixa(const Passo &p, std::int32_t k, std::int32_t qual)
{
    return p.marcas16 + (static_cast<std::int64_t>(k) * 4 + qual) * p.largura_marcas + MARGEM;
}

inline std::int16_t *borda16_da_faixa(const Passo &p, std::int32_t k, std::int32_t qual)
{
    return p.bordas16 + (static_cast<std::int64_t>(k) * 2 + qual) * p.largura_marcas + MARGEM;
}

// The row loops, branch-free so that the compiler vectorises them (16 cells to an AVX2 vector).

// Marks of one row (-1 where the cell topples), ORed into col; returns how many topple. The
// count is kept in 16 bits, a vector lane's own width (a row has at most 65,535 cells).
SEMPRE_EM_LINHA std::int32_t marque16(const std::int16_t *__restrict v,
                                      const std::int16_t *__restrict lim,
                                      std::int16_t *__restrict t, std::int16_t *__restrict col,
                                      std::int32_t largura)
{
    std::uint16_t conta = 0;
    for (std::int32_t j = 0; j < largura; j++) {
        const bool tomba = v[j] > lim[j];
        const auto x = static_cast<std::int16_t>(-static_cast<std::int32_t>(tomba));
        t[j] = x;
        col[j] = static_cast<std::int16_t>(col[j] | x);
        conta = static_cast<std::uint16_t>(conta + static_cast<std::uint16_t>(tomba));
    }
    return conta;
}

SEMPRE_EM_LINHA void sinalize16(const std::int16_t *__restrict v,
                                const std::int16_t *__restrict lim, std::int16_t *__restrict t,
                                std::int32_t largura)
{
    for (std::int32_t j = 0; j < largura; j++)
        t[j] = static_cast<std::int16_t>(-static_cast<std::int32_t>(v[j] > lim[j]));
}

// The instant into the activations of first topplings; returns how many.
SEMPRE_EM_LINHA std::int32_t ative16(std::int32_t *__restrict a, const std::int16_t *__restrict t,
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

// The toppling rule, pulled, as the 32-bit step's.
SEMPRE_EM_LINHA void derrame16(std::int16_t *__restrict v, const std::int16_t *__restrict g,
                               const std::int16_t *__restrict cima,
                               const std::int16_t *__restrict t,
                               const std::int16_t *__restrict baixo, std::int32_t largura)
{
    for (std::int32_t j = 0; j < largura; j++)
        v[j] = static_cast<std::int16_t>(v[j] - (g[j] & t[j]) - cima[j] - baixo[j] - t[j - 1] -
                                         t[j + 1]);
}

SEMPRE_EM_LINHA std::int32_t conte_pendentes16(const std::int32_t *a, std::int32_t n)
{
    std::int32_t k = 0;
    for (std::int32_t j = 0; j < n; j++)
        k += static_cast<std::int32_t>(a[j] == -1);
    return k;
}

// Row i's marks into t (zeros on both sides of the area), its activations, its findings.
SEMPRE_EM_LINHA void marque_linha16(const Trabalho &w, std::int32_t i, std::int16_t *t,
                                    std::int16_t *col, Achado &a)
{
    Passo &p = *w.p;
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    const std::int32_t k =
        marque16(linha16(p, i) + j0, limiar16(p, i) + j0, t + j0, col + j0, largura);
    t[j0 - 1] = 0;
    t[j0 + largura] = 0;
    if (k == 0)
        return;
    a.tombos += k;
    a.caixa.i0 = a.caixa.i1 == 0 ? i : a.caixa.i0;
    a.caixa.i1 = i + 1;
    std::int32_t &pendentes = p.pendentes[i];
    if (pendentes == 0)
        return;
    if (pendentes < 0)
        pendentes = conte_pendentes16(w.ativ[i], p.n);
    const std::int32_t novas = ative16(w.ativ[i] + j0, t + j0, largura, w.instante);
    pendentes -= novas;
    a.novas += novas;
}

// Band k, as band.cpp's: every row's new values from the marks of three rows.
SEMPRE_EM_LINHA void passe_faixa16_corpo(Trabalho &w, std::int32_t k)
{
    Passo &p = *w.p;
    const std::int32_t a = w.inicio[k];
    const std::int32_t b = w.inicio[k + 1];
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    Achado &achado = w.achados[k];
    achado = {0, 0, {0, 0, 0, 0}};
    std::int16_t *col = marcas16_da_faixa(p, k, 3);
    for (std::int32_t j = j0; j < j0 + largura; j++)
        col[j] = 0;
    std::int16_t *rolo[3] = {marcas16_da_faixa(p, k, 0), marcas16_da_faixa(p, k, 1),
                             marcas16_da_faixa(p, k, 2)};
    const std::int16_t *zeros = p.zeros16 + MARGEM;
    const std::int16_t *cima = a > w.area.i0 ? borda16_da_faixa(p, k, 0) : zeros;
    const std::int16_t *fora = b < w.area.i1 ? borda16_da_faixa(p, k, 1) : zeros;
    marque_linha16(w, a, rolo[0], col, achado);
    for (std::int32_t i = a; i < b; i++) {
        const std::int16_t *t = rolo[(i - a) % 3];
        const std::int16_t *baixo = fora;
        if (i + 1 < b) {
            std::int16_t *prox = rolo[(i + 1 - a) % 3];
            marque_linha16(w, i + 1, prox, col, achado);
            baixo = prox;
        }
        derrame16(linha16(p, i) + j0, limiar16(p, i) + p.largura_marcas + j0, cima + j0, t + j0,
                  baixo + j0, largura);
        cima = t;
    }
    std::int32_t c1 = largura;
    while (c1 > 0 && col[j0 + c1 - 1] == 0)
        c1--;
    std::int32_t c0 = 0;
    while (c0 < c1 && col[j0 + c0] == 0)
        c0++;
    achado.caixa.j0 = c0 < c1 ? c0 + j0 : 0;
    achado.caixa.j1 = c0 < c1 ? c1 + j0 : 0;
}

// The marks of the rows just outside every band, before any band writes a row.
SEMPRE_EM_LINHA void marque_bordas16_corpo(Trabalho &w)
{
    Passo &p = *w.p;
    const std::int32_t j0 = w.area.j0;
    const std::int32_t largura = w.area.j1 - j0;
    for (std::int32_t k = 0; k < w.faixas; k++) {
        for (std::int32_t q = 0; q < 2; q++) {
            const std::int32_t i = q == 0 ? w.inicio[k] - 1 : w.inicio[k + 1];
            if ((q == 0 && k == 0) || (q == 1 && k == w.faixas - 1))
                continue;
            std::int16_t *t = borda16_da_faixa(p, k, q);
            sinalize16(linha16(p, i) + j0, limiar16(p, i) + j0, t + j0, largura);
            t[j0 - 1] = 0;
            t[j0 + largura] = 0;
        }
    }
}

// By the Passo's kernel: the plain loops, or the same loops built for AVX2.
void passe_faixa16(Trabalho &w, std::int32_t k);
void marque_bordas16(Trabalho &w);
void passe_faixa16_simples(Trabalho &w, std::int32_t k);
void marque_bordas16_simples(Trabalho &w);
#ifdef AREIA_X86
void passe_faixa16_avx2(Trabalho &w, std::int32_t k);
void marque_bordas16_avx2(Trabalho &w);
#endif

// One of the cells kept apart while the board is in 16 bits: its value when converted, and
// where it stands.
struct Apartada {
    std::int32_t i, j;
    std::int32_t valor;
};

// Rows of caixa in as many bands as the pool has threads for, each row's job on its own rows.
template <class F> void em_faixas16(const Passo &p, const Caixa &caixa, F &&linha)
{
    const std::int32_t linhas = caixa.i1 - caixa.i0;
    const std::int64_t celulas = std::int64_t{linhas} * (caixa.j1 - caixa.j0);
    const std::int32_t faixas = p.grupo == nullptr
                                    ? 1
                                    : static_cast<std::int32_t>(std::min<std::int64_t>(
                                          {p.faixas, linhas, celulas / p.celulas_por_faixa + 1}));
    auto tarefa = [&](std::int32_t k) {
        const std::int32_t a =
            caixa.i0 + static_cast<std::int32_t>(std::int64_t{linhas} * k / faixas);
        const std::int32_t b =
            caixa.i0 + static_cast<std::int32_t>(std::int64_t{linhas} * (k + 1) / faixas);
        for (std::int32_t i = a; i < b; i++)
            linha(i);
    };
    if (faixas <= 1)
        tarefa(0);
    else
        rode_no_grupo(*p.grupo, faixas, tarefa);
}

// The rows and columns of caixa from tab into the 16-bit board, the cells past +-LARGO16 kept
// apart. False, with the kept ones dropped, when there are more than the Passo holds.
bool converta16(Passo &p, const Tabuleiro &tab, const Caixa &caixa);
// Back from the 16-bit board into tab, every cell exact.
void devolva16(const Passo &p, Tabuleiro tab, const Caixa &caixa);
