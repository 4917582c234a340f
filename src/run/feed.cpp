// A driven run: grains fed one at a time onto the settled pile, or in blocks up to the one that
// never settles, their avalanches, the cycle that follows, and the summary.
#include "run/feed.h"

#include "run/cycle.h"
#include "run/pile.h"
#include "run/save.h"
#include "run/threshold_search.h"
#include "text/json.h"
#include "text/table.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

std::uint64_t sorteie(Sorteio &s)
{
    s.estado += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = s.estado;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t sorteie_ate(Sorteio &s, std::uint64_t casas)
{
    const std::uint64_t resto = (0 - casas) % casas; // 2^64 mod casas
    for (;;) {
        const std::uint64_t x = sorteie(s);
        if (x < 0 - resto || resto == 0)
            return x % casas;
    }
}

Origem origem_das_gotas(const Opcoes &op, std::int32_t m, std::int32_t n)
{
    if (op.sorteadas)
        return {0, 0, true, {op.semente}};
    if (op.onde_i >= 0)
        return {op.onde_i, op.onde_j, false, {0}};
    return {m / 2, n / 2, false, {0}};
}

void proxima_casa(Origem &o, std::int32_t m, std::int32_t n, std::int32_t &i, std::int32_t &j)
{
    if (!o.sorteada) {
        i = o.i;
        j = o.j;
        return;
    }
    const std::uint64_t c =
        sorteie_ate(o.sorteio, static_cast<std::uint64_t>(m) * static_cast<std::uint64_t>(n));
    i = static_cast<std::int32_t>(c / static_cast<std::uint64_t>(n));
    j = static_cast<std::int32_t>(c % static_cast<std::uint64_t>(n));
}

namespace {

// The tallies of a driven run.
struct Alimentacao {
    Origem origem;
    std::int64_t gota;          // the last grain fed; 0: the configuration read
    std::int64_t espalhamentos; // of the whole run
    Avalanche ultima;           // of the last grain
    std::int64_t mostrada;      // the last grain shown, -1 before any
    std::int64_t transiente, periodo;
    std::int32_t linha, coluna;   // of the last grain
    Caixa ocupada;                // outside it every live cell is 0
    bool em_ciclo;                // the last grain's run went on looking for its cycle
    std::int64_t graos_lidos = 0; // of the configuration read: the open border loses grains
};

bool sao_blocos_possiveis(const Opcoes &op, const Quadros &q)
{
    const bool so_a_ultima = op.a_cada == 0 || (op.resumo && !q.ativos);
    return op.gotas == 0 && !op.sorteadas && !op.avalanches && op.limite < 0 && so_a_ultima;
}

Caixa caixa_ocupada(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    Caixa c{0, 0, 0, 0};
    for (std::int32_t i = 0; i < m; i++) {
        const Trecho t = trecho_ocupado(tab[i], n);
        if (t.ini >= t.fim)
            continue;
        c = c.i0 >= c.i1 ? Caixa{i, i + 1, t.ini, t.fim}
                         : Caixa{c.i0, i + 1, std::min(c.j0, t.ini), std::max(c.j1, t.fim)};
    }
    return c;
}

// The box grows by the cells changed since the last table: the live table and the frames
// look only inside it.
void cresca_ocupada(Alimentacao &al, const Monte &mt)
{
    for (std::int32_t i = 0; i < mt.m; i++) {
        const Trecho t = mt.mudou[static_cast<std::size_t>(i)];
        if (t.ini >= t.fim)
            continue;
        Caixa &c = al.ocupada;
        c = c.i0 >= c.i1 ? Caixa{i, i + 1, t.ini, t.fim}
                         : Caixa{std::min(c.i0, i), std::max(c.i1, i + 1), std::min(c.j0, t.ini),
                                 std::max(c.j1, t.fim)};
    }
}

void mostre_gota(Alimentacao &al, Monte &mt, Execucao &ex, std::int64_t gota)
{
    cresca_ocupada(al, mt);
    if (!ex.op.resumo) {
        char titulo[48];
        const int k =
            std::snprintf(titulo, sizeof titulo,
                          gota == 0 ? "Configuracao inicial\nGota %lld:\n" : "\nGota %lld:\n",
                          static_cast<long long>(gota));
        copie(ex.con, titulo, static_cast<std::size_t>(k));
        if (tabuleiro_grande(mt.m, mt.n))
            mostre_tabuleiro(ex.con, mt.tab, mt.m, mt.n, ex.espaco);
        else
            mostre_tabela(ex.tabela, ex.con, mt.tab, mt.m, mt.n, mt.mudou.data(), al.ocupada);
    }
    if (ex.quadros.ativos) {
        mude_escala(ex.quadros, mt.tab, mt.m, mt.n);
        grave_quadro(ex.quadros, ex.con, static_cast<std::int32_t>(gota), mt.tab, mt.m, mt.n,
                     al.ocupada);
    }
    std::fill(mt.mudou.begin(), mt.mudou.end(), Trecho{mt.n, 0});
    al.mostrada = gota;
}

void escreva_avalanche(Console &con, std::int64_t gota, std::int32_t i, std::int32_t j,
                       const Avalanche &a)
{
    char linha[192];
    const int k = std::snprintf(
        linha, sizeof linha,
        "{\"gota\":%lld,\"linha\":%d,\"coluna\":%d,\"espalhamentos\":%lld,\"instantes\":%d,"
        "\"area\":%lld}\n",
        static_cast<long long>(gota), i, j, static_cast<long long>(a.espalhamentos), a.instantes,
        static_cast<long long>(a.area));
    copie(con, linha, static_cast<std::size_t>(k));
}

// Whether the grain just settled is shown now: every a_cada-th one; the last one is shown at
// the end.
bool mostra_agora(const Opcoes &op, std::int64_t gota)
{
    return op.a_cada > 0 && gota % op.a_cada == 0 && gota >= op.desde &&
           (op.gotas == 0 || gota < op.gotas);
}

bool eh_a_ultima(const Opcoes &op, const Avalanche &a, std::int64_t gota)
{
    return a.fim != FimDaGota::assentou || (op.gotas > 0 && gota >= op.gotas);
}

// The counters' ends: told once, and the run stops without a summary.
bool chegou_ao_fim_do_contador(Execucao &ex, const Avalanche &a, std::int64_t gota)
{
    if (a.fim == FimDaGota::contador) {
        avise(ex.con, "limite de %d instantes atingido; simulacao interrompida", INT32_MAX);
    } else if (gota == INT32_MAX && !eh_a_ultima(ex.op, a, gota)) {
        avise(ex.con, "limite de %d gotas atingido; simulacao interrompida", INT32_MAX);
    } else {
        return false;
    }
    ex.interrompida = true;
    return true;
}

// The pile the last grain falls on, with the grain: instant 0 of its run, for the cycle; and
// the search's boards.
struct Inicio {
    Memoria mem;
    Tabuleiro tab{nullptr, 0, 0};
    BuscaDeCiclo busca;
    Memoria mem_livre;
    Tabuleiro livre{nullptr, 0, 0};
};

bool reserve_inicio(Inicio &in, std::int32_t m, std::int32_t n)
{
    return aloque(in.mem, in.tab, m, n) && prepare_busca(in.busca, m, n) &&
           aloque(in.mem_livre, in.livre, m, n);
}

// Grains one at a time, until the last one; false when the run was cut short.
bool alimente_uma_a_uma(Alimentacao &al, Monte &mt, Inicio *inicio, Execucao &ex)
{
    for (std::int64_t gota = 1;; gota++) {
        std::int32_t i = 0;
        std::int32_t j = 0;
        proxima_casa(al.origem, mt.m, mt.n, i, j);
        if (inicio != nullptr)
            copie_matriz(mt.tab, inicio->tab, mt.m, mt.n);
        mt.tab[i][j]++;
        if (inicio != nullptr)
            inicio->tab[i][j]++;
        al.gota = ex.gota = gota;
        al.linha = i;
        al.coluna = j;
        al.ultima = derrube(mt, static_cast<std::int32_t>(gota), i, j, ex.op.limite, ex.parada);
        ex.instante = al.ultima.instante;
        al.espalhamentos += al.ultima.espalhamentos;
        if (al.ultima.fim == FimDaGota::parada || chegou_ao_fim_do_contador(ex, al.ultima, gota))
            return false;
        if (ex.op.avalanches &&
            (al.ultima.fim == FimDaGota::assentou || al.ultima.fim == FimDaGota::nunca_assenta))
            escreva_avalanche(ex.con, gota, i, j, al.ultima);
        if (eh_a_ultima(ex.op, al.ultima, gota))
            return ex.con.erro == 0;
        if (mostra_agora(ex.op, gota))
            mostre_gota(al, mt, ex, gota);
        if (ex.con.erro != 0)
            return false;
    }
}

// Nothing is shown between the configuration read and the last grain, and no grain's pile is
// kept for the cycle: the grains may fall on the pile held as bytes.
bool em_bytes_possivel(const Execucao &ex, const Inicio *inicio)
{
    return inicio == nullptr && (ex.op.a_cada == 0 || (ex.op.resumo && !ex.quadros.ativos));
}

// The grains one at a time on the pile held as bytes, given back to mt at the end; false when
// the run was cut short.
bool alimente_em_bytes(Alimentacao &al, Monte &mt, MonteDeBytes &b, Execucao &ex)
{
    bool completa = false;
    for (std::int64_t gota = 1;; gota++) {
        std::int32_t i = 0;
        std::int32_t j = 0;
        proxima_casa(al.origem, mt.m, mt.n, i, j);
        al.gota = ex.gota = gota;
        al.linha = i;
        al.coluna = j;
        al.ultima =
            solte_em_bytes(b, static_cast<std::int32_t>(gota), i, j, ex.op.limite, ex.parada);
        ex.instante = al.ultima.instante;
        al.espalhamentos += al.ultima.espalhamentos;
        if (al.ultima.fim == FimDaGota::parada || chegou_ao_fim_do_contador(ex, al.ultima, gota))
            break;
        if (ex.op.avalanches &&
            (al.ultima.fim == FimDaGota::assentou || al.ultima.fim == FimDaGota::nunca_assenta))
            escreva_avalanche(ex.con, gota, i, j, al.ultima);
        if (eh_a_ultima(ex.op, al.ultima, gota)) {
            completa = ex.con.erro == 0;
            break;
        }
        if (ex.con.erro != 0)
            break;
    }
    devolva_bytes(b, mt.tab, mt.marca, mt.inst);
    std::fill(mt.mudou.begin(), mt.mudou.end(), Trecho{0, mt.n}); // the bytes changed anything
    return completa;
}

// Grains one at a time: on bytes where they can go, else on the pile's own cells.
bool alimente_gota_a_gota(Alimentacao &al, Monte &mt, Inicio *inicio, Execucao &ex)
{
    MonteDeBytes b;
    if (em_bytes_possivel(ex, inicio) && reserve_monte_de_bytes(b, mt.m, mt.n) &&
        carregue_bytes(b, mt.tab, mt.marca, mt.inst, mt.borda)) {
        b.guarda_inicios = !ex.op.avalanches && !ex.op.json; // read by the text summary only
        return alimente_em_bytes(al, mt, b, ex);
    }
    return alimente_uma_a_uma(al, mt, inicio, ex);
}

// The grain just dropped on (i, j) after the blocks, on bytes where the pile fits them (its
// run to the verdict is long: the pile is critical everywhere).
Avalanche derrube_a_ultima(Monte &mt, std::int32_t gota, std::int32_t i, std::int32_t j,
                           Execucao &ex)
{
    MonteDeBytes b;
    mt.tab[i][j]--; // on bytes the grain is dropped by the kernel
    if (reserve_monte_de_bytes(b, mt.m, mt.n) &&
        carregue_bytes(b, mt.tab, mt.marca, mt.inst, mt.borda)) {
        b.guarda_inicios = !ex.op.json; // read by the text summary only
        const Avalanche a = solte_em_bytes(b, gota, i, j, ex.op.limite, ex.parada);
        devolva_bytes(b, mt.tab, mt.marca, mt.inst);
        return a;
    }
    mt.tab[i][j]++;
    return derrube(mt, gota, i, j, ex.op.limite, ex.parada);
}

// -G 0 on one cell with nothing shown but the last grain: its predecessors in blocks.
bool alimente_em_blocos(Alimentacao &al, Monte &mt, Inicio *inicio, Execucao &ex)
{
    Equipe equipe;
    prepare_equipe(equipe, linhas_para(mt.m, mt.n));
    std::int32_t i = 0;
    std::int32_t j = 0;
    proxima_casa(al.origem, mt.m, mt.n, i, j);
    std::int64_t assentadas = 0;
    ex.em_blocos = true;
    const Limiar l = ache_limiar(mt, i, j, equipe, ex.parada, assentadas);
    ex.gota = assentadas + 1;
    if (l.parada) {
        // The pile is that of the grains known to settle: shown as theirs.
        al.gota = assentadas;
        std::fill(mt.mudou.begin(), mt.mudou.end(), Trecho{0, mt.n});
        return false;
    }
    ex.em_blocos = false;
    if (l.gota > INT32_MAX) {
        avise(ex.con, "limite de %d gotas atingido; simulacao interrompida", INT32_MAX);
        ex.interrompida = true;
        return false;
    }
    al.espalhamentos += l.espalhamentos;
    std::fill(mt.mudou.begin(), mt.mudou.end(), Trecho{0, mt.n}); // the blocks changed anything
    if (inicio != nullptr) {
        copie_matriz(mt.tab, inicio->tab, mt.m, mt.n);
        inicio->tab[i][j]++;
    }
    mt.tab[i][j]++;
    al.gota = ex.gota = l.gota;
    al.linha = i;
    al.coluna = j;
    al.ultima = derrube_a_ultima(mt, static_cast<std::int32_t>(l.gota), i, j, ex);
    ex.instante = al.ultima.instante;
    al.espalhamentos += al.ultima.espalhamentos;
    return al.ultima.fim != FimDaGota::parada && !chegou_ao_fim_do_contador(ex, al.ultima, l.gota);
}

// The same search on bytes, where the pile fits them and no limit is set; false when it was
// not made. completa tells how it went.
bool busque_em_bytes(Alimentacao &al, Monte &mt, const Inicio &inicio, Execucao &ex, bool &completa)
{
    CicloAchado c{};
    if (ex.op.limite >= 0 || mt.borda != Borda::fechada ||
        !ache_ciclo_em_bytes(inicio.tab, mt.tab, mt.m, mt.n, al.ultima.instante, ex.parada, c))
        return false;
    al.em_ciclo = true;
    al.espalhamentos += c.espalhamentos;
    al.ultima.instante = ex.instante = c.instante;
    std::fill(mt.mudou.begin(), mt.mudou.end(), Trecho{0, mt.n});
    completa = c.achado;
    if (c.achado) {
        al.periodo = c.periodo;
        al.transiente = c.transiente;
    } else if (ex.parada == nullptr || *ex.parada == 0) {
        al.ultima.fim = FimDaGota::contador;
        chegou_ao_fim_do_contador(ex, al.ultima, al.gota);
    }
    return true;
}

// After the last grain's infinite verdict: whole-board instants until a configuration repeats
// (Brent), or the limit; then the transient from the grain's instant 0. False when stopped.
bool busque_o_ciclo(Alimentacao &al, Monte &mt, Inicio &inicio, Execucao &ex)
{
    const std::int32_t m = mt.m;
    const std::int32_t n = mt.n;
    bool completa = false;
    if (busque_em_bytes(al, mt, inicio, ex, completa))
        return completa;
    BuscaDeCiclo *b = &inicio.busca;
    Tabuleiro livre = inicio.livre;
    Equipe equipe;
    prepare_equipe(equipe, linhas_para(m, n));
    al.em_ciclo = true;
    comece_busca(*b, mt.tab, m, n);
    Tabuleiro atual = mt.tab;
    std::int32_t &instante = al.ultima.instante;
    while (instante != ex.op.limite) {
        if (ex.parada != nullptr && *ex.parada != 0)
            break;
        if (instante == INT32_MAX) {
            al.ultima.fim = FimDaGota::contador;
            break;
        }
        std::int64_t novas = 0;
        al.espalhamentos +=
            passo_completo(atual, livre, Tabuleiro(nullptr, 0, 0), m, n, 0, novas, equipe);
        std::swap(atual, livre);
        instante++;
        al.periodo = avance_busca(*b, atual, m, n);
        if (al.periodo > 0)
            break;
    }
    if (atual.c != mt.tab.c)
        copie_matriz(atual, mt.tab, m, n);
    std::fill(mt.mudou.begin(), mt.mudou.end(), Trecho{0, n});
    ex.instante = instante;
    if (chegou_ao_fim_do_contador(ex, al.ultima, al.gota))
        return false;
    if (al.periodo <= 0) {
        al.periodo = -1;
        return ex.parada == nullptr || *ex.parada == 0;
    }
    al.transiente = ache_transiente(*b, inicio.tab, m, n, al.periodo, equipe, ex.parada);
    return al.transiente >= 0;
}

// The activation board of the last grain: the instant of each cell's first toppling in it.
void ative_da_ultima(const Monte &mt, std::int64_t gota, Tabuleiro ativ)
{
    for (std::int32_t i = 0; i < mt.m; i++)
        for (std::int32_t j = 0; j < mt.n; j++)
            ativ[i][j] = mt.marca[i][j] == gota ? mt.inst[i][j] : -1;
}

std::int64_t nunca_ativadas(const Monte &mt)
{
    std::int64_t k = 0;
    for (std::int32_t i = 0; i < mt.m; i++)
        for (std::int32_t j = 0; j < mt.n; j++)
            k += static_cast<std::int64_t>(mt.marca[i][j] == -1);
    return k;
}

const char *nome_do_fim(FimDaGota f)
{
    return f == FimDaGota::assentou        ? "finito"
           : f == FimDaGota::nunca_assenta ? "infinito"
                                           : "limite";
}

void relate_em_json(const Alimentacao &al, const Monte &mt, Execucao &ex)
{
    const std::int64_t restantes = total_matriz(mt.tab, mt.m, mt.n);
    // graos: the grains read and fed, as on the closed border; restantes: those left.
    Resumo r{ex.numero,
             ex.op.arquivo,
             mt.m,
             mt.n,
             ex.op.borda == Borda::aberta ? al.graos_lidos + al.gota : restantes,
             al.ultima.instante,
             al.espalhamentos,
             nunca_ativadas(mt),
             nome_do_fim(al.ultima.fim)};
    if (ex.op.borda_pedida) {
        r.borda = nome_da_borda(ex.op.borda);
        r.perdidos = al.graos_lidos + al.gota - restantes;
        r.restantes = restantes;
    }
    r.gotas = al.gota;
    r.gota_infinita = al.ultima.fim == FimDaGota::nunca_assenta ? al.gota : -1;
    r.ciclo = ex.op.ciclo;
    r.transiente = al.transiente;
    r.periodo = al.periodo;
    escreva_resumo_json(ex.con, r);
}

// "A gota K ..." or, for the configuration read, "A configuracao lida ...".
void relate_a_gota(Console &s, std::int64_t gota, const char *verbo)
{
    if (gota == 0)
        imprima(s, "A configuracao lida %s.\n", verbo);
    else
        imprima(s, "A gota %lld %s.\n", static_cast<long long>(gota), verbo);
}

void relate_desfecho(Console &s, const Alimentacao &al, std::int32_t limite)
{
    const Avalanche &a = al.ultima;
    if (a.fim == FimDaGota::assentou) {
        relate_a_gota(s, al.gota, "assentou");
        imprima(s, "%s", "Sistema finito.\nConfiguracao estavel:\n");
    } else if (a.fim == FimDaGota::nunca_assenta || al.em_ciclo) {
        relate_a_gota(s, al.gota, "nunca assenta");
        imprima(s, "%s", "Sistema infinito.\n");
        if (al.periodo > 0)
            imprima(s, "Ciclo de %lld %s a partir do instante %lld.\n",
                    static_cast<long long>(al.periodo),
                    al.periodo == 1 ? "configuracao" : "configuracoes",
                    static_cast<long long>(al.transiente));
        else if (al.em_ciclo)
            imprima(s, "Ciclo nao encontrado: limite de %d %s atingido.\n", limite,
                    limite == 1 ? "instante" : "instantes");
        imprima(s, "%s",
                al.em_ciclo && al.periodo <= 0 ? "Configuracao no limite:\n"
                                               : "Configuracao quando detectado:\n");
    } else {
        imprima(s,
                "Sistema nao decidido: limite de %d %s atingido na gota %lld.\n"
                "Configuracao no limite:\n",
                limite, limite == 1 ? "instante" : "instantes", static_cast<long long>(al.gota));
    }
}

void relate(const Alimentacao &al, const Monte &mt, Execucao &ex)
{
    Console &s = ex.con;
    const std::int64_t casas = static_cast<std::int64_t>(mt.m) * mt.n;
    const std::int64_t nunca = nunca_ativadas(mt);
    const std::int64_t graos = total_matriz(mt.tab, mt.m, mt.n);
    const bool aberta = ex.op.borda == Borda::aberta;
    relate_tabuleiro(s, mt.m, mt.n, aberta ? al.graos_lidos + al.gota : graos);
    if (aberta)
        relate_borda_aberta(s, al.graos_lidos + al.gota - graos, graos);
    if (al.origem.sorteada)
        imprima(s, "Gotas adicionadas: %lld, em casas sorteadas com a semente %llu.\n",
                static_cast<long long>(al.gota), static_cast<unsigned long long>(ex.op.semente));
    else
        imprima(s, "Gotas adicionadas: %lld, na casa (%d, %d).\n", static_cast<long long>(al.gota),
                al.origem.i, al.origem.j);
    imprima(s, "Simulacao encerrada no instante %d da gota %lld.\n", al.ultima.instante,
            static_cast<long long>(al.gota));
    imprima(s, "Total de espalhamentos ao longo do processo: %lld\n",
            static_cast<long long>(al.espalhamentos));
    imprima(s, "Total de casas que nunca foram ativadas: %lld (%.1f%%)\n",
            static_cast<long long>(nunca),
            100.0 * static_cast<double>(nunca) / static_cast<double>(casas));
    relate_desfecho(s, al, ex.op.limite);
    mostre_tabuleiro(s, mt.tab, mt.m, mt.n, ex.espaco);
    imprima(s, "Primeiro instante de ativacao de cada casa na gota %lld:\n",
            static_cast<long long>(al.gota));
    // The plain run's activation board, reserved with the run, serves here.
    alignas(64) Casas ativ_fixo;
    const Tabuleiro ativ = tabuleiro_de_ativacao(ex.espaco, ativ_fixo, mt.m, mt.n);
    ative_da_ultima(mt, al.gota, ativ);
    mostre_tabuleiro(s, ativ, mt.m, mt.n, ex.espaco);
}

// The last pile, into the file of --salve.
void salve_a_ultima(const Alimentacao &al, const Monte &mt, Execucao &ex)
{
    if (ex.op.salve == nullptr)
        return;
    char descricao[128];
    std::snprintf(descricao, sizeof descricao, "areia --salve: tabuleiro %d x %d apos a gota %lld",
                  mt.m, mt.n, static_cast<long long>(al.gota));
    salve_o_tabuleiro(mt.tab, mt.m, mt.n, descricao, ex);
}

bool fora_do_tabuleiro(const Opcoes &op, std::int32_t m, std::int32_t n, Execucao &ex)
{
    if (op.onde_i < m && op.onde_j < n)
        return false;
    avise(ex.con, "a casa (%d, %d) de --onde fica fora do tabuleiro de %d x %d", op.onde_i,
          op.onde_j, m, n);
    ex.interrompida = true;
    return true;
}

// Everything of the run up to its last grain; false when it was cut short.
bool rode_as_gotas(Alimentacao &al, Monte &mt, Inicio *inicio, Execucao &ex)
{
    ex.gota = 0;
    if (inicio != nullptr)
        copie_matriz(mt.tab, inicio->tab, mt.m, mt.n);
    al.ultima = derrube(mt, 0, -1, -1, ex.op.limite, ex.parada);
    ex.instante = al.ultima.instante;
    al.espalhamentos = al.ultima.espalhamentos;
    if (al.ultima.fim == FimDaGota::parada || chegou_ao_fim_do_contador(ex, al.ultima, 0))
        return false;
    if (al.ultima.fim != FimDaGota::assentou)
        return true;
    if (mostra_agora(ex.op, 0))
        mostre_gota(al, mt, ex, 0);
    if (sao_blocos_possiveis(ex.op, ex.quadros) && cabe_em_blocos(mt.tab, mt.m, mt.n))
        return alimente_em_blocos(al, mt, inicio, ex);
    return alimente_gota_a_gota(al, mt, inicio, ex);
}

// Everything the run needs, had before its instant 0; false, having told why, when it cannot.
bool reserve_alimentacao(std::unique_ptr<Monte> &mt, std::unique_ptr<Inicio> &inicio, Tabuleiro tab,
                         std::int32_t m, std::int32_t n, Execucao &ex)
{
    mt.reset(new (std::nothrow) Monte);
    if (ex.op.ciclo)
        inicio.reset(new (std::nothrow) Inicio);
    if (mt != nullptr && prepare_monte(*mt, tab, m, n) &&
        (!sao_blocos_possiveis(ex.op, ex.quadros) || reserve_blocos(*mt)) &&
        (!ex.op.ciclo || (inicio != nullptr && reserve_inicio(*inicio, m, n))))
        return true;
    avise(ex.con, "memoria insuficiente para a simulacao de um tabuleiro de %d x %d (%zu bytes)", m,
          n, bytes_da_alimentacao(ex, m, n));
    ex.interrompida = true;
    return false;
}

// The grains and the cycle; what the kernels allocate as they go (a few rows, the sparse
// relaxation's stack) may still be refused: told as the reservation's failure would be.
bool rode_tudo(Alimentacao &al, Monte &mt, Inicio *inicio, Execucao &ex)
{
    try {
        bool completa = rode_as_gotas(al, mt, inicio, ex);
        if (completa && ex.op.ciclo && al.ultima.fim == FimDaGota::nunca_assenta)
            completa = busque_o_ciclo(al, mt, *inicio, ex);
        return completa;
    } catch (const std::bad_alloc &) {
        avise(ex.con,
              "memoria insuficiente para a simulacao de um tabuleiro de %d x %d (%zu bytes)", mt.m,
              mt.n, bytes_da_alimentacao(ex, mt.m, mt.n));
        ex.interrompida = true;
        return false;
    }
}

} // namespace

std::size_t bytes_da_alimentacao(const Execucao &ex, std::int32_t m, std::int32_t n)
{
    const std::size_t casas = static_cast<std::size_t>(m) * static_cast<std::size_t>(n);
    const std::size_t tabuleiros =
        3 + (sao_blocos_possiveis(ex.op, ex.quadros) ? 2 : 0) + (ex.op.ciclo ? 6 : 0);
    return sizeof(Monte) + tabuleiros * bytes_do_tabuleiro(m, n) +
           2 * casas * sizeof(std::int64_t) + static_cast<std::size_t>(m) * sizeof(Trecho);
}

void alimente(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex)
{
    if (ex.op.onde_i >= 0 && fora_do_tabuleiro(ex.op, m, n, ex))
        return;
    std::unique_ptr<Monte> mt;
    std::unique_ptr<Inicio> inicio;
    if (!reserve_alimentacao(mt, inicio, tab, m, n, ex))
        return;
    mt->borda = ex.op.borda;
    Alimentacao al{origem_das_gotas(ex.op, m, n), 0,    0, Avalanche{}, -1, -1, -1, 0, 0,
                   caixa_ocupada(tab, m, n),      false};
    al.graos_lidos = total_matriz(tab, m, n);
    prepare_desenho(ex.quadros, ex.con, tab, m, n);
    inicie_gravador(ex.quadros, ex.con, m, n);
    bool completa = rode_tudo(al, *mt, inicio.get(), ex);
    if (ex.parada != nullptr && *ex.parada != 0 && al.mostrada != al.gota)
        mostre_gota(al, *mt, ex, al.gota); // the pile as it stood, before the stop is told
    completa = completa && !pare_se_pedido(ex) && ex.con.erro == 0;
    if (completa && al.mostrada != al.gota)
        mostre_gota(al, *mt, ex, al.gota);
    termine_gravador(ex.quadros, ex.con);
    if (!completa || pare_se_pedido(ex))
        return;
    if (ex.op.avalanches && al.ultima.fim == FimDaGota::limite)
        avise(ex.con, "aviso: limite de %d %s atingido na gota %lld, que ficou sem linha",
              ex.op.limite, ex.op.limite == 1 ? "instante" : "instantes",
              static_cast<long long>(al.gota));
    salve_a_ultima(al, *mt, ex);
    if (ex.op.avalanches)
        return;
    descarregue(ex.con);
    if (ex.op.json)
        relate_em_json(al, *mt, ex);
    else
        relate(al, *mt, ex);
}
