// A plain rendering of piles fed grain by grain and of the cycle a pile falls into: whole-board
// synchronous steps, a grain's avalanche run to its end, every configuration of a cycle search
// kept in a map. The yardstick the driven run, its blocks and Brent's search are checked
// against. Not used by the program itself.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace simples {

struct Monte {
    int m, n;
    std::vector<std::int32_t> v; // row by row
    std::int32_t &at(int i, int j) { return v[static_cast<std::size_t>(i * n + j)]; }
};

inline int grau_de(int i, int j, int m, int n)
{
    return (i > 0) + (j > 0) + (i < m - 1) + (j < n - 1);
}

// One synchronous step; returns the topplings and marks the cells that toppled.
inline long long passo(Monte &p, std::vector<char> &tombou)
{
    Monte q = p;
    long long t = 0;
    for (int i = 0; i < p.m; i++)
        for (int j = 0; j < p.n; j++) {
            const int g = grau_de(i, j, p.m, p.n);
            if (p.at(i, j) < g)
                continue;
            t++;
            tombou[static_cast<std::size_t>(i * p.n + j)] = 1;
            q.at(i, j) -= g;
            if (i > 0)
                q.at(i - 1, j)++;
            if (j > 0)
                q.at(i, j - 1)++;
            if (i < p.m - 1)
                q.at(i + 1, j)++;
            if (j < p.n - 1)
                q.at(i, j + 1)++;
        }
    p = q;
    return t;
}

struct Gota {
    long long espalhamentos = 0;
    int instantes = 0; // with topplings
    long long area = 0;
    bool assentou = false;
};

// Runs the pile to its end as the run does: stable, or every cell toppled.
inline Gota assente(Monte &p)
{
    Gota g;
    std::vector<char> tombou(p.v.size(), 0);
    for (;;) {
        const long long t = passo(p, tombou);
        g.area = 0;
        for (char c : tombou)
            g.area += c;
        if (t == 0) {
            g.assentou = true;
            return g;
        }
        g.espalhamentos += t;
        g.instantes++;
        if (g.area == static_cast<long long>(p.v.size()))
            return g;
    }
}

// The first grain on (i, j) after which the pile never settles; p is left as that grain's
// run begins (the settled pile and the grain on it), espalhamentos those of the grains before.
inline long long limiar(Monte &p, int i, int j, long long &espalhamentos)
{
    espalhamentos = 0;
    for (long long k = 1;; k++) {
        p.at(i, j)++;
        Monte antes = p;
        const Gota g = assente(p);
        if (!g.assentou) {
            p = antes;
            return k;
        }
        espalhamentos += g.espalhamentos;
    }
}

struct Ciclo {
    long long transiente, periodo;
};

// From the configuration p at instant 0: every configuration kept until one repeats.
inline Ciclo ciclo(Monte p)
{
    std::map<std::vector<std::int32_t>, long long> vistas;
    std::vector<char> tombou(p.v.size(), 0);
    for (long long t = 0;; t++) {
        const auto [it, nova] = vistas.emplace(p.v, t);
        if (!nova)
            return {it->second, t - it->second};
        passo(p, tombou);
    }
}

} // namespace simples
