#include "engine/step.h"

#include <algorithm>
#include <cstring>

namespace {

// -1 where a cell of the row topples, 0 elsewhere; one zero of padding at each end, so that
// the neighbours of the end cells need no test.
struct Mascara {
    std::int32_t c[DIM_MAX + 2];
};

struct Linhas {
    std::int32_t grau_coluna[DIM_MAX]; // a cell's degree counted along its row only
    Trecho ocupado[DIM_MAX];
    Mascara zero;
    Mascara roda[3]; // row r's mask lives in roda[r % 3]
    Trecho sujo[3];  // the span of each mask that may hold -1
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
             const std::int32_t *cima, const std::int32_t *c, const std::int32_t *baixo,
             std::int32_t n, std::int32_t *novo)
{
    for (std::int32_t j = 0; j < n; j++)
        novo[j] = v[j] - ((grau_coluna[j] + gi) & c[j]) - cima[j] - baixo[j] - c[j - 1] - c[j + 1];
}

std::int32_t ative(std::int32_t *ativ, const std::int32_t *mascara, std::int32_t n,
                   std::int32_t instante)
{
    std::int32_t novas = 0;
    for (std::int32_t j = 0; j < n; j++) {
        std::int32_t sel = mascara[j] & -static_cast<std::int32_t>(ativ[j] == -1);
        ativ[j] = (ativ[j] & ~sel) | (instante & sel);
        novas -= sel;
    }
    return novas;
}

// Only occupied cells can topple (an empty one has a degree above 0, except on a 1 x 1 board).
// The spans come from the last step when it left them.
void prepare_linhas(Linhas &l, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                    const Trecho *conhecidos)
{
    std::memset(&l.zero, 0, sizeof l.zero);
    std::memset(&l.roda, 0, sizeof l.roda);
    std::memset(&l.sujo, 0, sizeof l.sujo);
    for (std::int32_t j = 0; j < n; j++)
        l.grau_coluna[j] = static_cast<std::int32_t>(j > 0) + static_cast<std::int32_t>(j < n - 1);
    for (std::int32_t i = 0; i < m; i++)
        l.ocupado[i] = conhecidos != nullptr ? conhecidos[i] : trecho_ocupado(tab[i], n);
    if (m * n == 1)
        l.ocupado[0] = Trecho{0, 1};
}

std::int32_t marque_linha(Linhas &l, const Tabuleiro &tab, std::int32_t r, std::int32_t m)
{
    Mascara &mr = l.roda[r % 3];
    const Trecho tr = l.ocupado[r];
    Trecho &sujo = l.sujo[r % 3];
    if (sujo.ini < sujo.fim)
        std::fill(mr.c + 1 + sujo.ini, mr.c + 1 + sujo.fim, 0);
    sujo = tr;
    l.tombos[r % 3] = tr.ini < tr.fim ? marque(tab[r] + tr.ini, l.grau_coluna + tr.ini,
                                               grau_linha(r, m), tr.fim - tr.ini, mr.c + 1 + tr.ini)
                                      : 0;
    return l.tombos[r % 3];
}

// The columns whose value can change in row i: its occupied cells, their neighbours, and the
// cells below and above the occupied cells of the rows around it.
Trecho trecho_mexido(const Linhas &l, std::int32_t i, std::int32_t m, std::int32_t n)
{
    Trecho t{n, 0};
    if (l.ocupado[i].ini < l.ocupado[i].fim)
        t = {std::max(0, l.ocupado[i].ini - 1), std::min(n, l.ocupado[i].fim + 1)};
    for (std::int32_t k : {i - 1, i + 1}) {
        if (k >= 0 && k < m && l.ocupado[k].ini < l.ocupado[k].fim)
            t = {std::min(t.ini, l.ocupado[k].ini), std::max(t.fim, l.ocupado[k].fim)};
    }
    return t;
}

// Builds the changed span of row i in the scratch row and copies it into the board: row i's
// old values are not read again once its neighbours' masks are made. Returns the new
// occupied span.
Trecho derrame_linha(const Linhas &l, Tabuleiro &tab, Tabuleiro &rascunho, std::int32_t i,
                     std::int32_t m, std::int32_t n)
{
    const Trecho t = trecho_mexido(l, i, m, n);
    const std::int32_t *cima = (i > 0 ? l.roda[(i + 2) % 3] : l.zero).c + 1;
    const std::int32_t *baixo = (i + 1 < m ? l.roda[(i + 1) % 3] : l.zero).c + 1;
    const std::int32_t *c = l.roda[i % 3].c + 1;
    const std::int32_t tam = t.fim - t.ini;
    derrame(tab[i] + t.ini, l.grau_coluna + t.ini, grau_linha(i, m), cima + t.ini, c + t.ini,
            baixo + t.ini, tam, rascunho[i] + t.ini);
    std::memcpy(tab[i] + t.ini, rascunho[i] + t.ini,
                static_cast<std::size_t>(tam) * sizeof tab[i][0]);
    Trecho novo = trecho_ocupado(tab[i] + t.ini, tam);
    return novo.ini < novo.fim ? Trecho{novo.ini + t.ini, novo.fim + t.ini} : Trecho{n, 0};
}

// Advances the live area in place through the scratch board and leaves in novos the occupied
// spans of the new state.
std::int32_t espalhe_area(Tabuleiro &tab, Tabuleiro &ativ, Tabuleiro &rascunho, std::int32_t m,
                          std::int32_t n, std::int32_t instante, std::int32_t &novas,
                          const Trecho *conhecidos, Trecho (&novos)[DIM_MAX])
{
    Linhas l;
    prepare_linhas(l, tab, m, n, conhecidos);
    std::int32_t tombos = 0;
    std::int32_t ao_lado = marque_linha(l, tab, 0, m); // topplings of rows i - 1 .. i + 1
    for (std::int32_t i = 0; i < m; i++) {
        ao_lado += i + 1 < m ? marque_linha(l, tab, i + 1, m) : 0;
        const std::int32_t aqui = l.tombos[i % 3];
        novos[i] = ao_lado == 0 ? l.ocupado[i] : derrame_linha(l, tab, rascunho, i, m, n);
        if (aqui > 0) {
            const Trecho tr = l.ocupado[i];
            novas +=
                ative(ativ[i] + tr.ini, l.roda[i % 3].c + 1 + tr.ini, tr.fim - tr.ini, instante);
        }
        tombos += aqui;
        ao_lado -= i > 0 ? l.tombos[(i + 2) % 3] : 0;
    }
    return tombos;
}

} // namespace

std::int32_t espalhe(Tabuleiro &tab, Tabuleiro &ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int32_t &novas, Passo &passo)
{
    novas = 0;
    std::int32_t tombos = 0;
    Trecho novos[DIM_MAX] = {};
    if (m > 0 && n > 0 && m <= DIM_MAX && n <= DIM_MAX) {
        alignas(64) Tabuleiro rascunho;
        tombos = espalhe_area(tab, ativ, rascunho, m, n, instante, novas,
                              passo.pronto ? passo.ocupado : nullptr, novos);
    }
    std::memcpy(passo.ocupado, novos, sizeof novos);
    passo.pronto = true;
    return tombos;
}
