// The tiny boards' step in plain loops (the twin the AVX2 kernel is checked against), and the
// choice between the two.
#include "step/tiny.h"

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
