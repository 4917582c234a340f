// A driven run's pile on its own cells, and one grain's avalanche on it in synchronous instants.
#include "run/pile.h"

#include "step/relax.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// A cell's threshold, and the grains it gives away when it topples.
std::int32_t limiar(const Monte &mt, std::int32_t i, std::int32_t j)
{
    return mt.borda == Borda::aberta ? 4 : grau(i, j, mt.m, mt.n);
}

void preencha_vivas(Tabuleiro tab, std::int32_t m, std::int32_t n, std::int32_t v)
{
    for (std::int32_t i = 0; i < m; i++)
        std::fill(tab[i], tab[i] + n, v);
}

void anote(std::vector<Trecho> &mudou, std::int32_t i, std::int32_t j0, std::int32_t j1)
{
    Trecho &t = mudou[static_cast<std::size_t>(i)];
    t = t.ini >= t.fim ? Trecho{j0, j1} : Trecho{std::min(t.ini, j0), std::max(t.fim, j1)};
}

// A new stamp for the cells listed in an instant; the board is cleared when they run out.
void novo_selo(Monte &mt)
{
    if (mt.selo == INT32_MAX) {
        preencha_vivas(mt.visto, mt.m, mt.n, 0);
        mt.selo = 0;
    }
    mt.selo++;
}

// Lists c for the next instant if it is unstable and not listed yet.
void liste(Monte &mt, std::int32_t i, std::int32_t j, std::vector<std::int64_t> &lista)
{
    std::int32_t &v = mt.visto[i][j];
    if (v == mt.selo)
        return;
    v = mt.selo;
    if (mt.tab[i][j] >= limiar(mt, i, j))
        lista.push_back(static_cast<std::int64_t>(i) * mt.n + j);
}

// Topples every listed cell once, all deciding on the state before the instant.
void tombe_listadas(Monte &mt, std::int32_t gota, std::int32_t instante, Avalanche &a)
{
    const std::int32_t m = mt.m;
    const std::int32_t n = mt.n;
    for (const std::int64_t c : mt.lista) {
        const auto i = static_cast<std::int32_t>(c / n);
        const auto j = static_cast<std::int32_t>(c % n);
        mt.tab[i][j] -= limiar(mt, i, j);
        if (mt.marca[i][j] != gota) {
            mt.marca[i][j] = gota;
            mt.inst[i][j] = instante;
            a.area++;
        }
    }
    for (const std::int64_t c : mt.lista) {
        const auto i = static_cast<std::int32_t>(c / n);
        const auto j = static_cast<std::int32_t>(c % n);
        if (i > 0)
            mt.tab[i - 1][j]++;
        if (j > 0)
            mt.tab[i][j - 1]++;
        if (i < m - 1)
            mt.tab[i + 1][j]++;
        if (j < n - 1)
            mt.tab[i][j + 1]++;
        anote(mt.mudou, i, std::max(j - 1, 0), std::min(j + 2, n));
        if (i > 0)
            anote(mt.mudou, i - 1, j, j + 1);
        if (i < m - 1)
            anote(mt.mudou, i + 1, j, j + 1);
    }
    a.espalhamentos += static_cast<std::int64_t>(mt.lista.size());
}

// The cells that may topple next: the ones that toppled and their neighbours.
void liste_seguintes(Monte &mt)
{
    novo_selo(mt);
    mt.proxima.clear();
    for (const std::int64_t c : mt.lista) {
        const auto i = static_cast<std::int32_t>(c / mt.n);
        const auto j = static_cast<std::int32_t>(c % mt.n);
        liste(mt, i, j, mt.proxima);
        if (i > 0)
            liste(mt, i - 1, j, mt.proxima);
        if (j > 0)
            liste(mt, i, j - 1, mt.proxima);
        if (i < mt.m - 1)
            liste(mt, i + 1, j, mt.proxima);
        if (j < mt.n - 1)
            liste(mt, i, j + 1, mt.proxima);
    }
    std::swap(mt.lista, mt.proxima);
}

void liste_o_comeco(Monte &mt, std::int32_t i, std::int32_t j)
{
    novo_selo(mt);
    mt.lista.clear();
    if (i >= 0) {
        liste(mt, i, j, mt.lista);
        anote(mt.mudou, i, j, j + 1);
        return;
    }
    for (std::int32_t a = 0; a < mt.m; a++)
        for (std::int32_t b = 0; b < mt.n; b++)
            liste(mt, a, b, mt.lista);
}

} // namespace

bool prepare_monte(Monte &mt, Tabuleiro tab, std::int32_t m, std::int32_t n)
{
    mt.tab = tab;
    mt.m = m;
    mt.n = n;
    mt.selo = 0;
    if (!aloque(mt.mem_marca, mt.marca, m, n) || !aloque(mt.mem_inst, mt.inst, m, n) ||
        !aloque(mt.mem_visto, mt.visto, m, n))
        return false;
    preencha_vivas(mt.marca, m, n, -1);
    try {
        // A cell is listed at most once an instant.
        const auto casas = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
        mt.mudou.assign(static_cast<std::size_t>(m), Trecho{0, n});
        mt.lista.reserve(casas);
        mt.proxima.reserve(casas);
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

Avalanche derrube(Monte &mt, std::int32_t gota, std::int32_t i, std::int32_t j, std::int32_t limite,
                  const volatile std::sig_atomic_t *parada)
{
    Avalanche a{0, 0, 0, 0, FimDaGota::limite};
    if (limite == 0)
        return a;
    liste_o_comeco(mt, i, j);
    const std::int64_t casas = static_cast<std::int64_t>(mt.m) * mt.n;
    for (;;) {
        if (acaba_antes_do_instante(a, parada))
            return a;
        a.instante++;
        if (mt.lista.empty()) {
            a.fim = FimDaGota::assentou;
            return a;
        }
        tombe_listadas(mt, gota, a.instante - 1, a);
        a.instantes++;
        if (acaba_depois_do_instante(a, casas, mt.borda, limite))
            return a;
        liste_seguintes(mt);
    }
}
