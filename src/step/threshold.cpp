// The threshold of a fed closed box, from piles spread by the box's potential.
#include "step/threshold.h"

#include "step/relax.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <numbers>

namespace {

// Sides past this make the transform's tables too large (two side x side tables of doubles).
constexpr std::int32_t LADO_MAXIMO = 4096;

// v_p(x) of the path of lado cells for every mode p and the cells x of [x0, x1): tabela[(x - x0)
// * lado + p]; and the eigenvalues.
void base_em(std::int32_t lado, std::int32_t x0, std::int32_t x1, std::vector<double> &tabela,
             std::vector<double> &autovalor)
{
    const auto l = static_cast<std::size_t>(lado);
    tabela.assign(static_cast<std::size_t>(x1 - x0) * l, 0.0);
    autovalor.assign(l, 0.0);
    const double pi = std::numbers::pi;
    for (std::size_t p = 0; p < l; p++) {
        autovalor[p] = 2 - 2 * std::cos(pi * static_cast<double>(p) / lado);
        const double c = std::sqrt((p == 0 ? 1.0 : 2.0) / lado);
        for (std::int32_t x = x0; x < x1; x++)
            tabela[static_cast<std::size_t>(x - x0) * l + p] =
                c * std::cos(pi * static_cast<double>(p) * (x + 0.5) / lado);
    }
}

// The cosine basis of a path of lado cells: base[x * lado + p] = v_p(x), orthonormal, and the
// eigenvalues 2 - 2 cos(pi p / lado) of the path's Laplacian.
void base_do_caminho(std::int32_t lado, std::vector<double> &base, std::vector<double> &autovalor)
{
    base_em(lado, 0, lado, base, autovalor);
}

// Modes that vanish at the grain's cell give nothing: the centre of an odd side kills half.
bool conta(double v)
{
    return std::abs(v) > 1e-13;
}

} // namespace

bool potencial_de_um_grao(std::vector<double> &phi, std::int32_t m, std::int32_t n, std::int32_t i,
                          std::int32_t j, const volatile std::sig_atomic_t *parada)
{
    std::vector<double> bm;
    std::vector<double> lm;
    std::vector<double> bn;
    std::vector<double> ln;
    base_do_caminho(m, bm, lm);
    base_do_caminho(n, bn, ln);
    const auto um = static_cast<std::size_t>(m);
    const auto un = static_cast<std::size_t>(n);
    const auto ui = static_cast<std::size_t>(i);
    const auto uj = static_cast<std::size_t>(j);
    // t[p][y] = v_p(i) sum_q v_q(j) v_q(y) / (lm_p + ln_q), then phi[x][y] = sum_p v_p(x) t[p][y].
    std::vector<double> t(um * un, 0.0);
    std::vector<double> peso(un);
    for (std::size_t p = 0; p < um; p++) {
        const double ap = bm[ui * um + p];
        if (parada != nullptr && *parada != 0)
            return false;
        if (!conta(ap))
            continue;
        for (std::size_t q = 0; q < un; q++) {
            const double aq = bn[uj * un + q];
            peso[q] = p == 0 && q == 0 ? 0.0 : ap * aq / (lm[p] + ln[q]);
        }
        double *tp = t.data() + p * un;
        for (std::size_t q = 0; q < un; q++) {
            if (!conta(peso[q]))
                continue;
            const double w = peso[q];
            for (std::size_t y = 0; y < un; y++)
                tp[y] += w * bn[y * un + q];
        }
    }
    phi.assign(um * un, 0.0);
    for (std::size_t x = 0; x < um; x++) {
        if (parada != nullptr && *parada != 0)
            return false;
        double *fx = phi.data() + x * un;
        for (std::size_t p = 0; p < um; p++) {
            const double v = bm[x * um + p];
            if (!conta(bm[ui * um + p]))
                continue;
            const double *tp = t.data() + p * un;
            for (std::size_t y = 0; y < un; y++)
                fx[y] += v * tp[y];
        }
    }
    return true;
}

void potencial_perto_do_grao(std::vector<double> &phi, std::int32_t m, std::int32_t n,
                             std::int32_t i, std::int32_t j, std::int32_t i0, std::int32_t i1,
                             std::int32_t j0, std::int32_t j1)
{
    std::vector<double> bm;
    std::vector<double> lm;
    std::vector<double> bn;
    std::vector<double> ln;
    std::vector<double> fonte_m;
    std::vector<double> fonte_n;
    base_em(m, i0, i1, bm, lm);
    base_em(n, j0, j1, bn, ln);
    base_em(m, i, i + 1, fonte_m, lm);
    base_em(n, j, j + 1, fonte_n, ln);
    const auto um = static_cast<std::size_t>(m);
    const auto un = static_cast<std::size_t>(n);
    const auto alt = static_cast<std::size_t>(i1 - i0);
    const auto larg = static_cast<std::size_t>(j1 - j0);
    std::vector<double> bn_t(un * larg); // by mode, then cell: the inner loops run along cells
    for (std::size_t y = 0; y < larg; y++)
        for (std::size_t q = 0; q < un; q++)
            bn_t[q * larg + y] = bn[y * un + q];
    // t[p][y] = v_p(i) sum_q v_q(j) v_q(y) / (lm_p + ln_q) for y in the window.
    std::vector<double> t(um * larg, 0.0);
    std::vector<double> peso(un);
    for (std::size_t p = 0; p < um; p++) {
        const double ap = fonte_m[p];
        if (!conta(ap))
            continue;
        for (std::size_t q = 0; q < un; q++)
            peso[q] = p == 0 && q == 0 ? 0.0 : ap * fonte_n[q] / (lm[p] + ln[q]);
        double *tp = t.data() + p * larg;
        for (std::size_t q = 0; q < un; q++) {
            const double w = peso[q];
            const double *vq = bn_t.data() + q * larg;
            for (std::size_t y = 0; y < larg; y++)
                tp[y] += w * vq[y];
        }
    }
    phi.assign(alt * larg, 0.0);
    for (std::size_t x = 0; x < alt; x++)
        for (std::size_t p = 0; p < um; p++) {
            const double v = bm[x * um + p];
            for (std::size_t y = 0; y < larg; y++)
                phi[x * larg + y] += v * t[p * larg + y];
        }
}

namespace {

std::size_t lugar(std::int32_t x, std::int32_t y, std::int32_t n)
{
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(n) + static_cast<std::size_t>(y);
}

// The unfiring step: the largest set A of cells with w >= 1 that can be unfired, every cell of
// it keeping s + (its neighbours outside A) below its degree. Starts from every cell with
// w >= 1 and takes out, as burning does, each cell that breaks the rule, until none does.
// fora[x] counts x's neighbours outside A. Returns the cells left in A.
std::int64_t ache_desfazivel(const std::vector<std::int64_t> &w, const std::vector<std::int32_t> &s,
                             std::int32_t m, std::int32_t n, std::vector<std::uint8_t> &em_a,
                             std::vector<std::int32_t> &fora, std::vector<std::int64_t> &fila)
{
    const auto casas = w.size();
    for (std::size_t x = 0; x < casas; x++)
        em_a[x] = static_cast<std::uint8_t>(w[x] >= 1);
    fila.clear();
    std::int64_t dentro = 0;
    for (std::int32_t a = 0; a < m; a++)
        for (std::int32_t b = 0; b < n; b++) {
            const std::size_t x = lugar(a, b, n);
            if (em_a[x] == 0)
                continue;
            std::int32_t f = 0;
            f += static_cast<std::int32_t>(a > 0 && em_a[x - static_cast<std::size_t>(n)] == 0);
            f += static_cast<std::int32_t>(a < m - 1 && em_a[x + static_cast<std::size_t>(n)] == 0);
            f += static_cast<std::int32_t>(b > 0 && em_a[x - 1] == 0);
            f += static_cast<std::int32_t>(b < n - 1 && em_a[x + 1] == 0);
            fora[x] = f;
            dentro++;
            if (s[x] + f >= grau(a, b, m, n))
                fila.push_back(static_cast<std::int64_t>(x));
        }
    // Taking a cell out gives each neighbour still in A one more neighbour outside it.
    while (!fila.empty()) {
        const auto x = static_cast<std::size_t>(fila.back());
        fila.pop_back();
        if (em_a[x] == 0)
            continue;
        em_a[x] = 0;
        dentro--;
        const auto a = static_cast<std::int32_t>(x / static_cast<std::size_t>(n));
        const auto b = static_cast<std::int32_t>(x % static_cast<std::size_t>(n));
        auto saiu_vizinho = [&](std::int32_t c, std::int32_t d) {
            const std::size_t y = lugar(c, d, n);
            if (em_a[y] == 0)
                return;
            fora[y]++;
            if (s[y] + fora[y] >= grau(c, d, m, n))
                fila.push_back(static_cast<std::int64_t>(y));
        };
        if (a > 0)
            saiu_vizinho(a - 1, b);
        if (a < m - 1)
            saiu_vizinho(a + 1, b);
        if (b > 0)
            saiu_vizinho(a, b - 1);
        if (b < n - 1)
            saiu_vizinho(a, b + 1);
    }
    return dentro;
}

// w - 1 on A, s + L 1_A: a cell of A gets its neighbours outside A, one outside loses one per
// neighbour in A.
void desfaca(std::vector<std::int64_t> &w, std::vector<std::int32_t> &s, std::int32_t m,
             std::int32_t n, const std::vector<std::uint8_t> &em_a,
             const std::vector<std::int32_t> &fora)
{
    for (std::int32_t a = 0; a < m; a++)
        for (std::int32_t b = 0; b < n; b++) {
            const std::size_t x = lugar(a, b, n);
            if (em_a[x] != 0) {
                w[x]--;
                s[x] += fora[x];
                continue;
            }
            std::int32_t k = 0;
            k += static_cast<std::int32_t>(a > 0 && em_a[x - static_cast<std::size_t>(n)] != 0);
            k += static_cast<std::int32_t>(a < m - 1 && em_a[x + static_cast<std::size_t>(n)] != 0);
            k += static_cast<std::int32_t>(b > 0 && em_a[x - 1] != 0);
            k += static_cast<std::int32_t>(b < n - 1 && em_a[x + 1] != 0);
            s[x] -= k;
        }
}

} // namespace

void desca_ao_odometro(std::vector<std::int64_t> &w, std::vector<std::int32_t> &s, std::int32_t m,
                       std::int32_t n)
{
    if (w.empty())
        return;
    const std::int64_t menor = *std::min_element(w.begin(), w.end());
    for (std::int64_t &x : w)
        x -= menor; // firing every cell once changes nothing
    std::vector<std::uint8_t> em_a(w.size());
    std::vector<std::int32_t> fora(w.size());
    std::vector<std::int64_t> fila;
    int it = 0;
    while (ache_desfazivel(w, s, m, n, em_a, fora, fila) > 0) {
        desfaca(w, s, m, n, em_a, fora);
        it++;
    }
}

namespace {

// The class tests go up from a base: a stable pile b of the class of eta + k delta(i, j), and
// the firings w that lead there, eta + k delta - L w = b. A test of k' > k spreads only the
// k' - k grains it adds, by the potential: b + (k' - k) delta - L z with z = round((k' - k) phi),
// which is of the class of the pile of k' grains, and settles in few firings.
struct Classe {
    Tabuleiro eta;
    std::int32_t m, n, i, j;
    std::vector<double> phi;
    std::vector<std::int64_t> z; // of the last pile spread
    Tabuleiro base;
    std::int64_t k_base;
    std::vector<std::int64_t> w;
};

// The most a spread cell may hold: its settling stays far inside 32 bits.
constexpr std::int64_t VALOR_MAXIMO = INT32_MAX / 8;

std::int64_t laplaciano_em(const std::vector<std::int64_t> &z, std::int32_t a, std::int32_t b,
                           std::int32_t m, std::int32_t n)
{
    const std::size_t x = lugar(a, b, n);
    std::int64_t v = grau(a, b, m, n) * z[x];
    v -= a > 0 ? z[x - static_cast<std::size_t>(n)] : 0;
    v -= a < m - 1 ? z[x + static_cast<std::size_t>(n)] : 0;
    v -= b > 0 ? z[x - 1] : 0;
    v -= b < n - 1 ? z[x + 1] : 0;
    return v;
}

// The base with k more grains, spread, into d; false when a value would not fit.
bool espalhe(Classe &c, std::int64_t k, Tabuleiro d)
{
    const double kd = static_cast<double>(k);
    for (std::size_t x = 0; x < c.z.size(); x++)
        c.z[x] = std::llround(kd * c.phi[x]);
    for (std::int32_t a = 0; a < c.m; a++)
        for (std::int32_t b = 0; b < c.n; b++) {
            const std::int64_t v = std::int64_t{c.base[a][b]} + (a == c.i && b == c.j ? k : 0) -
                                   laplaciano_em(c.z, a, b, c.m, c.n);
            if (v < -VALOR_MAXIMO || v > VALOR_MAXIMO)
                return false;
            d[a][b] = static_cast<std::int32_t>(v);
        }
    return true;
}

enum class Teste { assenta, nunca_assenta, parada, nao_cabe };

// What a test keeps of each cell in one byte: which neighbours it gives grains to, which of
// them get two (the mirror image of the cell gives one too), whether it has toppled.
constexpr std::uint8_t ACIMA = 1, ABAIXO = 2, ESQUERDA = 4, DIREITA = 8;
constexpr std::uint8_t TOCOU = 16, DOIS_ABAIXO = 32, DOIS_A_DIREITA = 64;

// A pile symmetric about its middle row (or column), on an odd side, settles symmetric: a
// cell and its mirror image, never neighbours, can fire together, so the rows past the middle
// need not be kept. The middle row gives its grains up and down to cells that are one kept
// cell, which so gets them once; the row above it gets grains from both sides, twice.
struct Dobra {
    bool linhas, colunas;
    std::int32_t mq, nq; // the rows and columns kept
};

// The pile of a test as one thread settles it: the unstable cells in a queue, first in first
// out, each fired floor(v / degree) times when its turn comes, after which it is stable. A
// cell joins the queue exactly when grains take it from below its degree to at least it, so
// every unstable cell is in the queue once and the pushes need no test. The work follows the
// topplings, and the queue's waves reach every cell about as the synchronous step does, so that
// a pile that never settles shows it (every cell toppled) soon.
struct Fila {
    std::int32_t mq, nq;
    std::vector<std::int32_t> v;
    std::vector<std::int64_t> odo;
    std::vector<std::uint8_t> estado, grau;
    std::vector<std::int32_t> anel; // a ring of a power of two cells, at least the board's
    std::size_t mascara = 0, ini = 0, fim = 0;
    std::int64_t tocadas = 0;
};

// The kept cell's links, its mirror images folded in.
std::uint8_t ligacoes(std::int32_t a, std::int32_t b, std::int32_t m, std::int32_t n,
                      const Dobra &dobra)
{
    const bool meio_l = dobra.linhas && a == dobra.mq - 1;
    const bool meio_c = dobra.colunas && b == dobra.nq - 1;
    std::uint32_t e = (a > 0 ? ACIMA : 0U) | (a < m - 1 && !meio_l ? ABAIXO : 0U) |
                      (b > 0 ? ESQUERDA : 0U) | (b < n - 1 && !meio_c ? DIREITA : 0U);
    e |= dobra.linhas && a == dobra.mq - 2 ? DOIS_ABAIXO : 0U;
    e |= dobra.colunas && b == dobra.nq - 2 ? DOIS_A_DIREITA : 0U;
    return static_cast<std::uint8_t>(e);
}

void prepare_fila(Fila &f, const Tabuleiro &d, std::int32_t m, std::int32_t n, const Dobra &dobra)
{
    const std::size_t casas = lugar(dobra.mq, 0, dobra.nq);
    f.mq = dobra.mq;
    f.nq = dobra.nq;
    f.v.resize(casas);
    f.odo.assign(casas, 0);
    f.estado.resize(casas);
    f.grau.resize(casas);
    f.anel.resize(std::bit_ceil(casas));
    f.mascara = f.anel.size() - 1;
    f.ini = f.fim = 0;
    f.tocadas = 0;
    for (std::int32_t a = 0; a < dobra.mq; a++)
        for (std::int32_t b = 0; b < dobra.nq; b++) {
            const std::size_t x = lugar(a, b, dobra.nq);
            f.v[x] = d[a][b];
            f.estado[x] = ligacoes(a, b, m, n, dobra);
            f.grau[x] = static_cast<std::uint8_t>(grau(a, b, m, n));
            if (f.v[x] >= f.grau[x])
                f.anel[f.fim++] = static_cast<std::int32_t>(x);
        }
}

// k grains onto y: into the queue when they make it unstable.
void receba(Fila &f, std::size_t y, std::int32_t k)
{
    const std::int32_t g = f.grau[y];
    const std::int32_t antes = f.v[y];
    f.v[y] = antes + k;
    f.anel[f.fim & f.mascara] = static_cast<std::int32_t>(y);
    f.fim += static_cast<std::size_t>(antes < g && antes + k >= g);
}

// Fires the cell at the head of the queue; false when it was the last cell to topple.
bool dispare_a_primeira(Fila &f)
{
    const auto x = static_cast<std::size_t>(f.anel[f.ini & f.mascara]);
    f.ini++;
    const std::uint8_t e = f.estado[x];
    const std::int32_t g = f.grau[x];
    const std::int32_t k = g == 4 ? f.v[x] >> 2 : f.v[x] / g; // queued: v >= g > 0
    f.v[x] -= k * g;
    f.odo[x] += k;
    const auto un = static_cast<std::size_t>(f.nq);
    if ((e & ACIMA) != 0)
        receba(f, x - un, k);
    if ((e & ABAIXO) != 0)
        receba(f, x + un, (e & DOIS_ABAIXO) != 0 ? 2 * k : k);
    if ((e & ESQUERDA) != 0)
        receba(f, x - 1, k);
    if ((e & DIREITA) != 0)
        receba(f, x + 1, (e & DOIS_A_DIREITA) != 0 ? 2 * k : k);
    f.estado[x] = static_cast<std::uint8_t>(e | TOCOU);
    f.tocadas += static_cast<std::int64_t>((e & TOCOU) == 0);
    return f.tocadas < static_cast<std::int64_t>(f.v.size());
}

Teste assente_em_fila(Fila &f, const volatile std::sig_atomic_t *parada)
{
    for (std::int64_t vez = 1; f.ini != f.fim; vez++) {
        if ((vez & 0xfffff) == 0 && parada != nullptr && *parada != 0)
            return Teste::parada;
        if (!dispare_a_primeira(f))
            return Teste::nunca_assenta;
    }
    return Teste::assenta;
}

// Whether k grains settle; when they do, the pile settled becomes the base.
// The kept cell that stands for (a, b).
std::size_t dobrada(std::int32_t a, std::int32_t b, std::int32_t m, std::int32_t n,
                    const Dobra &dobra)
{
    const std::int32_t x = dobra.linhas ? std::min(a, m - 1 - a) : a;
    const std::int32_t y = dobra.colunas ? std::min(b, n - 1 - b) : b;
    return lugar(x, y, dobra.nq);
}

Teste teste(Classe &c, Fila &f, Tabuleiro d, std::int64_t k, const Dobra &dobra,
            const volatile std::sig_atomic_t *parada)
{
    if (!espalhe(c, k - c.k_base, d))
        return Teste::nao_cabe;
    prepare_fila(f, d, c.m, c.n, dobra);
    const Teste t = assente_em_fila(f, parada);
    if (t != Teste::assenta)
        return t;
    for (std::int32_t a = 0; a < c.m; a++)
        for (std::int32_t b = 0; b < c.n; b++) {
            const std::size_t y = lugar(a, b, c.n);
            const std::size_t q = dobrada(a, b, c.m, c.n, dobra);
            c.w[y] += c.z[y] + f.odo[q];
            c.base[a][b] = f.v[q];
        }
    c.k_base = k;
    return Teste::assenta;
}

// The settled pile of the base's grains and their topplings, exact: w is brought down to the
// odometer of the grains falling one by one; marca gets selo where a cell toppled.
void assente_exato(Classe &c, Tabuleiro marca, std::int32_t selo, std::int64_t &espalhamentos)
{
    const std::int32_t m = c.m;
    const std::int32_t n = c.n;
    std::vector<std::int32_t> s(c.w.size());
    for (std::int32_t a = 0; a < m; a++)
        std::copy(c.base[a], c.base[a] + n,
                  s.begin() + static_cast<std::ptrdiff_t>(lugar(a, 0, n)));
    desca_ao_odometro(c.w, s, m, n);
    espalhamentos = 0;
    for (std::int32_t a = 0; a < m; a++)
        for (std::int32_t b = 0; b < n; b++) {
            const std::size_t x = lugar(a, b, n);
            c.eta[a][b] = s[x];
            espalhamentos += c.w[x];
            if (c.w[x] > 0)
                marca[a][b] = selo;
        }
}

// Whether the pile and its grain's cell are symmetric about the middle row (linhas) or the
// middle column, on an odd side of 3 or more.
bool simetrica(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::int32_t i, std::int32_t j,
               bool linhas)
{
    const std::int32_t lado = linhas ? m : n;
    if (lado < 3 || lado % 2 == 0 || (linhas ? i : j) != lado / 2)
        return false;
    for (std::int32_t a = 0; a < m; a++)
        for (std::int32_t b = 0; b < n; b++)
            if (tab[a][b] != (linhas ? tab[m - 1 - a][b] : tab[a][n - 1 - b]))
                return false;
    return true;
}

// The potential made exactly symmetric where the pile is, so that its rounding is too.
void simetrize(std::vector<double> &phi, std::int32_t m, std::int32_t n, const Dobra &dobra)
{
    for (std::int32_t a = 0; a < m; a++)
        for (std::int32_t b = 0; b < n; b++) {
            double &x = phi[lugar(a, b, n)];
            if (dobra.linhas && a < m - 1 - a) {
                double &y = phi[lugar(m - 1 - a, b, n)];
                x = y = (x + y) / 2;
            }
        }
    for (std::int32_t a = 0; a < m; a++)
        for (std::int32_t b = 0; b < n; b++) {
            double &x = phi[lugar(a, b, n)];
            if (dobra.colunas && b < n - 1 - b) {
                double &y = phi[lugar(a, n - 1 - b, n)];
                x = y = (x + y) / 2;
            }
        }
}

Dobra dobra_de(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::int32_t i, std::int32_t j)
{
    Dobra d{simetrica(tab, m, n, i, j, true), simetrica(tab, m, n, i, j, false), m, n};
    d.mq = d.linhas ? m / 2 + 1 : m;
    d.nq = d.colunas ? n / 2 + 1 : n;
    return d;
}

// Settled piles with cells below 0 can take any number of grains, beyond what the tests'
// firings keep in 32 bits: those go the plain way.
bool sem_negativas(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    for (std::int32_t a = 0; a < m; a++)
        for (std::int32_t b = 0; b < n; b++)
            if (tab[a][b] < 0)
                return false;
    return true;
}

} // namespace

LimiarPelaClasse ache_limiar_pela_classe(Tabuleiro tab, Tabuleiro marca, std::int32_t selo,
                                         std::int32_t m, std::int32_t n, std::int32_t i,
                                         std::int32_t j, std::int64_t lo, std::int64_t hi,
                                         const volatile std::sig_atomic_t *parada,
                                         std::int64_t &assentadas)
{
    LimiarPelaClasse r{0, 0, false};
    if (m > LADO_MAXIMO || n > LADO_MAXIMO || static_cast<std::int64_t>(m) * n < 2 ||
        !sem_negativas(tab, m, n))
        return r;
    try {
        const std::size_t casas = lugar(m, 0, n);
        Classe c{tab,
                 m,
                 n,
                 i,
                 j,
                 {},
                 std::vector<std::int64_t>(casas),
                 Tabuleiro(),
                 0,
                 std::vector<std::int64_t>(casas, 0)};
        Memoria mem_base;
        Memoria mem_d;
        Tabuleiro d(nullptr, 0, 0);
        if (!aloque(mem_base, c.base, m, n) || !aloque(mem_d, d, m, n))
            return r;
        copie_matriz(tab, c.base, m, n);
        if (!potencial_de_um_grao(c.phi, m, n, i, j, parada)) {
            r.parada = true;
            return r;
        }
        const Dobra dobra = dobra_de(tab, m, n, i, j);
        simetrize(c.phi, m, n, dobra);
        Fila f;
        // Bisection; lo itself is tested at the end when no test settled at it, for the base
        // must hold lo grains.
        while (hi - lo > 1 || c.k_base < lo) {
            const std::int64_t alvo = hi - lo > 1 ? lo + (hi - lo) / 2 : lo;
            const Teste t = teste(c, f, d, alvo, dobra, parada);
            if (t == Teste::nao_cabe)
                return r;
            if (t == Teste::parada) {
                // The pile the tests have shown to settle, exact, is the one a stop leaves.
                if (c.k_base > 0)
                    assente_exato(c, marca, selo, r.espalhamentos);
                assentadas = c.k_base;
                r.parada = true;
                return r;
            }
            (t == Teste::assenta ? lo : hi) = alvo;
            assentadas = c.k_base;
        }
        assente_exato(c, marca, selo, r.espalhamentos);
        assentadas = lo;
        r.gota = hi;
        return r;
    } catch (const std::bad_alloc &) {
        return r;
    }
}
