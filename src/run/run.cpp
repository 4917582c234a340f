#include "run/run.h"

#include "text/json.h"
#include "text/table.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

enum class Fim { nenhum, finito, infinito, limite };

struct Contagem {
    std::int32_t instante;      // of the board now held
    std::int32_t ativas;        // cells with an activation instant
    std::int64_t espalhamentos; // 64-bit: a long run can topple more than 2^31 times
    Fim fim;
    std::int64_t graos_iniciais; // the open border loses the difference to the last board's
};

const char *desfecho(Fim fim)
{
    switch (fim) {
    case Fim::infinito: return "Sistema infinito.\nConfiguracao quando detectado:\n";
    case Fim::finito: return "Sistema finito.\nConfiguracao estavel:\n";
    default: return nullptr;
    }
}

const char *nome_da_borda(Borda b)
{
    return b == Borda::aberta ? "aberta" : "fechada";
}

const char *nome_do_desfecho(Fim fim)
{
    return fim == Fim::finito ? "finito" : fim == Fim::infinito ? "infinito" : "limite";
}

void relate_em_json(const Tabuleiro &tab, std::int32_t m, std::int32_t n, const Contagem &c,
                    const Execucao &ex)
{
    const Resumo r{ex.numero,
                   ex.op.arquivo,
                   m,
                   n,
                   total_matriz(tab, m, n),
                   c.instante,
                   c.espalhamentos,
                   m * n - c.ativas,
                   nome_do_desfecho(c.fim),
                   ex.op.borda_pedida ? nome_da_borda(ex.op.borda) : nullptr,
                   c.graos_iniciais - total_matriz(tab, m, n)};
    escreva_resumo_json(ex.con.saida, r);
}

void relate(const Tabuleiro &tab, const Tabuleiro &ativ, std::int32_t m, std::int32_t n,
            const Contagem &c, Borda borda, Console &con)
{
    const std::int32_t casas = m * n;
    const std::int32_t nunca = casas - c.ativas;
    std::FILE *s = con.saida;
    const std::int64_t graos = total_matriz(tab, m, n);
    std::fprintf(s, "\nTabuleiro %d x %d, %lld graos.\n", m, n, static_cast<long long>(graos));
    if (borda == Borda::aberta)
        std::fprintf(s, "Borda aberta: %lld graos cairam do tabuleiro.\n",
                     static_cast<long long>(c.graos_iniciais - graos));
    std::fprintf(s, "Simulacao encerrada no instante %d.\n", c.instante);
    std::fprintf(s, "Total de espalhamentos ao longo do processo: %lld\n",
                 static_cast<long long>(c.espalhamentos));
    std::fprintf(s, "Total de casas que nunca foram ativadas: %d (%.1f%%)\n", nunca,
                 100.0 * nunca / casas);
    if (c.fim == Fim::limite)
        std::fprintf(s,
                     "Sistema nao decidido: limite de %d %s atingido.\n"
                     "Configuracao no limite:\n",
                     c.instante, c.instante == 1 ? "instante" : "instantes");
    else
        std::fputs(desfecho(c.fim), s);
    anote_saida(con, imprima_matriz(tab, m, n, s));
    std::fputs("Primeiro instante de ativacao de cada casa:\n", s);
    anote_saida(con, imprima_matriz(ativ, m, n, s));
}

// The rows that changed since the last instant shown are the only ones formatted again.
void mostre_instante(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::int32_t instante,
                     const Passo &passo, Trecho (&mudou)[DIM_MAX], Execucao &ex)
{
    if (!ex.op.resumo) {
        char titulo[32];
        const int k = std::snprintf(titulo, sizeof titulo, "\nInstante %d:\n", instante);
        copie(ex.con, titulo, static_cast<std::size_t>(k));
        mostre_tabela(ex.tabela, ex.con, tab, m, n, mudou, passo.ocupada);
    }
    grave_quadro(ex.quadros, ex.con, instante, tab, m, n, passo.ocupada);
    std::fill(mudou, mudou + m, Trecho{DIM_MAX, 0});
}

void anote_mudancas(Trecho (&mudou)[DIM_MAX], const Caixa &c)
{
    for (std::int32_t i = c.i0; i < c.i1; i++)
        mudou[i] = {std::min(mudou[i].ini, c.j0), std::max(mudou[i].fim, c.j1)};
}

// Instant 0, the multiples of the user's step and the last instant are shown.
bool mostrado(const Opcoes &op, const Contagem &c)
{
    return c.fim != Fim::nenhum || (op.a_cada > 0 && c.instante % op.a_cada == 0);
}

// On the open border every pile settles: that every cell has toppled tells nothing.
Fim fim_do_passo(std::int32_t tombos, std::int32_t ativas, std::int32_t casas,
                 std::int32_t instante, std::int32_t limite, Borda borda)
{
    if (tombos == 0)
        return Fim::finito;
    if (ativas == casas && borda == Borda::fechada)
        return Fim::infinito;
    return instante == limite ? Fim::limite : Fim::nenhum;
}

// Checked between instants, so that standard output ends after a whole table; the instant
// held is shown first if it was not.
bool pare_pelo_sinal(const Tabuleiro &tab, std::int32_t m, std::int32_t n, std::int32_t instante,
                     bool mostrou, const Passo &passo, Trecho (&mudou)[DIM_MAX], Execucao &ex)
{
    if (ex.parada == nullptr || *ex.parada == 0)
        return false;
    if (!mostrou)
        mostre_instante(tab, m, n, instante, passo, mudou, ex);
    ex.instante = instante;
    return pare_se_pedido(ex);
}

// Steps until the run ends; false when it was cut short (a signal, a failed standard output,
// the end of the instant counter), with no summary to print.
bool evolua(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n, Contagem &c,
            Passo &passo, Trecho (&mudou)[DIM_MAX], Execucao &ex)
{
    const std::int32_t casas = m * n;
    bool mostrou = true; // the instant held has been shown
    while (c.fim == Fim::nenhum) {
        if (pare_pelo_sinal(tab, m, n, c.instante, mostrou, passo, mudou, ex))
            return false;
        if (c.instante == INT32_MAX) {
            ex.interrompida = true;
            avise(ex.con.erros, "limite de %d instantes atingido; simulacao interrompida",
                  INT32_MAX);
            return false;
        }
        std::int32_t novas = 0;
        const std::int32_t tombos = espalhe(tab, ativ, m, n, c.instante, novas, passo);
        anote_mudancas(mudou, passo.mexida);
        c.espalhamentos += tombos;
        c.ativas += novas;
        c.instante++;
        c.fim = fim_do_passo(tombos, c.ativas, casas, c.instante, ex.op.limite, ex.op.borda);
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

Opcoes opcoes_padrao()
{
    Opcoes op{};
    op.a_cada = 1;
    op.limite = -1;
    op.ampliacao = 1;
    op.atraso = 4;
    op.escala = TipoEscala::media;
    op.formato = Formato::pgm;
    return op;
}

PedidoDeQuadros pedido_de_quadros(const Opcoes &op)
{
    return {op.diretorio, op.animacao,    op.a_cada, op.ampliacao,
            op.atraso,    op.sem_quadros, op.escala, op.formato};
}

bool mostra_o_inicio(const Opcoes &op)
{
    return op.a_cada != 0 || op.limite == 0;
}

void prepare_execucao(Execucao &ex, std::FILE *saida, std::FILE *erros)
{
    ex.op = opcoes_padrao();
    prepare_console(ex.con, saida, erros);
    prepare_tabela_viva(ex.tabela);
    prepare_quadros(ex.quadros);
    ex.interrompida = false;
    ex.parada = nullptr;
    ex.sinal = 0;
    ex.instante = 0;
    ex.numero = 0;
}

std::int32_t prepare_ativacao(const Tabuleiro &tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                              Borda borda)
{
    std::int32_t ativas = 0;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            const std::int32_t limiar = borda == Borda::aberta ? 4 : grau(i, j, m, n);
            bool instavel = tab[i][j] >= limiar;
            ativ[i][j] = instavel ? 0 : -1;
            ativas += static_cast<std::int32_t>(instavel);
        }
    }
    return ativas;
}

void simule(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex)
{
    alignas(64) Passo passo;
    prepare_passo(passo, tab, m, n, ex.op.borda);
    Trecho mudou[DIM_MAX];
    std::fill(std::begin(mudou), std::end(mudou), Trecho{DIM_MAX, 0});
    // The scale's texts cost more than a small board's whole run: made only for pictures.
    if (ex.quadros.ativos)
        prepare_escala(ex.quadros.escala, ex.op.escala, total_matriz(tab, m, n), m, n);
    inicie_gravador(ex.quadros, ex.con, m, n);
    if (mostra_o_inicio(ex.op))
        grave_quadro(ex.quadros, ex.con, 0, tab, m, n, passo.ocupada);
    alignas(64) Casas ativ;
    Contagem c{0, prepare_ativacao(tab, ativ, m, n, ex.op.borda), 0,
               ex.op.limite == 0 ? Fim::limite : Fim::nenhum, total_matriz(tab, m, n)};
    bool completa = evolua(tab, ativ, m, n, c, passo, mudou, ex);
    ex.instante = c.instante;
    // A request that comes after the last instant's check is honoured all the same.
    completa = completa && !pare_se_pedido(ex);
    termine_gravador(ex.quadros, ex.con);
    if (!completa || pare_se_pedido(ex))
        return;
    descarregue(ex.con);
    if (ex.op.json)
        relate_em_json(tab, m, n, c, ex);
    else
        relate(tab, ativ, m, n, c, ex.op.borda, ex.con);
}

bool pare_se_pedido(Execucao &ex)
{
    if (ex.sinal != 0)
        return true;
    if (ex.parada == nullptr || *ex.parada == 0)
        return false;
    ex.sinal = *ex.parada;
    feche_saida(ex.con);
    avise(ex.con.erros, "simulacao interrompida pelo sinal %s no instante %d",
          nome_do_sinal(ex.sinal), ex.instante);
    return true;
}

int conclua_execucao(Execucao &ex)
{
    const bool saida_ok = feche_saida(ex.con) == 0;
    const bool quadros_ok = conclua_quadros(ex.quadros, ex.con);
    return saida_ok && quadros_ok && !ex.interrompida ? 0 : 1;
}
