// Small helpers shared by the unit tests.
#pragma once

#include "board/board.h"
#include "text/report.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>

// What f writes on a stream, as a string.
inline std::string capture(const std::function<void(std::FILE *)> &f)
{
    char *buf = nullptr;
    std::size_t tam = 0;
    std::FILE *s = open_memstream(&buf, &tam);
    f(s);
    std::fclose(s);
    std::string r(buf, tam);
    std::free(buf);
    return r;
}

// What f writes into a console on a stream, as a string.
inline std::string capture_console(const std::function<void(Console &)> &f)
{
    return capture([&](std::FILE *s) {
        static Console con; // 128 KB: not on the stack
        prepare_console(con, s, nullptr);
        f(con);
        feche_saida(con);
    });
}

// A board whose live area is filled row by row from the list; the rest holds junk that no
// operation may read.
inline void preencha(Casas &t, int m, int n, std::initializer_list<std::int32_t> valores)
{
    for (auto &linha : t)
        for (auto &c : linha)
            c = 987654321;
    auto it = valores.begin();
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            t[i][j] = it != valores.end() ? *it++ : 0;
}

// Random cells of every magnitude: small counts, wide values, negatives and the extremes.
inline std::int32_t valor_sorteado(std::mt19937 &r)
{
    switch (r() % 8) {
    case 0: return static_cast<std::int32_t>(r());
    case 1: return -static_cast<std::int32_t>(r() % 100);
    case 2: return static_cast<std::int32_t>(r() % 100000);
    case 3: return r() % 2 ? INT32_MAX : INT32_MIN;
    default: return static_cast<std::int32_t>(r() % 5);
    }
}

inline void sorteie(Casas &t, std::mt19937 &r, int m, int n, int largura)
{
    for (int i = 0; i < DIM_MAX; i++)
        for (int j = 0; j < DIM_MAX; j++)
            t[i][j] = i < m && j < n
                          ? (largura == 0 ? static_cast<std::int32_t>(r() % 4) : valor_sorteado(r))
                          : static_cast<std::int32_t>(r());
}

// "" when a == b, else where they first differ with a little of both around it: the texts of
// whole runs are too long for a diff of the two.
inline std::string onde_difere(const std::string &a, const std::string &b)
{
    std::size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k])
        k++;
    if (k == a.size() && k == b.size())
        return "";
    const std::size_t ini = k > 80 ? k - 80 : 0;
    return "byte " + std::to_string(k) + ":\n[" + a.substr(ini, 160) + "]\n[" + b.substr(ini, 160) +
           "]";
}

// A pile to run to its end: grains dropped on a few cells of an empty board, now and then a
// negative or a wide cell or a low background, so that the region of topplings grows, moves
// and shrinks, rows stop changing, and the table's width moves.
inline void pilha_sorteada(Casas &t, std::mt19937 &r, int m, int n)
{
    auto ate = [&r](int k) { return static_cast<int>(r() % static_cast<std::uint32_t>(k)); };
    preencha(t, m, n, {});
    for (int k = 0, fontes = 1 + ate(3); k < fontes; k++)
        t[ate(m)][ate(n)] += ate(6 * m * n + 8);
    if (ate(3) == 0)
        t[ate(m)][ate(n)] = ate(2) == 0 ? -ate(2000) : 100000 + ate(1000000);
    if (ate(4) == 0)
        for (int i = 0; i < m; i++)
            for (int j = 0; j < n; j++)
                t[i][j] += ate(3);
}
