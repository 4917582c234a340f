// The abelian stabiliser of fed piles, firing floor(v / 4) in sweeps over dirty spans.
#include "step/relax.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <system_error>

namespace {

void trabalhe(Equipe &e, std::int32_t k)
{
    for (;;) {
        espere(e.largada, nullptr);
        if (e.encerrar)
            return;
        e.tarefa(k);
        espere(e.chegada, nullptr);
    }
}

std::int32_t grau_da_linha(std::int32_t i, std::int32_t m)
{
    return static_cast<std::int32_t>(i > 0) + static_cast<std::int32_t>(i < m - 1);
}

// The rows of band k of t bands over m rows.
std::int32_t inicio_da_faixa(std::int32_t k, std::int32_t t, std::int32_t m)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(m) * k / t);
}

// Firings of the cells of one row, floor(v / D) for cells of degree D (0 below 0): a loop of a
// constant divisor, which the compiler turns into shifts or a multiplication and vectorises.
template <std::int32_t D>
void dispare(const std::int32_t *v, std::int32_t *k, std::int32_t a, std::int32_t z)
{
    for (std::int32_t j = a; j < z; j++)
        k[j] = static_cast<std::int32_t>(static_cast<std::uint32_t>(std::max(v[j], 0)) /
                                         static_cast<std::uint32_t>(D));
}

void dispare_com(std::int32_t d, const std::int32_t *v, std::int32_t *k, std::int32_t a,
                 std::int32_t z)
{
    switch (d) {
    case 1: dispare<1>(v, k, a, z); return;
    case 2: dispare<2>(v, k, a, z); return;
    case 3: dispare<3>(v, k, a, z); return;
    default: dispare<4>(v, k, a, z); return;
    }
}

// One band of a relaxation: the state its thread keeps from sweep to sweep.
struct Faixa {
    std::int32_t lo, hi;
    std::vector<std::int32_t> k;      // firings of the row at hand, one zero of padding each side
    std::vector<std::int32_t> acima;  // grains for row lo - 1 (another band's), two sweeps' worth
    std::vector<std::int32_t> abaixo; // grains for row hi, likewise
    Trecho span_acima[2];
    Trecho span_abaixo[2];
    std::int64_t espalhamentos; // of the sweep under way
    std::int64_t novas;         // cells that toppled for the first time in it
};

struct Relaxando {
    Tabuleiro tab;
    Tabuleiro marca;
    std::int32_t selo, m, n;
    std::vector<Trecho> sujo; // per row: columns that may hold an unstable cell
    std::vector<Faixa> faixas;
    const volatile std::sig_atomic_t *parada;
    std::int64_t espalhamentos, tocadas;
    bool fim, parou, todas;
};

// The grains a row's firings give to the row above or below: into that row, or into the
// band's halo when the row is another band's.
void entregue(Relaxando &r, Faixa &f, std::int32_t alvo, std::int32_t p, const std::int32_t *k,
              std::int32_t a, std::int32_t z)
{
    if (alvo < 0 || alvo >= r.m)
        return;
    std::int32_t *dest = nullptr;
    const auto metade = static_cast<std::size_t>(p) * static_cast<std::size_t>(r.n);
    if (alvo < f.lo) {
        dest = f.acima.data() + metade;
        f.span_acima[p] = junte(f.span_acima[p], a, z);
    } else if (alvo >= f.hi) {
        dest = f.abaixo.data() + metade;
        f.span_abaixo[p] = junte(f.span_abaixo[p], a, z);
    } else {
        dest = r.tab[alvo];
        r.sujo[static_cast<std::size_t>(alvo)] =
            junte(r.sujo[static_cast<std::size_t>(alvo)], a, z);
    }
    for (std::int32_t j = a; j < z; j++)
        dest[j] += k[j];
}

// Fires the unstable cells of row i among its dirty columns; p is the sweep's parity.
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void relaxe_linha(Relaxando &r, Faixa &f, std::int32_t i, std::int32_t p)
{
    Trecho s = r.sujo[static_cast<std::size_t>(i)];
    if (vazio(s))
        return;
    r.sujo[static_cast<std::size_t>(i)] = {r.n, 0};
    const std::int32_t n = r.n;
    const std::int32_t gi = grau_da_linha(i, r.m);
    std::int32_t *v = r.tab[i];
    std::int32_t *k = f.k.data() + 1; // k[-1] and k[n] stay 0
    // Interior columns have degree gi + 2; the end columns one less (none on one column).
    dispare_com(gi + 2, v, k, std::max(s.ini, 1), std::min(s.fim, n - 1));
    const std::int32_t fins[2] = {0, n - 1};
    const std::int32_t quantos_fins = n > 1 ? 2 : 1;
    for (std::int32_t e = 0; e < quantos_fins; e++) {
        const std::int32_t j = fins[e];
        const std::int32_t d =
            gi + static_cast<std::int32_t>(j > 0) + static_cast<std::int32_t>(j < n - 1);
        if (j >= s.ini && j < s.fim)
            k[j] = d > 0 ? std::max(v[j], 0) / d : 0;
    }
    std::int32_t a = s.ini;
    std::int32_t z = s.fim;
    while (a < z && k[a] == 0)
        a++;
    while (z > a && k[z - 1] == 0)
        z--;
    if (a == z)
        return;
    std::int64_t soma = 0;
    std::int64_t novas = 0;
    std::int32_t *mc = r.marca[i];
    for (std::int32_t j = a; j < z; j++) {
        soma += k[j];
        const bool nova = k[j] > 0 && mc[j] != r.selo;
        novas += static_cast<std::int64_t>(nova);
        mc[j] = nova ? r.selo : mc[j];
    }
    const std::int32_t d = gi + 2;
    const std::int32_t b0 = std::max(a - 1, 0);
    const std::int32_t b1 = std::min(z + 1, n);
    for (std::int32_t j = b0; j < b1; j++)
        v[j] += k[j - 1] + k[j + 1] - d * k[j];
    for (std::int32_t e = 0; e < quantos_fins; e++) { // their degree is not gi + 2
        const std::int32_t j = fins[e];
        const std::int32_t falta =
            2 - static_cast<std::int32_t>(j > 0) - static_cast<std::int32_t>(j < n - 1);
        if (j >= a && j < z)
            v[j] += falta * k[j];
    }
    entregue(r, f, i - 1, p, k, a, z);
    entregue(r, f, i + 1, p, k, a, z);
    r.sujo[static_cast<std::size_t>(i)] = junte(r.sujo[static_cast<std::size_t>(i)], b0, b1);
    std::fill(k + a, k + z, 0);
    f.espalhamentos += soma;
    f.novas += novas;
}

// The grains other bands left for this one's end rows in the last sweep.
void receba(Relaxando &r, std::size_t b, std::int32_t p)
{
    Faixa &f = r.faixas[b];
    auto some = [&r, p](std::int32_t i, std::vector<std::int32_t> &buf, Trecho &t) {
        if (vazio(t))
            return;
        std::int32_t *v = r.tab[i];
        std::int32_t *h = buf.data() + static_cast<std::size_t>(p) * static_cast<std::size_t>(r.n);
        for (std::int32_t j = t.ini; j < t.fim; j++) {
            v[j] += h[j];
            h[j] = 0;
        }
        r.sujo[static_cast<std::size_t>(i)] =
            junte(r.sujo[static_cast<std::size_t>(i)], t.ini, t.fim);
        t = {r.n, 0};
    };
    if (b > 0)
        some(f.lo, r.faixas[b - 1].abaixo, r.faixas[b - 1].span_abaixo[p]);
    if (b + 1 < r.faixas.size())
        some(f.hi - 1, r.faixas[b + 1].acima, r.faixas[b + 1].span_acima[p]);
}

// Adds up a sweep once every band is done with it, and decides whether another one comes.
struct Balanco {
    Relaxando *r;
    void operator()() const noexcept
    {
        std::int64_t tombos = 0;
        for (Faixa &f : r->faixas) {
            tombos += f.espalhamentos;
            r->tocadas += f.novas;
            f.espalhamentos = f.novas = 0;
        }
        r->espalhamentos += tombos;
        r->todas = r->tocadas == static_cast<std::int64_t>(r->m) * r->n;
        r->parou = r->parada != nullptr && *r->parada != 0;
        r->fim = tombos == 0 || r->todas || r->parou;
    }
};

// Sweeps alternate down and up the band: grains travel far in the sweep's direction.
void relaxe_faixa(Relaxando &r, std::size_t b, Barreira &fim_da_varredura)
{
    Faixa &f = r.faixas[b];
    for (std::int32_t s = 0;; s++) {
        const std::int32_t p = s & 1;
        if (s > 0)
            receba(r, b, 1 - p);
        if (p == 0)
            for (std::int32_t i = f.lo; i < f.hi; i++)
                relaxe_linha(r, f, i, p);
        else
            for (std::int32_t i = f.hi - 1; i >= f.lo; i--)
                relaxe_linha(r, f, i, p);
        espere(fim_da_varredura, [&r] { Balanco{&r}(); });
        if (r.fim)
            return;
    }
}

// One thread: a stack of the cells that may be unstable, each fired as often as it can when
// taken; the work follows the topplings, however sparse (a sweep visits every dirty span).
struct Pilha {
    std::vector<std::int32_t> casas; // i and j, in pairs
    std::vector<std::uint8_t> dentro;
};

Relaxacao relaxe_em_pilha(Tabuleiro tab, Tabuleiro marca, std::int32_t selo, std::int32_t m,
                          std::int32_t n, std::int64_t tocadas,
                          const volatile std::sig_atomic_t *parada)
{
    const std::int64_t casas = static_cast<std::int64_t>(m) * n;
    Pilha p{{}, std::vector<std::uint8_t>(static_cast<std::size_t>(casas), 0)};
    auto empilhe = [&](std::int32_t i, std::int32_t j) {
        std::uint8_t &d = p.dentro[static_cast<std::size_t>(static_cast<std::int64_t>(i) * n + j)];
        if (d == 0 && tab[i][j] >= grau(i, j, m, n)) {
            d = 1;
            p.casas.push_back(i);
            p.casas.push_back(j);
        }
    };
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            empilhe(i, j);
    Relaxacao r{0, tocadas, true, false};
    for (std::int64_t vez = 1; !p.casas.empty(); vez++) {
        if ((vez & 0xfffff) == 0 && parada != nullptr && *parada != 0) {
            r.assentou = false;
            r.parada = true;
            return r;
        }
        const std::int32_t j = p.casas.back();
        p.casas.pop_back();
        const std::int32_t i = p.casas.back();
        p.casas.pop_back();
        p.dentro[static_cast<std::size_t>(static_cast<std::int64_t>(i) * n + j)] = 0;
        const std::int32_t g = grau(i, j, m, n);
        const std::int32_t k = tab[i][j] / g; // only unstable cells are stacked: v >= g > 0
        tab[i][j] -= k * g;
        r.espalhamentos += k;
        if (marca[i][j] != selo) {
            marca[i][j] = selo;
            if (++r.tocadas == casas) {
                r.assentou = false;
                return r;
            }
        }
        if (i > 0) {
            tab[i - 1][j] += k;
            empilhe(i - 1, j);
        }
        if (j > 0) {
            tab[i][j - 1] += k;
            empilhe(i, j - 1);
        }
        if (i < m - 1) {
            tab[i + 1][j] += k;
            empilhe(i + 1, j);
        }
        if (j < n - 1) {
            tab[i][j + 1] += k;
            empilhe(i, j + 1);
        }
    }
    return r;
}

// The single cell of a 1 x 1 board has degree 0: it topples at every step unless negative.
Relaxacao relaxe_uma_casa(Tabuleiro tab, Tabuleiro marca, std::int32_t selo)
{
    if (tab[0][0] < 0)
        return {0, 0, true, false};
    marca[0][0] = selo;
    return {1, 1, false, false};
}

} // namespace

void prepare_barreira(Barreira &b, std::int32_t total)
{
    b.total = total;
    b.faltam.store(total);
    b.fase.store(0);
}

void espere(Barreira &b, const std::function<void()> &ao_completar)
{
    const std::uint32_t fase = b.fase.load(std::memory_order_acquire);
    if (b.faltam.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        if (ao_completar)
            ao_completar();
        b.faltam.store(b.total, std::memory_order_relaxed);
        b.fase.store(fase + 1, std::memory_order_release);
        b.fase.notify_all();
        return;
    }
    while (b.fase.load(std::memory_order_acquire) == fase)
        b.fase.wait(fase, std::memory_order_acquire);
}

Equipe::~Equipe()
{
    if (linhas.empty())
        return;
    encerrar = true;
    espere(largada, nullptr);
    for (std::thread &t : linhas)
        t.join();
}

std::int32_t linhas_para(std::int32_t m, std::int32_t n)
{
    const std::int64_t celulas = static_cast<std::int64_t>(m) * n;
    const auto cpus = static_cast<std::int64_t>(std::max(1U, std::thread::hardware_concurrency()));
    return static_cast<std::int32_t>(std::max<std::int64_t>(
        1, std::min({cpus, static_cast<std::int64_t>(m) / 96, celulas / 65536})));
}

void prepare_equipe(Equipe &e, std::int32_t tamanho)
{
    tamanho = std::max(tamanho, 1);
    prepare_barreira(e.largada, tamanho);
    prepare_barreira(e.chegada, tamanho);
    e.tamanho = tamanho;
    // The caller's signals are the run's to handle: never a helper thread's.
    sigset_t todos;
    sigset_t antes;
    sigfillset(&todos);
    pthread_sigmask(SIG_SETMASK, &todos, &antes);
    std::int32_t feitas = 1;
    for (; feitas < tamanho; feitas++) {
        try {
            e.linhas.emplace_back(trabalhe, std::ref(e), feitas);
        } catch (const std::system_error &) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &antes, nullptr);
    if (feitas == tamanho)
        return;
    // Fewer threads than the barriers wait for: the ones started go, and the work is the
    // same with fewer.
    e.encerrar = true;
    e.largada.faltam.fetch_sub(tamanho - feitas);
    espere(e.largada, nullptr);
    for (std::thread &t : e.linhas)
        t.join();
    e.linhas.clear();
    e.encerrar = false;
    prepare_equipe(e, feitas - 1); // fewer each time: a refusal cannot repeat forever
}

void rode_na_equipe(Equipe &e, const std::function<void(std::int32_t)> &tarefa)
{
    if (e.linhas.empty()) {
        for (std::int32_t k = 0; k < e.tamanho; k++)
            tarefa(k);
        return;
    }
    e.tarefa = tarefa;
    espere(e.largada, nullptr);
    tarefa(0);
    espere(e.chegada, nullptr);
}

bool aloque(Memoria &mem, Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    Tabuleiro t = tab;
    if (!aloque_tabuleiro(mem, t, m, n))
        return false;
    tab = Tabuleiro(mem.c, passo_para(n), m);
    return true;
}

Relaxacao relaxe(Tabuleiro tab, Tabuleiro marca, std::int32_t selo, std::int32_t m, std::int32_t n,
                 Equipe &equipe, const volatile std::sig_atomic_t *parada, bool esparsa)
{
    if (m <= 0 || n <= 0)
        return {0, 0, true, false};
    if (m == 1 && n == 1)
        return relaxe_uma_casa(tab, marca, selo);
    const std::int32_t t = std::clamp(equipe.tamanho, 1, m);
    if (esparsa) {
        std::int64_t tocadas = 0;
        for (std::int32_t i = 0; i < m; i++)
            for (std::int32_t j = 0; j < n; j++)
                tocadas += static_cast<std::int64_t>(marca[i][j] == selo);
        return relaxe_em_pilha(tab, marca, selo, m, n, tocadas, parada);
    }
    Relaxando r{tab, marca, selo, m, n, {}, {}, parada, 0, 0, false, false, false};
    r.sujo.assign(static_cast<std::size_t>(m), Trecho{0, n});
    r.faixas.resize(static_cast<std::size_t>(t));
    for (std::int32_t b = 0; b < t; b++) {
        Faixa &f = r.faixas[static_cast<std::size_t>(b)];
        f.lo = inicio_da_faixa(b, t, m);
        f.hi = inicio_da_faixa(b + 1, t, m);
        f.k.assign(static_cast<std::size_t>(n) + 2, 0);
        f.acima.assign(2 * static_cast<std::size_t>(n), 0);
        f.abaixo.assign(2 * static_cast<std::size_t>(n), 0);
        f.span_acima[0] = f.span_acima[1] = f.span_abaixo[0] = f.span_abaixo[1] = {n, 0};
        f.espalhamentos = f.novas = 0;
    }
    // Cells already marked count as toppled from the start.
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            r.tocadas += static_cast<std::int64_t>(marca[i][j] == selo);
    Barreira fim_da_varredura;
    prepare_barreira(fim_da_varredura, t);
    rode_na_equipe(equipe, [&](std::int32_t k) {
        if (k < t)
            relaxe_faixa(r, static_cast<std::size_t>(k), fim_da_varredura);
    });
    // A stop leaves grains in the halos of the last sweep: back onto the board with them.
    for (std::size_t b = 0; b < r.faixas.size(); b++)
        for (std::int32_t p = 0; p < 2; p++)
            receba(r, b, p);
    return {r.espalhamentos, r.tocadas, !r.todas && !r.parou, r.parou};
}

namespace {

// Which cells of row i topple: 1 or 0 into t, from the row's degrees.
void marque_linha(const Tabuleiro &origem, std::int32_t i, std::int32_t m, std::int32_t n,
                  const std::int32_t *grau_coluna, std::int32_t *t)
{
    if (i < 0 || i >= m) {
        std::fill(t, t + n, 0);
        return;
    }
    const std::int32_t gi = grau_da_linha(i, m);
    const std::int32_t *v = origem[i];
    for (std::int32_t j = 0; j < n; j++)
        t[j] = static_cast<std::int32_t>(v[j] >= grau_coluna[j] + gi);
}

struct Linhas3 {
    std::vector<std::int32_t> buf; // three rows of marks, one zero of padding each side
    std::int32_t *cima, *meio, *baixo;
};

// Rows [lo, hi) of a synchronous step, the marks of three rows kept as they roll down.
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void passo_da_faixa(const Tabuleiro &origem, Tabuleiro destino, Tabuleiro ativ, std::int32_t lo,
                    std::int32_t hi, std::int32_t m, std::int32_t n, std::int32_t instante,
                    const std::int32_t *grau_coluna, std::int64_t &tombos, std::int64_t &novas)
{
    const auto largura = static_cast<std::size_t>(n) + 2;
    Linhas3 l{std::vector<std::int32_t>(3 * largura, 0), nullptr, nullptr, nullptr};
    l.cima = l.buf.data() + 1;
    l.meio = l.cima + largura;
    l.baixo = l.meio + largura;
    marque_linha(origem, lo - 1, m, n, grau_coluna, l.cima);
    marque_linha(origem, lo, m, n, grau_coluna, l.meio);
    for (std::int32_t i = lo; i < hi; i++) {
        marque_linha(origem, i + 1, m, n, grau_coluna, l.baixo);
        const std::int32_t gi = grau_da_linha(i, m);
        const std::int32_t *v = origem[i];
        const std::int32_t *t = l.meio;
        const std::int32_t *c = l.cima;
        const std::int32_t *b = l.baixo;
        std::int32_t *d = destino[i];
        std::int64_t conta = 0;
        for (std::int32_t j = 0; j < n; j++) {
            d[j] = v[j] - t[j] * (grau_coluna[j] + gi) + t[j - 1] + t[j + 1] + c[j] + b[j];
            conta += t[j];
        }
        tombos += conta;
        if (ativ.c != nullptr && conta > 0) {
            std::int32_t *a = ativ[i];
            for (std::int32_t j = 0; j < n; j++) {
                const bool nova = a[j] == -1 && t[j] != 0;
                novas += static_cast<std::int64_t>(nova);
                a[j] = nova ? instante : a[j];
            }
        }
        std::int32_t *livre = l.cima;
        l.cima = l.meio;
        l.meio = l.baixo;
        l.baixo = livre;
    }
}

} // namespace

std::int64_t passo_completo(const Tabuleiro &origem, Tabuleiro destino, Tabuleiro ativ,
                            std::int32_t m, std::int32_t n, std::int32_t instante,
                            std::int64_t &novas, Equipe &equipe)
{
    novas = 0;
    if (m <= 0 || n <= 0)
        return 0;
    std::vector<std::int32_t> grau_coluna(static_cast<std::size_t>(n));
    for (std::int32_t j = 0; j < n; j++)
        grau_coluna[static_cast<std::size_t>(j)] =
            static_cast<std::int32_t>(j > 0) + static_cast<std::int32_t>(j < n - 1);
    const std::int32_t t = std::clamp(equipe.tamanho, 1, m);
    std::vector<std::int64_t> tombos(static_cast<std::size_t>(t), 0);
    std::vector<std::int64_t> primeiras(static_cast<std::size_t>(t), 0);
    rode_na_equipe(equipe, [&](std::int32_t k) {
        if (k >= t)
            return;
        const auto b = static_cast<std::size_t>(k);
        passo_da_faixa(origem, destino, ativ, inicio_da_faixa(k, t, m),
                       inicio_da_faixa(k + 1, t, m), m, n, instante, grau_coluna.data(), tombos[b],
                       primeiras[b]);
    });
    std::int64_t total = 0;
    for (std::size_t b = 0; b < tombos.size(); b++) {
        total += tombos[b];
        novas += primeiras[b];
    }
    return total;
}

bool iguais(const Tabuleiro &a, const Tabuleiro &b, std::int32_t m, std::int32_t n)
{
    for (std::int32_t i = 0; i < m; i++)
        if (std::memcmp(a[i], b[i],
                        static_cast<std::size_t>(std::max(n, 0)) * sizeof(std::int32_t)) != 0)
            return false;
    return true;
}
