// A plain rendering of the program's formats, cell by cell through snprintf: the yardstick
// that the fast writers are checked and timed against. Not used by the program itself.
#pragma once

#include "board/board.h"

#include <cstdio>
#include <string>

namespace simples {

inline void acrescente(std::string &s, const char *formato, long long a, long long b = 0)
{
    char tmp[64];
    int k = std::snprintf(tmp, sizeof tmp, formato, a, b);
    s.append(tmp, static_cast<std::size_t>(k));
}

inline void regua(std::string &s, int tracos, int n)
{
    s += "    ";
    for (int j = 0; j < n; j++) {
        s += '+';
        s.append(static_cast<std::size_t>(tracos), '-');
    }
    s += "+\n";
}

inline std::string tabela(const Tabuleiro &tab, int m, int n)
{
    long long maior = n;
    long long menor = n;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            if (tab[i][j] > maior)
                maior = tab[i][j];
            else if (tab[i][j] < menor)
                menor = tab[i][j];
        }
    long long h = maior > -10 * menor ? maior : -10 * menor;
    int w = 0;
    for (; h != 0; h /= 10)
        w++;
    std::string s = "    ";
    for (int j = 0; j < n; j++)
        acrescente(s, "  %*lld ", w, j);
    s += '\n';
    for (int i = 0; i < m; i++) {
        regua(s, w + 2, n);
        acrescente(s, "%3lld ", i);
        for (int j = 0; j < n; j++)
            acrescente(s, "| %*lld ", w, tab[i][j]);
        s += "|\n";
    }
    regua(s, w + 2, n);
    return s;
}

// The gray formula in its written order, with the mean of a board of soma grains.
inline std::string imagem_com_soma(const Tabuleiro &tab, int m, int n, double soma)
{
    double media = soma / (static_cast<double>(n) * static_cast<double>(m));
    std::string s;
    acrescente(s, "P2\n%lld %lld\n255\n", n, m);
    for (int i = 0; i < m; i++) {
        for (int j = 0; j < n; j++) {
            long long v = tab[i][j];
            long long g = 0;
            if (!(media > 0)) {
                g = v > 0 ? 255 : 0;
            } else {
                double q = static_cast<double>(v * 255) / (media + media);
                g = q > 255 ? 255 : q < 0 ? 0 : static_cast<long long>(q);
            }
            acrescente(s, "%lld ", g);
        }
        s += '\n';
    }
    return s;
}

// The same with the board's own mean, the sum accumulated in a double.
inline std::string imagem(const Tabuleiro &tab, int m, int n)
{
    double soma = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            soma += static_cast<double>(tab[i][j]);
    return imagem_com_soma(tab, m, n, soma);
}

// The step as first written: scatter into a cleared board, cell by cell.
inline int passo(Tabuleiro t, Tabuleiro a, Tabuleiro novo, int m, int n, int instante, int &novas)
{
    novas = 0;
    int tombos = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            novo[i][j] = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            int g = (j > 0) + (i > 0) + (i < m - 1) + (j < n - 1);
            if (t[i][j] < g) {
                novo[i][j] += t[i][j];
                continue;
            }
            novo[i][j] += t[i][j] - g;
            tombos++;
            if (a[i][j] == -1) {
                novas++;
                a[i][j] = instante;
            }
            if (i > 0)
                novo[i - 1][j]++;
            if (j > 0)
                novo[i][j - 1]++;
            if (i < m - 1)
                novo[i + 1][j]++;
            if (j < n - 1)
                novo[i][j + 1]++;
        }
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            t[i][j] = novo[i][j];
    return tombos;
}

// The open border the same way: every threshold 4, one grain to each side; the grains given
// past the edge are lost.
inline int passo_aberto(Tabuleiro t, Tabuleiro a, Tabuleiro novo, int m, int n, int instante,
                        int &novas)
{
    novas = 0;
    int tombos = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            novo[i][j] = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++) {
            if (t[i][j] < 4) {
                novo[i][j] += t[i][j];
                continue;
            }
            novo[i][j] += t[i][j] - 4;
            tombos++;
            if (a[i][j] == -1) {
                novas++;
                a[i][j] = instante;
            }
            if (i > 0)
                novo[i - 1][j]++;
            if (j > 0)
                novo[i][j - 1]++;
            if (i < m - 1)
                novo[i + 1][j]++;
            if (j < n - 1)
                novo[i][j + 1]++;
        }
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            t[i][j] = novo[i][j];
    return tombos;
}

} // namespace simples
