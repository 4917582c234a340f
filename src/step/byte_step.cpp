// The synchronous step of a closed-border pile held as bytes, compared as it goes with
// another board.
#include "step/byte_step.h"

#include <algorithm>
#include <cstring>

namespace {

std::size_t largura(const PilhaDeBytes &p)
{
    return static_cast<std::size_t>(p.n) + 2;
}

std::int8_t *linha(const PilhaDeBytes &p, std::int32_t i)
{
    return p.c + static_cast<std::size_t>(i + 1) * largura(p) + 1;
}

std::int32_t dobra(std::int32_t i, std::int32_t j, std::int32_t m, std::int32_t n)
{
    return 4 - grau(i, j, m, n);
}

// The pads copy the border cells beside them: a pad topples with its cell.
void espelhe(PilhaDeBytes p)
{
    std::memcpy(linha(p, -1), linha(p, 0), static_cast<std::size_t>(p.n));
    std::memcpy(linha(p, p.m), linha(p, p.m - 1), static_cast<std::size_t>(p.n));
    for (std::int32_t i = 0; i < p.m; i++) {
        std::int8_t *l = linha(p, i);
        l[-1] = l[0];
        l[p.n] = l[p.n - 1];
    }
}

// One row: 4 off a cell that topples, one on for each neighbour that does. Returns the
// topplings; dif gathers where the row differs from modelo.
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
std::int32_t
passe_linha(const std::int8_t *a, std::size_t l, std::int8_t *d, const std::int8_t *modelo,
            std::int32_t n, std::uint8_t &dif)
{
    const std::int8_t *cima = a - l;
    const std::int8_t *baixo = a + l;
    std::int32_t tombos = 0;
    std::uint8_t x = 0;
    for (std::int32_t j = 0; j < n; j++) {
        const auto t = static_cast<std::int8_t>(a[j] >= 4);
        const auto r = static_cast<std::int8_t>(
            a[j] - 4 * t + static_cast<std::int8_t>(a[j - 1] >= 4) +
            static_cast<std::int8_t>(a[j + 1] >= 4) + static_cast<std::int8_t>(cima[j] >= 4) +
            static_cast<std::int8_t>(baixo[j] >= 4));
        d[j] = r;
        tombos += t;
        x = static_cast<std::uint8_t>(x | static_cast<std::uint8_t>(r ^ modelo[j]));
    }
    dif = static_cast<std::uint8_t>(dif | x);
    return tombos;
}

} // namespace

std::size_t bytes_da_pilha(std::int32_t m, std::int32_t n)
{
    return static_cast<std::size_t>(m + 2) * (static_cast<std::size_t>(n) + 2);
}

bool cabe_na_pilha(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            const std::int64_t s = std::int64_t{tab[i][j]} + dobra(i, j, m, n);
            if (s < INT8_MIN || s > INT8_MAX)
                return false;
        }
    return true;
}

void para_a_pilha(const Tabuleiro &tab, PilhaDeBytes p)
{
    std::fill(p.c, p.c + bytes_da_pilha(p.m, p.n), std::int8_t{0});
    for (std::int32_t i = 0; i < p.m; i++)
        for (std::int32_t j = 0; j < p.n; j++)
            linha(p, i)[j] = static_cast<std::int8_t>(tab[i][j] + dobra(i, j, p.m, p.n));
}

void da_pilha(const PilhaDeBytes &p, Tabuleiro tab)
{
    for (std::int32_t i = 0; i < p.m; i++)
        for (std::int32_t j = 0; j < p.n; j++)
            tab[i][j] = linha(p, i)[j] - dobra(i, j, p.m, p.n);
}

void copie_pilha(const PilhaDeBytes &de, PilhaDeBytes para)
{
    std::memcpy(para.c, de.c, bytes_da_pilha(de.m, de.n));
}

bool pilhas_iguais(const PilhaDeBytes &a, const PilhaDeBytes &b)
{
    for (std::int32_t i = 0; i < a.m; i++)
        if (std::memcmp(linha(a, i), linha(b, i), static_cast<std::size_t>(a.n)) != 0)
            return false;
    return true;
}

std::int64_t passe_pilha(PilhaDeBytes de, PilhaDeBytes para, const PilhaDeBytes &modelo,
                         bool &igual)
{
    espelhe(de);
    const std::size_t l = largura(de);
    std::int64_t tombos = 0;
    std::uint8_t dif = 0;
    // Without a model the row is compared with the one it came from, which no one asks about
    // (not with itself as written: the vector loop wants boards apart).
    for (std::int32_t i = 0; i < de.m; i++)
        tombos += passe_linha(linha(de, i), l, linha(para, i),
                              modelo.c != nullptr ? linha(modelo, i) : linha(de, i), de.n, dif);
    igual = modelo.c != nullptr && dif == 0;
    return tombos;
}
