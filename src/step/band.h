// The general step's kernel: a band of rows stepped in place from three rows of marks.
#pragma once

#include "step/kernel.h"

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

// Band k of the step w: its rows' new values, what it found in w.achados[k]. By the kernel
// the Passo names (plain loops or AVX2).
void passe_faixa(Trabalho &w, std::int32_t k);
// The marks of the rows just outside every band, made before any band writes a row.
void marque_bordas(Trabalho &w);

// The two builds of them: the plain loops, and AVX2, checked against them.
void passe_faixa_simples(Trabalho &w, std::int32_t k);
void marque_bordas_simples(Trabalho &w);
#ifdef AREIA_X86
void passe_faixa_avx2(Trabalho &w, std::int32_t k);
void marque_bordas_avx2(Trabalho &w);
#endif
