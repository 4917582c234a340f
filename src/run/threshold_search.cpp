// The threshold of -G 0 on one cell: from the class of the pile, else by blocks of grains bisected.
#include "run/threshold_search.h"

#include "step/threshold.h"

#include <algorithm>

namespace {

std::int64_t positivos_de(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    std::int64_t positivos = 0;
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            positivos += std::max(tab[i][j], 0);
    return positivos;
}

// The positive part of a pile never grows past what it held and the grains added; the
// relaxation wants twice any value to fit a cell.
constexpr std::int64_t POSITIVOS_MAX = INT32_MAX / 2;

} // namespace

bool cabe_em_blocos(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    // A settled pile holds at most 3 grains a cell; the grains go on in pieces that keep the
    // positive part within POSITIVOS_MAX (many of them where negative cells take grains),
    // each of at least 2 x edges - cells + 1 grains when this holds.
    const std::int64_t casas = static_cast<std::int64_t>(m) * n;
    const std::int64_t arestas = 2 * casas - m - n;
    return positivos_de(tab, m, n) + 2 * arestas - casas + 1 <= POSITIVOS_MAX;
}

bool reserve_blocos(Monte &mt)
{
    return aloque(mt.mem_copia, mt.copia, mt.m, mt.n) &&
           aloque(mt.mem_copia_marca, mt.copia_marca, mt.m, mt.n);
}

namespace {

void guarde(Monte &mt)
{
    copie_matriz(mt.tab, mt.copia, mt.m, mt.n);
    copie_matriz(mt.marca, mt.copia_marca, mt.m, mt.n);
}

void volte(Monte &mt)
{
    copie_matriz(mt.copia, mt.tab, mt.m, mt.n);
    copie_matriz(mt.copia_marca, mt.marca, mt.m, mt.n);
}

// Grains from feitas up to alvo on (i, j), in pieces each settled before the next (the same
// pile: any order of topplings ends in it); false when one never settles or a stop came.
// Each piece marks its topplings with the grain count it reaches, new to the marks.
bool assente_ate(Monte &mt, std::int32_t i, std::int32_t j, std::int64_t feitas, std::int64_t alvo,
                 Equipe &equipe, const volatile std::sig_atomic_t *parada, Limiar &r)
{
    const std::int64_t casas = static_cast<std::int64_t>(mt.m) * mt.n;
    std::int64_t espalhamentos = 0;
    while (feitas < alvo) {
        const std::int64_t teto = POSITIVOS_MAX - positivos_de(mt.tab, mt.m, mt.n);
        const std::int64_t bloco = std::min(alvo - feitas, std::max<std::int64_t>(teto, 1));
        feitas += bloco;
        mt.tab[i][j] += static_cast<std::int32_t>(bloco);
        const Relaxacao x = relaxe(mt.tab, mt.marca, static_cast<std::int32_t>(feitas), mt.m, mt.n,
                                   equipe, parada, bloco * 32 < casas);
        r.parada = x.parada;
        if (!x.assentou)
            return false;
        espalhamentos += x.espalhamentos;
    }
    r.espalhamentos += espalhamentos;
    return true;
}

// Grains lo settle for sure, hi never: a pile of fewer grains than the board has edges always
// settles; one of more than 2 x edges - cells never does.
struct Entre {
    std::int64_t lo, hi;
};

Entre limites_do_limiar(const Monte &mt)
{
    const std::int64_t casas = static_cast<std::int64_t>(mt.m) * mt.n;
    const std::int64_t arestas = 2 * casas - mt.m - mt.n;
    const std::int64_t total = total_matriz(mt.tab, mt.m, mt.n);
    const std::int64_t lo = std::max<std::int64_t>(0, arestas - 1 - total);
    return {lo, std::max<std::int64_t>(lo + 1, 2 * arestas - casas + 1 - total)};
}

// Halves the bracket, always from the pile of lo grains, settled and kept, until hi is next to
// it; r.gota stays 0 on a stop.
void bisseccione(Monte &mt, std::int32_t i, std::int32_t j, Entre e, Equipe &equipe,
                 const volatile std::sig_atomic_t *parada, std::int64_t &assentadas, Limiar &r)
{
    while (e.hi - e.lo > 1) {
        const std::int64_t meio = e.lo + (e.hi - e.lo) / 2;
        if (assente_ate(mt, i, j, e.lo, meio, equipe, parada, r)) {
            e.lo = assentadas = meio;
            guarde(mt);
            continue;
        }
        volte(mt);
        if (r.parada)
            return;
        e.hi = meio;
    }
    r.gota = e.hi;
}

// The search in blocks of grains on the pile's own cells, where the class's was not made.
Limiar ache_em_blocos(Monte &mt, std::int32_t i, std::int32_t j, Entre e, Equipe &equipe,
                      const volatile std::sig_atomic_t *parada, std::int64_t &assentadas)
{
    Limiar r{0, 0, false};
    if (!reserve_blocos(mt)) {
        r.gota = -1;
        return r;
    }
    guarde(mt); // a stop in the first block goes back to the pile read
    if (e.lo > 0 && !assente_ate(mt, i, j, 0, e.lo, equipe, parada, r)) {
        volte(mt); // only a stop: lo grains always settle
        return r;
    }
    assentadas = e.lo;
    guarde(mt);
    bisseccione(mt, i, j, e, equipe, parada, assentadas, r);
    return r;
}

} // namespace

Limiar ache_limiar(Monte &mt, std::int32_t i, std::int32_t j, Equipe &equipe,
                   const volatile std::sig_atomic_t *parada, std::int64_t &assentadas)
{
    // Past INT32_MAX grains only that the count is passed matters: hi stops there.
    constexpr std::int64_t ALEM = std::int64_t{INT32_MAX} + 1;
    Entre e = limites_do_limiar(mt);
    assentadas = 0;
    if (e.lo >= INT32_MAX)
        return {ALEM, 0, false};
    e.hi = std::min(e.hi, ALEM);
    const LimiarPelaClasse c =
        ache_limiar_pela_classe(mt.tab, mt.marca, static_cast<std::int32_t>(e.lo), mt.m, mt.n, i, j,
                                e.lo, e.hi, parada, assentadas);
    if (c.parada || c.gota > 0)
        return {c.gota, c.espalhamentos, c.parada};
    return ache_em_blocos(mt, i, j, e, equipe, parada, assentadas);
}
