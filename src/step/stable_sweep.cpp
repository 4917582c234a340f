// Sweeps of the stable pile's search: rows fired in place, bands of rows one thread each.
#include "step/stable_sweep.h"

#include "step/stable_kernel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>

namespace {

// The threshold of the inner columns of row i (4 on the open border).
template <class V> std::int32_t limiar_do_meio(const MonteEstavel<V> &p, std::int32_t i)
{
    if (p.borda == Borda::aberta)
        return 4;
    return static_cast<std::int32_t>(i > 0) + static_cast<std::int32_t>(i < p.m - 1) + 2;
}

// Whether every cell lies within [-LIMITE16, LIMITE16].
bool cabe_em_16(const MonteEstavel<std::int32_t> &p)
{
    std::int32_t menor = 0;
    std::int32_t maior = 0;
    for (const std::int32_t x : p.v) { // a loop the compiler vectorises
        menor = std::min(menor, x);
        maior = std::max(maior, x);
    }
    return menor >= -LIMITE16 && maior <= LIMITE16;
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
void entregue(MonteEstavel<V> &p, std::int32_t alvo, const V *k, Trecho t, std::int32_t sinal)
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
std::int64_t aplique(MonteEstavel<V> &p, std::int32_t i, const V *k, Trecho t, std::int32_t sinal)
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
    bool fora;             // 16 bits: a value left the limit, nothing more is fired
};

template <class V> struct Buffer {
    std::vector<V> k;
    V *meio() { return k.data() + 1; }
};

// Marks the cells of t fired for the first time; returns how many.
template <class V> std::int64_t marque(MonteEstavel<V> &p, std::int32_t i, const V *k, Trecho t)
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
template <class V> Trecho calcule(MonteEstavel<V> &p, std::int32_t i, V *k, std::int32_t sinal)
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
void linha_da_faixa(MonteEstavel<V> &p, Faixa &f, Buffer<V> &b, std::int32_t i, std::int32_t sinal)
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
    MonteEstavel<V> *p;
    std::vector<Faixa> faixas;
    const volatile std::sig_atomic_t *parada;
    std::int64_t teto;
    std::int32_t sinal;
    std::int64_t tocadas; // closed border, topplings: cells fired so far
    Varredura r;
    bool fim;
    bool fora;                  // some band left 16 bits: every band stops at the next meeting
    std::function<bool()> cabe; // 32-bit copy: whether its values now fit 16 bits
    std::int64_t encontros;     // meetings so far
    bool cabe16;                // they did: the sweeps stopped to go on in 16 bits
};

// At each meeting of the threads, by the last to arrive: whether a band has left 16 bits.
template <class V> void veja_fora(Varrendo<V> &s)
{
    for (const Faixa &f : s.faixas)
        s.fora = s.fora || f.fora;
}

// The 32-bit sweeps look this often (meetings) whether the values now fit 16 bits.
constexpr std::int32_t OLHE16 = 8;

// The sweep's accounting, by the last thread to finish it.
template <class V> void balanco(Varrendo<V> &s)
{
    std::int64_t feitos = 0;
    for (Faixa &f : s.faixas) {
        feitos += f.disparos;
        s.tocadas += f.novas;
        f.disparos = f.novas = 0;
    }
    veja_fora(s);
    s.r.disparos += feitos;
    s.r.todas = s.sinal > 0 && !s.p->tocou.empty() && s.tocadas == s.p->casas();
    s.r.parou = s.parada != nullptr && *s.parada != 0;
    s.r.estouro = s.r.disparos > s.teto;
    s.fim = feitos == 0 || s.r.todas || s.r.parou || s.r.estouro || s.fora;
    if (s.cabe && !s.fim && ++s.encontros % OLHE16 == 0) {
        s.cabe16 = s.cabe();
        s.fim = s.cabe16;
    }
}

// The firings of a sweep cut short at a meeting (a band left 16 bits), not yet accounted.
template <class V> void recolha(Varrendo<V> &s)
{
    for (Faixa &f : s.faixas) {
        s.r.disparos += f.disparos;
        f.disparos = 0;
    }
}

// Rows lo + 1 .. hi - 2 of a band touch only the band's own rows, so every band sweeps them at
// once, several times between two meetings of the threads (which cost more than a sweep of a
// small band; any order of legal firings ends in the same pile); then each band's last row,
// then each band's first (three rows or more a band keeps those apart).
constexpr std::int32_t VOLTAS = 4;

template <class L> void varra_o_meio(Faixa &f, std::int32_t voltas, L &linha)
{
    for (std::int32_t k = 0; k < voltas; k++) {
        const std::int64_t antes = f.disparos;
        if ((k & 1) == 0)
            for (std::int32_t i = f.lo + 1; i < f.hi - 1; i++)
                linha(f, i);
        else
            for (std::int32_t i = f.hi - 2; i > f.lo; i--)
                linha(f, i);
        if (f.disparos == antes || f.fora)
            return;
    }
}

template <class V, class L>
void varra_faixa(Varrendo<V> &s, std::size_t b, Barreira &bar, std::int32_t voltas, L &linha)
{
    Faixa &f = s.faixas[b];
    const std::function<void()> veja = [&s] { veja_fora(s); };
    for (;;) {
        varra_o_meio(f, voltas, linha);
        espere(bar, veja);
        if (s.fora)
            return;
        if (f.hi - 1 > f.lo)
            linha(f, f.hi - 1);
        espere(bar, veja);
        if (s.fora)
            return;
        linha(f, f.lo);
        espere(bar, [&s] { balanco(s); });
        if (s.fim)
            return;
    }
}

// Bands of at least `linhas` rows (three would do) and 64 K cells: fewer threads on small
// boards.
std::int32_t faixas_para(std::int32_t t, std::int32_t m, std::int32_t n, std::int32_t linhas)
{
    const std::int64_t por_casas = static_cast<std::int64_t>(m) * n / 65536;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::min<std::int64_t>(m / linhas, por_casas), 1, std::max(t, 1)));
}

// The plain sweeps' bands: 128 rows at least.
constexpr std::int32_t LINHAS_DA_FAIXA = 128;

template <class V>
Varrendo<V> prepare_varrendo(MonteEstavel<V> &p, std::int32_t t,
                             const volatile std::sig_atomic_t *parada, std::int64_t teto,
                             std::int32_t sinal)
{
    Varrendo<V> s{&p,    {},    parada, teto, sinal, 0, {0, false, false, false},
                  false, false, {},     0,    false};
    if (sinal > 0 && !p.tocou.empty())
        for (const std::uint8_t c : p.tocou)
            s.tocadas += c;
    for (std::int32_t b = 0; b < t; b++)
        s.faixas.push_back({static_cast<std::int32_t>(static_cast<std::int64_t>(p.m) * b / t),
                            static_cast<std::int32_t>(static_cast<std::int64_t>(p.m) * (b + 1) / t),
                            0, 0, false});
    return s;
}

// Runs tarefa(k) for each of t bands: on the caller alone when there is one (waking every
// thread of the team for a single band cost more than its sweeps on the loaded machine: 5.7 s
// against 2.3 s for the million-grain pile with 15 threads asked).
void rode_faixas(Equipe &equipe, std::int32_t t, const std::function<void(std::int32_t)> &tarefa)
{
    if (t <= 1) {
        tarefa(0);
        return;
    }
    rode_na_equipe(equipe, [&](std::int32_t k) {
        if (k < t)
            tarefa(k);
    });
}

template <class V>
Varredura varra_plana(MonteEstavel<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada,
                      std::int64_t teto, std::int32_t sinal)
{
    const std::int32_t t = faixas_para(equipe.tamanho, p.m, p.n, LINHAS_DA_FAIXA);
    Varrendo<V> s = prepare_varrendo(p, t, parada, teto, sinal);
    Barreira bar;
    prepare_barreira(bar, t);
    rode_faixas(equipe, t, [&](std::int32_t k) {
        Buffer<V> buf{std::vector<V>(static_cast<std::size_t>(p.n) + 2, V{0})};
        auto linha = [&](Faixa &f, std::int32_t i) { linha_da_faixa(p, f, buf, i, sinal); };
        varra_faixa(s, static_cast<std::size_t>(k), bar, VOLTAS, linha);
    });
    recolha(s);
    return s.r;
}

// The sweeps on a padded copy of the cells, 16-bit or 32-bit (T).

template <class T> using Disparo = Feito16 (*)(const Linha16<T> &, Trecho, std::int32_t);

template <class T> Disparo<T> disparo_para(Via via)
{
    constexpr bool curto = std::is_same_v<T, std::int16_t>;
#ifdef AREIA_X86
    if (via == Via::automatica && __builtin_cpu_supports("avx2")) {
        if constexpr (curto)
            return dispare16_avx2;
        else
            return dispare32_avx2;
    }
#endif
    (void)via;
    if constexpr (curto)
        return dispare16_simples;
    else
        return dispare32_simples;
}

// Rows of at most this many cells: a 16-bit row's firings sum within 32 bits.
constexpr std::int32_t LARGURA16_MAX = 1 << 17;

// Sweeps of a band between two meetings: more left the bands working on stale edges (4 threads
// on the 801 x 801 pile: 6.7 s of user time at 4, 8.8 s at 8, 15 s at 32).
constexpr std::int32_t VOLTAS16 = 4;

template <class T> Curto<T> &curto_de(MonteEstavel<std::int32_t> &p)
{
    if constexpr (std::is_same_v<T, std::int16_t>)
        return p.curto16;
    else
        return p.curto32;
}

template <class T> T *linha_de(const Curto<T> &c, std::vector<T> &x, std::int32_t i)
{
    return x.data() + static_cast<std::int64_t>(i) * c.passo + MARGEM16;
}

// The copy's boards sized for p (padding zero), the other width's let go; false when the
// memory cannot be had.
template <class T> bool aloque_curto(MonteEstavel<std::int32_t> &p, bool desfaz)
{
    Curto<T> &c = curto_de<T>(p);
    const std::int64_t passo = (static_cast<std::int64_t>(p.n) + BLOCO16 - 1) / BLOCO16 * BLOCO16 +
                               std::int64_t{2} * MARGEM16;
    const auto celulas = static_cast<std::size_t>(passo * p.m);
    if constexpr (std::is_same_v<T, std::int16_t>)
        p.curto32 = Curto<std::int32_t>{};
    else
        p.curto16 = Curto<std::int16_t>{};
    try {
        if (c.passo != passo || c.v.size() != celulas) {
            c = Curto<T>{};
            c.passo = passo;
            c.v.assign(celulas, 0);
            c.du.assign(celulas, 0);
            c.teto.assign(static_cast<std::size_t>(p.m), 0);
            c.lida.assign(static_cast<std::size_t>(p.m), 0);
        }
        if (desfaz && c.resto.size() != celulas)
            c.resto.assign(celulas, 0);
        if (!p.tocou.empty() && c.tocou.size() != celulas)
            c.tocou.assign(celulas, 0);
    } catch (const std::bad_alloc &) {
        c = Curto<T>{};
        return false;
    }
    return true;
}

// Row i into the copy: its cells, and for unfirings how many each may undo (capped: one that
// runs out while its count allows more is seen at the end, and swept again).
template <class T> void leia_curta(MonteEstavel<std::int32_t> &p, std::int32_t i, bool desfaz)
{
    Curto<T> &c = curto_de<T>(p);
    const std::int32_t *v = p.linha(i);
    T *w = linha_de(c, c.v, i);
    for (std::int32_t j = 0; j < p.n; j++)
        w[j] = static_cast<T>(v[j]);
    if (desfaz) {
        const std::int64_t *u = p.contas(i);
        T *r = linha_de(c, c.resto, i);
        for (std::int32_t j = 0; j < p.n; j++)
            r[j] = static_cast<T>(std::min<std::int64_t>(u[j], std::numeric_limits<T>::max()));
    }
    if (!desfaz && !p.tocou.empty()) {
        const std::uint8_t *mc = p.tocou.data() + static_cast<std::int64_t>(i) * p.n;
        T *t = linha_de(c, c.tocou, i);
        for (std::int32_t j = 0; j < p.n; j++)
            t[j] = mc[j];
    }
}

// Row i copied, if it is not yet in this run of sweeps: rows only its own band, or the band
// beside it in the phase when that band's edge fires, reach, never two at once.
template <class T> void garanta(MonteEstavel<std::int32_t> &p, std::int32_t i, bool desfaz)
{
    std::uint8_t &lida = curto_de<T>(p).lida[static_cast<std::size_t>(i)];
    if (lida == 0) {
        leia_curta<T>(p, i, desfaz);
        lida = 1;
    }
}

// Row i's firings since the last update into its counts.
template <class T> void atualize_contas(MonteEstavel<std::int32_t> &p, std::int32_t i)
{
    Curto<T> &c = curto_de<T>(p);
    std::int64_t *u = p.contas(i);
    T *du = linha_de(c, c.du, i);
    for (std::int32_t j = 0; j < p.n; j++)
        u[j] += du[j];
    std::fill(du, du + p.n, T{0});
    c.teto[static_cast<std::size_t>(i)] = 0;
}

// Unfirings: the cells of row i that ran out of the capped unfirings while their counts allow
// more become dirty; whether there was one.
template <class T> bool veja_falta(MonteEstavel<std::int32_t> &p, std::int32_t i)
{
    const std::int32_t *v = p.linha(i);
    const std::int64_t *u = p.contas(i);
    const T *r = linha_de(curto_de<T>(p), curto_de<T>(p).resto, i);
    Trecho &s = p.sujo[static_cast<std::size_t>(i)];
    bool falta = false;
    for (std::int32_t j = 0; j < p.n; j++) {
        if (r[j] == 0 && v[j] < 0 && u[j] > 0) {
            s = junte(s, j, j + 1);
            falta = true;
        }
    }
    return falta;
}

// Row i back from the copy; whether a cell of it ran out of unfirings it could still make.
template <class T> bool devolva_curta(MonteEstavel<std::int32_t> &p, std::int32_t i, bool desfaz)
{
    Curto<T> &c = curto_de<T>(p);
    atualize_contas<T>(p, i);
    std::int32_t *v = p.linha(i);
    const T *w = linha_de(c, c.v, i);
    for (std::int32_t j = 0; j < p.n; j++)
        v[j] = w[j];
    if (!desfaz && !p.tocou.empty()) {
        std::uint8_t *mc = p.tocou.data() + static_cast<std::int64_t>(i) * p.n;
        const T *t = linha_de(c, c.tocou, i);
        for (std::int32_t j = 0; j < p.n; j++)
            mc[j] = static_cast<std::uint8_t>(t[j]);
    }
    return desfaz && veja_falta<T>(p, i);
}

template <class T>
Linha16<T> linha16_de(MonteEstavel<std::int32_t> &p, T *k, std::int32_t i, bool desfaz)
{
    Curto<T> &c = curto_de<T>(p);
    const bool fechada = p.borda == Borda::fechada;
    return {linha_de(c, c.v, i),
            i > 0 ? linha_de(c, c.v, i - 1) : nullptr,
            i < p.m - 1 ? linha_de(c, c.v, i + 1) : nullptr,
            k,
            linha_de(c, c.du, i),
            desfaz ? linha_de(c, c.resto, i) : nullptr,
            !desfaz && fechada ? linha_de(c, c.tocou, i) : nullptr,
            p.n,
            limiar_do_meio(p, i),
            limiar(p, i, 0),
            limiar(p, i, p.n - 1)};
}

// Columns of rows i - 1 .. i + 1 that may now hold work after row i fired t.
void suje_em_volta(MonteEstavel<std::int32_t> &p, std::int32_t i, Trecho t)
{
    auto &s = p.sujo[static_cast<std::size_t>(i)];
    s = junte(s, std::max(t.ini - 1, 0), std::min(t.fim + 1, p.n));
    const auto k = static_cast<std::size_t>(i);
    if (i > 0)
        p.sujo[k - 1] = junte(p.sujo[k - 1], t.ini, t.fim);
    if (i < p.m - 1)
        p.sujo[k + 1] = junte(p.sujo[k + 1], t.ini, t.fim);
}

// One row fired in the copy, its counts brought up to date first when they could overflow.
template <class T>
void linha_curta(MonteEstavel<std::int32_t> &p, Faixa &f, T *k, std::int32_t i, std::int32_t sinal,
                 Disparo<T> dispare)
{
    auto &sujo = p.sujo[static_cast<std::size_t>(i)];
    if (vazio(sujo) || f.fora)
        return;
    const bool desfaz = sinal < 0;
    for (std::int32_t r = std::max(i - 1, 0); r <= std::min(i + 1, p.m - 1); r++)
        garanta<T>(p, r, desfaz);
    std::int64_t &teto = curto_de<T>(p).teto[static_cast<std::size_t>(i)];
    if (teto > std::numeric_limits<T>::max() - LIMITE<T>)
        atualize_contas<T>(p, i);
    const Trecho s = sujo;
    sujo = {p.n, 0};
    const Feito16 r = dispare(linha16_de(p, k, i, desfaz), s, sinal);
    if (vazio(r.t))
        return;
    teto += r.maior;
    f.disparos += r.disparos;
    f.novas += r.novas;
    f.fora = f.fora || r.fora;
    suje_em_volta(p, i, r.t);
}

// Whether every cell lies within [-LIMITE16, LIMITE16]: in the 32-bit copy for the rows
// copied, in the pile for the others.
bool copia_cabe_em_16(MonteEstavel<std::int32_t> &p)
{
    Curto<std::int32_t> &c = p.curto32;
    std::int32_t menor = 0;
    std::int32_t maior = 0;
    for (std::int32_t i = 0; i < p.m; i++) {
        const std::int32_t *v =
            c.lida[static_cast<std::size_t>(i)] != 0 ? linha_de(c, c.v, i) : p.linha(i);
        for (std::int32_t j = 0; j < p.n; j++) { // a loop the compiler vectorises
            menor = std::min(menor, v[j]);
            maior = std::max(maior, v[j]);
        }
    }
    return menor >= -LIMITE16 && maior <= LIMITE16;
}

// What a run of sweeps on the copy did: its result, whether it stopped to change widths, and
// whether unfirings ran out where the counts allow more.
struct Curta {
    Varredura r;
    bool mude;
    bool falta;
};

template <class T>
Curta varra_curta(MonteEstavel<std::int32_t> &p, Equipe &equipe,
                  const volatile std::sig_atomic_t *parada, std::int64_t teto, std::int32_t sinal)
{
    const bool desfaz = sinal < 0;
    const std::int32_t t = faixas_para(equipe.tamanho, p.m, p.n, std::max(p.faixa_minima, 3));
    Varrendo<std::int32_t> s = prepare_varrendo(p, t, parada, teto, sinal);
    if constexpr (std::is_same_v<T, std::int32_t>)
        s.cabe = [&p] { return copia_cabe_em_16(p); };
    Barreira bar;
    prepare_barreira(bar, t);
    const Disparo<T> dispare = disparo_para<T>(p.via);
    rode_faixas(equipe, t, [&](std::int32_t k) {
        std::vector<T> buf(static_cast<std::size_t>(curto_de<T>(p).passo), T{0});
        T *meio = buf.data() + MARGEM16;
        auto linha = [&](Faixa &f, std::int32_t i) {
            linha_curta<T>(p, f, meio, i, sinal, dispare);
        };
        varra_faixa(s, static_cast<std::size_t>(k), bar, VOLTAS16, linha);
    });
    recolha(s);
    bool falta = false;
    std::vector<std::uint8_t> &lidas = curto_de<T>(p).lida;
    for (std::int32_t i = 0; i < p.m; i++) {
        if (lidas[static_cast<std::size_t>(i)] != 0)
            falta = devolva_curta<T>(p, i, desfaz) || falta;
        lidas[static_cast<std::size_t>(i)] = 0;
    }
    const bool mude = s.fora || s.cabe16;
    return {s.r, mude, falta && !mude && !s.r.parou};
}

// Whether the sweeps may fire on a copy (not yet whether its values fit 16 bits).
template <class V> bool vale_copia(const MonteEstavel<V> &p)
{
    return std::is_same_v<V, std::int32_t> && p.via != Via::plana && p.n <= LARGURA16_MAX;
}

// Sweeps on the 16-bit copy while the values fit, on the 32-bit one while they do not, until
// the end; the pile's own cells alone where no copy can be had.
template <class V>
Varredura varra(MonteEstavel<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada,
                std::int64_t teto, std::int32_t sinal)
{
    std::int64_t feitos = 0;
    if constexpr (std::is_same_v<V, std::int32_t>) {
        for (bool copia = vale_copia(p); copia;) {
            Curta c{{0, false, false, false}, false, false};
            if (cabe_em_16(p) && aloque_curto<std::int16_t>(p, sinal < 0))
                c = varra_curta<std::int16_t>(p, equipe, parada, teto - feitos, sinal);
            else if (aloque_curto<std::int32_t>(p, sinal < 0))
                c = varra_curta<std::int32_t>(p, equipe, parada, teto - feitos, sinal);
            else
                break;
            feitos += c.r.disparos;
            if (!c.mude && !c.falta) {
                c.r.disparos = feitos;
                return c.r;
            }
        }
    }
    Varredura r = varra_plana(p, equipe, parada, teto - feitos, sinal);
    r.disparos += feitos;
    return r;
}

} // namespace

template <class V>
bool aloque_monte(MonteEstavel<V> &p, std::int32_t m, std::int32_t n, Borda borda)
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
        p = MonteEstavel<V>{};
        return false;
    }
    return true;
}

template <class V> void suje_tudo(MonteEstavel<V> &p)
{
    std::fill(p.sujo.begin(), p.sujo.end(), Trecho{0, p.n});
}

template <class V>
Varredura suba(MonteEstavel<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada,
               std::int64_t teto)
{
    return varra(p, equipe, parada, teto, 1);
}

template <class V>
Varredura desca(MonteEstavel<V> &p, Equipe &equipe, const volatile std::sig_atomic_t *parada)
{
    return varra(p, equipe, parada, std::numeric_limits<std::int64_t>::max(), -1);
}

template bool aloque_monte(MonteEstavel<std::int32_t> &, std::int32_t, std::int32_t, Borda);
template bool aloque_monte(MonteEstavel<std::int64_t> &, std::int32_t, std::int32_t, Borda);
template void suje_tudo(MonteEstavel<std::int32_t> &);
template void suje_tudo(MonteEstavel<std::int64_t> &);
template Varredura suba(MonteEstavel<std::int32_t> &, Equipe &, const volatile std::sig_atomic_t *,
                        std::int64_t);
template Varredura suba(MonteEstavel<std::int64_t> &, Equipe &, const volatile std::sig_atomic_t *,
                        std::int64_t);
template Varredura desca(MonteEstavel<std::int32_t> &, Equipe &,
                         const volatile std::sig_atomic_t *);
template Varredura desca(MonteEstavel<std::int64_t> &, Equipe &,
                         const volatile std::sig_atomic_t *);
