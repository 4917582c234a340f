// One grain's avalanche after another on a stable pile held as bytes, ringed by pad cells.
#include "step/avalanche.h"

#include <algorithm>
#include <utility>

namespace {

constexpr std::int8_t PAD = -128;
// A pad takes at most one grain an instant (it has one neighbour on the board): set back this
// often, it stays far below 4.
constexpr std::int32_t INSTANTES_POR_PAD = 120;

std::int8_t *celulas(const MonteDeBytes &b)
{
    return static_cast<std::int8_t *>(b.celulas.p);
}

std::uint8_t *selos(const MonteDeBytes &b)
{
    return static_cast<std::uint8_t *>(b.selos.p);
}

std::uint8_t *quedas(const MonteDeBytes &b)
{
    return static_cast<std::uint8_t *>(b.quedas.p);
}

std::int32_t *marcas(const MonteDeBytes &b)
{
    return static_cast<std::int32_t *>(b.marcas.p);
}

std::int32_t *inicios(const MonteDeBytes &b)
{
    return static_cast<std::int32_t *>(b.inicios.p);
}

// Room for every cell, and for the one write past the last that a full list's pushes make.
std::size_t tamanho_da_lista(std::int32_t m, std::int32_t n)
{
    return static_cast<std::size_t>(m) * static_cast<std::size_t>(n) + 1;
}

std::int32_t *lista(const MonteDeBytes &b, std::size_t k)
{
    return static_cast<std::int32_t *>(b.listas.p) + k * tamanho_da_lista(b.m, b.n);
}

std::size_t com_pads(std::int32_t m, std::int32_t n)
{
    return static_cast<std::size_t>(m + 2) * static_cast<std::size_t>(n + 2);
}

// What a cell holds beyond its grains, so that every threshold is 4.
std::int32_t excesso(const MonteDeBytes &b, std::int32_t i, std::int32_t j)
{
    return b.borda == Borda::aberta ? 0 : 4 - grau(i, j, b.m, b.n);
}

std::int32_t indice(const MonteDeBytes &b, std::int32_t i, std::int32_t j)
{
    return (i + 1) * b.largura + j + 1;
}

void limpe_pads(MonteDeBytes &b)
{
    std::int8_t *v = celulas(b);
    const std::size_t l = static_cast<std::size_t>(b.largura);
    std::fill(v, v + l, PAD);
    std::fill(v + static_cast<std::size_t>(b.m + 1) * l, v + com_pads(b.m, b.n), PAD);
    for (std::int32_t i = 1; i <= b.m; i++) {
        v[static_cast<std::size_t>(i) * l] = PAD;
        v[static_cast<std::size_t>(i) * l + l - 1] = PAD;
    }
    b.sujas = 0;
}

// One grain onto cell x (at q); x goes on the next list when the grain takes it from 3 to 4,
// which happens at most once an instant (after its own toppling a cell only gains).
inline std::int32_t empurre(std::int8_t *q, std::int32_t x, std::int32_t *proxima, std::int32_t k)
{
    const auto s = static_cast<std::int8_t>(*q + 1);
    *q = s;
    proxima[k] = x;
    return k + static_cast<std::int32_t>(s == 4);
}

// Topples each of the k listed cells once, all deciding on the pile before the instant, and
// lists those unstable after it: a cell still at 4 or more after its own toppling (grains
// reached it first) or taken from 3 to 4 by a grain. A cell's first toppling in the grain
// (selo) counts toward the area and, with INICIOS, stores the instant; the others store it on
// cell 0, a pad corner that nothing reads. On the closed border a toppling takes the cell's
// threshold (what its neighbours on the board get), from the table. Returns how many are
// listed.
template <bool INICIOS, bool FECHADA>
std::int32_t tombe(MonteDeBytes &b, const std::int32_t *lista, std::int32_t k,
                   std::int32_t *proxima, std::uint8_t selo, std::int32_t instante,
                   std::int64_t &area)
{
    std::int8_t *v = celulas(b);
    std::uint8_t *sl = selos(b);
    std::int32_t *ini = inicios(b);
    const std::int32_t l = b.largura;
    const std::ptrdiff_t lp = l;
    std::int32_t kk = 0;
    std::int64_t novas = 0;
    for (std::int32_t p = 0; p < k; p++) {
        const std::int32_t c = lista[p];
        std::int8_t *q = v + c;
        const auto s = static_cast<std::int8_t>(*q - (FECHADA ? quedas(b)[c] : 4));
        *q = s;
        proxima[kk] = c;
        kk += static_cast<std::int32_t>(s >= 4);
        const bool nova = sl[c] != selo;
        sl[c] = selo;
        if constexpr (INICIOS)
            ini[nova ? c : 0] = instante;
        novas += static_cast<std::int64_t>(nova);
        kk = empurre(q - lp, c - l, proxima, kk);
        kk = empurre(q - 1, c - 1, proxima, kk);
        kk = empurre(q + 1, c + 1, proxima, kk);
        kk = empurre(q + lp, c + l, proxima, kk);
    }
    area += novas;
    return kk;
}

std::int32_t tombe_conforme(MonteDeBytes &b, const std::int32_t *lista, std::int32_t k,
                            std::int32_t *proxima, std::uint8_t selo, std::int32_t instante,
                            std::int64_t &area)
{
    if (b.borda == Borda::aberta)
        return b.guarda_inicios ? tombe<true, false>(b, lista, k, proxima, selo, instante, area)
                                : tombe<false, false>(b, lista, k, proxima, selo, instante, area);
    return b.guarda_inicios ? tombe<true, true>(b, lista, k, proxima, selo, instante, area)
                            : tombe<false, true>(b, lista, k, proxima, selo, instante, area);
}

// The window's grains into the marks, and a new window from grain gota.
void dobre_selos(MonteDeBytes &b, std::int64_t gota)
{
    std::uint8_t *sl = selos(b);
    std::int32_t *mc = marcas(b);
    const std::size_t total = com_pads(b.m, b.n);
    for (std::size_t c = 0; c < total; c++) {
        if (sl[c] != 0)
            mc[c] = static_cast<std::int32_t>(b.base + sl[c] - 1);
        sl[c] = 0;
    }
    b.base = gota;
}

// The grain's byte in the window, moving it on when the grain is past it.
std::uint8_t selo_da_gota(MonteDeBytes &b, std::int64_t gota)
{
    if (gota - b.base >= UINT8_MAX)
        dobre_selos(b, gota);
    return static_cast<std::uint8_t>(gota - b.base + 1);
}

} // namespace

bool cabe_em_bytes(std::int32_t m, std::int32_t n)
{
    return m > 0 && n > 0 && com_pads(m, n) <= static_cast<std::size_t>(INT32_MAX);
}

bool reserve_monte_de_bytes(MonteDeBytes &b, std::int32_t m, std::int32_t n)
{
    if (!cabe_em_bytes(m, n))
        return false;
    b.m = m;
    b.n = n;
    b.largura = n + 2;
    return reserve_bloco(b.celulas, com_pads(m, n)) && reserve_bloco(b.selos, com_pads(m, n)) &&
           reserve_bloco(b.quedas, com_pads(m, n)) &&
           reserve_bloco(b.marcas, com_pads(m, n) * sizeof(std::int32_t)) &&
           reserve_bloco(b.inicios, com_pads(m, n) * sizeof(std::int32_t)) &&
           reserve_bloco(b.listas, 2 * tamanho_da_lista(m, n) * sizeof(std::int32_t));
}

bool carregue_bytes(MonteDeBytes &b, const Tabuleiro &tab, const Tabuleiro &marca,
                    const Tabuleiro &inst, Borda borda)
{
    b.borda = borda;
    for (std::int32_t i = 0; i < b.m; i++)
        for (std::int32_t j = 0; j < b.n; j++) {
            const std::int64_t s = std::int64_t{tab[i][j]} + excesso(b, i, j);
            if (s < PAD || s > 3)
                return false;
        }
    limpe_pads(b);
    std::fill(selos(b), selos(b) + com_pads(b.m, b.n), std::uint8_t{0});
    b.base = 1;
    std::int8_t *v = celulas(b);
    for (std::int32_t i = 0; i < b.m; i++)
        for (std::int32_t j = 0; j < b.n; j++) {
            const std::int32_t c = indice(b, i, j);
            v[c] = static_cast<std::int8_t>(tab[i][j] + excesso(b, i, j));
            quedas(b)[c] = static_cast<std::uint8_t>(4 - excesso(b, i, j));
            marcas(b)[c] = marca[i][j];
            inicios(b)[c] = inst[i][j];
        }
    return true;
}

void devolva_bytes(const MonteDeBytes &b, Tabuleiro tab, Tabuleiro marca, Tabuleiro inst)
{
    const std::int8_t *v = celulas(b);
    const std::uint8_t *sl = selos(b);
    for (std::int32_t i = 0; i < b.m; i++)
        for (std::int32_t j = 0; j < b.n; j++) {
            const std::int32_t c = indice(b, i, j);
            tab[i][j] = v[c] - excesso(b, i, j);
            marca[i][j] = sl[c] != 0 ? static_cast<std::int32_t>(b.base + sl[c] - 1) : marcas(b)[c];
            inst[i][j] = inicios(b)[c];
        }
}

Avalanche solte_em_bytes(MonteDeBytes &b, std::int32_t gota, std::int32_t i, std::int32_t j,
                         std::int32_t limite, const volatile std::sig_atomic_t *parada)
{
    Avalanche a{0, 0, 0, 0, FimDaGota::limite};
    std::int8_t *v = celulas(b);
    const std::int32_t c0 = indice(b, i, j);
    v[c0] = static_cast<std::int8_t>(v[c0] + 1);
    if (limite == 0)
        return a;
    std::int32_t *agora = lista(b, 0);
    std::int32_t *proxima = lista(b, 1);
    agora[0] = c0;
    std::int32_t k = static_cast<std::int32_t>(v[c0] >= 4);
    const std::uint8_t selo = selo_da_gota(b, gota);
    const std::int64_t casas = std::int64_t{b.m} * b.n;
    for (;;) {
        if (acaba_antes_do_instante(a, parada))
            return a;
        a.instante++;
        if (k == 0) {
            a.fim = FimDaGota::assentou;
            return a;
        }
        if (b.sujas >= INSTANTES_POR_PAD)
            limpe_pads(b);
        b.sujas++;
        const std::int32_t seguintes =
            tombe_conforme(b, agora, k, proxima, selo, a.instante - 1, a.area);
        a.espalhamentos += k;
        a.instantes++;
        if (acaba_depois_do_instante(a, casas, b.borda, limite))
            return a;
        std::swap(agora, proxima);
        k = seguintes;
    }
}
