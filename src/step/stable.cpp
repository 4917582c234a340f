// The stable pile without its instants: counts of firings estimated, then made exact.
//
// Why the answer is exact. Write u for how often each cell fires, L u for what those firings
// do to the board (a cell loses its threshold per firing, each neighbour on the board gains
// one) and s = s0 + L u for the board they leave. The least action principle: any legal
// sequence of topplings (each at a cell holding its threshold or more) has counts below those
// of every u >= 0 whose board s0 + L u is stable (the first cell to pass its count in such a
// sequence would hold less than its threshold there), so the true counts u* of the stable
// pile are the least u >= 0 whose board is stable; call such a u stabilising. Three facts:
//  1. The minimum of two stabilising u is stabilising (at a cell, the smaller one fires as
//     often as it does and its neighbours no more), and so is u* + c for a constant c >= 0
//     (a constant loses grains only over the open edge).
//  2. From any u0 >= 0, legal topplings of the board s0 + L u0 that end in a stable board give
//     a stabilising u >= 0, so u >= u*. (On the closed border they end exactly when the pile
//     of s0 settles: u* - u0 + max(u0 - u*) fires s0 + L u0 into the stable pile.)
//  3. Taking back firings from a stabilising u while the board stays stable keeps it
//     stabilising, so above u*. If u != u*, let M be the largest of u - u* and A the cells
//     where it is reached: u - 1_A = min(u, u* + M - 1) is stabilising by 1, so A, a set of
//     cells with u > 0, can be unfired once. Unfiring A keeps the board stable exactly when
//     each of its cells holds fewer grains than it has neighbours in A; such sets are closed
//     under union, so the largest one inside {u > 0} is found by taking out, one by one, the
//     cells that break the rule (stable_burn.cpp). When it is empty, u = u*.
// So: estimate u0 (any estimate: a bad one costs time, never exactness), topple legally to a
// stable board (2), unfire cells below 0 that have fired, which keeps the board stable (3),
// and unfire the largest set of 3 until it is empty; when many sets would come, take every
// count down at once to some u' >= 0 and topple legally again: the counts are stabilising
// (2), so above u*, and by no more than the most u' was above it (least action against
// u* + c, stabilising by 1). The board is then the stable pile, u its
// counts: their sum is the topplings, their support the cells that ever toppled. With no
// estimate, the legal topplings alone give u* (least action), and on the closed border they
// tell a pile that never settles: some cell never fires in a sequence that ends (the cell
// whose last firing came first would get a grain from each neighbour after it).
//
// The estimate: the pile of a quarter of the grains on a board of half the side (every other
// cell, the grains gathered from their neighbours as 1/4, 1/8 and 1/16), made stable the same
// way, its counts times 4 (a pile of 4N grains looks, at twice the scale, like that of N) and
// read between its cells linearly. Near the fullest cell the counts follow its grains'
// potential, whose logarithm neither scales nor reads linearly: there the potential is taken
// at the fine scale instead of the coarse one scaled. What is left is a smooth error over the
// whole pile, which grows from scale to scale about as the counts do: less the coarse pile's
// own error (its estimate's, made the same way, against its true counts), read the same way.
#include "step/stable.h"

#include "step/relax.h"
#include "step/stable_blocks.h"
#include "step/stable_burn.h"
#include "step/stable_sweep.h"
#include "step/threshold.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

namespace {

// The firings may not pass this: every count and their sum stay within 64 bits.
constexpr std::int64_t TETO = std::int64_t{1} << 62;

// Below this side the estimate costs more than it saves.
constexpr std::int32_t LADO_MINIMO = 6;

struct Estimada {
    std::vector<std::int64_t> u;
    std::vector<std::int64_t> correcao; // what was taken from u for the coarse pile's error
    bool parou = false;
};

// Near the fullest cell the counts follow the potential of its grains, which is not the
// coarse one's at twice the scale: taken at each scale over this many cells each way.
constexpr std::int32_t RAIO_DO_CENTRO = 64;

// The estimate is made lower by this fraction of itself (see tire_o_erro).
constexpr std::int64_t MARGEM = 2048;

// Tenths of the coarse pile's error, scaled, taken from the estimate. The error grows from
// scale to scale by a little less than the counts do (4 times a doubling): on 10^7 grains,
// taking it whole left the estimate below the true counts by 2,198 on average, seven tenths by
// 492 (and above them here and there, which the counts taken down at once mend), and the
// search took 12 s instead of 44 s (6 threads, the machine shared); six tenths overshot.
constexpr std::int64_t FRACAO_DO_ERRO = 7;

// Below this many grains in the fullest cell its potential is not worth taking.
constexpr std::int32_t GRAOS_DO_CENTRO = 1024;

struct Resultado {
    bool infinito = false;
    bool parou = false;
    bool estouro = false;
    bool sem_memoria = false;
};

template <class V>
Resultado resolva(MonteEstavel<V> &p, Equipe &eq, const volatile std::sig_atomic_t *parada,
                  Estimativa est);

// Weights 1, 2, 1 along each axis, 16 in all: a cell's grains go to the coarse cells about it.
std::int64_t peso(std::int32_t d)
{
    return d == 0 ? 2 : 1;
}

// The coarse board's cell X stands for the fine cell 2X + o.
struct Malha {
    std::int32_t oi, oj; // offsets (0 or 1): the fullest cell is one of the coarse board's
    std::int32_t m, n;   // coarse size
    std::int32_t i, j;   // the fullest cell
};

std::int32_t lado_grosso(std::int32_t lado, std::int32_t o)
{
    return (lado - 1 - o) / 2 + 1;
}

template <class V> Malha malha_para(const MonteEstavel<V> &p)
{
    const auto maior = std::max_element(p.v.begin(), p.v.end()) - p.v.begin();
    const auto i = static_cast<std::int32_t>(maior / p.n);
    const auto j = static_cast<std::int32_t>(maior % p.n);
    const std::int32_t oi = p.m > 1 ? i % 2 : 0;
    const std::int32_t oj = p.n > 1 ? j % 2 : 0;
    return {oi, oj, lado_grosso(p.m, oi), lado_grosso(p.n, oj), i, j};
}

std::int64_t divida_para_baixo(std::int64_t a, std::int64_t b)
{
    return a / b - static_cast<std::int64_t>(a % b != 0 && a < 0);
}

template <class V>
V graos_grossos(const MonteEstavel<V> &p, const Malha &g, std::int32_t x, std::int32_t y)
{
    std::int64_t soma = 0;
    for (std::int32_t di = -1; di <= 1; di++) {
        const std::int32_t i = 2 * x + g.oi + di;
        if (i < 0 || i >= p.m)
            continue;
        for (std::int32_t dj = -1; dj <= 1; dj++) {
            const std::int32_t j = 2 * y + g.oj + dj;
            if (j >= 0 && j < p.n)
                soma += peso(di) * peso(dj) *
                        p.v[static_cast<std::size_t>(static_cast<std::int64_t>(i) * p.n + j)];
        }
    }
    return static_cast<V>(divida_para_baixo(soma, 16));
}

// The coarse field f at (x, y), clamped to the coarse board.
template <class F> auto em(F f, const Malha &g, std::int32_t x, std::int32_t y)
{
    return f(std::clamp(x, 0, g.m - 1), std::clamp(y, 0, g.n - 1));
}

// 4 times the coarse field f read linearly at the fine cell (i, j).
template <class F> auto leia_grossa(F f, const Malha &g, std::int32_t i, std::int32_t j)
{
    const std::int32_t a = i - g.oi;
    const std::int32_t b = j - g.oj;
    const std::int32_t x = a >= 0 ? a / 2 : -1;
    const std::int32_t y = b >= 0 ? b / 2 : -1;
    const bool meio_i = a >= 0 && a % 2 == 1;
    const bool meio_j = b >= 0 && b % 2 == 1;
    const std::int32_t x0 = std::max(x, 0);
    const std::int32_t y0 = std::max(y, 0);
    const std::int32_t x1 = meio_i ? x + 1 : x0;
    const std::int32_t y1 = meio_j ? y + 1 : y0;
    return em(f, g, x0, y0) + em(f, g, x0, y1) + em(f, g, x1, y0) + em(f, g, x1, y1);
}

void amplie(const MonteEstavel<std::int32_t> &c, const Malha &g, std::int32_t m, std::int32_t n,
            std::vector<std::int64_t> &u)
{
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            u[static_cast<std::size_t>(static_cast<std::int64_t>(i) * n + j)] = leia_grossa(
                [&c](std::int32_t x, std::int32_t y) {
                    return c.u[static_cast<std::size_t>(static_cast<std::int64_t>(x) * c.n + y)];
                },
                g, i, j);
}

bool vale_estimar(const MonteEstavel<std::int32_t> &p, Estimativa est)
{
    if (est == Estimativa::nenhuma || std::min(p.m, p.n) < LADO_MINIMO)
        return false;
    if (est == Estimativa::sempre)
        return true;
    // Small piles settle in few sweeps; large ones in about as many as their side squared.
    return std::min(p.m, p.n) >= 16 && *std::max_element(p.v.begin(), p.v.end()) >= 256;
}

// Rows [i0, i1) and columns [j0, j1): the cells within raio of (i, j) on an m x n board.
struct Janela {
    std::int32_t i0, i1, j0, j1;
    std::size_t casa(std::int32_t i, std::int32_t j) const
    {
        return static_cast<std::size_t>(i - i0) * static_cast<std::size_t>(j1 - j0) +
               static_cast<std::size_t>(j - j0);
    }
};

Janela janela(std::int32_t i, std::int32_t j, std::int32_t raio, std::int32_t m, std::int32_t n)
{
    return {std::max(i - raio, 0), std::min(i + raio + 1, m), std::max(j - raio, 0),
            std::min(j + raio + 1, n)};
}

// The mean of d over the cells on the window's edge.
template <class F> double media_na_borda(const Janela &f, F d)
{
    double soma = 0;
    std::int64_t casas = 0;
    for (std::int32_t i = f.i0; i < f.i1; i++)
        for (std::int32_t j = f.j0; j < f.j1; j++)
            if (i == f.i0 || i == f.i1 - 1 || j == f.j0 || j == f.j1 - 1) {
                soma += d(i, j);
                casas++;
            }
    return soma / static_cast<double>(casas);
}

// The grains of the fullest cell (graos on the fine board, graos_c on the coarse one) spread
// by the potential of each board: the coarse counts scaled carry graos_c times the coarse
// potential read linearly, 4 graos_c g_c(x / 2), which near the cell is far from graos g(x)
// (the potential's logarithm is not linear between coarse cells, nor the same at both scales).
// The counts within RAIO_DO_CENTRO of it get the difference.
void corrija_o_centro(const MonteEstavel<std::int32_t> &p, const Malha &g, std::int64_t graos,
                      std::int64_t graos_c, std::vector<std::int64_t> &u)
{
    const Janela f = janela(g.i, g.j, RAIO_DO_CENTRO, p.m, p.n);
    const std::int32_t ci = (g.i - g.oi) / 2;
    const std::int32_t cj = (g.j - g.oj) / 2;
    const Janela c = janela(ci, cj, RAIO_DO_CENTRO / 2 + 2, g.m, g.n);
    std::vector<double> fino;
    std::vector<double> grosso;
    try {
        potencial_perto_do_grao(fino, p.m, p.n, g.i, g.j, f.i0, f.i1, f.j0, f.j1);
        potencial_perto_do_grao(grosso, g.m, g.n, ci, cj, c.i0, c.i1, c.j0, c.j1);
    } catch (const std::bad_alloc &) {
        return; // the estimate is only worse near the cell
    }
    const auto le = [&](std::int32_t x, std::int32_t y) { return grosso[c.casa(x, y)]; };
    const auto diferenca = [&](std::int32_t i, std::int32_t j) {
        return static_cast<double>(graos) * fino[f.casa(i, j)] -
               static_cast<double>(graos_c) * leia_grossa(le, g, i, j);
    };
    // Each potential has mean 0 on its own board, which leaves them apart by a constant (of
    // about graos log(side) / side^2): taken away, as it stands at the window's edge, so that
    // the counts do not step there.
    const double salto = media_na_borda(f, diferenca);
    for (std::int32_t i = f.i0; i < f.i1; i++)
        for (std::int32_t j = f.j0; j < f.j1; j++) {
            std::int64_t &x = u[static_cast<std::size_t>(static_cast<std::int64_t>(i) * p.n + j)];
            x = std::max<std::int64_t>(0, x + std::llround(diferenca(i, j) - salto));
        }
}

// Less seven tenths of the coarse pile's own error, scaled, and 1 / MARGEM of the estimate
// (both kept in correcao): the error grows from scale to scale about as the counts do but keeps
// its shape only roughly. Below the counts, the legal topplings bring it up in parallel; above,
// it comes down a set of cells at a time, or at once when many sets would come.
void tire_o_erro(MonteEstavel<std::int32_t> &c, const Malha &g, std::int32_t m, std::int32_t n,
                 Estimada &e)
{
    c.u.swap(c.erro);
    std::vector<std::int64_t> d(e.u.size());
    amplie(c, g, m, n, d);
    for (std::size_t k = 0; k < d.size(); k++) {
        d[k] = d[k] * FRACAO_DO_ERRO / 10 + e.u[k] / MARGEM;
        e.u[k] = std::max<std::int64_t>(0, e.u[k] - d[k]);
    }
    e.correcao.swap(d);
}

// The estimate of p's counts from the half-side pile; none (empty) when it cannot be had.
Estimada estime(const MonteEstavel<std::int32_t> &p, Equipe &eq,
                const volatile std::sig_atomic_t *parada, Estimativa est)
{
    Estimada e;
    if (!vale_estimar(p, est))
        return e;
    const Malha g = malha_para(p);
    MonteEstavel<std::int32_t> c;
    if (!aloque_monte(c, g.m, g.n, p.borda))
        return e;
    c.guarde_erro = true;
    for (std::int32_t x = 0; x < g.m; x++)
        for (std::int32_t y = 0; y < g.n; y++)
            c.v[static_cast<std::size_t>(static_cast<std::int64_t>(x) * g.n + y)] =
                graos_grossos(p, g, x, y);
    const std::int64_t graos =
        p.v[static_cast<std::size_t>(static_cast<std::int64_t>(g.i) * p.n + g.j)];
    const std::int64_t graos_c = c.v[static_cast<std::size_t>(
        static_cast<std::int64_t>((g.i - g.oi) / 2) * g.n + (g.j - g.oj) / 2)];
    const Resultado r = resolva(c, eq, parada, est);
    e.parou = r.parou;
    if (r.parou || r.infinito || r.estouro || r.sem_memoria)
        return e;
    try {
        e.u.assign(static_cast<std::size_t>(p.casas()), 0);
    } catch (const std::bad_alloc &) {
        return e;
    }
    amplie(c, g, p.m, p.n, e.u);
    if (graos >= GRAOS_DO_CENTRO)
        corrija_o_centro(p, g, graos, graos_c, e.u);
    if (!c.erro.empty())
        tire_o_erro(c, g, p.m, p.n, e);
    return e;
}

// The board left by firing f(k) times each cell k (any sign) from p's cells, into novo, if
// every value fits 32 bits with room to spare; false otherwise.
template <class F>
bool dispare_em(const MonteEstavel<std::int32_t> &p, F f, std::vector<std::int32_t> &novo)
{
    constexpr std::int64_t FOLGA = std::int64_t{1} << 29;
    // Cells that fire fall to 0 .. 3, so the room below 3 may grow by 3 a cell.
    std::int64_t positivos = 0;
    std::int64_t negativos = 3 * p.casas();
    for (std::int32_t i = 0; i < p.m; i++) {
        for (std::int32_t j = 0; j < p.n; j++) {
            const auto k = static_cast<std::size_t>(static_cast<std::int64_t>(i) * p.n + j);
            const std::int64_t s = p.v[k] + efeito_dos_disparos(p, i, j, k, f);
            positivos += std::max<std::int64_t>(s, 0);
            negativos += std::max<std::int64_t>(3 - s, 0);
            if (positivos > FOLGA || negativos > FOLGA)
                return false;
            novo[k] = static_cast<std::int32_t>(s);
        }
    }
    return true;
}

// The board left by firing u from p's cells (u becomes its counts), if every value fits 32 bits
// with room to spare; false (p untouched) otherwise.
bool dispare_estimativa(MonteEstavel<std::int32_t> &p, std::vector<std::int64_t> &u)
{
    std::vector<std::int32_t> novo;
    try {
        novo.resize(p.v.size());
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (!dispare_em(
            p, [&u](std::size_t k) { return u[k]; }, novo))
        return false;
    p.v.swap(novo);
    p.u.swap(u);
    return true;
}

// Legal topplings until the pile is stable: by blocks first where they can be had, then the
// sweeps (the closed border's edge cells, and whatever the blocks left).
template <class V>
Resultado suba_ate_o_fim(MonteEstavel<V> &p, Equipe &eq, const volatile std::sig_atomic_t *parada,
                         std::int64_t ja)
{
    Resultado r;
    if constexpr (std::is_same_v<V, std::int32_t>) {
        if (p.via != Via::plana) {
            const PorBlocos b = assente_monte(p, eq.tamanho, parada);
            r.parou = b.parou;
            ja += b.disparos;
            if (r.parou)
                return r;
        }
    }
    suje_tudo(p);
    const Varredura s = suba(p, eq, parada, TETO - ja);
    r.parou = s.parou;
    r.estouro = s.estouro;
    r.infinito = s.todas;
    return r;
}

template <class V> std::int64_t soma(const std::vector<V> &x)
{
    std::int64_t s = 0;
    for (const V c : x)
        s += c;
    return s;
}

// Sets unfired one at a time before the counts are taken down at once (below).
constexpr std::int32_t QUEIMAS_POR_RECUO = 8;
constexpr std::int32_t RECUOS_MAX = 16;

// Every count taken down by min(u, k) and the board with it; false (nothing changed) when the
// values could leave 32 bits in the passes.
bool recue(MonteEstavel<std::int32_t> &p, std::int64_t k)
{
    std::vector<std::int32_t> novo(p.v.size());
    if (!dispare_em(
            p, [&p, k](std::size_t y) { return -std::min(p.u[y], k); }, novo))
        return false;
    p.v.swap(novo);
    for (std::int64_t &x : p.u)
        x -= std::min(x, k);
    return true;
}

// How far the counts are taken down the first time, then twice as far each time it was not
// enough: at most four times the overshoot's refilling in all. Starting at the estimate's
// margin instead cost 13.6 s rather than 14.3 s on 10^7 grains, but on 10^8 it took down
// 73,000 from every cell of the pile for an overshoot of a few thousand.
constexpr std::int64_t PRIMEIRO_RECUO = 64;

// Unfirings of cells below 0, then of the largest set that can be unfired, until there is
// none. A set comes off once per pass over the pile, so when many are to come (the estimate
// overshot by a smooth bump) the counts are taken down at once by more than the bump, which
// leaves them below the true ones wherever it was enough, and legal topplings bring them up
// again (from any counts they end stabilising, above the true ones; from counts below the true
// ones, on them); the sets still to come are fewer. A pile that settled once never fires every
// cell in those topplings, so their marks start afresh.
Resultado desca_ate_o_fim(MonteEstavel<std::int32_t> &p, Equipe &eq,
                          const volatile std::sig_atomic_t *parada)
{
    Resultado r;
    UltimaQueima ultima;
    std::int64_t recuo = PRIMEIRO_RECUO;
    std::int32_t queimas = 0;
    std::int32_t recuos = 0;
    suje_tudo(p); // then each unfiring of a set marks the rows it changed
    for (;;) {
        if (desca(p, eq, parada).parou) {
            r.parou = true;
            return r;
        }
        const std::int64_t tirados = queime_a_partir_de(p, parada, ultima);
        if (tirados < 0) {
            r.parou = parada != nullptr && *parada != 0;
            r.sem_memoria = !r.parou;
            return r;
        }
        if (tirados == 0)
            return r;
        if (++queimas < QUEIMAS_POR_RECUO || recuos == RECUOS_MAX)
            continue;
        queimas = 0;
        recuos++;
        bool recuou = false;
        try {
            recuou = recue(p, recuo);
        } catch (const std::bad_alloc &) {
            recuou = false; // the sets come off one at a time
        }
        if (!recuou)
            continue;
        recuo *= 2;
        ultima = UltimaQueima{};
        std::fill(p.tocou.begin(), p.tocou.end(), 0);
        const Resultado s = suba_ate_o_fim(p, eq, parada, soma(p.u));
        if (s.parou || s.estouro)
            return s;
        suje_tudo(p);
    }
}

// From an estimate: a pile that never settles is told by legal topplings from the start.
Resultado resolva_estimada(MonteEstavel<std::int32_t> &p, Equipe &eq,
                           const volatile std::sig_atomic_t *parada,
                           const std::vector<std::int32_t> &inicio)
{
    const std::int64_t ja = soma(p.u);
    if (ja > TETO) {
        Resultado r;
        r.estouro = true;
        return r;
    }
    // Where the estimate left cells below 0 it overshot: taken back first, it is not spread by
    // the topplings (still an estimate: whatever it is, the answer is the same).
    suje_tudo(p);
    if (desca(p, eq, parada).parou) {
        Resultado r;
        r.parou = true;
        return r;
    }
    Resultado r = suba_ate_o_fim(p, eq, parada, ja);
    if (r.parou || r.estouro)
        return r;
    if (r.infinito) {
        p.v = inicio;
        std::fill(p.u.begin(), p.u.end(), 0);
        std::fill(p.tocou.begin(), p.tocou.end(), 0);
        return suba_ate_o_fim(p, eq, parada, 0);
    }
    const Resultado r_desce = desca_ate_o_fim(p, eq, parada);
    // How far the estimate (before the coarser pile's error was taken away) was from the
    // counts, for the next finer pile's estimate.
    if (p.guarde_erro && !r_desce.parou && !r_desce.sem_memoria)
        for (std::size_t k = 0; k < p.erro.size(); k++)
            p.erro[k] -= p.u[k];
    else
        p.erro.clear();
    return r_desce;
}

// The estimate before the coarser pile's error was taken from it, into p.erro (none when the
// memory cannot be had: the finer pile is then estimated without it).
void guarde_a_estimativa(MonteEstavel<std::int32_t> &p, const Estimada &e)
{
    try {
        p.erro = e.u;
    } catch (const std::bad_alloc &) {
        p.erro.clear();
        return;
    }
    if (!e.correcao.empty())
        for (std::size_t k = 0; k < p.erro.size(); k++)
            p.erro[k] += e.correcao[k];
}

template <class V>
Resultado resolva(MonteEstavel<V> &p, Equipe &eq, const volatile std::sig_atomic_t *parada,
                  Estimativa est)
{
    if constexpr (std::is_same_v<V, std::int32_t>) {
        Estimada e = estime(p, eq, parada, est);
        if (e.parou) {
            Resultado r;
            r.parou = true;
            return r;
        }
        if (!e.u.empty()) {
            std::vector<std::int32_t> inicio;
            try {
                if (p.borda == Borda::fechada) // only a closed pile may never settle
                    inicio = p.v;
            } catch (const std::bad_alloc &) {
                e.u.clear();
            }
            if (p.guarde_erro && !e.u.empty())
                guarde_a_estimativa(p, e);
            if (!e.u.empty() && dispare_estimativa(p, e.u))
                return resolva_estimada(p, eq, parada, inicio);
            p.erro.clear();
        }
    }
    return suba_ate_o_fim(p, eq, parada, 0);
}

// Whether every value the passes can reach fits 32 bits: no cell ever holds more than the sum
// of the positive cells, nor, below 3, more than the sum of what the cells lack to 3.
bool cabe_em_32(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    constexpr std::int64_t FOLGA = std::int64_t{1} << 29;
    std::int64_t positivos = 0;
    std::int64_t negativos = 0;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            positivos += std::max(tab[i][j], 0);
            negativos += std::max<std::int64_t>(3 - std::int64_t{tab[i][j]}, 0);
        }
        if (positivos > FOLGA || negativos > FOLGA)
            return false;
    }
    return true;
}

template <class V> void leia(MonteEstavel<V> &p, const Tabuleiro &tab)
{
    for (std::int32_t i = 0; i < p.m; i++)
        std::copy(tab[i], tab[i] + p.n, p.linha(i));
}

template <class V> void devolva(const MonteEstavel<V> &p, Tabuleiro tab, Tabuleiro ativ, Estavel &e)
{
    for (std::int32_t i = 0; i < p.m; i++) {
        for (std::int32_t j = 0; j < p.n; j++) {
            const auto k = static_cast<std::size_t>(static_cast<std::int64_t>(i) * p.n + j);
            tab[i][j] = static_cast<std::int32_t>(p.v[k]);
            const bool tocou = p.u[k] > 0;
            e.ativadas += static_cast<std::int64_t>(tocou);
            e.espalhamentos += p.u[k];
            if (ativ.c != nullptr)
                ativ[i][j] = tocou ? 1 : 0;
        }
    }
}

template <class V>
Estavel estabilize_em(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n, Borda borda,
                      std::int32_t linhas, const volatile std::sig_atomic_t *parada, Estimativa est)
{
    Estavel e{0, 0, false, false, false, false};
    MonteEstavel<V> p;
    if (!aloque_monte(p, m, n, borda)) {
        e.sem_memoria = true;
        return e;
    }
    leia(p, tab);
    Equipe equipe;
    prepare_equipe(equipe, linhas);
    const Resultado r = resolva(p, equipe, parada, est);
    e.infinito = r.infinito;
    e.parada = r.parou;
    e.estouro = r.estouro;
    e.sem_memoria = r.sem_memoria;
    if (!e.parada && !e.estouro && !e.sem_memoria)
        devolva(p, tab, ativ, e);
    return e;
}

// One cell on the closed border has no neighbour: any value from 0 up topples, for ever.
Estavel uma_casa_fechada(Tabuleiro tab, Tabuleiro ativ)
{
    const bool tomba = tab[0][0] >= 0;
    if (ativ.c != nullptr)
        ativ[0][0] = tomba ? 1 : 0;
    return {tomba ? 1 : 0, tomba ? 1 : 0, tomba, false, false, false};
}

} // namespace

Estavel estabilize_a_partir_de(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                               Borda borda, std::int32_t linhas,
                               const std::vector<std::int64_t> &u0)
{
    Estavel e{0, 0, false, false, false, false};
    MonteEstavel<std::int32_t> p;
    if (m <= 0 || n <= 0 || (m == 1 && n == 1 && borda == Borda::fechada) ||
        u0.size() != static_cast<std::size_t>(std::int64_t{m} * n) ||
        !aloque_monte(p, m, n, borda)) {
        e.sem_memoria = true;
        return e;
    }
    leia(p, tab);
    std::vector<std::int32_t> inicio = p.v;
    std::vector<std::int64_t> u = u0;
    if (!dispare_estimativa(p, u)) {
        e.estouro = true;
        return e;
    }
    Equipe equipe;
    prepare_equipe(equipe, linhas);
    const Resultado r = resolva_estimada(p, equipe, nullptr, inicio);
    e.infinito = r.infinito;
    e.sem_memoria = r.sem_memoria;
    if (!e.sem_memoria)
        devolva(p, tab, ativ, e);
    return e;
}

Estavel estabilize(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n, Borda borda,
                   std::int32_t linhas, const volatile std::sig_atomic_t *parada,
                   Estimativa estimativa)
{
    if (m <= 0 || n <= 0)
        return {0, 0, false, false, false, false};
    if (m == 1 && n == 1 && borda == Borda::fechada)
        return uma_casa_fechada(tab, ativ);
    if (cabe_em_32(tab, m, n))
        return estabilize_em<std::int32_t>(tab, ativ, m, n, borda, linhas, parada, estimativa);
    return estabilize_em<std::int64_t>(tab, ativ, m, n, borda, linhas, parada, estimativa);
}
