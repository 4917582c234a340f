// Why the fast way is right. Write L for the board's Laplacian (4 at a cell, -1 at each
// neighbour, nothing past the edge): firing the cells z[x] times each takes L z from the
// board. The identity e is L z* for one integer z* (it is in the class of the empty board),
// and for any integer z >= z* the settling of L z is e itself, with odometer z - z* (the least
// action principle: no settling fires a cell more than it must). A z below z* somewhere may
// give a stable board of the same class that is not the identity; but the identity is the one
// recurrent board of its class, so a result with 0 to 3 grains everywhere that passes the
// burning test is the identity, whatever z was. The test is made every time; when it fails, a
// larger margin is added to z and the settling goes on from where it stopped.
//
// z* comes from the board of about half the side: its own z*, scaled as a potential (by the
// square of the ratio of the sides), interpolated and rounded, plus a ramp with the distance to
// the edge that the coarse board measured, misses the fine one by a little; the margin covers
// that, and settling what is left costs a few hundred firings a cell where the plain way costs
// as many as the deepest potential (a tenth of the side squared).
#include "step/identity.h"

#include "step/open_sweep.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <thread>
#include <vector>

namespace {

// Below this a side, the plain way costs less than an estimate.
constexpr std::int32_t LADO_DA_BASE = 32;
// The least margin of a retry; the margin doubles at every failed test, and a margin beyond
// every potential is reached long before the last try.
constexpr struct {
    double por_distancia;
    std::int32_t teto;
    std::int32_t constante;
} MARGEM_INICIAL{0.05, 8, 8};
constexpr std::int32_t TENTATIVAS_MAX = 40;
// The slope of the estimate's error (see estime_potencial) where no level has measured it.
constexpr double INCLINACAO_INICIAL = 1.0;
// And of what is left over the distance (see margem_prevista).
constexpr double POR_DISTANCIA_INICIAL = 0.5;
constexpr std::int32_t TETO_INICIAL = 16; // and of the most that is left
// No z comes near it: the deepest potential of a 65535-cell side is about 7.4e8.
constexpr std::int64_t POTENCIAL_MAX = std::int64_t{1} << 30;

// A board of cells allocated with its view.
struct Quadro {
    Memoria mem;
    Tabuleiro t{nullptr, 0, 0};
};

bool aloque(Quadro &q, std::int32_t m, std::int32_t n)
{
    Tabuleiro vista(nullptr, 0, 0);
    if (!aloque_tabuleiro(q.mem, vista, m, n))
        return false;
    q.t = Tabuleiro(q.mem.c, passo_para(n), m);
    return true;
}

void preencha(Tabuleiro t, std::int32_t m, std::int32_t n, std::int32_t v)
{
    for (std::int32_t i = 0; i < m; i++)
        std::fill(t[i], t[i] + n, v);
}

// A settling's tallies; false when a stop cut it short.
bool conte(ContasDaIdentidade &c, const Assentamento &a)
{
    c.tentativas++;
    c.rodadas += a.rodadas;
    c.disparos += a.disparos;
    return !a.parada;
}

// Distance of (i, j) to the nearest outside cell.
std::int32_t distancia(std::int32_t i, std::int32_t j, std::int32_t m, std::int32_t n)
{
    return std::min(std::min(i + 1, m - i), std::min(j + 1, n - j));
}

// e = L z; false when a cell would leave 32 bits.
bool aplique_laplaciano(Tabuleiro e, const Tabuleiro &z, std::int32_t m, std::int32_t n)
{
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            std::int64_t v = 4 * std::int64_t{z[i][j]};
            v -= i > 0 ? z[i - 1][j] : 0;
            v -= i < m - 1 ? z[i + 1][j] : 0;
            v -= j > 0 ? z[i][j - 1] : 0;
            v -= j < n - 1 ? z[i][j + 1] : 0;
            if (v < INT32_MIN || v > INT32_MAX)
                return false;
            e[i][j] = static_cast<std::int32_t>(v);
        }
    return true;
}

// z -= w, the firings of a settling; w is zeroed for the next one.
void desconte_disparos(Tabuleiro z, Tabuleiro w, std::int32_t m, std::int32_t n)
{
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            z[i][j] -= w[i][j];
            w[i][j] = 0;
        }
}

// The margin added to z: it grows with the distance to the edge, as the estimate's error
// does, so that the cells near the edge, whose potential is small and well estimated, fire
// little more than they must.
struct Margem {
    double por_distancia;
    std::int32_t teto; // of the part that grows: the error does not grow for ever inward
    std::int32_t constante;
};

// z grows by the margin (only where onde is 1, when onde is not null); e = L z again.
bool acrescente_margem(Tabuleiro e, Tabuleiro z, std::int32_t m, std::int32_t n,
                       const Margem &margem, const std::vector<std::uint8_t> *onde = nullptr)
{
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            if (onde != nullptr &&
                (*onde)[static_cast<std::size_t>(static_cast<std::int64_t>(i) * n + j)] == 0)
                continue;
            const double rampa = std::ceil(margem.por_distancia * distancia(i, j, m, n));
            const double v = static_cast<double>(z[i][j]) + margem.constante +
                             std::min(rampa, static_cast<double>(margem.teto));
            if (!(v < static_cast<double>(POTENCIAL_MAX)))
                return false;
            z[i][j] = static_cast<std::int32_t>(v);
        }
    return aplique_laplaciano(e, z, m, n);
}

Margem dobrada(const Margem &margem)
{
    return {std::max(2 * margem.por_distancia, MARGEM_INICIAL.por_distancia),
            static_cast<std::int32_t>(std::min<std::int64_t>(
                std::max(2 * std::int64_t{margem.teto}, std::int64_t{MARGEM_INICIAL.teto}),
                POTENCIAL_MAX / 4)),
            std::max(2 * margem.constante, MARGEM_INICIAL.constante)};
}

// After a failed test, the settling stopped at z' <= z* (no settling ends above z*, the
// largest integer z with L z <= 3 everywhere), and z' misses z* by little: a small margin
// added to z' does, where doubling the margin of the whole board would make every cell fire
// it all off again. The margin doubles only while the tests keep failing.
Margem proxima_margem(const Margem &margem, std::int32_t tentativa)
{
    return tentativa == 0
               ? Margem{MARGEM_INICIAL.por_distancia, MARGEM_INICIAL.teto, MARGEM_INICIAL.constante}
               : dobrada(margem);
}

// Every cell within raio rows and raio columns of a marked one, marked.
void dilate(std::vector<std::uint8_t> &marca, std::int32_t m, std::int32_t n, std::int32_t raio)
{
    const auto celula = [n](std::int32_t i, std::int32_t j) {
        return static_cast<std::size_t>(static_cast<std::int64_t>(i) * n + j);
    };
    std::vector<std::uint8_t> linhas(marca.size(), 0);
    for (std::int32_t i = 0; i < m; i++) { // along the rows, both ways
        std::int32_t ultima = -raio - 1;
        for (std::int32_t j = 0; j < n; j++) {
            ultima = marca[celula(i, j)] != 0 ? j : ultima;
            linhas[celula(i, j)] = static_cast<std::uint8_t>(j - ultima <= raio);
        }
        ultima = n + raio;
        for (std::int32_t j = n - 1; j >= 0; j--) {
            ultima = marca[celula(i, j)] != 0 ? j : ultima;
            linhas[celula(i, j)] |= static_cast<std::uint8_t>(ultima - j <= raio);
        }
    }
    std::vector<std::int32_t> ultima(static_cast<std::size_t>(n), -raio - 1);
    for (std::int32_t i = 0; i < m; i++) // down the columns, then up, a row at a time
        for (std::int32_t j = 0; j < n; j++) {
            std::int32_t &u = ultima[static_cast<std::size_t>(j)];
            u = linhas[celula(i, j)] != 0 ? i : u;
            marca[celula(i, j)] = static_cast<std::uint8_t>(i - u <= raio);
        }
    std::fill(ultima.begin(), ultima.end(), m + raio);
    for (std::int32_t i = m - 1; i >= 0; i--)
        for (std::int32_t j = 0; j < n; j++) {
            std::int32_t &u = ultima[static_cast<std::size_t>(j)];
            u = linhas[celula(i, j)] != 0 ? i : u;
            marca[celula(i, j)] |= static_cast<std::uint8_t>(u - i <= raio);
        }
}

// How far from the cells that did not burn a retry's margin goes. Around a cell where z' misses
// z* by d, the cells miss it too out to about sqrt(8 d): the miss can fall off only as fast as
// the cells' spare grains (3 minus what the identity holds, half a grain a cell) allow.
std::int32_t raio_da_margem(const Margem &margem)
{
    const double d = static_cast<double>(margem.teto) + margem.constante;
    return static_cast<std::int32_t>(std::min(32 + 2 * std::ceil(std::sqrt(8 * d)), 1e6));
}

// The first retries add their margin only around the cells that did not burn (far fewer
// firings: a failed settling misses z* in a few places); the later ones everywhere, so that the
// margin surely reaches z*.
constexpr std::int32_t RETENTATIVAS_LOCAIS = 4;

// e, already L z, settled and tested until it is the identity; z then is z*.
bool assente_e_certifique(Tabuleiro e, Tabuleiro z, std::int32_t m, std::int32_t n,
                          std::int32_t fios, Margem margem, ContasDaIdentidade &contas,
                          const volatile std::sig_atomic_t *parada)
{
    Quadro w;
    if (!aloque(w, m, n))
        return false;
    if (margem.constante != 0 && !acrescente_margem(e, z, m, n, margem))
        return false;
    std::vector<std::uint8_t> sem_queimar;
    for (std::int32_t tentativa = 0; tentativa < TENTATIVAS_MAX; tentativa++) {
        if (!conte(contas, assente_aberto(e, w.t, m, n, fios, parada)))
            return false;
        desconte_disparos(z, w.t, m, n);
        const bool local = tentativa < RETENTATIVAS_LOCAIS;
        if (eh_recorrente(e, m, n, local ? &sem_queimar : nullptr))
            return true;
        margem = proxima_margem(margem, tentativa);
        if (local)
            dilate(sem_queimar, m, n, raio_da_margem(margem));
        if (!acrescente_margem(e, z, m, n, margem, local ? &sem_queimar : nullptr))
            return false;
    }
    return false;
}

// The plain way, keeping z: S(6) = 6 - L u1, so 6 - S(6) = L u1, and its settling is
// L (u1 - u2).
bool calcule_pela_base(Tabuleiro e, Tabuleiro z, std::int32_t m, std::int32_t n, std::int32_t fios,
                       ContasDaIdentidade &contas, const volatile std::sig_atomic_t *parada)
{
    preencha(e, m, n, 6);
    if (!conte(contas, assente_aberto(e, z, m, n, fios, parada)))
        return false;
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            e[i][j] = 6 - e[i][j];
    return assente_e_certifique(e, z, m, n, fios, Margem{0, 0, 0}, contas, parada);
}

// The coarse potential read at (x, y) in its own cell units, 0 past its edge.
double leia_potencial(const Tabuleiro &zc, std::int32_t mc, std::int32_t nc, std::int32_t i,
                      std::int32_t j)
{
    return i < 0 || j < 0 || i >= mc || j >= nc ? 0.0 : static_cast<double>(zc[i][j]);
}

double interpole(const Tabuleiro &zc, std::int32_t mc, std::int32_t nc, double x, double y)
{
    const auto i = static_cast<std::int32_t>(std::floor(x));
    const auto j = static_cast<std::int32_t>(std::floor(y));
    const double fx = x - i;
    const double fy = y - j;
    return (1 - fx) * ((1 - fy) * leia_potencial(zc, mc, nc, i, j) +
                       fy * leia_potencial(zc, mc, nc, i, j + 1)) +
           fx * ((1 - fy) * leia_potencial(zc, mc, nc, i + 1, j) +
                 fy * leia_potencial(zc, mc, nc, i + 1, j + 1));
}

// What a level tells the next one up about its estimate's error.
struct Erro {
    double inclinacao;    // of the part that grows with the distance to the edge, per cell
    double por_distancia; // the most that is left, z* - estimate, over the distance
    std::int32_t maximo;  // the most that is left
};

// z from the coarse z: both boards span the same square, the edge (where the potential is 0)
// one cell past their last cells. The coarse board misses the fine one's potential mostly by
// a ramp that grows with the distance to the edge, at a slope that hardly changes with the
// side: the coarse level's slope is added.
bool estime_potencial(Tabuleiro z, std::int32_t m, std::int32_t n, const Tabuleiro &zc,
                      std::int32_t mc, std::int32_t nc, double inclinacao)
{
    const double rx = static_cast<double>(mc + 1) / (m + 1);
    const double ry = static_cast<double>(nc + 1) / (n + 1);
    const double escala = 1 / (rx * ry);
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            const double v = escala * interpole(zc, mc, nc, (i + 1) * rx - 1, (j + 1) * ry - 1) +
                             inclinacao * distancia(i, j, m, n);
            if (!(v < static_cast<double>(POTENCIAL_MAX)))
                return false;
            // z* is never below 0; a negative slope must not take the estimate there.
            z[i][j] = static_cast<std::int32_t>(std::lround(std::max(v, 0.0)));
        }
    return true;
}

// The slope that the estimate z0 (made with the slope used) lacked, and what it missed by
// beyond that, measured against z*.
Erro meca_erro(const Tabuleiro &z, const Tabuleiro &z0, std::int32_t m, std::int32_t n,
               double usada)
{
    double produto = 0;
    double quadrado = 0;
    double maximo = 0;
    std::int32_t resto_max = 0;
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            const std::int32_t resto = z[i][j] - z0[i][j];
            const double d = distancia(i, j, m, n);
            produto += (resto + usada * d) * d;
            quadrado += d * d;
            maximo = std::max(maximo, (resto - MARGEM_INICIAL.constante) / d);
            resto_max = std::max(resto_max, resto);
        }
    // The slope measured swings from one level to the next; half of the change is kept.
    return {(produto / quadrado + usada) / 2, maximo, resto_max};
}

// Near the edge the error over the distance hardly changes with the side; inward the error
// grows about as the side. A failed test costs a settling: the margin starts above the
// coarse board's error, on both counts.
Margem margem_prevista(const Erro &erro_c)
{
    const std::int64_t teto = 3 * std::int64_t{erro_c.maximo} + MARGEM_INICIAL.teto;
    return {1.25 * erro_c.por_distancia + MARGEM_INICIAL.por_distancia,
            static_cast<std::int32_t>(std::min(teto, POTENCIAL_MAX / 4)), MARGEM_INICIAL.constante};
}

// About half the side, of the same parity: the identities of odd and even sides differ at
// their centre (a cell, or four), and each estimates its own kind best.
std::int32_t lado_grosso(std::int32_t lado)
{
    const std::int32_t metade = lado / 2;
    return metade % 2 == lado % 2 ? metade : metade - 1;
}

// The identity into e and z* into z, through the board of half the size while the sides
// allow.
bool calcule_nivel(Tabuleiro e, Tabuleiro z, Erro &erro, std::int32_t m, std::int32_t n,
                   std::int32_t fios, ContasDaIdentidade &contas,
                   const volatile std::sig_atomic_t *parada)
{
    contas.niveis++;
    erro = {INCLINACAO_INICIAL, POR_DISTANCIA_INICIAL, TETO_INICIAL};
    if (std::min(m, n) < LADO_DA_BASE)
        return calcule_pela_base(e, z, m, n, fios, contas, parada);
    const std::int32_t mc = lado_grosso(m);
    const std::int32_t nc = lado_grosso(n);
    Erro erro_c{INCLINACAO_INICIAL, 0, 0};
    {
        Quadro ec;
        Quadro zc;
        if (!aloque(ec, mc, nc) || !aloque(zc, mc, nc) ||
            !calcule_nivel(ec.t, zc.t, erro_c, mc, nc, fios, contas, parada) ||
            !estime_potencial(z, m, n, zc.t, mc, nc, erro_c.inclinacao))
            return false;
    }
    Quadro z0;
    if (!aloque(z0, m, n))
        return false;
    copie_matriz(z, z0.t, m, n);
    if (!aplique_laplaciano(e, z, m, n) ||
        !assente_e_certifique(e, z, m, n, fios, margem_prevista(erro_c), contas, parada))
        return false;
    erro = meca_erro(z, z0.t, m, n, erro_c.inclinacao);
    return true;
}

std::int32_t fios_pedidos(std::int32_t fios)
{
    if (fios > 0)
        return fios;
    return static_cast<std::int32_t>(std::max(1U, std::thread::hardware_concurrency()));
}

bool cabe_no_limite(std::int32_t m, std::int32_t n)
{
    return m > 0 && n > 0 && m <= DIM_LIMITE && n <= DIM_LIMITE;
}

// The identity, computed on its own cells and copied into e (whose rows may be far apart).
template <typename Calculo>
bool calcule_e_copie(Tabuleiro e, std::int32_t m, std::int32_t n, Calculo calculo)
{
    if (!cabe_no_limite(m, n))
        return false;
    try {
        Quadro r;
        Quadro z;
        if (!aloque(r, m, n) || !aloque(z, m, n) || !calculo(r.t, z.t))
            return false;
        copie_matriz(r.t, e, m, n);
        return true;
    } catch (const std::exception &) {
        return false; // the threads' memory, or the threads themselves
    }
}

} // namespace

bool calcule_identidade(Tabuleiro e, std::int32_t m, std::int32_t n, std::int32_t fios,
                        ContasDaIdentidade *contas, const volatile std::sig_atomic_t *parada)
{
    ContasDaIdentidade c{0, 0, 0, 0};
    const std::int32_t f = fios_pedidos(fios);
    const bool ok = calcule_e_copie(e, m, n, [&](Tabuleiro r, Tabuleiro z) {
        Erro erro{INCLINACAO_INICIAL, 0, 0};
        return calcule_nivel(r, z, erro, m, n, f, c, parada);
    });
    if (contas != nullptr)
        *contas = c;
    return ok;
}

std::size_t bytes_da_identidade(std::int32_t m, std::int32_t n)
{
    const std::size_t casas = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
    return (16 * bytes_do_tabuleiro(m, n) + 2) / 3 + bytes_do_assentamento(m, n) +
           casas * (sizeof(std::int32_t) + 3 * sizeof(std::uint8_t) + sizeof(std::int64_t));
}

bool calcule_identidade_simples(Tabuleiro e, std::int32_t m, std::int32_t n, std::int32_t fios)
{
    ContasDaIdentidade c{0, 0, 0, 0};
    const std::int32_t f = fios_pedidos(fios);
    return calcule_e_copie(e, m, n, [&](Tabuleiro r, Tabuleiro z) {
        return calcule_pela_base(r, z, m, n, f, c, nullptr);
    });
}
