// The general step's band in plain loops (the twin the AVX2 kernel is checked against), and
// the choice between the two.
#include "step/band.h"

namespace {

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

} // namespace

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
