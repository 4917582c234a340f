// The step's bookkeeping: the arrays and threads of a board, the box of cells that may change,
// the bands of each step and what they found; the kernels are in band*.cpp and tiny*.cpp.
#include "step/step.h"

#include "step/band.h"
#include "step/band16.h"
#include "step/pool.h"
#include "step/tiny.h"
#include "step/wave16.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {

Nucleo melhor_nucleo()
{
#ifdef AREIA_X86
    if (__builtin_cpu_supports("avx2"))
        return Nucleo::avx2;
#endif
    return Nucleo::simples;
}

// Cells of one row of marks: the board's columns, the padding on both sides, whole lines.
std::int64_t largura_de_marcas(std::int32_t n)
{
    return (static_cast<std::int64_t>(n) + static_cast<std::int64_t>(2 * MARGEM) + 15) / 16 * 16;
}

// The allocated arrays, in cells: the thresholds, a row of zeros, the pending counts, and per
// band four rows of marks and two of edges.
std::int64_t celulas_do_passo(std::int32_t m, std::int32_t n, std::int32_t faixas)
{
    const std::int64_t w = largura_de_marcas(n);
    const std::int64_t pend = (static_cast<std::int64_t>(m) + 15) / 16 * 16;
    return w + w + pend + static_cast<std::int64_t>(faixas) * 6 * w;
}

std::int64_t por_faixa(std::int64_t celulas_por_faixa)
{
    return celulas_por_faixa > 0 ? celulas_por_faixa : CELULAS_POR_FAIXA;
}

std::int32_t faixas_para(std::int32_t m, std::int32_t n, std::int32_t linhas,
                         std::int64_t celulas_por_faixa)
{
    const std::int64_t celulas = static_cast<std::int64_t>(m) * n;
    const std::int64_t cabem = std::max<std::int64_t>(1, celulas / por_faixa(celulas_por_faixa));
    const std::int64_t k = std::min<std::int64_t>({linhas, cabem, m / 4 + 1, MAX_FAIXAS});
    return static_cast<std::int32_t>(std::max<std::int64_t>(1, k));
}

void rode_faixas(Passo &p, Trabalho &w)
{
    if (w.faixas == 1) {
        passe_faixa(w, 0);
        return;
    }
    marque_bordas(w);
    rode_no_grupo(
        *p.grupo, w.faixas,
        [](void *d, std::int32_t k) { passe_faixa(*static_cast<Trabalho *>(d), k); }, &w);
}

// Bands of equal rows, as many as the area pays for.
void reparta(Trabalho &w, const Passo &p)
{
    const std::int32_t linhas = w.area.i1 - w.area.i0;
    const std::int64_t celulas = static_cast<std::int64_t>(linhas) * (w.area.j1 - w.area.j0);
    const std::int64_t pagas = std::max<std::int64_t>(1, celulas / p.celulas_por_faixa);
    w.faixas = static_cast<std::int32_t>(std::min<std::int64_t>({p.faixas, pagas, linhas}));
    for (std::int32_t k = 0; k <= w.faixas; k++)
        w.inicio[k] =
            w.area.i0 + static_cast<std::int32_t>(static_cast<std::int64_t>(linhas) * k / w.faixas);
}

void aponte_pequenos(Passo &p)
{
    p.grau_coluna = p.grau_pequeno + MARGEM;
    p.pendentes = p.pendentes_pequenos;
    p.marcas = &p.marcas_pequenas[0][0];
    p.bordas = nullptr; // one band: no edges
    p.zeros = &p.marcas_pequenas[4][0];
    p.largura_marcas = DIM_MAX + 2 * MARGEM;
    p.faixas = 1;
}

bool aponte_grandes(Passo &p, std::int32_t m, std::int32_t n, std::int32_t faixas)
{
    const auto bytes =
        static_cast<std::size_t>(celulas_do_passo(m, n, faixas)) * sizeof(std::int32_t);
    // Kept when large enough: the run reserves it before it starts, and prepares again.
    if (p.memoria.c == nullptr || p.memoria.bytes < bytes) {
        std::free(p.memoria.c);
        p.memoria.c = static_cast<std::int32_t *>(std::aligned_alloc(64, bytes));
        p.memoria.bytes = p.memoria.c == nullptr ? 0 : bytes;
        if (p.memoria.c == nullptr)
            return false;
    }
    std::memset(p.memoria.c, 0, bytes);
    const std::int64_t w = largura_de_marcas(n);
    const std::int64_t pend = (static_cast<std::int64_t>(m) + 15) / 16 * 16;
    std::int32_t *c = p.memoria.c;
    p.grau_coluna = c + MARGEM;
    p.pendentes = c + 2 * w;
    p.marcas = c + 2 * w + pend;
    p.bordas = p.marcas + static_cast<std::int64_t>(faixas) * 4 * w;
    p.zeros = c + w;
    p.largura_marcas = w;
    p.faixas = faixas;
    return true;
}

// The 16-bit board, its marks and the cells kept apart, taken at the first steps that use them
// (after the run has reserved all it needs): without them the board is stepped in 32 bits.
constexpr std::int32_t MAX_APARTADAS = 4096;

// Six rows of thresholds, a row of zeros, and per band four rows of marks and two of edges.
std::int64_t marcas16(std::int64_t largura, std::int32_t faixas)
{
    return largura * (7 + static_cast<std::int64_t>(faixas) * 6);
}

std::size_t bytes16(std::int32_t m, std::int32_t n, std::int32_t faixas)
{
    const std::int64_t celulas = m * passo_para(n) + marcas16(largura_de_marcas(n), faixas);
    return static_cast<std::size_t>(celulas) * sizeof(std::int16_t) + bytes_da_onda16(n, faixas) +
           MAX_APARTADAS * sizeof(Apartada) + static_cast<std::size_t>(m);
}

// The arrays of the passes of several instants, after the board's 16-bit cells.
void aponte_onda16(Passo &p, std::int16_t *c)
{
    p.niveis16_max = niveis16_para(p.n);
    p.linhas_onda16 = linhas_da_onda16(p.niveis16_max);
    p.onda16 = c;
    p.achados16 = reinterpret_cast<Niveis16 *>(c + p.faixas * p.linhas_onda16 * p.largura_marcas);
}

bool aponte16(Passo &p)
{
    if (p.c16 != nullptr)
        return true;
    const std::int64_t w = p.largura_marcas;
    const std::int64_t passo16 = passo_para(p.n);
    const std::int64_t marcas = marcas16(w, p.faixas);
    if (!reserve_bloco(p.memoria16, bytes16(p.m, p.n, p.faixas)))
        return false;
    auto *c = static_cast<std::int16_t *>(p.memoria16.p);
    std::memset(c, 0, static_cast<std::size_t>(marcas) * sizeof(std::int16_t));
    p.grau16 = c + MARGEM;
    p.zeros16 = c + 6 * w;
    p.marcas16 = c + 7 * w;
    p.bordas16 = p.marcas16 + static_cast<std::int64_t>(p.faixas) * 4 * w;
    p.c16 = c + marcas;
    p.passo16 = passo16;
    aponte_onda16(p, p.c16 + p.m * passo16);
    p.apartadas = reinterpret_cast<Apartada *>(p.achados16 + p.faixas);
    p.max_apartadas = MAX_APARTADAS;
    p.linhas_fora = reinterpret_cast<std::uint8_t *>(p.apartadas + MAX_APARTADAS);
    for (std::int32_t g = 0; g < 3; g++)
        for (std::int32_t j = 0; j < p.n; j++) {
            const std::int32_t limiar = p.grau_coluna[j] + g;
            p.grau16[static_cast<std::int64_t>(2 * g) * w + j] =
                static_cast<std::int16_t>(limiar - 1);
            p.grau16[static_cast<std::int64_t>(2 * g + 1) * w + j] =
                static_cast<std::int16_t>(limiar);
        }
    return true;
}

// Threads for `faixas` bands: the pool of an earlier board when it has enough of them (a
// batch starts its threads once), else a new one. No pool (no memory for it) leaves one band.
std::int32_t prepare_grupo(Passo &p, std::int32_t faixas)
{
    if (faixas <= 1)
        return 1;
    if (p.grupo != nullptr && tamanho_do_grupo(*p.grupo) >= faixas)
        return faixas;
    p.grupo.reset();
    p.grupo.reset(new (std::nothrow) Grupo);
    return p.grupo != nullptr ? inicie_grupo(*p.grupo, faixas) : 1;
}

// The bands' findings summed; the box of the next step.
std::int64_t conclua_passo(Passo &p, const Achado *achados, std::int32_t faixas,
                           std::int64_t &novas)
{
    std::int64_t tombos = 0;
    Caixa t{0, 0, 0, 0};
    for (std::int32_t k = 0; k < faixas; k++) {
        tombos += achados[k].tombos;
        novas += achados[k].novas;
        t = una(t, achados[k].caixa);
    }
    const Caixa mexe = tombos > 0 ? com_vizinhos(t, p.m, p.n) : Caixa{0, 0, 0, 0};
    p.mexida = mexe;
    p.ocupada = una(p.ocupada, mexe);
    return tombos;
}

// The same for the one band of a tiny board.
std::int64_t conclua_miudo(Passo &p, const Achado &a, std::int64_t &novas)
{
    novas = a.novas;
    if (a.tombos == 0) {
        p.mexida = {0, 0, 0, 0};
        return 0;
    }
    p.mexida = com_vizinhos(a.caixa, p.m, p.n);
    p.ocupada = una(p.ocupada, p.mexida);
    return a.tombos;
}

// A tiny board whose values leave 16 bits is stepped as any other from then on; the other
// step counts its rows' pending cells afresh.
void desista_do_miudo(Passo &p)
{
    p.miudo = false;
    std::fill(p.pendentes, p.pendentes + p.m, -1);
}

void prepare_miudo(Passo &p, std::int32_t m, std::int32_t n)
{
    p.miudo = n <= MIUDO_COLUNAS && m <= DIM_MAX;
    p.pendentes_miudos_contados = false;
    if (!p.miudo)
        return;
    for (std::int32_t g = 0; g < 3; g++)
        for (std::int32_t j = 0; j < MIUDO_COLUNAS; j++)
            p.limiar_miudo[g][j] = j < n ? static_cast<std::int16_t>(p.grau_coluna[j] + g - 1)
                                         : static_cast<std::int16_t>(MIUDO_MAX);
}

bool grande(std::int32_t m, std::int32_t n)
{
    return m > DIM_MAX || n > DIM_MAX;
}

void rode_faixas16(Passo &p, Trabalho &w)
{
    if (w.faixas == 1) {
        passe_faixa16(w, 0);
        return;
    }
    marque_bordas16(w);
    rode_no_grupo(
        *p.grupo, w.faixas,
        [](void *d, std::int32_t k) { passe_faixa16(*static_cast<Trabalho *>(d), k); }, &w);
}

// Steps from the box of the last one, in 16 bits, adding up what they did; stops after one
// where nothing toppled, where the first topplings reach novas_ate, or when the box would
// leave the cells converted.
std::int32_t passos16(Tabuleiro ativ, std::int32_t instante, std::int32_t k, std::int64_t novas_ate,
                      const Caixa &regiao, Espalhados &e, Passo &p)
{
    std::int32_t feitos = 0;
    while (feitos < k) {
        Trabalho w; // not zeroed: as in espalhe
        w.ativ = ativ;
        w.p = &p;
        w.area = com_vizinhos(p.mexida, p.m, p.n);
        w.instante = instante + feitos;
        if (!dentro(w.area, regiao))
            break;
        reparta(w, p);
        rode_faixas16(p, w);
        std::int64_t novas = 0;
        const std::int64_t tombos = conclua_passo(p, w.achados, w.faixas, novas);
        feitos++;
        e.tombos += tombos;
        e.novas += novas;
        e.ultimos = tombos;
        if (tombos == 0 || e.novas >= novas_ate)
            break;
    }
    return feitos;
}

// Steps in passes of several instants while they may be taken, one at a time when not (a pass
// worth of them before the next try), with passos16's stops. The first step of a call is one
// alone: the box it leaves is the one the passes start from, where the one before may be much
// larger (the whole board when the run starts, with a pile on one cell).
std::int32_t passos_em_ondas16(Tabuleiro ativ, std::int32_t instante, std::int32_t k,
                               std::int64_t novas_ate, const Caixa &regiao, Espalhados &e, Passo &p)
{
    std::int32_t feitos = 0;
    while (feitos < k) {
        std::int32_t pedidos = feitos == 0 ? 1 : std::min(k - feitos, std::max(p.niveis16, 1));
        std::int32_t f = 0;
        if (feitos > 0)
            f = passe_em_onda16(ativ, instante + feitos, pedidos, novas_ate, regiao, e, p);
        if (f == 0)
            f = passos16(ativ, instante + feitos, pedidos, novas_ate, regiao, e, p);
        feitos += f;
        if (f < pedidos || e.ultimos == 0 || e.novas >= novas_ate)
            break;
    }
    return feitos;
}

// Up to `instantes` steps of a large board in 16-bit cells: the cells they can reach converted
// once, stepped, and written back. 0, with nothing done, where the values do not fit (too many
// cells past +-LARGO16: the 32-bit step takes the next 256 instants before a new try).
std::int32_t varios16(Tabuleiro tab, Tabuleiro ativ, std::int32_t instante, std::int32_t instantes,
                      std::int64_t novas_ate, Espalhados &e, Passo &p)
{
    if (instante < p.largo_ate || !aponte16(p))
        return 0;
    // Each step can move the box by a cell a side: a small box gets few steps, so that the
    // conversion costs little beside them; a large one too, so that a stop signal, read between
    // calls, waits a tenth of a second at most (2^28 cell-updates a thread).
    const Caixa &mx = p.mexida;
    const std::int32_t lado = std::min(mx.i1 - mx.i0, mx.j1 - mx.j0);
    const std::int64_t celulas = std::int64_t{mx.i1 - mx.i0} * (mx.j1 - mx.j0);
    const auto pagos = static_cast<std::int32_t>(std::min<std::int64_t>(
        lado / 2, (std::int64_t{p.faixas} << 28) / std::max<std::int64_t>(1, celulas)));
    const std::int32_t k = std::min(instantes, std::clamp(pagos, 8, PASSOS16_MAX));
    const Caixa regiao = cresca(mx, k + 2, p.m, p.n);
    if (!converta16(p, tab, regiao)) {
        p.largo_ate = instante + std::min(256, INT32_MAX - instante);
        return 0;
    }
    const std::int32_t feitos = passos_em_ondas16(ativ, instante, k, novas_ate, regiao, e, p);
    devolva16(p, tab, regiao);
    return feitos;
}

// The box of the nonzero cells of rows [a, b).
Caixa ocupada_nas_linhas(const Tabuleiro &tab, std::int32_t a, std::int32_t b, std::int32_t n)
{
    Caixa c{0, 0, 0, 0};
    for (std::int32_t i = a; i < b; i++) {
        const Trecho t = trecho_ocupado(tab[i], n);
        if (t.ini < t.fim)
            c = una(c, Caixa{i, i + 1, t.ini, t.fim});
    }
    return c;
}

// The box of a board's nonzero cells; a large board's rows in bands on the pool.
Caixa ocupada_no_inicio(const Passo &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    Caixa caixas[MAX_FAIXAS] = {};
    const std::int32_t faixas = p.grupo != nullptr ? p.faixas : 1;
    auto faixa = [&](std::int32_t k) {
        caixas[k] =
            ocupada_nas_linhas(tab, static_cast<std::int32_t>(std::int64_t{m} * k / faixas),
                               static_cast<std::int32_t>(std::int64_t{m} * (k + 1) / faixas), n);
    };
    if (faixas == 1)
        faixa(0);
    else
        rode_no_grupo(*p.grupo, faixas, faixa);
    Caixa c{0, 0, 0, 0};
    for (std::int32_t k = 0; k < faixas; k++)
        c = una(c, caixas[k]);
    return c;
}

// Row i at instant 0: activations (0 where the cell topples at the first step), how many
// topple, the grains.
SEMPRE_EM_LINHA std::int64_t ative_linha(const Passo &p, const std::int32_t *__restrict v,
                                         std::int32_t *__restrict a, std::int32_t i,
                                         std::int64_t &graos)
{
    const std::int32_t g = grau_da_linha(p, i);
    std::int32_t ativas = 0;
    std::int64_t soma = 0;
    for (std::int32_t j = 0; j < p.n; j++) {
        const std::int32_t instavel = static_cast<std::int32_t>(v[j] >= p.grau_coluna[j] + g);
        a[j] = instavel - 1;
        ativas += instavel;
        soma += v[j];
    }
    graos += soma;
    return ativas;
}

std::int64_t ative_linha_simples(const Passo &p, const std::int32_t *v, std::int32_t *a,
                                 std::int32_t i, std::int64_t &graos)
{
    return ative_linha(p, v, a, i, graos);
}

#ifdef AREIA_X86
AVX2 std::int64_t ative_linha_avx2(const Passo &p, const std::int32_t *v, std::int32_t *a,
                                   std::int32_t i, std::int64_t &graos)
{
    return ative_linha(p, v, a, i, graos);
}
#endif

} // namespace

Passo::Passo() = default;
Passo::~Passo() = default;

std::int32_t linhas_de_execucao_padrao()
{
    if (const char *e = std::getenv("AREIA_LINHAS_DE_EXECUCAO")) {
        char *fim = nullptr;
        const long k = std::strtol(e, &fim, 10);
        if (fim != e && *fim == '\0' && k >= 1 && k <= MAX_FAIXAS)
            return static_cast<std::int32_t>(k);
    }
    const unsigned nucleos = std::thread::hardware_concurrency();
    return static_cast<std::int32_t>(std::clamp(nucleos, 1U, 8U));
}

std::size_t bytes_do_passo(std::int32_t m, std::int32_t n, std::int32_t linhas,
                           std::int64_t celulas_por_faixa)
{
    if (m <= 0 || n <= 0 || (m <= DIM_MAX && n <= DIM_MAX))
        return 0;
    const std::int32_t faixas =
        faixas_para(m, n, linhas > 0 ? linhas : linhas_de_execucao_padrao(), celulas_por_faixa);
    return static_cast<std::size_t>(celulas_do_passo(m, n, faixas)) * sizeof(std::int32_t) +
           bytes_do_grupo(faixas) + bytes16(m, n, faixas);
}

bool prepare_passo(Passo &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n, Borda borda,
                   std::int32_t linhas, std::int64_t celulas_por_faixa)
{
    p.celulas_por_faixa = por_faixa(celulas_por_faixa);
    p.c16 = nullptr; // its arrays are laid out again for the board, at its first steps
    p.niveis16 = niveis16_para(n);
    p.largo_ate = 0;
    p.m = 0;
    p.n = 0;
    p.mexida = {0, 0, 0, 0};
    p.ocupada = {0, 0, 0, 0};
    p.borda = borda;
    p.nucleo = melhor_nucleo();
    p.miudo = false;
    if (m <= 0 || n <= 0)
        return true; // nothing to step
    if (!cabe(tab, m, n) || m > DIM_LIMITE || n > DIM_LIMITE)
        return false;
    if (m <= DIM_MAX && n <= DIM_MAX) {
        aponte_pequenos(p);
        // Only the marks a small board uses are cleared: a batch of them clears little.
        const auto bytes = static_cast<std::size_t>(n + 2 * MARGEM) * sizeof(std::int32_t);
        for (auto &linha : p.marcas_pequenas)
            std::memset(linha, 0, bytes);
    } else {
        const std::int32_t faixas = faixas_para(
            m, n, linhas > 0 ? linhas : linhas_de_execucao_padrao(), p.celulas_por_faixa);
        if (!aponte_grandes(p, m, n, faixas))
            return false;
        p.faixas = prepare_grupo(p, faixas);
    }
    for (std::int32_t j = 0; j < n; j++)
        p.grau_coluna[j] = borda == Borda::aberta ? 2
                                                  : static_cast<std::int32_t>(j > 0) +
                                                        static_cast<std::int32_t>(j < n - 1);
    std::fill(p.pendentes, p.pendentes + m, -1);
    prepare_miudo(p, m, n);
    p.m = m;
    p.n = n;
    p.mexida = {0, m, 0, n};
    p.ocupada = ocupada_no_inicio(p, tab, m, n);
    return true;
}

std::int64_t prepare_instante0(const Tabuleiro &tab, Tabuleiro ativ, std::int64_t &graos, Passo &p)
{
    std::int64_t ativas[MAX_FAIXAS] = {};
    std::int64_t somas[MAX_FAIXAS] = {};
    const std::int32_t faixas = p.grupo != nullptr ? p.faixas : 1;
    auto faixa = [&](std::int32_t k) {
        const auto a = static_cast<std::int32_t>(std::int64_t{p.m} * k / faixas);
        const auto b = static_cast<std::int32_t>(std::int64_t{p.m} * (k + 1) / faixas);
        for (std::int32_t i = a; i < b; i++) {
#ifdef AREIA_X86
            if (p.nucleo == Nucleo::avx2) {
                ativas[k] += ative_linha_avx2(p, tab[i], ativ[i], i, somas[k]);
                continue;
            }
#endif
            ativas[k] += ative_linha_simples(p, tab[i], ativ[i], i, somas[k]);
        }
    };
    if (faixas == 1)
        faixa(0);
    else
        rode_no_grupo(*p.grupo, faixas, faixa);
    std::int64_t total = 0;
    graos = 0;
    for (std::int32_t k = 0; k < faixas; k++) {
        total += ativas[k];
        graos += somas[k];
    }
    return total;
}

std::int64_t espalhe(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int64_t &novas, Passo &p)
{
    novas = 0;
    if (m <= 0 || n <= 0 || m != p.m || n != p.n || !cabe(tab, m, n) || !cabe(ativ, m, n) ||
        vazia(p.mexida)) {
        p.mexida = {0, 0, 0, 0};
        return 0;
    }
    if (p.miudo) {
        Achado a{0, 0, {0, 0, 0, 0}};
        if (passe_miudo(tab, ativ, p, com_vizinhos(p.mexida, m, n), instante, a))
            return conclua_miudo(p, a, novas);
        desista_do_miudo(p);
    }
    Trabalho w; // not zeroed: a small board's step is too short for 4 KB of stores
    w.tab = tab;
    w.ativ = ativ;
    w.p = &p;
    w.area = com_vizinhos(p.mexida, m, n);
    w.instante = instante;
    reparta(w, p);
    rode_faixas(p, w);
    return conclua_passo(p, w.achados, w.faixas, novas);
}

std::int32_t espalhe_varios(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                            std::int32_t instante, std::int32_t instantes, std::int64_t novas_ate,
                            Espalhados &e, Passo &p)
{
    e = {0, 0, 0};
    if (instantes <= 0 || m <= 0 || n <= 0 || m != p.m || n != p.n || !cabe(tab, m, n) ||
        !cabe(ativ, m, n) || vazia(p.mexida))
        return 0;
    if (!p.miudo)
        return grande(m, n) ? varios16(tab, ativ, instante, instantes, novas_ate, e, p) : 0;
    if (!p.pendentes_miudos_contados)
        conte_pendentes_miudos(p, ativ);
    Varios r{};
    std::int32_t feitos = 0;
#ifdef AREIA_X86
    if (p.nucleo == Nucleo::avx2)
        feitos = varios_miudos_avx2(tab, ativ, p, instante, instantes, novas_ate, r);
    else
#endif
        feitos = varios_miudos_simples(tab, ativ, p, instante, instantes, novas_ate, r);
    if (feitos == 0)
        return 0;
    e = {r.tombos, r.ultimos, r.novas};
    p.mexida = r.ultimos > 0 ? com_vizinhos(r.ultima, m, n) : Caixa{0, 0, 0, 0};
    if (!vazia(r.todas))
        p.ocupada = una(p.ocupada, com_vizinhos(r.todas, m, n));
    return feitos;
}
