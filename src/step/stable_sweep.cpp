// Sweeps of the stable pile's search: rows fired in place, bands of rows one thread each.
#include "step/stable_sweep.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

// The threshold of the inner columns of row i (4 on the open border).
template <class V> std::int32_t limiar_do_meio(const Monte<V> &p, std::int32_t i)
{
    if (p.borda == Borda::aberta)
        return 4;
    return static_cast<std::int32_t>(i > 0) + static_cast<std::int32_t>(i < p.m - 1) + 2;
}

// Firings of the cells [a, z) of a row, floor(v / D), none below D: a constant divisor, which
// the compiler turns into shifts or a multiplication and vectorises.
template <class V, std::int32_t D> void quocientes(const V *v, V *k, std::int32_t a, std::int32_t z)
{
    for (std::int32_t j = a; j < z; j++)
        k[j] = std::max(v[j], V{0}) / V{D};
}

template <class V>
void quocientes_por(std::int32_t d, const V *v, V *k, std::int32_t a, std::int32_t z)
{
    switch (d) {
    case 2: quocientes<V, 2>(v, k, a, z); return;
    case 3: quocientes<V, 3>(v, k, a, z); return;
    default: quocientes<V, 4>(v, k, a, z); return;
    }
}

// Unfirings of the cells [a, z) of a row: back to 0 .. D - 1 from below 0, at most u times.
template <class V>
void retornos(const V *v, const std::int64_t *u, V *k, std::int32_t d, std::int32_t a,
              std::int32_t z)
{
    for (std::int32_t j = a; j < z; j++) {
        const std::int64_t falta = std::max<std::int64_t>(-static_cast<std::int64_t>(v[j]), 0);
        k[j] = static_cast<V>(std::min(u[j], (falta + d - 1) / d));
    }
}

// The end columns of a row on the closed border (or of one column) have other thresholds.
struct Pontas {
    std::int32_t j[2];
    std::int32_t quantas;
};

Pontas pontas(std::int32_t n)
{
    return n > 1 ? Pontas{{0, n - 1}, 2} : Pontas{{0, 0}, 1};
}

// [a, z) narrowed to the cells with k != 0; empty when none.
template <class V> Trecho aperte(const V *k, std::int32_t a, std::int32_t z)
{
    while (a < z && k[a] == 0)
        a++;
    while (z > a && k[z - 1] == 0)
        z--;
    return {a, z};
}

// The k of row i's firings (sinal +1) or unfirings (-1) given to row alvo.
template <class V>
void entregue(Monte<V> &p, std::int32_t alvo, const V *k, Trecho t, std::int32_t sinal)
{
    if (alvo < 0 || alvo >= p.m)
        return;
    V *w = p.linha(alvo);
    if (sinal > 0)
        for (std::int32_t j = t.ini; j < t.fim; j++)
            w[j] += k[j];
    else
        for (std::int32_t j = t.ini; j < t.fim; j++)
            w[j] -= k[j];
    auto &s = p.sujo[static_cast<std::size_t>(alvo)];
    s = junte(s, t.ini, t.fim);
}

// Row i after its own firings (sinal +1) or unfirings (-1) k over t: each cell gives or takes
// back one grain per firing to each neighbour in the row, its threshold from itself.
template <class V>
std::int64_t aplique(Monte<V> &p, std::int32_t i, const V *k, Trecho t, std::int32_t sinal)
{
    V *v = p.linha(i);
    std::int64_t *u = p.contas(i);
    const auto d = static_cast<V>(limiar_do_meio(p, i));
    const std::int32_t b0 = std::max(t.ini - 1, 0);
    const std::int32_t b1 = std::min(t.fim + 1, p.n);
    std::int64_t soma = 0;
    if (sinal > 0) {
        for (std::int32_t j = b0; j < b1; j++)
            v[j] += k[j - 1] + k[j + 1] - d * k[j];
        for (std::int32_t j = t.ini; j < t.fim; j++) {
            u[j] += k[j];
            soma += k[j];
        }
    } else {
        for (std::int32_t j = b0; j < b1; j++)
            v[j] -= k[j - 1] + k[j + 1] - d * k[j];
        for (std::int32_t j = t.ini; j < t.fim; j++) {
            u[j] -= k[j];
            soma += k[j];
        }
    }
    const Pontas e = pontas(p.n);
    for (std::int32_t q = 0; q < e.quantas; q++) { // their threshold is not d
        const std::int32_t j = e.j[q];
        if (j >= t.ini && j < t.fim)
            v[j] += static_cast<V>(sinal * (d - limiar(p, i, j))) * k[j];
    }
    auto &s = p.sujo[static_cast<std::size_t>(i)];
    s = junte(s, b0, b1);
    return soma;
}

// A band's thread: its rows, and the firings of the row at hand (zero outside its use, with
// one cell of padding each side).
struct Faixa {
    std::int32_t lo, hi;
    std::int64_t disparos; // of the sweep under way
    std::int64_t novas;    // cells fired for the first time in it (closed border)
};

template <class V> struct Buffer {
    std::vector<V> k;
    V *meio() { return k.data() + 1; }
};

// Marks the cells of t fired for the first time; returns how many.
template <class V> std::int64_t marque(Monte<V> &p, std::int32_t i, const V *k, Trecho t)
{
    if (p.tocou.empty())
        return 0;
    std::uint8_t *mc = p.tocou.data() + static_cast<std::int64_t>(i) * p.n;
    std::int64_t novas = 0;
    for (std::int32_t j = t.ini; j < t.fim; j++) {
        const bool nova = k[j] > 0 && mc[j] == 0;
        novas += static_cast<std::int64_t>(nova);
        mc[j] = static_cast<std::uint8_t>(mc[j] | static_cast<std::uint8_t>(k[j] > 0));
    }
    return novas;
}

// The firings (sinal +1) or unfirings (-1) of row i's dirty columns into k; returns the
// columns that have some.
template <class V> Trecho calcule(Monte<V> &p, std::int32_t i, V *k, std::int32_t sinal)
{
    const Trecho s = p.sujo[static_cast<std::size_t>(i)];
    p.sujo[static_cast<std::size_t>(i)] = {p.n, 0};
    const V *v = p.linha(i);
    const std::int32_t d = limiar_do_meio(p, i);
    const std::int32_t a = std::max(s.ini, 1);
    const std::int32_t z = std::min(s.fim, p.n - 1);
    if (sinal > 0)
        quocientes_por(d, v, k, a, z);
    else
        retornos(v, p.contas(i), k, d, a, z);
    const Pontas e = pontas(p.n);
    for (std::int32_t q = 0; q < e.quantas; q++) {
        const std::int32_t j = e.j[q];
        if (j < s.ini || j >= s.fim)
            continue;
        // Only one cell alone on the closed border has threshold 0, and it never comes here.
        const std::int32_t l = std::max(limiar(p, i, j), 1);
        if (sinal > 0)
            k[j] = v[j] >= l ? static_cast<V>(v[j] / l) : V{0};
        else
            retornos(v, p.contas(i), k, l, j, j + 1);
    }
    return aperte(k, s.ini, s.fim);
}

template <class V>
void linha_da_faixa(Monte<V> &p, Faixa &f, Buffer<V> &b, std::int32_t i, std::int32_t sinal)
{
    if (vazio(p.sujo[static_cast<std::size_t>(i)]))
        return;
    V *k = b.meio();
    const Trecho t = calcule(p, i, k, sinal);
    if (vazio(t))
        return;
    if (sinal > 0)
        f.novas += marque(p, i, k, t);
    f.disparos += aplique(p, i, k, t, sinal);
    entregue(p, i - 1, k, t, sinal);
    entregue(p, i + 1, k, t, sinal);
    std::fill(k + t.ini, k + t.fim, V{0});
}

// The state the threads share in a run of sweeps.
template <class V> struct Varrendo {
    Monte<V> *p;
    std::vector<Faixa> faixas;
    const volatile std::sig_atomic_t *parada;
    std::int64_t teto;
    std::int32_t sinal;
    std::int64_t tocadas; // closed border, topplings: cells fired so far
    Varredura r;
    bool fim;
};

// The sweep's accounting, by the last thread to finish it.
template <class V> void balanco(Varrendo<V> &s)
{
    std::int64_t feitos = 0;
    for (Faixa &f : s.faixas) {
        feitos += f.disparos;
        s.tocadas += f.novas;
        f.disparos = f.novas = 0;
    }
    s.r.disparos += feitos;
    s.r.todas = s.sinal > 0 && !s.p->tocou.empty() && s.tocadas == s.p->casas();
    s.r.parou = s.parada != nullptr && *s.parada != 0;
    s.r.estouro = s.r.disparos > s.teto;
    s.fim = feitos == 0 || s.r.todas || s.r.parou || s.r.estouro;
}

// Rows lo + 1 .. hi - 2 of a band touch only the band's own rows, so every band sweeps them at
// once, several times between two meetings of the threads (which cost more than a sweep of a
// small band; any order of legal firings ends in the same pile); then each band's last row,
// then each band's first (three rows or more a band keeps those apart).
constexpr std::int32_t VOLTAS = 4;

template <class V> void varra_o_meio(Varrendo<V> &s, Faixa &f, Buffer<V> &buf)
{
    for (std::int32_t k = 0; k < VOLTAS; k++) {
        const std::int64_t antes = f.disparos;
        if ((k & 1) == 0)
            for (std::int32_t i = f.lo + 1; i < f.hi - 1; i++)
                linha_da_faixa(*s.p, f, buf, i, s.sinal);
        else
            for (std::int32_t i = f.hi - 2; i > f.lo; i--)
                linha_da_faixa(*s.p, f, buf, i, s.sinal);
        if (f.disparos == antes)
            return;
    }
}

template <class V> void varra_faixa(Varrendo<V> &s, std::size_t b, Barreira &bar)
{
    Faixa &f = s.faixas[b];
    Buffer<V> buf{std::vector<V>(static_cast<std::size_t>(s.p->n) + 2, V{0})};
    for (;;) {
        varra_o_meio(s, f, buf);
        espere(bar, nullptr);
        if (f.hi - 1 > f.lo)
            linha_da_faixa(*s.p, f, buf, f.hi - 1, s.sinal);
        espere(bar, nullptr);
        linha_da_faixa(*s.p, f, buf, f.lo, s.sinal);
        espere(bar, [&s] { balanco(s); });
        if (s.fim)
            return;
    }
}

// Bands of at least 128 rows (three would do) and 64 K cells: fewer threads on small boards.
std::int32_t faixas_para(std::int32_t t, std::int32_t m, std::int32_t n)
{
    const std::int64_t por_casas = static_cast<std::int64_t>(m) * n / 65536;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::min<std::int64_t>(m / 128, por_casas), 1, std::max(t, 1)));
}

template <class V>
Varredura varra(Monte<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada,
                std::int64_t teto, std::int32_t sinal)
{
    const std::int32_t t = faixas_para(equipe.tamanho, p.m, p.n);
    Varrendo<V> s{&p, {}, parada, teto, sinal, 0, {0, false, false, false}, false};
    if (sinal > 0 && !p.tocou.empty())
        for (const std::uint8_t c : p.tocou)
            s.tocadas += c;
    for (std::int32_t b = 0; b < t; b++)
        s.faixas.push_back({static_cast<std::int32_t>(static_cast<std::int64_t>(p.m) * b / t),
                            static_cast<std::int32_t>(static_cast<std::int64_t>(p.m) * (b + 1) / t),
                            0, 0});
    Barreira bar;
    prepare_barreira(bar, t);
    rode_na_equipe(equipe, [&](std::int32_t k) {
        if (k < t)
            varra_faixa(s, static_cast<std::size_t>(k), bar);
    });
    return s.r;
}

} // namespace

template <class V> bool aloque_monte(Monte<V> &p, std::int32_t m, std::int32_t n, Borda borda)
{
    p.m = m;
    p.n = n;
    p.borda = borda;
    const auto casas = static_cast<std::size_t>(p.casas());
    try {
        p.v.assign(casas, V{0});
        p.u.assign(casas, 0);
        p.sujo.assign(static_cast<std::size_t>(m), Trecho{0, n});
        if (borda == Borda::fechada)
            p.tocou.assign(casas, 0);
    } catch (const std::bad_alloc &) {
        p = Monte<V>{};
        return false;
    }
    return true;
}

template <class V> void suje_tudo(Monte<V> &p)
{
    std::fill(p.sujo.begin(), p.sujo.end(), Trecho{0, p.n});
}

template <class V>
Varredura suba(Monte<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada,
               std::int64_t teto)
{
    return varra(p, equipe, parada, teto, 1);
}

template <class V>
Varredura desca(Monte<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada)
{
    return varra(p, equipe, parada, std::numeric_limits<std::int64_t>::max(), -1);
}

template bool aloque_monte(Monte<std::int32_t> &, std::int32_t, std::int32_t, Borda);
template bool aloque_monte(Monte<std::int64_t> &, std::int32_t, std::int32_t, Borda);
template void suje_tudo(Monte<std::int32_t> &);
template void suje_tudo(Monte<std::int64_t> &);
template Varredura suba(Monte<std::int32_t> &, Equipe &, const volatile std::sig_atomic_t *,
                        std::int64_t);
template Varredura suba(Monte<std::int64_t> &, Equipe &, const volatile std::sig_atomic_t *,
                        std::int64_t);
template Varredura desca(Monte<std::int32_t> &, Equipe &, const volatile std::sig_atomic_t *);
template Varredura desca(Monte<std::int64_t> &, Equipe &, const volatile std::sig_atomic_t *);
