#include "step/step.h"

#include <algorithm>
#include <cstring>

namespace {

// Branch-free loops over one row, so that the compiler vectorises them.

// Marks the row's unstable cells; returns how many there are.
std::int32_t marque(const std::int32_t *v, const std::int32_t *grau_coluna, std::int32_t gi,
                    std::int32_t n, std::int32_t *tomba, std::int32_t *colunas)
{
    std::int32_t conta = 0;
    for (std::int32_t j = 0; j < n; j++) {
        const std::int32_t t = -static_cast<std::int32_t>(v[j] >= grau_coluna[j] + gi);
        tomba[j] = t;
        colunas[j] |= t;
        conta -= t;
    }
    return conta;
}

// Stores the instant in the activation cells of first topplings; returns how many.
std::int32_t ative(std::int32_t *ativ, const std::int32_t *tomba, std::int32_t n,
                   std::int32_t instante)
{
    std::int32_t novas = 0;
    for (std::int32_t j = 0; j < n; j++) {
        const std::int32_t sel = tomba[j] & -static_cast<std::int32_t>(ativ[j] == -1);
        ativ[j] = (ativ[j] & ~sel) | (instante & sel);
        novas -= sel;
    }
    return novas;
}

// The toppling rule, pulled: a cell loses its degree if it topples and gains one grain from
// each toppling neighbour.
void derrame(std::int32_t *v, const std::int32_t *grau_coluna, std::int32_t gi,
             const std::int32_t *cima, const std::int32_t *t, const std::int32_t *baixo,
             std::int32_t n)
{
    for (std::int32_t j = 0; j < n; j++)
        v[j] = v[j] - ((grau_coluna[j] + gi) & t[j]) - cima[j] - baixo[j] - t[j - 1] - t[j + 1];
}

bool vazia(const Caixa &c)
{
    return c.i0 >= c.i1 || c.j0 >= c.j1;
}

// Columns in whole blocks of 8 (within the board): the loops then run no scalar remainder.
constexpr std::int32_t BLOCO = 8;

// The box grown by one cell on every side, within the board, its columns in whole blocks.
Caixa com_vizinhos(const Caixa &c, std::int32_t m, std::int32_t n)
{
    const std::int32_t j0 = std::max(0, c.j0 - 1) / BLOCO * BLOCO;
    const std::int32_t j1 = std::min(n, (c.j1 + 1 + BLOCO - 1) / BLOCO * BLOCO);
    return {std::max(0, c.i0 - 1), std::min(m, c.i1 + 1), j0, j1};
}

Caixa una(const Caixa &a, const Caixa &b)
{
    if (vazia(a))
        return b;
    if (vazia(b))
        return a;
    return {std::min(a.i0, b.i0), std::max(a.i1, b.i1), std::min(a.j0, b.j0), std::max(a.j1, b.j1)};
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

// Marks the unstable cells of the box and records first topplings; returns the box of the
// cells that topple and, through tombos, how many.
Caixa marque_caixa(Passo &p, const Tabuleiro &tab, Tabuleiro ativ, std::int32_t instante,
                   std::int32_t &tombos, std::int32_t &novas)
{
    const Caixa &b = p.mexida;
    const std::int32_t largura = b.j1 - b.j0;
    // Only the box's columns are cleared: on a small board the whole array costs more than
    // the marking.
    std::int32_t colunas[DIM_MAX];
    std::fill(colunas, colunas + std::max(0, largura), 0);
    Caixa t{0, 0, 0, 0};
    for (std::int32_t i = b.i0; i < b.i1; i++) {
        std::int32_t *tomba = p.tomba[i + 1] + 1 + b.j0;
        const std::int32_t k =
            marque(tab[i] + b.j0, p.grau_coluna + b.j0, p.grau_linha[i], largura, tomba, colunas);
        if (k == 0)
            continue;
        tombos += k;
        novas += ative(ativ[i] + b.j0, tomba, largura, instante);
        t.i0 = t.i1 == 0 ? i : t.i0;
        t.i1 = i + 1;
    }
    ache_extremos(colunas, largura, t.j0, t.j1);
    return {t.i0, t.i1, t.j0 + b.j0, t.j1 + b.j0};
}

// New values for the box of the cells that toppled and their neighbours.
void derrame_caixa(Passo &p, Tabuleiro tab, const Caixa &c)
{
    for (std::int32_t i = c.i0; i < c.i1; i++)
        derrame(tab[i] + c.j0, p.grau_coluna + c.j0, p.grau_linha[i], p.tomba[i] + 1 + c.j0,
                p.tomba[i + 1] + 1 + c.j0, p.tomba[i + 2] + 1 + c.j0, c.j1 - c.j0);
}

// Leaves the marks all zero again: only the box of the cells that toppled holds any.
void limpe_marcas(Passo &p, const Caixa &t)
{
    for (std::int32_t i = t.i0; i < t.i1; i++)
        std::memset(p.tomba[i + 1] + 1 + t.j0, 0,
                    static_cast<std::size_t>(t.j1 - t.j0) * sizeof(std::int32_t));
}

// On the open border an edge cell keeps the threshold of an inner one: 1 + 1 along each axis.
std::int32_t grau_no_eixo(std::int32_t k, std::int32_t tamanho, Borda b)
{
    if (b == Borda::aberta)
        return 2;
    return static_cast<std::int32_t>(k > 0) + static_cast<std::int32_t>(k < tamanho - 1);
}

} // namespace

void prepare_passo(Passo &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n, Borda b)
{
    // Only the rows of the board and its padding are ever marked: a small board (a batch of
    // them) clears 1/10 of the whole.
    std::memset(p.tomba, 0, static_cast<std::size_t>(m + 2) * sizeof p.tomba[0]);
    for (std::int32_t j = 0; j < n; j++)
        p.grau_coluna[j] = grau_no_eixo(j, n, b);
    for (std::int32_t i = 0; i < m; i++)
        p.grau_linha[i] = grau_no_eixo(i, m, b);
    p.mexida = {0, m, 0, n};
    p.ocupada = {0, 0, 0, 0};
    for (std::int32_t i = 0; i < m; i++) {
        std::int32_t j0 = 0;
        std::int32_t j1 = 0;
        ache_extremos(tab[i], n, j0, j1);
        if (j0 < j1)
            p.ocupada = una(p.ocupada, Caixa{i, i + 1, j0, j1});
    }
}

std::int32_t espalhe(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int32_t &novas, Passo &p)
{
    novas = 0;
    std::int32_t tombos = 0;
    if (m <= 0 || n <= 0 || m > DIM_MAX || n > DIM_MAX || vazia(p.mexida)) {
        p.mexida = {0, 0, 0, 0};
        return 0;
    }
    const Caixa t = marque_caixa(p, tab, ativ, instante, tombos, novas);
    const Caixa mexe = tombos > 0 ? com_vizinhos(t, m, n) : Caixa{0, 0, 0, 0};
    derrame_caixa(p, tab, mexe);
    limpe_marcas(p, t);
    p.mexida = mexe;
    p.ocupada = una(p.ocupada, mexe);
    return tombos;
}
