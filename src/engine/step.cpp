#include "engine/step.h"

#include "output/pgm.h"
#include "output/table.h"

#include <cstring>

namespace {

// -1 where a cell of the row topples, 0 elsewhere; one zero of padding at each end, so that
// the neighbours of the end cells need no test.
struct Mascara {
    std::int32_t c[DIM_MAX + 2];
};

struct Linhas {
    std::int32_t grau_coluna[DIM_MAX]; // a cell's degree counted along its row only
    Mascara zero;
    Mascara roda[3]; // row r's mask lives in roda[r % 3]
    std::int32_t tombos[3];
};

std::int32_t grau_linha(std::int32_t i, std::int32_t m)
{
    return static_cast<std::int32_t>(i > 0) + static_cast<std::int32_t>(i < m - 1);
}

std::int32_t marque(const std::int32_t *v, const std::int32_t *grau_coluna, std::int32_t gi,
                    std::int32_t n, std::int32_t *mascara)
{
    std::int32_t conta = 0;
    for (std::int32_t j = 0; j < n; j++) {
        std::int32_t t = -static_cast<std::int32_t>(v[j] >= grau_coluna[j] + gi);
        mascara[j] = t;
        conta -= t;
    }
    return conta;
}

// Pull form of the toppling: a cell loses its degree if it topples and gains one grain per
// toppling neighbour; branch-free so that it vectorises.
void derrame(const std::int32_t *v, const std::int32_t *grau_coluna, std::int32_t gi,
             const Mascara &cima, const Mascara &atual, const Mascara &baixo, std::int32_t n,
             std::int32_t *novo)
{
    const std::int32_t *c = atual.c + 1;
    for (std::int32_t j = 0; j < n; j++)
        novo[j] = v[j] - ((grau_coluna[j] + gi) & c[j]) - cima.c[j + 1] - baixo.c[j + 1] -
                  c[j - 1] - c[j + 1];
}

std::int32_t ative(std::int32_t *ativ, const Mascara &atual, std::int32_t n, std::int32_t instante)
{
    std::int32_t novas = 0;
    for (std::int32_t j = 0; j < n; j++) {
        std::int32_t sel = atual.c[j + 1] & -static_cast<std::int32_t>(ativ[j] == -1);
        ativ[j] = (ativ[j] & ~sel) | (instante & sel);
        novas -= sel;
    }
    return novas;
}

void prepare_linhas(Linhas &l, std::int32_t n)
{
    std::memset(&l, 0, sizeof l);
    for (std::int32_t j = 0; j < n; j++)
        l.grau_coluna[j] = static_cast<std::int32_t>(j > 0) + static_cast<std::int32_t>(j < n - 1);
}

std::int32_t marque_linha(Linhas &l, const Tabuleiro &tab, std::int32_t r, std::int32_t m,
                          std::int32_t n)
{
    Mascara &mr = l.roda[r % 3];
    l.tombos[r % 3] = marque(tab[r], l.grau_coluna, grau_linha(r, m), n, mr.c + 1);
    return l.tombos[r % 3];
}

std::int32_t espalhe_area(const Tabuleiro &tab, Tabuleiro &ativ, Tabuleiro &rascunho,
                          std::int32_t m, std::int32_t n, std::int32_t instante,
                          std::int32_t &novas)
{
    Linhas l;
    prepare_linhas(l, n);
    std::int32_t tombos = 0;
    std::int32_t ao_lado = marque_linha(l, tab, 0, m, n); // topplings of rows i - 1 .. i + 1
    for (std::int32_t i = 0; i < m; i++) {
        std::int32_t abaixo = i + 1 < m ? marque_linha(l, tab, i + 1, m, n) : 0;
        std::int32_t aqui = l.tombos[i % 3];
        ao_lado += abaixo;
        const Mascara &cima = i > 0 ? l.roda[(i + 2) % 3] : l.zero;
        const Mascara &baixo = i + 1 < m ? l.roda[(i + 1) % 3] : l.zero;
        if (ao_lado == 0)
            std::memcpy(rascunho[i], tab[i], static_cast<std::size_t>(n) * sizeof tab[i][0]);
        else
            derrame(tab[i], l.grau_coluna, grau_linha(i, m), cima, l.roda[i % 3], baixo, n,
                    rascunho[i]);
        if (aqui > 0) novas += ative(ativ[i], l.roda[i % 3], n, instante);
        tombos += aqui;
        ao_lado -= i > 0 ? l.tombos[(i + 2) % 3] : 0;
    }
    return tombos;
}

void mostre_instante(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::int32_t instante,
                     Execucao &ex)
{
    std::fprintf(ex.saida, "\nInstante %d:\n", instante);
    anote_saida(ex, imprima_matriz(tab, m, n, ex.saida));
    anote_quadro(ex, instante, escreve_imagem(instante, tab, m, n));
}

} // namespace

std::int32_t espalhe(Tabuleiro &tab, Tabuleiro &ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int32_t &novas, Execucao &ex)
{
    novas = 0;
    std::int32_t tombos = 0;
    if (m > 0 && n > 0 && m <= DIM_MAX && n <= DIM_MAX) {
        alignas(64) Tabuleiro rascunho;
        tombos = espalhe_area(tab, ativ, rascunho, m, n, instante, novas);
        copie_matriz(rascunho, tab, m, n);
    }
    mostre_instante(tab, m, n, instante + 1, ex);
    return tombos;
}
