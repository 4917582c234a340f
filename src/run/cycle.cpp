// The cycle a pile that never settles falls into: Brent's search on the board's cells, and the
// search on bytes with checkpoints.
#include "run/cycle.h"

#include "step/byte_step.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

bool prepare_busca(BuscaDeCiclo &b, std::int32_t m, std::int32_t n)
{
    b.ativa = false;
    b.potencia = 1;
    b.lambda = 0;
    return aloque(b.mem_tartaruga, b.tartaruga, m, n) && aloque(b.mem_a, b.a, m, n) &&
           aloque(b.mem_b, b.b, m, n) && aloque(b.mem_c, b.c, m, n);
}

void comece_busca(BuscaDeCiclo &b, const Tabuleiro &agora, std::int32_t m, std::int32_t n)
{
    copie_matriz(agora, b.tartaruga, m, n);
    b.potencia = 1;
    b.lambda = 0;
    b.ativa = true;
}

std::int64_t avance_busca(BuscaDeCiclo &b, const Tabuleiro &agora, std::int32_t m, std::int32_t n)
{
    b.lambda++;
    if (iguais(b.tartaruga, agora, m, n))
        return b.lambda;
    // The tortoise jumps to the hare at every power of two: the first jump past the
    // transient with a power at least the period catches it.
    if (b.lambda == b.potencia) {
        copie_matriz(agora, b.tartaruga, m, n);
        b.potencia *= 2;
        b.lambda = 0;
    }
    return 0;
}

namespace {

bool pedida(const volatile std::sig_atomic_t *parada)
{
    return parada != nullptr && *parada != 0;
}

// One instant of the board held in atual, using livre as the next one; they swap.
void avance(Tabuleiro &atual, Tabuleiro &livre, std::int32_t m, std::int32_t n, Equipe &equipe)
{
    std::int64_t novas = 0;
    passo_completo(atual, livre, Tabuleiro(nullptr, 0, 0), m, n, 0, novas, equipe);
    std::swap(atual, livre);
}

} // namespace

std::int64_t ache_transiente(BuscaDeCiclo &b, const Tabuleiro &inicio, std::int32_t m,
                             std::int32_t n, std::int64_t periodo, Equipe &equipe,
                             const volatile std::sig_atomic_t *parada)
{
    // The tortoise is free now: with a, b and c, two configurations periodo instants apart,
    // stepped together until they meet.
    Tabuleiro atras = b.a;
    Tabuleiro livre_atras = b.b;
    Tabuleiro frente = b.c;
    Tabuleiro livre_frente = b.tartaruga;
    copie_matriz(inicio, atras, m, n);
    copie_matriz(inicio, frente, m, n);
    for (std::int64_t k = 0; k < periodo; k++) {
        if (pedida(parada))
            return -1;
        avance(frente, livre_frente, m, n, equipe);
    }
    std::int64_t mu = 0;
    while (!iguais(atras, frente, m, n)) {
        if (pedida(parada))
            return -1;
        avance(atras, livre_atras, m, n, equipe);
        avance(frente, livre_frente, m, n, equipe);
        mu++;
    }
    return mu;
}

namespace {

// The checkpoints kept besides instant 0 and the instant given: the latest ones, where the
// transient nearly always ends.
constexpr std::int32_t MARCOS = 12;

// Everything the search on bytes holds: the hare and its next board, the checkpoints (instant
// 0, the instant given, then a ring of the tortoise's places) and four boards for the tests.
struct Corrida {
    Bloco mem;
    std::int32_t m, n;
    PilhaDeBytes lebre, livre, inicio, base, piso;
    PilhaDeBytes marco[MARCOS];
    std::int64_t instante_do_marco[MARCOS];
    std::int32_t marcos; // in use, the newest at (primeiro + marcos - 1) % MARCOS
    std::int32_t primeiro;
    PilhaDeBytes a, a2, b, b2;
    const volatile std::sig_atomic_t *parada;
};

constexpr std::int32_t PILHAS = 5 + MARCOS + 4;

bool prepare_corrida(Corrida &c, std::int32_t m, std::int32_t n)
{
    const std::size_t uma = (bytes_da_pilha(m, n) + 63) / 64 * 64;
    if (!reserve_bloco(c.mem, uma * PILHAS))
        return false;
    c.m = m;
    c.n = n;
    auto *p = static_cast<std::int8_t *>(c.mem.p);
    PilhaDeBytes *todas[PILHAS] = {&c.lebre, &c.livre, &c.inicio, &c.base, &c.piso,
                                   &c.a,     &c.a2,    &c.b,      &c.b2};
    for (std::int32_t k = 0; k < MARCOS; k++)
        todas[9 + k] = &c.marco[k];
    for (std::int32_t k = 0; k < PILHAS; k++)
        *todas[k] = {p + static_cast<std::size_t>(k) * uma, m, n};
    for (std::int32_t k = 0; k < PILHAS; k++)
        std::fill(todas[k]->c, todas[k]->c + uma, std::int8_t{0});
    c.marcos = 0;
    c.primeiro = 0;
    return true;
}

bool pedida_em(const Corrida &c)
{
    return c.parada != nullptr && *c.parada != 0;
}

// One instant of the board in x (using y as the next one; they swap), compared with modelo.
std::int64_t ande(PilhaDeBytes &x, PilhaDeBytes &y, const PilhaDeBytes &modelo, bool &igual)
{
    const std::int64_t t = passe_pilha(x, y, modelo, igual);
    std::swap(x, y);
    return t;
}

// k instants of x; returns their topplings, -1 on a stop.
std::int64_t ande_varios(const Corrida &c, PilhaDeBytes &x, PilhaDeBytes &y, std::int64_t k)
{
    std::int64_t soma = 0;
    bool igual = false;
    for (std::int64_t i = 0; i < k; i++) {
        if (pedida_em(c))
            return -1;
        soma += ande(x, y, PilhaDeBytes{nullptr, c.m, c.n}, igual);
    }
    return soma;
}

void novo_marco(Corrida &c, std::int64_t instante)
{
    if (c.marcos == MARCOS) {
        c.primeiro = (c.primeiro + 1) % MARCOS;
        c.marcos--;
    }
    const std::int32_t k = (c.primeiro + c.marcos) % MARCOS;
    copie_pilha(c.lebre, c.marco[k]);
    c.instante_do_marco[k] = instante;
    c.marcos++;
}

const PilhaDeBytes &marco_mais_novo(const Corrida &c)
{
    return c.marco[(c.primeiro + c.marcos - 1) % MARCOS];
}

// The hare from instante until it meets the tortoise; the period, and in um_ciclo the
// topplings of the hare's last period. False on a stop or the counter's end.
bool corra(Corrida &c, std::int64_t &instante, std::int64_t &soma, std::int64_t &periodo,
           std::int64_t &um_ciclo)
{
    const std::int64_t t0 = instante;
    novo_marco(c, instante);
    std::int64_t tau = instante;
    std::int64_t desde = 0;
    for (;;) {
        if (pedida_em(c) || instante == INT32_MAX)
            return false;
        bool igual = false;
        const std::int64_t t = ande(c.lebre, c.livre, marco_mais_novo(c), igual);
        instante++;
        soma += t;
        desde += t;
        if (igual) {
            periodo = instante - tau;
            um_ciclo = desde;
            return true;
        }
        if (instante - tau >= std::max<std::int64_t>(64, (instante - t0) / 8)) {
            novo_marco(c, instante);
            tau = instante;
            desde = 0;
        }
    }
}

// Whether the configuration of checkpoint x comes back periodo instants later; in c.a that
// configuration, in c.b the later one. -1 on a stop.
int volta(Corrida &c, const PilhaDeBytes &x, std::int64_t periodo)
{
    copie_pilha(x, c.a);
    copie_pilha(x, c.b);
    if (ande_varios(c, c.b, c.b2, periodo) < 0)
        return -1;
    return pilhas_iguais(c.a, c.b) ? 1 : 0;
}

struct Marco {
    const PilhaDeBytes *p;
    std::int64_t instante;
};

// Of the checkpoints, the first whose configuration is known to come back periodo instants
// later being the last (k - 1), the last that does not: by bisection; -1 when even the first
// comes back, -2 on a stop.
std::int32_t ultimo_que_nao_volta(Corrida &c, const Marco *marcos, std::int32_t k,
                                  std::int64_t periodo)
{
    std::int32_t lo = -1;
    std::int32_t hi = k - 1;
    while (hi - lo > 1) {
        const std::int32_t meio = lo < 0 ? 0 : lo + (hi - lo) / 2;
        const int v = volta(c, *marcos[meio].p, periodo);
        if (v < 0)
            return -2;
        (v == 1 ? hi : lo) = meio;
        if (lo < 0)
            return -1;
    }
    return lo;
}

// The bracket [lo, hi] of the transient narrowed: from piso (the configuration at lo, which
// does not come back) the run is stepped to hi again, checkpoints evenly between, while the
// bisection's tests (periodo instants each) cost less than the instants it saves. False on
// a stop.
bool afine(Corrida &c, std::int64_t &lo, std::int64_t hi, std::int64_t periodo)
{
    while (hi - lo > std::int64_t{2} * MARCOS && 8 * periodo < hi - lo) {
        Marco marcos[MARCOS + 2];
        marcos[0] = {&c.piso, lo};
        copie_pilha(c.piso, c.a);
        std::int64_t t = lo;
        for (std::int32_t k = 1; k <= MARCOS; k++) {
            const std::int64_t alvo = lo + (hi - lo) * k / (MARCOS + 1);
            if (ande_varios(c, c.a, c.a2, alvo - t) < 0)
                return false;
            t = alvo;
            copie_pilha(c.a, c.marco[k - 1]);
            marcos[k] = {&c.marco[k - 1], alvo};
        }
        marcos[MARCOS + 1] = {nullptr, hi};
        // The first is known not to come back: the search starts past it.
        const std::int32_t u = ultimo_que_nao_volta(c, marcos + 1, MARCOS + 1, periodo);
        if (u == -2)
            return false;
        hi = marcos[u + 2].instante;
        if (u >= 0) {
            lo = marcos[u + 1].instante;
            copie_pilha(*marcos[u + 1].p, c.piso);
        }
    }
    return true;
}

// Both configurations, periodo instants apart, stepped together from piso at lo until they
// meet. -1 on a stop.
std::int64_t junte(Corrida &c, std::int64_t lo, std::int64_t periodo)
{
    if (volta(c, c.piso, periodo) < 0)
        return -1;
    std::int64_t mu = lo;
    bool igual = false;
    while (!igual) {
        if (pedida_em(c))
            return -1;
        ande(c.a, c.a2, PilhaDeBytes{nullptr, c.m, c.n}, igual);
        ande(c.b, c.b2, c.a, igual);
        mu++;
    }
    return mu;
}

// The first instant whose configuration comes back periodo instants later, from the
// checkpoints of the search (instant 0, the instant given, the tortoise's places); -1 on a
// stop.
std::int64_t transiente_por_marcos(Corrida &c, std::int64_t t0, std::int64_t periodo)
{
    Marco marcos[2 + MARCOS];
    marcos[0] = {&c.inicio, 0};
    std::int32_t k = 1;
    if (t0 > 0)
        marcos[k++] = {&c.base, t0};
    for (std::int32_t i = 0; i < c.marcos; i++) {
        const std::int32_t s = (c.primeiro + i) % MARCOS;
        if (c.instante_do_marco[s] > marcos[k - 1].instante)
            marcos[k++] = {&c.marco[s], c.instante_do_marco[s]};
    }
    const std::int32_t u = ultimo_que_nao_volta(c, marcos, k, periodo);
    if (u < 0)
        return u == -1 ? 0 : -1;
    std::int64_t lo = marcos[u].instante;
    copie_pilha(*marcos[u].p, c.piso);
    if (!afine(c, lo, marcos[u + 1].instante, periodo))
        return -1;
    return junte(c, lo, periodo);
}

// Where Brent's search from t0 detects a cycle of periodo from mu on: its tortoise stands at
// t0 + 2^k - 1 and meets the hare periodo instants later, for the first k with 2^k >= periodo
// and the tortoise past the transient.
std::int64_t deteccao_de_brent(std::int64_t t0, std::int64_t mu, std::int64_t periodo)
{
    std::int64_t potencia = 1;
    while (potencia < periodo || t0 + potencia - 1 < mu)
        potencia *= 2;
    return t0 + potencia - 1 + periodo;
}

// The hare, in the cycle at instante, taken to alvo (also in the cycle) by the period: its
// topplings are added to soma (taken off when alvo comes first). False on a stop.
bool leve_a(Corrida &c, std::int64_t instante, std::int64_t alvo, std::int64_t periodo,
            std::int64_t um_ciclo, std::int64_t &soma)
{
    const std::int64_t d = alvo - instante;
    const std::int64_t q = (d >= 0 ? d : -d) / periodo;
    const std::int64_t r = (d >= 0 ? d : -d) % periodo;
    const std::int64_t passos = d >= 0 ? r : (r == 0 ? 0 : periodo - r);
    copie_pilha(c.lebre, c.a); // the hare stays put if a stop comes
    const std::int64_t t = ande_varios(c, c.a, c.a2, passos);
    if (t < 0)
        return false;
    copie_pilha(c.a, c.lebre);
    soma += d >= 0 ? q * um_ciclo + t : -(q * um_ciclo + (r == 0 ? 0 : um_ciclo - t));
    return true;
}

} // namespace

bool ache_ciclo_em_bytes(const Tabuleiro &inicio, Tabuleiro agora, std::int32_t m, std::int32_t n,
                         std::int32_t instante, const volatile std::sig_atomic_t *parada,
                         CicloAchado &r)
{
    const std::unique_ptr<Corrida> c(new (std::nothrow) Corrida);
    if (c == nullptr || !cabe_na_pilha(inicio, m, n) || !cabe_na_pilha(agora, m, n) ||
        !prepare_corrida(*c, m, n))
        return false;
    c->parada = parada;
    para_a_pilha(inicio, c->inicio);
    para_a_pilha(agora, c->base);
    copie_pilha(c->base, c->lebre);
    r = {-1, -1, 0, instante, false};
    std::int64_t t = instante;
    std::int64_t periodo = 0;
    std::int64_t um_ciclo = 0;
    const bool encontrou = corra(*c, t, r.espalhamentos, periodo, um_ciclo);
    r.instante = static_cast<std::int32_t>(t);
    if (encontrou) {
        const std::int64_t mu = transiente_por_marcos(*c, instante, periodo);
        const std::int64_t alvo = deteccao_de_brent(instante, mu, periodo);
        if (mu >= 0 && alvo <= INT32_MAX &&
            leve_a(*c, t, alvo, periodo, um_ciclo, r.espalhamentos)) {
            r = {periodo, mu, r.espalhamentos, static_cast<std::int32_t>(alvo), true};
        } else if (mu >= 0 && alvo > INT32_MAX) {
            r.instante = INT32_MAX; // Brent's search would reach the counter's end first
        }
    }
    da_pilha(c->lebre, agora);
    return true;
}
