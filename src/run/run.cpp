// A whole run: steps until the pile settles, every cell has toppled or the limit is reached,
// its tables, frames and summary.
#include "run/run.h"

#include "run/cycle.h"
#include "run/feed.h"
#include "run/save.h"
#include "run/stable_run.h"
#include "text/json.h"
#include "text/table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>

namespace {

std::int64_t casas_de(std::int32_t m, std::int32_t n)
{
    return std::int64_t{m} * n;
}

enum class Fim { nenhum, finito, infinito, limite };

struct Contagem {
    std::int32_t instante;      // of the board now held
    std::int64_t ativas;        // cells with an activation instant
    std::int64_t espalhamentos; // 64-bit: a long run can topple more than 2^31 times
    Fim fim;
    std::int64_t graos_iniciais; // the open border loses the difference to the last board's
    // With -c: whether the run was found infinite (the search goes on past it), and the cycle.
    bool infinito = false;
    std::int64_t transiente = -1;
    std::int64_t periodo = -1;
};

const char *desfecho(Fim fim)
{
    switch (fim) {
    case Fim::infinito: return "Sistema infinito.\nConfiguracao quando detectado:\n";
    case Fim::finito: return "Sistema finito.\nConfiguracao estavel:\n";
    default: return nullptr;
    }
}

const char *nome_do_desfecho(Fim fim)
{
    return fim == Fim::finito ? "finito" : fim == Fim::infinito ? "infinito" : "limite";
}

// A limit that cut a search for the cycle came after the run was found infinite.
Fim desfecho_sabido(const Contagem &c)
{
    return c.infinito ? Fim::infinito : c.fim;
}

void relate_em_json(const Tabuleiro &tab, std::int32_t m, std::int32_t n, const Contagem &c,
                    Execucao &ex)
{
    const std::int64_t restantes = total_matriz(tab, m, n);
    // graos: what the run started from, as on the closed border; restantes: what is left.
    Resumo r{ex.numero,
             ex.op.arquivo,
             m,
             n,
             ex.op.borda == Borda::aberta ? c.graos_iniciais : restantes,
             c.instante,
             c.espalhamentos,
             casas_de(m, n) - c.ativas,
             nome_do_desfecho(desfecho_sabido(c)),
             ex.op.borda_pedida ? nome_da_borda(ex.op.borda) : nullptr,
             c.graos_iniciais - restantes,
             restantes};
    if (ex.op.ciclo) {
        r.ciclo = true;
        r.transiente = c.transiente;
        r.periodo = c.periodo;
    }
    escreva_resumo_json(ex.con, r);
}

// With -c, between "Sistema infinito." and the board: the cycle, or why it was not found.
void relate_ciclo(Console &con, const Contagem &c)
{
    if (c.periodo > 0)
        imprima(con,
                "Sistema infinito.\nCiclo de %lld %s a partir do instante %lld.\n"
                "Configuracao quando detectado:\n",
                static_cast<long long>(c.periodo),
                c.periodo == 1 ? "configuracao" : "configuracoes",
                static_cast<long long>(c.transiente));
    else
        imprima(con,
                "Sistema infinito.\nCiclo nao encontrado: limite de %d %s atingido.\n"
                "Configuracao no limite:\n",
                c.instante, c.instante == 1 ? "instante" : "instantes");
}

void relate(const Tabuleiro &tab, const Tabuleiro &ativ, std::int32_t m, std::int32_t n,
            const Contagem &c, Borda borda, Console &con, Espaco &esp)
{
    const std::int64_t casas = casas_de(m, n);
    const std::int64_t nunca = casas - c.ativas;
    const std::int64_t graos = total_matriz(tab, m, n);
    relate_tabuleiro(con, m, n, borda == Borda::aberta ? c.graos_iniciais : graos);
    if (borda == Borda::aberta)
        relate_borda_aberta(con, c.graos_iniciais - graos, graos);
    imprima(con, "Simulacao encerrada no instante %d.\n", c.instante);
    imprima(con, "Total de espalhamentos ao longo do processo: %lld\n",
            static_cast<long long>(c.espalhamentos));
    imprima(con, "Total de casas que nunca foram ativadas: %lld (%.1f%%)\n",
            static_cast<long long>(nunca),
            100.0 * static_cast<double>(nunca) / static_cast<double>(casas));
    if (c.infinito)
        relate_ciclo(con, c);
    else if (c.fim == Fim::limite)
        imprima(con,
                "Sistema nao decidido: limite de %d %s atingido.\n"
                "Configuracao no limite:\n",
                c.instante, c.instante == 1 ? "instante" : "instantes");
    else
        imprima(con, "%s", desfecho(c.fim));
    mostre_tabuleiro(con, tab, m, n, esp);
    imprima(con, "Primeiro instante de ativacao de cada casa:\n");
    mostre_tabuleiro(con, ativ, m, n, esp);
}

// The board the summary shows, into the file of --salve.
void salve_o_final(const Tabuleiro &tab, std::int32_t m, std::int32_t n, const Contagem &c,
                   Execucao &ex)
{
    if (ex.op.salve == nullptr)
        return;
    char descricao[128];
    std::snprintf(descricao, sizeof descricao,
                  "areia --salve: tabuleiro %d x %d no instante %d (desfecho: %s)", m, n,
                  c.instante, nome_do_desfecho(desfecho_sabido(c)));
    salve_o_tabuleiro(tab, m, n, descricao, ex);
}

// The rows that changed since the last instant shown are the only ones formatted again.
void mostre_instante(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::int32_t instante,
                     const Passo &passo, Trecho *mudou, Execucao &ex)
{
    if (!ex.op.resumo) {
        char titulo[32];
        const int k = std::snprintf(titulo, sizeof titulo, "\nInstante %d:\n", instante);
        copie(ex.con, titulo, static_cast<std::size_t>(k));
        // A large board's table is formatted whole: its text is not kept between instants.
        if (tabuleiro_grande(m, n))
            escreva_tabela_grande(tab, m, n, static_cast<char *>(ex.espaco.texto.p), &ex.con,
                                  nullptr);
        else
            mostre_tabela(ex.tabela, ex.con, tab, m, n, mudou, passo.ocupada);
    }
    grave_quadro(ex.quadros, ex.con, instante, tab, m, n, passo.ocupada);
    if (!ex.op.resumo)
        std::fill(mudou, mudou + m, Trecho{DIM_LIMITE, 0});
}

void anote_mudancas(Trecho *mudou, const Caixa &c)
{
    for (std::int32_t i = c.i0; i < c.i1; i++)
        mudou[i] = {std::min(mudou[i].ini, c.j0), std::max(mudou[i].fim, c.j1)};
}

// Instant 0, the multiples of the user's step and the last instant are shown.
bool mostrado(const Opcoes &op, const Contagem &c)
{
    return c.fim != Fim::nenhum ||
           (op.a_cada > 0 && c.instante % op.a_cada == 0 && c.instante >= op.desde);
}

// On the open border every pile settles: that every cell has toppled tells nothing.
Fim fim_do_passo(std::int64_t tombos, std::int64_t ativas, std::int64_t casas,
                 std::int32_t instante, std::int32_t limite, Borda borda)
{
    if (tombos == 0)
        return Fim::finito;
    if (ativas == casas && borda == Borda::fechada)
        return Fim::infinito;
    return instante == limite ? Fim::limite : Fim::nenhum;
}

// No table, frame or progress line between the first instant and the last: the step may then
// take many instants at one go.
bool sem_nada_por_instante(const Execucao &ex)
{
    return ex.op.resumo && !ex.quadros.ativos && !ex.con.progresso.ativo;
}

// Instants stepped at one go: up to the user's limit or the counter's end, and few enough that
// a stop signal is heeded at once.
std::int32_t passos_de_uma_vez(const Opcoes &op, const Contagem &c)
{
    constexpr std::int32_t LOTE = 4096;
    const std::int32_t fim = op.limite >= 0 ? op.limite : INT32_MAX;
    return std::min(LOTE, fim - c.instante);
}

// The first topplings that end a run on the closed border (every cell has toppled); none do on
// the open one.
std::int64_t novas_ate_o_fim(std::int64_t casas, std::int64_t ativas, Borda borda)
{
    return borda == Borda::fechada ? casas - ativas : INT64_MAX;
}

// Checked between instants, so that standard output ends after a whole table; the instant
// held is shown first if it was not.
bool pare_pelo_sinal(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::int32_t instante,
                     bool mostrou, const Passo &passo, Trecho *mudou, Execucao &ex)
{
    if (ex.parada == nullptr || *ex.parada == 0)
        return false;
    if (!mostrou)
        mostre_instante(tab, m, n, instante, passo, mudou, ex);
    ex.instante = instante;
    return pare_se_pedido(ex);
}

// With -c the run goes on past the infinite verdict until a configuration repeats, or the
// limit.
Fim siga_o_ciclo(Contagem &c, Fim fim, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                 BuscaDeCiclo *busca, std::int32_t limite)
{
    if (busca == nullptr || (!busca->ativa && fim != Fim::infinito))
        return fim;
    if (!busca->ativa) {
        comece_busca(*busca, tab, m, n);
        c.infinito = true;
    } else if ((c.periodo = avance_busca(*busca, tab, m, n)) > 0) {
        return Fim::infinito;
    } else {
        c.periodo = -1;
    }
    return c.instante == limite ? Fim::limite : Fim::nenhum;
}

// Steps until the run ends; false when it was cut short (a signal, a failed standard output,
// the end of the instant counter), with no summary to print.
bool evolua(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n, Contagem &c,
            Passo &passo, Trecho *mudou, Execucao &ex, BuscaDeCiclo *busca)
{
    const std::int64_t casas = casas_de(m, n);
    bool mostrou = true; // the instant held has been shown
    while (c.fim == Fim::nenhum) {
        if (pare_pelo_sinal(tab, m, n, c.instante, mostrou, passo, mudou, ex))
            return false;
        if (c.instante == INT32_MAX) {
            ex.interrompida = true;
            avise(ex.con, "limite de %d instantes atingido; simulacao interrompida", INT32_MAX);
            return false;
        }
        Espalhados e{0, 0, 0};
        std::int32_t passos = 0;
        // The cycle's search compares every instant's board: one step at a time there.
        if (busca == nullptr && sem_nada_por_instante(ex))
            passos = espalhe_varios(tab, ativ, m, n, c.instante, passos_de_uma_vez(ex.op, c),
                                    novas_ate_o_fim(casas, c.ativas, ex.op.borda), e, passo);
        if (passos == 0) {
            e.tombos = espalhe(tab, ativ, m, n, c.instante, e.novas, passo);
            e.ultimos = e.tombos;
            passos = 1;
        }
        // Only the tables per instant read what changed.
        if (!ex.op.resumo)
            anote_mudancas(mudou, passo.mexida);
        c.espalhamentos += e.tombos;
        c.ativas += e.novas;
        c.instante += passos;
        c.fim = siga_o_ciclo(
            c, fim_do_passo(e.ultimos, c.ativas, casas, c.instante, ex.op.limite, ex.op.borda), tab,
            m, n, busca, ex.op.limite);
        mostrou = mostrado(ex.op, c);
        if (mostrou)
            mostre_instante(tab, m, n, c.instante, passo, mudou, ex);
        if (ex.con.erro != 0)
            return false;
        mostre_progresso(ex.con.progresso, ex.con.erros, c.instante, c.ativas, casas,
                         c.espalhamentos);
    }
    return true;
}

} // namespace

bool mostra_o_inicio(const Opcoes &op)
{
    return (op.a_cada != 0 && op.desde == 0) || op.limite == 0;
}

std::int64_t prepare_ativacao(const Tabuleiro &tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                              Borda borda)
{
    std::int64_t ativas = 0;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            const std::int32_t limiar = borda == Borda::aberta ? 4 : grau(i, j, m, n);
            bool instavel = tab[i][j] >= limiar;
            ativ[i][j] = instavel ? 0 : -1;
            ativas += static_cast<std::int64_t>(instavel);
        }
    }
    return ativas;
}

namespace {

// The bytes a large board's run takes beyond the board itself.
std::size_t bytes_da_execucao(const Execucao &ex, std::int32_t m, std::int32_t n)
{
    return bytes_do_tabuleiro(m, n) + bytes_do_passo(m, n, 0) +
           static_cast<std::size_t>(m) * sizeof(Trecho) + 2 * bytes_da_tabela_grande(n) +
           bytes_dos_quadros(ex.quadros, m, n);
}

bool reserve_espaco(Execucao &ex, std::int32_t m, std::int32_t n)
{
    Espaco &e = ex.espaco;
    Tabuleiro ativ(nullptr, 0, 0);
    return aloque_tabuleiro(e.ativ, ativ, m, n) &&
           reserve_bloco(e.mudou, static_cast<std::size_t>(m) * sizeof(Trecho)) &&
           reserve_bloco(e.texto, 2 * bytes_da_tabela_grande(n)) &&
           reserve_quadros(ex.quadros, m, n);
}

// The cycle's search needs the configuration read again, to step to its first instant.
struct Ciclo {
    BuscaDeCiclo busca;
    Memoria mem_inicio;
    Tabuleiro inicio{nullptr, 0, 0};
};

bool prepare_ciclo(Ciclo &ci, const Tabuleiro &tab, std::int32_t m, std::int32_t n, Execucao &ex)
{
    if (prepare_busca(ci.busca, m, n) && aloque(ci.mem_inicio, ci.inicio, m, n)) {
        copie_matriz(tab, ci.inicio, m, n);
        return true;
    }
    avise(ex.con, "memoria insuficiente para a busca do ciclo de um tabuleiro %d x %d", m, n);
    ex.interrompida = true;
    return false;
}

// Once the period is known, the transient: false when a stop was asked first.
bool conclua_ciclo(Ciclo &ci, Contagem &c, std::int32_t m, std::int32_t n, Execucao &ex)
{
    if (c.periodo <= 0)
        return true;
    Equipe equipe;
    prepare_equipe(equipe, linhas_para(m, n));
    c.transiente = ache_transiente(ci.busca, ci.inicio, m, n, c.periodo, equipe, ex.parada);
    return c.transiente >= 0;
}

} // namespace

bool reserve_execucao(Execucao &ex, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    if (ex.espaco.m == m && ex.espaco.n == n)
        return true;
    ex.espaco.m = ex.espaco.n = 0;
    if (prepare_passo(ex.passo, tab, m, n) &&
        (!tabuleiro_grande(m, n) || reserve_espaco(ex, m, n))) {
        ex.espaco.m = m;
        ex.espaco.n = n;
        return true;
    }
    avise(ex.con.erros,
          "memoria insuficiente para a simulacao de um tabuleiro de %d x %d (%zu bytes)", m, n,
          bytes_da_execucao(ex, m, n));
    return false;
}

std::size_t bytes_a_reservar(const Execucao &ex, std::int32_t m, std::int32_t n)
{
    const bool feito = ex.espaco.m == m && ex.espaco.n == n;
    const std::size_t alimentacao = ex.op.gotas >= 0 ? bytes_da_alimentacao(ex, m, n) : 0;
    return feito || !tabuleiro_grande(m, n) ? 0 : bytes_da_execucao(ex, m, n) + alimentacao;
}

void simule(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex)
{
    if (!reserve_execucao(ex, tab, m, n)) {
        ex.interrompida = true;
        return;
    }
    if (ex.op.gotas >= 0) {
        alimente(tab, m, n, ex);
        return;
    }
    if (ex.op.estavel) {
        simule_estavel(tab, m, n, ex);
        return;
    }
    const std::unique_ptr<Ciclo> ciclo(ex.op.ciclo ? new (std::nothrow) Ciclo : nullptr);
    if (ex.op.ciclo && (ciclo == nullptr || !prepare_ciclo(*ciclo, tab, m, n, ex)))
        return;
    Passo &passo = ex.passo;
    prepare_passo(passo, tab, m, n, ex.op.borda); // its memory is reserved: it cannot fail
    Trecho mudou_fixo[DIM_MAX];
    Trecho *mudou = tabuleiro_grande(m, n) ? static_cast<Trecho *>(ex.espaco.mudou.p) : mudou_fixo;
    std::fill(mudou, mudou + m, Trecho{DIM_LIMITE, 0});
    prepare_desenho(ex.quadros, ex.con, tab, m, n);
    inicie_gravador(ex.quadros, ex.con, m, n);
    if (mostra_o_inicio(ex.op))
        grave_quadro(ex.quadros, ex.con, 0, tab, m, n, passo.ocupada);
    alignas(64) Casas ativ_fixo;
    const Tabuleiro ativ = tabuleiro_de_ativacao(ex.espaco, ativ_fixo, m, n);
    std::int64_t graos = 0;
    const std::int64_t ativas = tabuleiro_grande(m, n)
                                    ? prepare_instante0(tab, ativ, graos, passo)
                                    : prepare_ativacao(tab, ativ, m, n, ex.op.borda);
    if (!tabuleiro_grande(m, n))
        graos = total_matriz(tab, m, n);
    Contagem c{0, ativas, 0, ex.op.limite == 0 ? Fim::limite : Fim::nenhum, graos};
    bool completa =
        evolua(tab, ativ, m, n, c, passo, mudou, ex, ciclo != nullptr ? &ciclo->busca : nullptr);
    ex.instante = c.instante;
    completa = completa && (ciclo == nullptr || conclua_ciclo(*ciclo, c, m, n, ex));
    // A request that comes after the last instant's check is honoured all the same.
    completa = completa && !pare_se_pedido(ex);
    termine_gravador(ex.quadros, ex.con);
    if (!completa || pare_se_pedido(ex))
        return;
    if (ex.op.json)
        relate_em_json(tab, m, n, c, ex);
    else
        relate(tab, ativ, m, n, c, ex.op.borda, ex.con, ex.espaco);
    salve_o_final(tab, m, n, c, ex);
}
