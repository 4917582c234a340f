// The avalanches and the cycle on bytes timed beside the pile's own cells, in one process, on
// the same grains, every result compared:
//   avalanches avalanches SIDE GRAINS [CONFIG]   open border, grains at the cells --semente=1
//       draws; the pile 3 on every cell, or CONFIG (the program's text: m n, i j v lines, -1)
//   avalanches ciclo SIDE                        the closed SIDE x SIDE box fed at its centre
//       to its first grain that never settles, then its cycle: Brent's search and the
//       transient stepped from instant 0 beside the search on bytes
#include "run/cycle.h"
#include "run/feed.h"
#include "run/threshold_search.h"
#include "step/avalanche.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

namespace {

// Wall-clock seconds; the machine is shared, so the CPU seconds (every thread's) go beside.
double agora()
{
    // The clock's zero is arbitrary, so only the difference of two calls means anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Two threads busy for one second add about two seconds here and one to agora().
double cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Reads m and n, sizes the board by them, then assigns cells, so a cell listed twice keeps its
// last value. False if the file does not open, the two sizes are not read or the memory is not
// had.
bool leia(const char *nome, Memoria &mem, Tabuleiro &tab, std::int32_t &m, std::int32_t &n)
{
    std::FILE *f = std::fopen(nome, "r");
    if (f == nullptr || std::fscanf(f, "%d %d", &m, &n) != 2 || !aloque(mem, tab, m, n))
        return false;
    int i = 0;
    int j = 0;
    int v = 0;
    // The test of i comes before j and v are read, so the closing -1 needs nothing after it; the
    // end of the file or an incomplete line also ends the list.
    while (std::fscanf(f, "%d", &i) == 1 && i >= 0 && std::fscanf(f, "%d %d", &j, &v) == 2)
        tab[i][j] = v;
    std::fclose(f);
    return true;
}

// The three counts must agree between the two runs; the times are only shown.
struct Soma {
    std::int64_t espalhamentos = 0, instantes = 0, area = 0;
    double segundos = 0, cpu = 0;
};

// The grains through derrube (the pile's cells) or solte_em_bytes.
Soma alimente(Monte &mt, MonteDeBytes *b, std::int32_t gotas)
{
    // A new source with the same seed in each call gives both runs the same sequence of cells,
    // without which their counts could not be compared.
    Origem o{0, 0, true, {1}};
    Soma s;
    const double t0 = agora();
    const double c0 = cpu();
    for (std::int32_t g = 1; g <= gotas; g++) {
        std::int32_t i = 0;
        std::int32_t j = 0;
        proxima_casa(o, mt.m, mt.n, i, j);
        Avalanche a{};
        // The byte pile is handed the cell of the grain; for derrube the grain must already be on
        // the board, hence the increment before it.
        if (b != nullptr) {
            a = solte_em_bytes(*b, g, i, j, -1, nullptr);
        } else {
            mt.tab[i][j]++;
            a = derrube(mt, g, i, j, -1, nullptr);
        }
        s.espalhamentos += a.espalhamentos;
        s.instantes += a.instantes;
        s.area += a.area;
    }
    s.segundos = agora() - t0;
    s.cpu = cpu() - c0;
    return s;
}

void mostre(const char *nome, const Soma &s)
{
    // The rate is over CPU seconds, not wall-clock, so that other load on the machine weighs less
    // on it.
    std::printf("%-20s %12lld espalhamentos %8.3f s (%8.3f s de CPU) %9.3g espalhamentos/s de "
                "CPU\n",
                nome, static_cast<long long>(s.espalhamentos), s.segundos, s.cpu,
                static_cast<double>(s.espalhamentos) / s.cpu);
}

// Both piles start from one configuration, settle untimed, then take the same grains one run after
// the other. Returns 0 only if counts and final boards agree, 1 also when the setup fails.
int avalanches(std::int32_t lado, std::int32_t gotas, const char *config)
{
    Memoria mem;
    Memoria copia_mem;
    Tabuleiro tab;
    Tabuleiro copia;
    std::int32_t m = lado;
    std::int32_t n = lado;
    // With CONFIG the file's sizes replace m and n, and SIDE has no effect.
    if (config != nullptr ? !leia(config, mem, tab, m, n) : !aloque(mem, tab, m, n))
        return 1;
    // With 3 on every cell the pile is stable but full: one more grain makes any cell fire.
    if (config == nullptr)
        for (std::int32_t i = 0; i < m; i++)
            for (std::int32_t j = 0; j < n; j++)
                tab[i][j] = 3;
    if (!aloque(copia_mem, copia, m, n))
        return 1;
    copie_matriz(tab, copia, m, n);
    const auto bytes = std::make_unique<Monte>();
    const auto celulas = std::make_unique<Monte>();
    MonteDeBytes b;
    if (!prepare_monte(*bytes, tab, m, n) || !prepare_monte(*celulas, copia, m, n) ||
        !reserve_monte_de_bytes(b, m, n))
        return 1;
    bytes->borda = celulas->borda = Borda::aberta;
    // Grain 0, with no cell, settles whatever CONFIG left unstable before the clocks start.
    derrube(*bytes, 0, -1, -1, -1, nullptr);
    derrube(*celulas, 0, -1, -1, -1, nullptr);
    // The bytes are loaded only now, from the settled board with its marks and instants; loaded
    // earlier they would hold the pile from before the settling.
    if (!carregue_bytes(b, bytes->tab, bytes->marca, bytes->inst, Borda::aberta))
        return 1;
    b.guarda_inicios = false; // as with --avalanches
    std::printf("%d x %d, borda aberta, %d gotas\n", m, n, gotas);
    const Soma sb = alimente(*bytes, &b, gotas);
    mostre("em bytes", sb);
    const Soma sc = alimente(*celulas, nullptr, gotas);
    mostre("nas casas do monte", sc);
    // The run on bytes kept its grains in b, so they must return to the board before iguais reads
    // it.
    devolva_bytes(b, bytes->tab, bytes->marca, bytes->inst);
    const bool ok = sb.espalhamentos == sc.espalhamentos && sb.instantes == sc.instantes &&
                    sb.area == sc.area && iguais(bytes->tab, celulas->tab, m, n);
    // Cells over bytes: 2 s against 0.5 s prints 4.00x, and above 1 the bytes are faster.
    std::printf("razao %.2fx em CPU; resultados %s\n", sc.cpu / sb.cpu,
                ok ? "iguais" : "DIFERENTES");
    return ok ? 0 : 1;
}

// Brent's search from agora at instant t0, then the transient stepped from inicio.
void por_brent(const Tabuleiro &inicio, Tabuleiro agora_, std::int32_t m, std::int32_t n,
               std::int32_t t0, CicloAchado &r)
{
    const auto b = std::make_unique<BuscaDeCiclo>();
    Memoria mem;
    Tabuleiro livre;
    if (!prepare_busca(*b, m, n) || !aloque(mem, livre, m, n))
        std::exit(1);
    Equipe e;
    prepare_equipe(e, linhas_para(m, n));
    comece_busca(*b, agora_, m, n);
    // The period of 0 means not found yet and keeps the loop going; instants count on from t0.
    r = {0, 0, 0, t0, true};
    Tabuleiro atual = agora_;
    while (r.periodo == 0) {
        std::int64_t novas = 0;
        r.espalhamentos += passo_completo(atual, livre, Tabuleiro(), m, n, 0, novas, e);
        // Only the views change places, so the board just written becomes the next one read.
        std::swap(atual, livre);
        r.instante++;
        r.periodo = avance_busca(*b, atual, m, n);
    }
    // After an odd number of steps the last board lies in this function's own memory. With t0 =
    // 100 and a detection at 107, seven swaps were made, and the copy brings the result back for
    // the caller to compare.
    if (atual.c != agora_.c)
        copie_matriz(atual, agora_, m, n);
    // This needs the period found above and starts from instant 0, not from t0.
    r.transiente = ache_transiente(*b, inicio, m, n, r.periodo, e, nullptr);
}

// Finds the first grain that never settles, then gives both searches the same board at the instant
// of the verdict and the same starting board.
int ciclo(std::int32_t lado)
{
    Memoria mem, m_inicio, m_a, m_b;
    Tabuleiro tab, inicio, a, b;
    if (!aloque(mem, tab, lado, lado) || !aloque(m_inicio, inicio, lado, lado) ||
        !aloque(m_a, a, lado, lado) || !aloque(m_b, b, lado, lado))
        return 1;
    const auto mt = std::make_unique<Monte>();
    if (!prepare_monte(*mt, tab, lado, lado))
        return 1;
    Equipe equipe;
    prepare_equipe(equipe, linhas_para(lado, lado));
    std::int64_t assentadas = 0;
    const double t0 = agora();
    const Limiar l = ache_limiar(*mt, lado / 2, lado / 2, equipe, nullptr, assentadas);
    // The threshold search leaves the deciding grain to be added here. The copy after it is
    // instant 0 of the transient, and must be taken before derrube changes the board.
    mt->tab[lado / 2][lado / 2]++;
    copie_matriz(mt->tab, inicio, lado, lado);
    const Avalanche u =
        derrube(*mt, static_cast<std::int32_t>(l.gota), lado / 2, lado / 2, -1, nullptr);
    std::printf("%d x %d fechado, gota %lld nunca assenta (%.2f s), veredito no instante %d\n",
                lado, lado, static_cast<long long>(l.gota), agora() - t0, u.instante);
    // Each search moves its own board forward, so both copies are taken before either starts.
    copie_matriz(mt->tab, a, lado, lado);
    copie_matriz(mt->tab, b, lado, lado);
    CicloAchado cb{};
    CicloAchado cc{};
    double t1 = agora();
    double c1 = cpu();
    if (!ache_ciclo_em_bytes(inicio, a, lado, lado, u.instante, nullptr, cb))
        return 1;
    const double em_bytes = agora() - t1;
    const double cpu_bytes = cpu() - c1;
    t1 = agora();
    c1 = cpu();
    por_brent(inicio, b, lado, lado, u.instante, cc);
    const double brent = agora() - t1;
    const double cpu_brent = cpu() - c1;
    std::printf("periodo %lld, transiente %lld, detectado no instante %d\n",
                static_cast<long long>(cb.periodo), static_cast<long long>(cb.transiente),
                cb.instante);
    std::printf("ciclo em bytes %8.3f s (%8.3f s de CPU); Brent nas casas e transiente desde 0 "
                "%8.3f s (%8.3f s de CPU, %d linhas); razao %.2fx em CPU\n",
                em_bytes, cpu_bytes, brent, cpu_brent, linhas_para(lado, lado),
                cpu_brent / cpu_bytes);
    // The boards a and b are compared too, each as its search left it at the instant of detection.
    const bool ok = cb.periodo == cc.periodo && cb.transiente == cc.transiente &&
                    cb.instante == cc.instante && cb.espalhamentos == cc.espalhamentos &&
                    iguais(a, b, lado, lado);
    std::printf("resultados %s\n", ok ? "iguais" : "DIFERENTES");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Exit status: 0 when the results agree, 1 when they differ or the setup fails, 2 for wrong
    // usage.
    if (argc >= 4 && std::strcmp(argv[1], "avalanches") == 0)
        return avalanches(std::atoi(argv[2]), std::atoi(argv[3]), argc > 4 ? argv[4] : nullptr);
    if (argc == 3 && std::strcmp(argv[1], "ciclo") == 0)
        return ciclo(std::atoi(argv[2]));
    std::fprintf(stderr, "uso: %s avalanches LADO GOTAS [CONFIG] | ciclo LADO\n", argv[0]);
    return 2;
}
