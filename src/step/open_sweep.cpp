// Settling on the open border by whole sweeps on threads, and the burning test.
#include "step/open_sweep.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <latch>
#include <new>
#include <thread>
#include <vector>

namespace {

// The threads of a settling meet once a round: a waiting thread sleeps (futex), never spins,
// so a loaded machine gives its processor to the threads still working.
class Barreira {
  public:
    explicit Barreira(std::int32_t total) : total_(total) {}
    void espere()
    {
        const std::uint32_t g = geracao_.load(std::memory_order_acquire);
        if (chegaram_.fetch_add(1, std::memory_order_acq_rel) + 1 == total_) {
            chegaram_.store(0, std::memory_order_relaxed);
            geracao_.store(g + 1, std::memory_order_release);
            geracao_.notify_all();
            return;
        }
        while (geracao_.load(std::memory_order_acquire) == g)
            geracao_.wait(g, std::memory_order_acquire);
    }

  private:
    std::atomic<std::int32_t> chegaram_{0};
    std::atomic<std::uint32_t> geracao_{0};
    std::int32_t total_;
};

constexpr Trecho NADA{1, 0};

void junte(Trecho &t, std::int32_t ini, std::int32_t fim)
{
    if (ini >= fim)
        return;
    t = vazio(t) ? Trecho{ini, fim} : Trecho{std::min(t.ini, ini), std::max(t.fim, fim)};
}

// Everything the threads of one settling share. Each thread owns a band of rows; the grains
// its end rows give across the band's edge go through a buffer that the neighbour adds at the
// start of the next sweep. The buffers and the counts come in two sets, by the sweep's parity,
// so that one barrier per sweep is enough: a set is written again only after everyone has
// passed the barrier that follows its reading.
struct Varredura {
    Tabuleiro v;
    Tabuleiro odometro;
    std::int32_t m;
    std::int32_t n;
    std::int32_t fios;
    std::vector<std::int32_t> inicio;   // of each band, fios + 1 entries
    std::vector<std::int32_t> bordas;   // [parity][thread][up, down][n]
    std::vector<Trecho> tem_borda;      // [parity][thread][up, down]: the columns holding grains
    std::vector<std::int64_t> disparos; // [parity][thread]
    std::vector<Trecho> sujo;           // per row: the columns that may hold a cell of 4 or more
    Barreira barreira;
    std::int64_t rodadas = 0;         // written by thread 0 alone, read after the join
    std::int64_t disparos_totais = 0; // likewise
    const volatile std::sig_atomic_t *parada = nullptr;
    // A stop seen by thread 0 before a round's barrier, one per parity as the counts: every
    // thread reads the same one after it.
    bool pare[2] = {false, false};
    bool parou = false; // written by thread 0 alone, read after the join

    Varredura(Tabuleiro tab, Tabuleiro odo, std::int32_t linhas, std::int32_t colunas,
              std::int32_t f)
        : v(tab), odometro(odo), m(linhas), n(colunas), fios(f),
          inicio(static_cast<std::size_t>(f) + 1),
          bordas(static_cast<std::size_t>(f) * 4 * static_cast<std::size_t>(colunas)),
          tem_borda(static_cast<std::size_t>(f) * 4, NADA),
          disparos(static_cast<std::size_t>(f) * 2),
          sujo(static_cast<std::size_t>(linhas), Trecho{0, colunas}), barreira(f)
    {
        for (std::int32_t t = 0; t <= f; t++)
            inicio[static_cast<std::size_t>(t)] =
                static_cast<std::int32_t>(static_cast<std::int64_t>(linhas) * t / f);
    }

    std::size_t lugar(std::int32_t paridade, std::int32_t t, std::int32_t lado) const
    {
        return (static_cast<std::size_t>(paridade) * static_cast<std::size_t>(fios) +
                static_cast<std::size_t>(t)) *
                   2 +
               static_cast<std::size_t>(lado);
    }
    std::size_t conta(std::int32_t paridade, std::int32_t t) const
    {
        return static_cast<std::size_t>(paridade) * static_cast<std::size_t>(fios) +
               static_cast<std::size_t>(t);
    }
    std::int32_t *borda(std::int32_t paridade, std::int32_t t, std::int32_t lado)
    {
        return bordas.data() + lugar(paridade, t, lado) * static_cast<std::size_t>(n);
    }
};

constexpr std::int32_t VARREDURAS_POR_RODADA = 4;
constexpr std::int32_t CIMA = 0;
constexpr std::int32_t BAIXO = 1;

// Branch-free loops over part of one row, so that the compiler vectorises them.

// k[1 + j] gets the firings of each cell j of [a, z); returns whether any fires.
bool conte_disparos(const std::int32_t *linha, std::int32_t *k, std::int32_t a, std::int32_t z)
{
    std::int32_t algum = 0;
    for (std::int32_t j = a; j < z; j++) {
        const std::int32_t d = std::max(linha[j], 0) >> 2;
        k[j + 1] = d;
        algum |= d;
    }
    return algum != 0;
}

// Where one row's firings go, in one pass: the row itself (its own loss, the grains its
// neighbours in the row give it), the odometer and the rows above and below.
struct Destinos {
    std::int32_t *linha;
    std::int32_t *odometro;
    std::int32_t *cima;
    std::int32_t *baixo;
};

// The firings k of the cells [a, z) (0 elsewhere), given away; k is left 0.
std::int64_t dispare(const Destinos &d, std::int32_t *k, std::int32_t a, std::int32_t z,
                     std::int32_t n)
{
    std::int64_t soma = 0;
    for (std::int32_t j = a; j < z; j++) {
        const std::int32_t kj = k[j + 1];
        d.odometro[j] += kj;
        d.cima[j] += kj;
        d.baixo[j] += kj;
        soma += kj;
    }
    const std::int32_t b0 = std::max(a - 1, 0);
    const std::int32_t b1 = std::min(z + 1, n);
    for (std::int32_t j = b0; j < b1; j++)
        d.linha[j] += k[j] + k[j + 2] - 4 * k[j + 1];
    std::fill(k + a + 1, k + z + 1, 0);
    return soma;
}

void some(std::int32_t *linha, const std::int32_t *k, const Trecho &t)
{
    for (std::int32_t j = t.ini; j < t.fim; j++)
        linha[j] += k[j];
}

// What a thread keeps between sweeps: the firings of the row under way, and rows that take
// what goes nowhere (past the board's edge, or no odometer), cleared every sweep.
struct Rascunho {
    std::vector<std::int32_t> k;
    std::vector<std::int32_t> descarte; // 3 rows
};

std::int32_t *descarte(Rascunho &r, std::int32_t qual, std::int32_t n)
{
    return r.descarte.data() + static_cast<std::size_t>(qual) * static_cast<std::size_t>(n);
}

// The row that the grains of row i's columns [a, z) on the lado side go to: the one beyond in
// the band, the neighbour's buffer past the band, a discard past the board.
std::int32_t *vizinha(Varredura &s, Rascunho &r, std::int32_t t, std::int32_t paridade,
                      std::int32_t i, std::int32_t lado, std::int32_t a, std::int32_t z)
{
    const std::int32_t alvo = lado == CIMA ? i - 1 : i + 1;
    const std::int32_t i0 = s.inicio[static_cast<std::size_t>(t)];
    const std::int32_t i1 = s.inicio[static_cast<std::size_t>(t) + 1];
    if (alvo >= i0 && alvo < i1) {
        junte(s.sujo[static_cast<std::size_t>(alvo)], a, z);
        return s.v[alvo];
    }
    if (alvo < 0 || alvo >= s.m)
        return descarte(r, lado, s.n);
    junte(s.tem_borda[s.lugar(paridade, t, lado)], a, z);
    return s.borda(paridade, t, lado);
}

// Grains the neighbouring bands gave this band's end rows in the last sweep.
void receba(Varredura &s, std::int32_t t, std::int32_t paridade)
{
    const std::int32_t i0 = s.inicio[static_cast<std::size_t>(t)];
    const std::int32_t i1 = s.inicio[static_cast<std::size_t>(t) + 1];
    if (t > 0) {
        const Trecho &b = s.tem_borda[s.lugar(paridade, t - 1, BAIXO)];
        some(s.v[i0], s.borda(paridade, t - 1, BAIXO), b);
        junte(s.sujo[static_cast<std::size_t>(i0)], b.ini, b.fim);
    }
    if (t + 1 < s.fios) {
        const Trecho &b = s.tem_borda[s.lugar(paridade, t + 1, CIMA)];
        some(s.v[i1 - 1], s.borda(paridade, t + 1, CIMA), b);
        junte(s.sujo[static_cast<std::size_t>(i1) - 1], b.ini, b.fim);
    }
}

// The columns of [a, z) from the first to the last cell that fires.
Trecho que_disparam(const std::int32_t *k, std::int32_t a, std::int32_t z)
{
    while (a < z && k[a + 1] == 0)
        a++;
    while (z > a && k[z] == 0)
        z--;
    return {a, z};
}

// Fires what row i holds in its dirty columns.
std::int64_t varra_linha(Varredura &s, std::int32_t t, std::int32_t paridade, Rascunho &r,
                         std::int32_t i)
{
    Trecho &sujo = s.sujo[static_cast<std::size_t>(i)];
    const Trecho c = sujo;
    sujo = NADA;
    if (vazio(c) || !conte_disparos(s.v[i], r.k.data(), c.ini, c.fim))
        return 0;
    const Trecho f = que_disparam(r.k.data(), c.ini, c.fim);
    const Destinos d{s.v[i], s.odometro.c != nullptr ? s.odometro[i] : descarte(r, 2, s.n),
                     vizinha(s, r, t, paridade, i, CIMA, f.ini, f.fim),
                     vizinha(s, r, t, paridade, i, BAIXO, f.ini, f.fim)};
    std::fill(r.k.data() + c.ini + 1, r.k.data() + f.ini + 1, 0);
    std::fill(r.k.data() + f.fim + 1, r.k.data() + c.fim + 1, 0);
    const std::int64_t total = dispare(d, r.k.data(), f.ini, f.fim, s.n);
    for (std::int32_t q = 0; q < 3; q++) // what went nowhere must not pile up
        std::fill(descarte(r, q, s.n) + f.ini, descarte(r, q, s.n) + f.fim, 0);
    junte(sujo, std::max(f.ini - 1, 0), std::min(f.fim + 1, s.n));
    return total;
}

// One sweep of the band, top to bottom; a row fires what it holds when its turn comes.
std::int64_t varra_faixa(Varredura &s, std::int32_t t, std::int32_t paridade, Rascunho &r)
{
    std::int64_t total = 0;
    const std::int32_t i1 = s.inicio[static_cast<std::size_t>(t) + 1];
    for (std::int32_t i = s.inicio[static_cast<std::size_t>(t)]; i < i1; i++)
        total += varra_linha(s, t, paridade, r, i);
    return total;
}

// A band sweeps itself several times between two exchanges with its neighbours: the
// barrier is paid once a round, and most grains stay inside the band that fired them.
std::int64_t rode_rodada(Varredura &s, std::int32_t t, std::int32_t paridade, Rascunho &r)
{
    for (const std::int32_t lado : {CIMA, BAIXO}) {
        Trecho &b = s.tem_borda[s.lugar(paridade, t, lado)];
        if (!vazio(b))
            std::fill(s.borda(paridade, t, lado) + b.ini, s.borda(paridade, t, lado) + b.fim, 0);
        b = NADA;
    }
    std::int64_t total = 0;
    for (std::int32_t k = 0; k < VARREDURAS_POR_RODADA; k++) {
        const std::int64_t disparos = varra_faixa(s, t, paridade, r);
        total += disparos;
        if (disparos == 0)
            break;
    }
    return total;
}

void rode_faixa(Varredura &s, std::int32_t t)
{
    Rascunho r{std::vector<std::int32_t>(static_cast<std::size_t>(s.n) + 2, 0),
               std::vector<std::int32_t>(static_cast<std::size_t>(s.n) * 3, 0)};
    for (std::int64_t rodada = 0;; rodada++) {
        const auto paridade = static_cast<std::int32_t>(rodada & 1);
        if (rodada > 0)
            receba(s, t, 1 - paridade);
        s.disparos[s.conta(paridade, t)] = rode_rodada(s, t, paridade, r);
        if (t == 0)
            s.pare[paridade] = s.parada != nullptr && *s.parada != 0;
        s.barreira.espere();
        std::int64_t todos = 0;
        for (std::int32_t u = 0; u < s.fios; u++)
            todos += s.disparos[s.conta(paridade, u)];
        if (t == 0) {
            s.rodadas = rodada + 1;
            s.disparos_totais += todos;
            s.parou = todos != 0 && s.pare[paridade];
        }
        if (todos == 0 || s.pare[paridade])
            return;
    }
}

// Every thread is made before any sweeps: one that cannot be made would leave the others
// waiting at the barrier for ever. False when one could not be made; nothing was swept then.
bool rode_em_faixas(Varredura &s)
{
    std::latch largada(1);
    bool desista = false;
    auto faixa = [&s, &largada, &desista](std::int32_t t) {
        largada.wait();
        if (!desista)
            rode_faixa(s, t);
    };
    std::vector<std::thread> outros;
    try {
        outros.reserve(static_cast<std::size_t>(s.fios) - 1);
        for (std::int32_t t = 1; t < s.fios; t++)
            outros.emplace_back(faixa, t);
    } catch (const std::exception &) {
        desista = true;
    }
    largada.count_down();
    if (!desista)
        rode_faixa(s, 0);
    for (std::thread &th : outros)
        th.join();
    return !desista;
}

} // namespace

Assentamento assente_aberto(Tabuleiro v, Tabuleiro odometro, std::int32_t m, std::int32_t n,
                            std::int32_t fios, const volatile std::sig_atomic_t *parada)
{
    if (m <= 0 || n <= 0)
        return {0, 0, false};
    const std::int32_t f = std::clamp(fios, 1, m); // a band has a row at least
    if (f > 1) {
        Varredura s(v, odometro, m, n, f);
        s.parada = parada;
        if (rode_em_faixas(s))
            return {s.rodadas, s.disparos_totais, s.parou};
    }
    Varredura s(v, odometro, m, n, 1);
    s.parada = parada;
    rode_faixa(s, 0);
    return {s.rodadas, s.disparos_totais, s.parou};
}

namespace {

enum Estado : std::uint8_t { intocada, na_fila, disparou };

// One grain onto cell x of the test; false when a cell that has fired would fire again.
bool receba_grao(std::vector<std::int32_t> &b, std::vector<std::uint8_t> &estado,
                 std::vector<std::int64_t> &fila, std::int64_t x)
{
    const auto k = static_cast<std::size_t>(x);
    if (++b[k] < 4)
        return true;
    if (estado[k] == disparou)
        return false;
    if (estado[k] == intocada) {
        estado[k] = na_fila;
        fila.push_back(x);
    }
    return true;
}

// Fires every cell in the queue, and those it makes unstable, once each.
bool dispare_a_fila(std::vector<std::int32_t> &b, std::vector<std::uint8_t> &estado,
                    std::vector<std::int64_t> &fila, std::int32_t m, std::int32_t n)
{
    while (!fila.empty()) {
        const std::int64_t x = fila.back();
        fila.pop_back();
        const auto i = static_cast<std::int32_t>(x / n);
        const auto j = static_cast<std::int32_t>(x % n);
        b[static_cast<std::size_t>(x)] -= 4;
        estado[static_cast<std::size_t>(x)] = disparou;
        if (b[static_cast<std::size_t>(x)] >= 4)
            return false;
        const bool ok = (i == 0 || receba_grao(b, estado, fila, x - n)) &&
                        (i == m - 1 || receba_grao(b, estado, fila, x + n)) &&
                        (j == 0 || receba_grao(b, estado, fila, x - 1)) &&
                        (j == n - 1 || receba_grao(b, estado, fila, x + 1));
        if (!ok)
            return false;
    }
    return true;
}

bool estavel_e_sem_negativas(const Tabuleiro &c, std::int32_t m, std::int32_t n)
{
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            if (c[i][j] < 0 || c[i][j] > 3)
                return false;
    return true;
}

// The burning itself, one cell at a time through a queue: any legal order gives the same
// firings. False when a cell would fire twice (never on a stable board).
bool queime_celulas(const Tabuleiro &c, std::int32_t m, std::int32_t n,
                    std::vector<std::int32_t> &b, std::vector<std::uint8_t> &estado)
{
    const auto casas = static_cast<std::size_t>(static_cast<std::int64_t>(m) * n);
    b.assign(casas, 0);
    estado.assign(casas, intocada);
    std::vector<std::int64_t> fila;
    fila.reserve(casas);
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            const std::int64_t x = static_cast<std::int64_t>(i) * n + j;
            b[static_cast<std::size_t>(x)] = c[i][j] + lados_na_borda(i, j, m, n);
            if (b[static_cast<std::size_t>(x)] >= 4) {
                estado[static_cast<std::size_t>(x)] = na_fila;
                fila.push_back(x);
            }
        }
    return dispare_a_fila(b, estado, fila, m, n);
}

// The test: every cell fired once and the board came back.
bool queime(const Tabuleiro &c, std::int32_t m, std::int32_t n)
{
    std::vector<std::int32_t> b;
    std::vector<std::uint8_t> estado;
    if (!queime_celulas(c, m, n, b, estado))
        return false;
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            const auto x = static_cast<std::size_t>(static_cast<std::int64_t>(i) * n + j);
            if (estado[x] != disparou || b[x] != c[i][j])
                return false;
        }
    return true;
}

} // namespace

bool eh_recorrente(const Tabuleiro &c, std::int32_t m, std::int32_t n)
{
    if (m <= 0 || n <= 0 || !estavel_e_sem_negativas(c, m, n))
        return false;
    return queime(c, m, n);
}
