// Settling on the open border by blocks of the board that settle on their own, on threads,
// and the burning test.
#include "step/open_sweep.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <latch>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr Trecho NADA{1, 0};

// The sides of a block, as the indices of its inbox.
constexpr std::int32_t CIMA = 0;
constexpr std::int32_t BAIXO = 1;
constexpr std::int32_t ESQUERDA = 2;
constexpr std::int32_t DIREITA = 3;

// A halo cell starts here: what it gets is what crossed the block's edge, and it never
// reaches 4 (a cell's firings stay within 32 bits, and a halo cell has one neighbour).
constexpr std::int32_t FUNDO = INT32_MIN;

// A block of the board: while the settling lasts its cells live in a copy of their own, rows of
// 2^ordem cells with a halo all round, touched only by the thread settling it; what its
// neighbours give its edge cells waits in its inbox, under its lock, until it settles again.
struct Ladrilho {
    std::int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    std::mutex mx;
    // Under mx: grains for the first row, the last row, the first column, the last column,
    // each at its offset in the block, and the spans of them that hold grains.
    std::vector<std::int32_t> entrada[4];
    Trecho tem[4] = {NADA, NADA, NADA, NADA};
    bool ativo = true;    // under mx: in the queue or being settled
    bool copiado = false; // its cells are in its copy (its settling's owner alone reads it)
};

// The blocks waiting to be settled. pendentes counts the active blocks (queued or being
// settled): the settling is over when it reaches 0, which only the end of a block's settling
// can do, after that block has handed its grains on (and so made its neighbours active).
struct Fila {
    std::mutex mx;
    std::condition_variable acorde;
    std::deque<std::int32_t> ids;
    std::int64_t pendentes = 0;
    bool parar = false;
};

struct Ladrilhado {
    Tabuleiro v;
    Tabuleiro odometro;
    std::int32_t m, n;
    std::int32_t ordem;    // a copy's rows are 2^ordem cells apart
    std::int32_t lado;     // cells of a block a side: 2^ordem - 2 (fewer at the board's end)
    std::int32_t lin, col; // blocks down and across
    std::unique_ptr<Ladrilho[]> ladrilhos;
    std::unique_ptr<std::int32_t[]> copias; // one block's after the other
    Fila fila;
    const volatile std::sig_atomic_t *parada = nullptr;

    Ladrilhado(Tabuleiro tab, Tabuleiro odo, std::int32_t linhas, std::int32_t colunas,
               std::int32_t o)
        : v(tab), odometro(odo), m(linhas), n(colunas), ordem(o), lado((1 << o) - 2),
          lin((linhas + lado - 1) / lado), col((colunas + lado - 1) / lado),
          ladrilhos(std::make_unique<Ladrilho[]>(blocos())),
          copias(std::make_unique_for_overwrite<std::int32_t[]>(blocos() << (2 * o + 1)))
    {
        for (std::int32_t a = 0; a < lin; a++)
            for (std::int32_t b = 0; b < col; b++)
                prepare(bloco(a, b), a, b);
        fila.pendentes = static_cast<std::int64_t>(blocos());
        for (std::int32_t id = 0; id < lin * col; id++)
            fila.ids.push_back(id);
    }
    std::size_t blocos() const
    {
        return static_cast<std::size_t>(lin) * static_cast<std::size_t>(col);
    }
    Ladrilho &bloco(std::int32_t a, std::int32_t b) const
    {
        return ladrilhos[static_cast<std::size_t>(a) * static_cast<std::size_t>(col) +
                         static_cast<std::size_t>(b)];
    }
    // A block's copy: each cell beside its firings, so that a firing reads and writes one
    // cache line for both (the board's odometer is written once, at the end: its rows are
    // pages apart, and each firing's write there would miss).
    std::int32_t *copia(std::int32_t id) const
    {
        return copias.get() + (static_cast<std::size_t>(id) << (2 * ordem + 1));
    }
    std::size_t celulas() const { return std::size_t{1} << (2 * ordem); }
    void prepare(Ladrilho &t, std::int32_t a, std::int32_t b) const
    {
        t.i0 = a * lado;
        t.i1 = std::min(m, t.i0 + lado);
        t.j0 = b * lado;
        t.j1 = std::min(n, t.j0 + lado);
        const auto w = static_cast<std::size_t>(t.j1 - t.j0);
        const auto h = static_cast<std::size_t>(t.i1 - t.i0);
        t.entrada[CIMA].assign(w, 0);
        t.entrada[BAIXO].assign(w, 0);
        t.entrada[ESQUERDA].assign(h, 0);
        t.entrada[DIREITA].assign(h, 0);
    }
};

// A cell of a block's copy: row y, column x of the block, past the halo.
std::int32_t local(const Ladrilhado &s, std::int32_t y, std::int32_t x)
{
    return ((y + 1) << s.ordem) + x + 1;
}

// The grains of cell x of a copy; its firings are the next int.
std::int32_t &graos_de(std::int32_t *c, std::int32_t x)
{
    return c[2 * static_cast<std::ptrdiff_t>(x)];
}

// What a thread keeps from one block to the next: the cells of 4 or more still to fire, each
// once (a cell enters when it reaches 4, and stays at 4 or more until it fires).
struct Rascunho {
    std::vector<std::int32_t> prontas; // a ring: the cells of 4 or more, each once
    std::size_t quantas = 0;           // in it, from its start, before a block fires them
    std::int64_t disparos = 0;
    std::int64_t passagens = 0; // settlings of a block
};

void enfileire_se_passou(Rascunho &r, std::int32_t x, std::int32_t antes, std::int32_t agora)
{
    r.prontas[r.quantas] = x;
    r.quantas += static_cast<std::size_t>(antes < 4 && agora >= 4);
}

// The block's cells into its copy, halo at FUNDO; the cells of 4 or more to fire.
void copie_para_o_bloco(const Ladrilhado &s, Ladrilho &t, std::int32_t *c, Rascunho &r)
{
    for (std::size_t x = 0; x < s.celulas(); x++) {
        c[2 * x] = FUNDO;
        c[2 * x + 1] = 0;
    }
    for (std::int32_t i = t.i0; i < t.i1; i++)
        for (std::int32_t j = t.j0; j < t.j1; j++) {
            const std::int32_t x = local(s, i - t.i0, j - t.j0);
            graos_de(c, x) = s.v[i][j];
            enfileire_se_passou(r, x, 0, graos_de(c, x));
        }
    t.copiado = true;
}

// The block's inbox onto its edge cells (under its lock): onto its copy, or onto the board
// before the copy is made.
void receba(const Ladrilhado &s, Ladrilho &t, Rascunho &r)
{
    std::int32_t *c = s.copia(static_cast<std::int32_t>(&t - s.ladrilhos.get()));
    auto some = [&](std::int32_t y, std::int32_t x, std::int32_t g) {
        if (!t.copiado) {
            s.v[t.i0 + y][t.j0 + x] += g;
            return;
        }
        const std::int32_t q = local(s, y, x);
        std::int32_t &v = graos_de(c, q);
        const std::int32_t antes = v;
        v += g;
        enfileire_se_passou(r, q, antes, v);
    };
    const std::int32_t h = t.i1 - t.i0;
    const std::int32_t w = t.j1 - t.j0;
    for (std::int32_t lado = 0; lado < 4; lado++) {
        const Trecho e = t.tem[lado];
        std::int32_t *g = t.entrada[lado].data();
        for (std::int32_t p = e.ini; p < e.fim; p++) {
            if (lado <= BAIXO)
                some(lado == CIMA ? 0 : h - 1, p, g[p]);
            else
                some(p, lado == ESQUERDA ? 0 : w - 1, g[p]);
            g[p] = 0;
        }
        t.tem[lado] = NADA;
    }
}

bool tem_entrada(const Ladrilho &t)
{
    return !vazio(t.tem[CIMA]) || !vazio(t.tem[BAIXO]) || !vazio(t.tem[ESQUERDA]) ||
           !vazio(t.tem[DIREITA]);
}

// Fires every cell of the queue as often as it can, and those it takes to 4, each counted in
// the copy's firings; the grains given past the block's edge gather in its halo. A queue, not
// a stack: the next cell to fire does not wait for the last one's pushes.
void dispare_a_fila(const Ladrilhado &s, std::int32_t *c, Rascunho &r)
{
    const std::int32_t w = 1 << s.ordem;
    const std::int32_t vizinhos[4] = {-w, w, -1, 1};
    const std::ptrdiff_t saltos[4] = {-2 * std::ptrdiff_t{w}, 2 * std::ptrdiff_t{w}, -2, 2};
    std::int32_t *fila = r.prontas.data();
    const std::size_t mascara = r.prontas.size() - 1;
    std::size_t cabeca = 0;
    std::size_t cauda = r.quantas;
    std::int64_t soma = 0;
    while (cabeca != cauda) {
        const std::int32_t x = fila[cabeca & mascara];
        cabeca++;
        std::int32_t *p = &graos_de(c, x);
        const std::int32_t k = p[0] >> 2; // 4 or more: the queue holds no other
        p[0] &= 3;
        // modulo 2^32: a caller whose counts could pass 31 bits checks them (see the header)
        p[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[1]) +
                                         static_cast<std::uint32_t>(k));
        soma += k;
        for (std::size_t q = 0; q < 4; q++) {
            const std::int32_t antes = p[saltos[q]];
            p[saltos[q]] = antes + k;
            fila[cauda & mascara] = x + vizinhos[q];
            cauda += static_cast<std::size_t>(antes < 4 && antes + k >= 4);
        }
    }
    r.quantas = 0;
    r.disparos += soma;
}

// Adds grains to a neighbour's inbox; a neighbour at rest becomes active.
void entregue(Ladrilhado &s, std::int32_t a, std::int32_t b, std::int32_t lado,
              const std::vector<std::int32_t> &graos, Trecho e)
{
    Ladrilho &t = s.bloco(a, b);
    const std::lock_guard<std::mutex> g(t.mx);
    std::int32_t *h = t.entrada[lado].data();
    for (std::int32_t x = e.ini; x < e.fim; x++)
        h[x] += graos[static_cast<std::size_t>(x)];
    t.tem[lado] = junte(t.tem[lado], e.ini, e.fim);
    if (!t.ativo) {
        t.ativo = true;
        const std::lock_guard<std::mutex> gf(s.fila.mx);
        s.fila.ids.push_back(a * s.col + b);
        s.fila.pendentes++;
        s.fila.acorde.notify_one();
    }
}

// What one side of the halo holds, reset to FUNDO, into graos; the span that holds grains.
Trecho recolha(const Ladrilhado &s, const Ladrilho &t, std::int32_t *c, std::int32_t lado,
               std::vector<std::int32_t> &graos)
{
    const std::int32_t h = t.i1 - t.i0;
    const std::int32_t w = t.j1 - t.j0;
    const std::int32_t quantos = lado <= BAIXO ? w : h;
    Trecho e = NADA;
    for (std::int32_t p = 0; p < quantos; p++) {
        std::int32_t &q = lado == CIMA       ? graos_de(c, local(s, -1, p))
                          : lado == BAIXO    ? graos_de(c, local(s, h, p))
                          : lado == ESQUERDA ? graos_de(c, local(s, p, -1))
                                             : graos_de(c, local(s, p, w));
        const std::int32_t g = static_cast<std::int32_t>(static_cast<std::uint32_t>(q) -
                                                         static_cast<std::uint32_t>(FUNDO));
        q = FUNDO;
        graos[static_cast<std::size_t>(p)] = g;
        if (g != 0)
            e = junte(e, p, p + 1);
    }
    return e;
}

// The halo to the neighbours (what fell past the board's edge is lost).
void entregue_o_halo(Ladrilhado &s, const Ladrilho &t, std::int32_t *c, std::int32_t a,
                     std::int32_t b, std::vector<std::int32_t> &graos)
{
    // The neighbour on each side, and the side of its inbox that takes the grains.
    const std::int32_t viz[4][3] = {
        {a - 1, b, BAIXO}, {a + 1, b, CIMA}, {a, b - 1, DIREITA}, {a, b + 1, ESQUERDA}};
    for (std::int32_t lado = 0; lado < 4; lado++) {
        const Trecho e = recolha(s, t, c, lado, graos);
        const bool dentro =
            viz[lado][0] >= 0 && viz[lado][0] < s.lin && viz[lado][1] >= 0 && viz[lado][1] < s.col;
        if (dentro && !vazio(e))
            entregue(s, viz[lado][0], viz[lado][1], viz[lado][2], graos, e);
    }
}

// One settling of a block: its inbox taken, its cells of 4 or more fired until none is left,
// what crossed its edges handed on.
void assente_ladrilho(Ladrilhado &s, Rascunho &r, std::vector<std::int32_t> &graos, std::int32_t id)
{
    const std::int32_t a = id / s.col;
    const std::int32_t b = id % s.col;
    Ladrilho &t = s.bloco(a, b);
    std::int32_t *c = s.copia(id);
    if (!t.copiado)
        copie_para_o_bloco(s, t, c, r);
    {
        const std::lock_guard<std::mutex> g(t.mx);
        receba(s, t, r);
    }
    dispare_a_fila(s, c, r);
    r.passagens++;
    entregue_o_halo(s, t, c, a, b, graos);
}

// After a block's settling: again to the queue if grains came meanwhile, else at rest.
void termine(Ladrilhado &s, std::int32_t id)
{
    Ladrilho &t = s.ladrilhos[static_cast<std::size_t>(id)];
    const std::lock_guard<std::mutex> g(t.mx);
    const std::lock_guard<std::mutex> gf(s.fila.mx);
    if (tem_entrada(t)) {
        s.fila.ids.push_back(id);
        s.fila.acorde.notify_one();
        return;
    }
    t.ativo = false;
    if (--s.fila.pendentes == 0)
        s.fila.acorde.notify_all();
}

// The next block to settle, or -1 when every block is at rest or a stop came. The caller's
// thread (principal) alone reads the stop, and never sleeps long without reading it.
std::int32_t tome(Ladrilhado &s, bool principal)
{
    Fila &f = s.fila;
    std::unique_lock<std::mutex> l(f.mx);
    for (;;) {
        if (principal && s.parada != nullptr && *s.parada != 0 && !f.parar) {
            f.parar = true;
            f.acorde.notify_all();
        }
        if (f.parar || f.pendentes == 0)
            return -1;
        if (!f.ids.empty()) {
            const std::int32_t id = f.ids.front();
            f.ids.pop_front();
            return id;
        }
        if (principal)
            f.acorde.wait_for(l, std::chrono::milliseconds(20));
        else
            f.acorde.wait(l);
    }
}

void trabalhe(Ladrilhado &s, Rascunho &r, bool principal)
{
    std::vector<std::int32_t> graos(static_cast<std::size_t>(s.lado));
    for (std::int32_t id = tome(s, principal); id >= 0; id = tome(s, principal)) {
        assente_ladrilho(s, r, graos, id);
        termine(s, id);
    }
}

// The caller's thread is the first worker; a thread that cannot be made changes only the
// speed.
void rode_em_fios(Ladrilhado &s, std::vector<Rascunho> &rs)
{
    std::latch largada(1);
    std::vector<std::thread> outros;
    try {
        outros.reserve(rs.size() - 1);
        for (std::size_t t = 1; t < rs.size(); t++)
            outros.emplace_back([&s, &rs, &largada, t] {
                largada.wait();
                trabalhe(s, rs[t], false);
            });
    } catch (const std::exception &) {
        // the threads made so far and the caller do the work
    }
    largada.count_down();
    trabalhe(s, rs[0], true);
    for (std::thread &th : outros)
        th.join();
}

// The copies back onto the board, with the grains still in the inboxes after a stop (a legal
// unfinished state).
void devolva(const Ladrilhado &s, Rascunho &r)
{
    for (std::int32_t id = 0; id < s.lin * s.col; id++) {
        Ladrilho &t = s.ladrilhos[static_cast<std::size_t>(id)];
        receba(s, t, r);
        r.quantas = 0;
        if (!t.copiado)
            continue;
        std::int32_t *c = s.copia(id);
        for (std::int32_t i = t.i0; i < t.i1; i++)
            for (std::int32_t j = t.j0; j < t.j1; j++) {
                const std::int32_t *q = &graos_de(c, local(s, i - t.i0, j - t.j0));
                s.v[i][j] = q[0];
                if (s.odometro.c != nullptr)
                    s.odometro[i][j] += q[1];
            }
    }
}

} // namespace

Assentamento assente_em_ladrilhos(Tabuleiro v, Tabuleiro odometro, std::int32_t m, std::int32_t n,
                                  std::int32_t fios, std::int32_t ordem,
                                  const volatile std::sig_atomic_t *parada)
{
    if (m <= 0 || n <= 0)
        return {0, 0, false};
    Ladrilhado s(v, odometro, m, n, std::clamp(ordem, 2, 12));
    s.parada = parada;
    s.fila.parar = parada != nullptr && *parada != 0; // before any thread takes a block
    const auto f =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::max(fios, 1)), 1, s.blocos());
    std::vector<Rascunho> rs(f);
    for (Rascunho &r : rs)
        r.prontas.assign(std::size_t{1} << (2 * s.ordem), 0);
    rode_em_fios(s, rs);
    Assentamento a{0, 0, s.fila.parar && s.fila.pendentes > 0};
    for (const Rascunho &r : rs) {
        a.rodadas += r.passagens;
        a.disparos += r.disparos;
    }
    devolva(s, rs[0]);
    return a;
}

std::size_t bytes_do_assentamento(std::int32_t m, std::int32_t n)
{
    const std::int64_t lado = (std::int64_t{1} << ORDEM_DO_LADRILHO) - 2;
    const auto blocos = static_cast<std::size_t>(((std::max(m, 1) + lado - 1) / lado) *
                                                 ((std::max(n, 1) + lado - 1) / lado));
    return blocos * (std::size_t{2} << (2 * ORDEM_DO_LADRILHO)) * sizeof(std::int32_t);
}

Assentamento assente_aberto(Tabuleiro v, Tabuleiro odometro, std::int32_t m, std::int32_t n,
                            std::int32_t fios, const volatile std::sig_atomic_t *parada)
{
    return assente_em_ladrilhos(v, odometro, m, n, fios, ORDEM_DO_LADRILHO, parada);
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

// The test: every cell fired once and the board came back. sem_queimar, when not null, gets 1
// where a cell did not fire.
bool queime(const Tabuleiro &c, std::int32_t m, std::int32_t n,
            std::vector<std::uint8_t> *sem_queimar)
{
    std::vector<std::int32_t> b;
    std::vector<std::uint8_t> estado;
    const bool queimou = queime_celulas(c, m, n, b, estado);
    bool todas = queimou;
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++) {
            const auto x = static_cast<std::size_t>(static_cast<std::int64_t>(i) * n + j);
            todas = todas && estado[x] == disparou && b[x] == c[i][j];
            if (sem_queimar != nullptr)
                (*sem_queimar)[x] = static_cast<std::uint8_t>(estado[x] != disparou);
        }
    return todas;
}

} // namespace

bool eh_recorrente(const Tabuleiro &c, std::int32_t m, std::int32_t n,
                   std::vector<std::uint8_t> *sem_queimar)
{
    if (m <= 0 || n <= 0)
        return false;
    if (sem_queimar != nullptr)
        sem_queimar->assign(static_cast<std::size_t>(static_cast<std::int64_t>(m) * n), 1);
    if (!estavel_e_sem_negativas(c, m, n))
        return false;
    return queime(c, m, n, sem_queimar);
}
