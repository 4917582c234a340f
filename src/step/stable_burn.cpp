// The largest set of fired cells that can all be unfired once and leave the pile stable.
#include "step/stable_burn.h"

#include <algorithm>
#include <new>

namespace {

// The rows [i0, i1) and columns [j0, j1) that hold every cell with u > 0: the set lies there.
// Its cells are numbered in the box with one cell of margin all round (never in the set), rows
// first, so that a cell's neighbours are always at k - 1, k + 1, k - w and k + w.
struct Recorte {
    std::int32_t i0, i1, j0, j1;
    std::int64_t w() const { return j1 - j0 + 2; }
    std::int64_t casas() const { return (i1 - i0 + 2) * w(); }
    std::int64_t casa(std::int32_t i, std::int32_t j) const
    {
        return (i - i0 + 1) * w() + (j - j0 + 1);
    }
};

template <class V> struct Queima {
    Recorte cx;
    std::vector<std::uint8_t> dentro;   // 1: still in the set
    std::vector<std::uint8_t> vizinhos; // of a cell in the set: its neighbours in the set
    std::vector<V> graos;               // the board's, for the cells of the box
    std::vector<std::uint32_t> pilha;   // cells just taken out, their neighbours yet to hear
};

template <class V> Recorte caixa_dos_disparos(const MonteEstavel<V> &p)
{
    Recorte c{p.m, 0, p.n, 0};
    for (std::int32_t i = 0; i < p.m; i++) {
        const std::int64_t *u = p.u.data() + static_cast<std::int64_t>(i) * p.n;
        std::int32_t a = 0;
        while (a < p.n && u[a] <= 0)
            a++;
        if (a == p.n)
            continue;
        std::int32_t z = p.n;
        while (u[z - 1] <= 0)
            z--;
        c = {std::min(c.i0, i), i + 1, std::min(c.j0, a), std::max(c.j1, z)};
    }
    return c;
}

// A cell stays in the set while it holds fewer grains than it has neighbours there: then
// unfiring the whole set once gives it back its threshold less those neighbours, below it.
template <class V> void tire_se_preciso(Queima<V> &q, std::int64_t k)
{
    const auto c = static_cast<std::size_t>(k);
    if (q.dentro[c] != 0 && q.graos[c] >= static_cast<V>(q.vizinhos[c])) {
        q.dentro[c] = 0;
        q.pilha.push_back(static_cast<std::uint32_t>(k));
    }
}

// The box's cells with u > 0 (and, when antes is not null, in it: the same box) start in the
// set; the box's values are copied.
template <class V>
void copie_a_caixa(const MonteEstavel<V> &p, Queima<V> &q, const std::vector<std::uint8_t> *antes)
{
    const Recorte &c = q.cx;
    for (std::int32_t i = c.i0; i < c.i1; i++) {
        const std::int64_t g = static_cast<std::int64_t>(i) * p.n;
        const auto k = static_cast<std::size_t>(c.casa(i, c.j0));
        for (std::int32_t j = c.j0; j < c.j1; j++) {
            const std::size_t x = k + static_cast<std::size_t>(j - c.j0);
            q.dentro[x] = static_cast<std::uint8_t>(p.u[static_cast<std::size_t>(g + j)] > 0 &&
                                                    (antes == nullptr || (*antes)[x] != 0));
            q.graos[x] = p.v[static_cast<std::size_t>(g + j)];
        }
    }
}

template <class V>
void comece(const MonteEstavel<V> &p, Queima<V> &q, const std::vector<std::uint8_t> *antes)
{
    copie_a_caixa(p, q, antes);
    const Recorte &c = q.cx;
    const std::int64_t w = c.w();
    for (std::int32_t i = c.i0; i < c.i1; i++)
        for (std::int64_t k = c.casa(i, c.j0); k < c.casa(i, c.j1); k++) {
            const auto e = [&](std::int64_t x) { return q.dentro[static_cast<std::size_t>(x)]; };
            q.vizinhos[static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(e(k - w) + e(k + w) + e(k - 1) + e(k + 1));
        }
    for (std::int32_t i = c.i0; i < c.i1; i++)
        for (std::int64_t k = c.casa(i, c.j0); k < c.casa(i, c.j1); k++)
            tire_se_preciso(q, k);
}

// Each cell taken out leaves its neighbours one neighbour fewer in the set.
template <class V> bool espalhe_a_queima(Queima<V> &q, const volatile std::sig_atomic_t *parada)
{
    const std::int64_t w = q.cx.w();
    const auto ouve = [&q](std::int64_t d) {
        const auto c = static_cast<std::size_t>(d);
        if (q.dentro[c] != 0) {
            q.vizinhos[c]--;
            tire_se_preciso(q, d);
        }
    };
    for (std::int64_t vez = 1; !q.pilha.empty(); vez++) {
        if ((vez & 0xfffff) == 0 && parada != nullptr && *parada != 0)
            return false;
        const std::int64_t k = q.pilha.back();
        q.pilha.pop_back();
        ouve(k - w);
        ouve(k + w);
        ouve(k - 1);
        ouve(k + 1);
    }
    return true;
}

// Unfires row i's cells of the set; returns how many, and the columns [a, z) they span.
template <class V>
std::int64_t desfaca_linha(MonteEstavel<V> &p, const Queima<V> &q, std::int32_t i, Trecho &t)
{
    const Recorte &c = q.cx;
    const std::uint8_t *d = q.dentro.data() + c.casa(i, c.j0);
    V *v = p.linha(i);
    std::int64_t *u = p.contas(i);
    std::int64_t tamanho = 0;
    for (std::int32_t j = c.j0; j < c.j1; j++) {
        if (d[j - c.j0] == 0)
            continue;
        tamanho++;
        u[j]--;
        v[j] += static_cast<V>(limiar(p, i, j));
        if (j > 0)
            v[j - 1]--;
        if (j < p.n - 1)
            v[j + 1]--;
        if (i > 0)
            p.linha(i - 1)[j]--;
        if (i < p.m - 1)
            p.linha(i + 1)[j]--;
        t = junte(t, std::max(j - 1, 0), std::min(j + 2, p.n));
    }
    return tamanho;
}

// Unfires every cell of the set once; the rows about it may now hold cells below 0.
template <class V> std::int64_t desfaca(MonteEstavel<V> &p, const Queima<V> &q)
{
    std::int64_t tamanho = 0;
    for (std::int32_t i = q.cx.i0; i < q.cx.i1; i++) {
        Trecho t{p.n, 0};
        tamanho += desfaca_linha(p, q, i, t);
        if (vazio(t))
            continue;
        for (std::int32_t r = std::max(i - 1, 0); r <= std::min(i + 1, p.m - 1); r++) {
            Trecho &s = p.sujo[static_cast<std::size_t>(r)];
            s = junte(s, t.ini, t.fim);
        }
    }
    return tamanho;
}

// The set's own box, its cells marked there, into u.
template <class V> void guarde(const Queima<V> &q, UltimaQueima &u)
{
    const Recorte &c = q.cx;
    Recorte a{c.i1, c.i0, c.j1, c.j0};
    for (std::int32_t i = c.i0; i < c.i1; i++)
        for (std::int32_t j = c.j0; j < c.j1; j++)
            if (q.dentro[static_cast<std::size_t>(c.casa(i, j))] != 0)
                a = {std::min(a.i0, i), std::max(a.i1, i + 1), std::min(a.j0, j),
                     std::max(a.j1, j + 1)};
    u.dentro.assign(static_cast<std::size_t>(a.casas()), 0);
    for (std::int32_t i = a.i0; i < a.i1; i++)
        for (std::int32_t j = a.j0; j < a.j1; j++)
            u.dentro[static_cast<std::size_t>(a.casa(i, j))] =
                q.dentro[static_cast<std::size_t>(c.casa(i, j))];
    u.i0 = a.i0;
    u.i1 = a.i1;
    u.j0 = a.j0;
    u.j1 = a.j1;
}

// The largest set inside cx (and antes, when not null) unfired, kept in u; -1 on a stop or
// when the memory cannot be had (then nothing changed).
template <class V>
std::int64_t queime_na_caixa(MonteEstavel<V> &p, const volatile std::sig_atomic_t *parada,
                             Recorte cx, const std::vector<std::uint8_t> *antes, UltimaQueima &u)
{
    Queima<V> q;
    q.cx = cx;
    std::int64_t tamanho = 0;
    try {
        q.dentro.assign(static_cast<std::size_t>(q.cx.casas()), 0);
        q.vizinhos.assign(static_cast<std::size_t>(q.cx.casas()), 0);
        q.graos.assign(static_cast<std::size_t>(q.cx.casas()), V{0});
        comece(p, q, antes);
        if (!espalhe_a_queima(q, parada))
            return -1;
        tamanho = desfaca(p, q);
        if (tamanho > 0)
            guarde(q, u);
    } catch (const std::bad_alloc &) {
        if (tamanho == 0)
            return -1;
        u.dentro.clear(); // unfired, but not kept: the next search is of every fired cell
    }
    return tamanho;
}

} // namespace

template <class V>
std::int64_t queime_a_partir_de(MonteEstavel<V> &p, const volatile std::sig_atomic_t *parada,
                                UltimaQueima &ultima)
{
    if (!ultima.dentro.empty()) {
        const std::vector<std::uint8_t> antes = std::move(ultima.dentro);
        ultima.dentro.clear();
        const std::int64_t t = queime_na_caixa(
            p, parada, {ultima.i0, ultima.i1, ultima.j0, ultima.j1}, &antes, ultima);
        if (t != 0)
            return t;
    }
    const Recorte cx = caixa_dos_disparos(p);
    if (cx.i0 >= cx.i1)
        return 0;
    return queime_na_caixa(p, parada, cx, nullptr, ultima);
}

template <class V> std::int64_t queime(MonteEstavel<V> &p, const volatile std::sig_atomic_t *parada)
{
    UltimaQueima nenhuma;
    return queime_a_partir_de(p, parada, nenhuma);
}

template std::int64_t queime(MonteEstavel<std::int32_t> &, const volatile std::sig_atomic_t *);
template std::int64_t queime(MonteEstavel<std::int64_t> &, const volatile std::sig_atomic_t *);
template std::int64_t queime_a_partir_de(MonteEstavel<std::int32_t> &,
                                         const volatile std::sig_atomic_t *, UltimaQueima &);
template std::int64_t queime_a_partir_de(MonteEstavel<std::int64_t> &,
                                         const volatile std::sig_atomic_t *, UltimaQueima &);
