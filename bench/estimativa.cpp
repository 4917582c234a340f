// How far the odometer estimates of a single pile are from its true odometer: the whole coarse
// odometer scaled, and only its smooth part scaled (the grain's potential taken at each scale).
// Usage: estimativa N [lado] [--threads T]
#include "step/stable.h"
#include "step/threshold.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

using Campo = std::vector<double>;

// The cosine basis of a path of l cells and its Laplacian's eigenvalues.
void base(std::int32_t l, Campo &b, Campo &a)
{
    const auto ul = static_cast<std::size_t>(l);
    b.assign(ul * ul, 0.0);
    a.assign(ul, 0.0);
    for (std::size_t p = 0; p < ul; p++) {
        a[p] = 2 - 2 * std::cos(std::numbers::pi * static_cast<double>(p) / l);
        const double c = std::sqrt((p == 0 ? 1.0 : 2.0) / l);
        for (std::size_t x = 0; x < ul; x++)
            b[x * ul + p] = c * std::cos(std::numbers::pi * static_cast<double>(p) *
                                         (static_cast<double>(x) + 0.5) / l);
    }
}

// c = op(a) * op(b), l x l: ta/tb transpose.
Campo produto(const Campo &a, bool ta, const Campo &b, bool tb, std::size_t l)
{
    Campo c(l * l, 0.0);
    for (std::size_t i = 0; i < l; i++)
        for (std::size_t k = 0; k < l; k++) {
            const double x = ta ? a[k * l + i] : a[i * l + k];
            if (x == 0.0)
                continue;
            for (std::size_t j = 0; j < l; j++)
                c[i * l + j] += x * (tb ? b[j * l + k] : b[k * l + j]);
        }
    return c;
}

// The solution of mean 0 of L u = f on the closed l x l box (f of sum 0).
Campo resolva(const Campo &f, std::int32_t l)
{
    Campo b;
    Campo a;
    base(l, b, a);
    const auto ul = static_cast<std::size_t>(l);
    Campo t = produto(produto(b, true, f, false, ul), false, b, false, ul);
    for (std::size_t p = 0; p < ul; p++)
        for (std::size_t q = 0; q < ul; q++)
            t[p * ul + q] = p + q == 0 ? 0.0 : t[p * ul + q] / (a[p] + a[q]);
    return produto(produto(b, false, t, false, ul), false, b, true, ul);
}

struct Pilha {
    std::int32_t l;
    std::vector<std::int32_t> s; // the stable pile
    Campo u;                     // its odometer
    Campo g;                     // the potential of one grain on the centre
};

Pilha pilha(std::int64_t graos, std::int32_t l, std::int32_t linhas)
{
    Pilha p{l,
            std::vector<std::int32_t>(static_cast<std::size_t>(l) * static_cast<std::size_t>(l)),
            {},
            {}};
    Tabuleiro tab(p.s.data(), l, l);
    const std::size_t c = static_cast<std::size_t>(l / 2) * static_cast<std::size_t>(l) +
                          static_cast<std::size_t>(l / 2);
    p.s[c] = static_cast<std::int32_t>(graos);
    estabilize(tab, Tabuleiro(), l, l, Borda::fechada, linhas, nullptr);
    const double v = static_cast<double>(l) * l;
    Campo f(p.s.size());
    Campo d(p.s.size());
    for (std::size_t k = 0; k < f.size(); k++) {
        f[k] = (k == c ? static_cast<double>(graos) : 0.0) - p.s[k];
        d[k] = (k == c ? 1.0 : 0.0) - 1.0 / v;
    }
    p.u = resolva(f, l);
    const double menor = *std::min_element(p.u.begin(), p.u.end());
    double fora = 0;
    for (double &x : p.u) {
        x -= menor;
        fora = std::max(fora, std::abs(x - std::round(x)));
        x = std::round(x);
    }
    std::printf("# N=%lld lado=%d: odometro inteiro a %.2g; no centro %.0f\n",
                static_cast<long long>(graos), l, fora, p.u[c]);
    p.g = resolva(d, l);
    return p;
}

// 4 times the coarse field read linearly at fine (i, j); the coarse cell x stands for 2x + 1.
double leia(const Campo &c, std::int32_t lc, std::int32_t i, std::int32_t j)
{
    auto em = [&](std::int32_t x, std::int32_t y) {
        x = std::clamp(x, 0, lc - 1);
        y = std::clamp(y, 0, lc - 1);
        return c[static_cast<std::size_t>(x) * static_cast<std::size_t>(lc) +
                 static_cast<std::size_t>(y)];
    };
    const double x = (i - 1) / 2.0;
    const double y = (j - 1) / 2.0;
    const auto x0 = static_cast<std::int32_t>(std::floor(x));
    const auto y0 = static_cast<std::int32_t>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    return 4 * ((1 - fx) * (1 - fy) * em(x0, y0) + fx * (1 - fy) * em(x0 + 1, y0) +
                (1 - fx) * fy * em(x0, y0 + 1) + fx * fy * em(x0 + 1, y0 + 1));
}

// The error est - u over the cells that fire, and along the row of the centre.
void mostre(const char *nome, const Pilha &f, const Campo &est)
{
    double maior = -1e300;
    double menor = 1e300;
    double soma = 0;
    double soma_abs = 0;
    std::int64_t casas = 0;
    for (std::size_t k = 0; k < est.size(); k++) {
        if (f.u[k] <= 0)
            continue;
        const double e = est[k] - f.u[k];
        maior = std::max(maior, e);
        menor = std::min(menor, e);
        soma += e;
        soma_abs += std::abs(e);
        casas++;
    }
    std::printf("%s: erro max %+.0f min %+.0f medio %+.1f medio abs %.1f (%lld casas)\n", nome,
                maior, menor, soma / static_cast<double>(casas),
                soma_abs / static_cast<double>(casas), static_cast<long long>(casas));
    const std::int32_t c = f.l / 2;
    std::printf("%s: ao longo da linha do centro, de %d em %d (erro, erro/u):", nome,
                std::max(1, c / 8), std::max(1, c / 8));
    for (std::int32_t j = c; j < f.l; j += std::max(1, c / 8)) {
        const std::size_t k = static_cast<std::size_t>(c) * static_cast<std::size_t>(f.l) +
                              static_cast<std::size_t>(j);
        std::printf(" %+.0f (%.3f)", est[k] - f.u[k], f.u[k] > 0 ? (est[k] - f.u[k]) / f.u[k] : 0);
    }
    std::printf("\n");
}

// The two estimates of f's odometer from the coarse pile c: the whole (into inteira), and the
// grain's potential at f's scale plus c's smooth part scaled (returned).
Campo estime(const Pilha &f, const Pilha &c, std::int64_t graos, Campo &inteira)
{
    Campo h(c.u.size());
    for (std::size_t k = 0; k < h.size(); k++)
        h[k] = c.u[k] - static_cast<double>(graos / 4) * c.g[k];
    inteira.assign(f.u.size(), 0.0);
    Campo suave(f.u.size());
    for (std::int32_t i = 0; i < f.l; i++)
        for (std::int32_t j = 0; j < f.l; j++) {
            const std::size_t k = static_cast<std::size_t>(i) * static_cast<std::size_t>(f.l) +
                                  static_cast<std::size_t>(j);
            inteira[k] = leia(c.u, c.l, i, j);
            suave[k] = static_cast<double>(graos) * f.g[k] + leia(h, c.l, i, j);
        }
    return suave;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "uso: estimativa N [lado] [--threads T]\n");
        return 2;
    }
    const std::int64_t graos = std::atoll(argv[1]);
    std::int32_t l = 0;
    std::int32_t linhas = 6;
    for (int a = 2; a < argc; a++) {
        if (std::strcmp(argv[a], "--threads") == 0 && a + 1 < argc)
            linhas = std::atoi(argv[++a]);
        else
            l = std::atoi(argv[a]);
    }
    if (l ==
        0) // the disc of density 2.1 and a little room; the centre of odd index two levels down
        l = static_cast<std::int32_t>(std::sqrt(static_cast<double>(graos) / 2.1 / 3.14159) *
                                      1.03) /
                4 * 8 +
            7;
    const Pilha f = pilha(graos, l, linhas);
    const Pilha c = pilha(graos / 4, (l - 2) / 2 + 1, linhas);
    const Pilha cc = pilha(graos / 16, (c.l - 2) / 2 + 1, linhas);
    Campo inteira;
    const Campo suave = estime(f, c, graos, inteira);
    Campo inteira_c;
    const Campo suave_c = estime(c, cc, graos / 4, inteira_c);
    mostre("inteira", f, inteira);
    mostre("suave", f, suave);
    mostre("suave um nivel abaixo", c, suave_c);
    // The coarse level's own error, scaled as the counts are, cancels most of the fine one's:
    // the factor is that of the errors' peaks, one level down.
    Campo erro_c(c.u.size());
    for (std::size_t k = 0; k < erro_c.size(); k++)
        erro_c[k] = suave_c[k] - c.u[k];
    const double pico_c = *std::max_element(erro_c.begin(), erro_c.end());
    double pico = 0;
    for (std::size_t k = 0; k < suave.size(); k++)
        pico = std::max(pico, suave[k] - f.u[k]);
    Campo corrigida(suave.size());
    for (const double lambda : {0.5, 0.6, 0.7, 0.75, 0.8, 0.85, 0.9, 1.0, pico / (4 * pico_c)}) {
        for (std::int32_t i = 0; i < l; i++)
            for (std::int32_t j = 0; j < l; j++) {
                const std::size_t k = static_cast<std::size_t>(i) * static_cast<std::size_t>(l) +
                                      static_cast<std::size_t>(j);
                corrigida[k] = suave[k] - lambda * leia(erro_c, c.l, i, j);
            }
        char nome[64];
        std::snprintf(nome, sizeof nome, "corrigida %.3f", lambda);
        mostre(nome, f, corrigida);
    }
    return 0;
}
