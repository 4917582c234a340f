// The largest set of fired cells that can all be unfired once and leave the pile stable.
#include "step/stable_sweep.h"

#include <new>

namespace {

// Cells by their index in the board, rows first; neighbours looked up by index.
struct Queima {
    std::vector<std::uint8_t> dentro;   // 1: still in the set
    std::vector<std::uint8_t> vizinhos; // of a cell in the set: its neighbours in the set
    std::vector<std::uint32_t> pilha;   // cells just taken out, their neighbours yet to hear
};

template <class F> void para_vizinhos(std::int64_t c, std::int32_t m, std::int32_t n, F f)
{
    const std::int64_t i = c / n;
    const std::int64_t j = c % n;
    if (i > 0)
        f(c - n);
    if (i < m - 1)
        f(c + n);
    if (j > 0)
        f(c - 1);
    if (j < n - 1)
        f(c + 1);
}

// A cell stays in the set while it holds fewer grains than it has neighbours there: then
// unfiring the whole set once gives it back its threshold less those neighbours, below it.
template <class V> void tire_se_preciso(Monte<V> &p, Queima &q, std::int64_t c)
{
    const auto k = static_cast<std::size_t>(c);
    if (q.dentro[k] != 0 && p.v[k] >= static_cast<V>(q.vizinhos[k])) {
        q.dentro[k] = 0;
        q.pilha.push_back(static_cast<std::uint32_t>(c));
    }
}

template <class V> void comece(Monte<V> &p, Queima &q)
{
    const std::int64_t casas = p.casas();
    for (std::int64_t c = 0; c < casas; c++)
        q.dentro[static_cast<std::size_t>(c)] =
            static_cast<std::uint8_t>(p.u[static_cast<std::size_t>(c)] > 0);
    for (std::int64_t c = 0; c < casas; c++) {
        if (q.dentro[static_cast<std::size_t>(c)] == 0)
            continue;
        std::uint8_t k = 0;
        para_vizinhos(c, p.m, p.n, [&](std::int64_t d) {
            k = static_cast<std::uint8_t>(k + q.dentro[static_cast<std::size_t>(d)]);
        });
        q.vizinhos[static_cast<std::size_t>(c)] = k;
    }
    for (std::int64_t c = 0; c < casas; c++)
        tire_se_preciso(p, q, c);
}

// Each cell taken out leaves its neighbours one neighbour fewer in the set.
template <class V>
bool espalhe_a_queima(Monte<V> &p, Queima &q, const volatile std::sig_atomic_t *parada)
{
    for (std::int64_t vez = 1; !q.pilha.empty(); vez++) {
        if ((vez & 0xfffff) == 0 && parada != nullptr && *parada != 0)
            return false;
        const std::int64_t c = q.pilha.back();
        q.pilha.pop_back();
        para_vizinhos(c, p.m, p.n, [&](std::int64_t d) {
            const auto k = static_cast<std::size_t>(d);
            if (q.dentro[k] != 0) {
                q.vizinhos[k]--;
                tire_se_preciso(p, q, d);
            }
        });
    }
    return true;
}

// Unfires every cell of the set once.
template <class V> std::int64_t desfaca(Monte<V> &p, const Queima &q)
{
    std::int64_t tamanho = 0;
    const std::int64_t casas = p.casas();
    for (std::int64_t c = 0; c < casas; c++) {
        const auto k = static_cast<std::size_t>(c);
        if (q.dentro[k] == 0)
            continue;
        tamanho++;
        p.u[k]--;
        p.v[k] += static_cast<V>(
            limiar(p, static_cast<std::int32_t>(c / p.n), static_cast<std::int32_t>(c % p.n)));
        para_vizinhos(c, p.m, p.n, [&](std::int64_t d) { p.v[static_cast<std::size_t>(d)]--; });
    }
    return tamanho;
}

} // namespace

template <class V> std::int64_t queime(Monte<V> &p, const volatile std::sig_atomic_t *parada)
{
    Queima q;
    try {
        q.dentro.assign(static_cast<std::size_t>(p.casas()), 0);
        q.vizinhos.assign(static_cast<std::size_t>(p.casas()), 0);
        comece(p, q);
        if (!espalhe_a_queima(p, q, parada))
            return -1;
    } catch (const std::bad_alloc &) {
        return -1;
    }
    const std::int64_t tamanho = desfaca(p, q);
    if (tamanho > 0)
        suje_tudo(p);
    return tamanho;
}

template std::int64_t queime(Monte<std::int32_t> &, const volatile std::sig_atomic_t *);
template std::int64_t queime(Monte<std::int64_t> &, const volatile std::sig_atomic_t *);
