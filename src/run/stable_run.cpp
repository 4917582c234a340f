// A run that shows the stable pile alone, found without its instants (--estavel).
#include "run/stable_run.h"

#include "run/save.h"
#include "step/stable.h"
#include "text/json.h"
#include "text/table.h"

#include <cstdio>

namespace {

// Takes a board straight to its stable pile with one call to estabilize, then reports that single
// state and saves it if asked. simule_estavel drives the run and keeps in Contas the result and
// the grain totals before and after it. Frame recording opens before the search and closes on
// every path, while the summary and the saved file follow only a search that came to its end.
struct Contas {
    Estavel e;
    std::int64_t graos_iniciais;
    std::int64_t graos;
};

void relate_em_json(const Contas &c, std::int32_t m, std::int32_t n, Execucao &ex)
{
    // The grain total is the one before any toppling on the open border, where grains can leave.
    // The border's name is null unless the user asked for a border.
    Resumo r{ex.numero,
             ex.op.arquivo,
             m,
             n,
             ex.op.borda == Borda::aberta ? c.graos_iniciais : c.graos,
             -1,
             c.e.espalhamentos,
             std::int64_t{m} * n - c.e.ativadas,
             c.e.infinito ? "infinito" : "finito",
             ex.op.borda_pedida ? nome_da_borda(ex.op.borda) : nullptr,
             c.graos_iniciais - c.graos,
             c.graos};
    escreva_resumo_json(ex.con, r);
}

void relate(const Tabuleiro &tab, const Tabuleiro &ativ, std::int32_t m, std::int32_t n,
            const Contas &c, Execucao &ex)
{
    Console &con = ex.con;
    // Widened before the product, so that large sides do not overflow 32 bits.
    const std::int64_t casas = std::int64_t{m} * n;
    const std::int64_t nunca = casas - c.e.ativadas;
    const bool aberta = ex.op.borda == Borda::aberta;
    relate_tabuleiro(con, m, n, aberta ? c.graos_iniciais : c.graos);
    if (aberta)
        relate_borda_aberta(con, c.graos_iniciais - c.graos, c.graos);
    imprima(con, "Instantes nao contados: o estado estavel foi calculado sem passar por eles.\n");
    imprima(con, "Total de espalhamentos ao longo do processo: %lld\n",
            static_cast<long long>(c.e.espalhamentos));
    // On a 3 x 4 board where 5 cells toppled, 12 - 5 gives 7 cells, or 58.3%.
    imprima(con, "Total de casas que nunca foram ativadas: %lld (%.1f%%)\n",
            static_cast<long long>(nunca),
            100.0 * static_cast<double>(nunca) / static_cast<double>(casas));
    if (c.e.infinito)
        imprima(con, "Sistema infinito.\nConfiguracao quando detectado (na ordem do calculo):\n");
    else
        imprima(con, "Sistema finito.\nConfiguracao estavel:\n");
    mostre_tabuleiro(con, tab, m, n, ex.espaco);
    imprima(con, "Casas ativadas ao longo do processo (1) e nunca ativadas (0):\n");
    mostre_tabuleiro(con, ativ, m, n, ex.espaco);
}

// The one state shown: its table (unless -r) and its frame.
void mostre_o_estado(const Tabuleiro &tab, std::int32_t m, std::int32_t n, bool infinito,
                     Execucao &ex)
{
    if (!ex.op.resumo) {
        imprima(ex.con, infinito ? "\nEstado quando detectado o sistema infinito:\n"
                                 : "\nEstado estavel:\n");
        mostre_tabuleiro(ex.con, tab, m, n, ex.espaco);
    }
    // Outside the test above, so -r drops the table but not this call; the box spans the whole
    // board, its upper ends excluded.
    grave_quadro(ex.quadros, ex.con, 0, tab, m, n, Caixa{0, m, 0, n});
}

// What stopped the search short, told; false when nothing did.
bool falhou(const Estavel &e, std::int32_t m, std::int32_t n, Execucao &ex)
{
    // If both flags were set, only the lack of memory would be told.
    if (e.sem_memoria)
        avise(ex.con, "memoria insuficiente para o estado estavel de um tabuleiro %d x %d", m, n);
    else if (e.estouro)
        avise(ex.con,
              "espalhamentos demais para contar em 64 bits no estado estavel de um "
              "tabuleiro %d x %d",
              m, n);
    else
        return false;
    ex.interrompida = true;
    return true;
}

// The stable pile into the file of --salve; an infinite pile as it stood when found so.
void salve_o_estavel(const Tabuleiro &tab, std::int32_t m, std::int32_t n, bool infinito,
                     Execucao &ex)
{
    if (ex.op.salve == nullptr)
        return;
    char descricao[128];
    // Two ten-digit sides and the longer outcome make 90 characters, so 128 hold the text uncut.
    std::snprintf(descricao, sizeof descricao,
                  "areia --salve: estado estavel de um tabuleiro %d x %d (desfecho: %s)", m, n,
                  infinito ? "infinito" : "finito");
    salve_o_tabuleiro(tab, m, n, descricao, ex);
}

} // namespace

void simule_estavel(Tabuleiro tab, std::int32_t m, std::int32_t n, Execucao &ex)
{
    // Declared at this level because ativ may rest on it until the summary is written.
    alignas(64) Casas ativ_fixo;
    const Tabuleiro ativ = tabuleiro_de_ativacao(ex.espaco, ativ_fixo, m, n);
    // The first total must be taken here, since estabilize overwrites tab; the second stays 0
    // until the search is over.
    Contas c{{}, total_matriz(tab, m, n), 0};
    prepare_desenho(ex.quadros, ex.con, c.graos_iniciais, m, n);
    inicie_gravador(ex.quadros, ex.con, m, n);
    c.e = estabilize(tab, ativ, m, n, ex.op.borda, linhas_de_execucao_padrao(), ex.parada);
    // A requested stop is tested first, so that falhou neither warns nor marks the run for it.
    const bool completa = !c.e.parada && !falhou(c.e, m, n, ex);
    if (completa)
        mostre_o_estado(tab, m, n, c.e.infinito, ex);
    termine_gravador(ex.quadros, ex.con);
    if (!completa || pare_se_pedido(ex))
        return;
    // Needed before either report: 100 grains at first and 92 now mean 8 lost over the border.
    c.graos = total_matriz(tab, m, n);
    if (ex.op.json)
        relate_em_json(c, m, n, ex);
    else
        relate(tab, ativ, m, n, c, ex);
    // Comes last, so a file that cannot be written still leaves the summary shown.
    salve_o_estavel(tab, m, n, c.e.infinito, ex);
}
