// One run's state beside the board, and how a run that stops or ends is told.
#include "run/execution.h"

#include "text/table.h"

// One side over the limit is enough: a single row of DIM_MAX + 1 cells counts as large, while
// DIM_MAX x DIM_MAX does not.
bool tabuleiro_grande(std::int32_t m, std::int32_t n)
{
    return m > DIM_MAX || n > DIM_MAX;
}

Tabuleiro tabuleiro_de_ativacao(Espaco &esp, Casas &fixo, std::int32_t m, std::int32_t n)
{
    // The result is a view that owns no cells, so fixo or esp must outlive it, and a large board
    // needs esp.ativ allocated beforehand.
    return tabuleiro_grande(m, n) ? Tabuleiro(esp.ativ.c, passo_para(n), m) : Tabuleiro(fixo);
}

void mostre_tabuleiro(Console &con, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                      Espaco &esp)
{
    // Only the large branch touches esp, whose text block must already be allocated.
    if (tabuleiro_grande(m, n))
        escreva_tabela_grande(tab, m, n, static_cast<char *>(esp.texto.p), &con, nullptr);
    else
        mostre_matriz(con, tab, m, n);
}

Opcoes opcoes_padrao()
{
    Opcoes op{};
    op.a_cada = 1;
    op.desde = 0;
    op.primeiro = 1;
    op.parte = 1;
    op.partes = 1;
    // Negative means no limit: instants count up from 0, so a loop testing instante != limite
    // never stops on it.
    op.limite = -1;
    op.ampliacao = 1;
    op.ampliacao_animacao = AMPLIACAO_DA_TELA;
    op.atraso = 4;
    op.escala = TipoEscala::media;
    op.escala_animacao = TipoEscala::cores;
    op.formato = Formato::pgm;
    // Zero cannot be the default here, since a driven run takes 0 as "feed until a grain never
    // settles".
    op.gotas = -1;
    // A negative row makes origem_das_gotas fall back to the cell (m / 2, n / 2), such as (2, 2)
    // on a 5 x 5 board.
    op.onde_i = -1;
    op.onde_j = -1;
    return op;
}

PedidoDeQuadros pedido_de_quadros(const Opcoes &op)
{
    // The values are matched by position, so their order must follow the fields of
    // PedidoDeQuadros; swapping two of the same type would still compile.
    return {op.diretorio, op.animacao,           op.a_cada,  op.desde,
            op.ampliacao, op.ampliacao_animacao, op.atraso,  op.sem_quadros,
            op.escala,    op.escala_animacao,    op.formato, op.janela};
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
    ex.espaco.m = ex.espaco.n = 0;
    // Grain 0 already stands for the configuration read, so -1 is what tells pare_se_pedido that
    // the run is not a driven one.
    ex.gota = -1;
    ex.em_blocos = false;
    ex.na_identidade = false;
}

bool pare_se_pedido(Execucao &ex)
{
    // Keeps the message from being told twice: alimente asks again after closing the recorder.
    if (ex.sinal != 0)
        return true;
    if (ex.parada == nullptr || *ex.parada == 0)
        return false;
    ex.sinal = *ex.parada;
    feche_saida(ex.con);
    const char *sinal = nome_do_sinal(ex.sinal);
    // The first match wins, so the order counts: a block search also has gota >= 0 and must be
    // tested before the plain driven run. There gota is one past the grains settled, so 8 is told
    // as 7.
    if (ex.na_identidade && ex.numero > 0)
        avise(ex.con,
              "lote interrompido pelo sinal %s na configuracao %lld, no calculo da identidade",
              sinal, static_cast<long long>(ex.numero));
    else if (ex.na_identidade)
        avise(ex.con,
              "simulacao interrompida pelo sinal %s no calculo da identidade, antes do instante 0",
              sinal);
    // The block search shows the pile of the grains known to settle, under their count.
    else if (ex.em_blocos && (!ex.op.resumo || ex.quadros.ativos))
        avise(ex.con,
              "simulacao interrompida pelo sinal %s na busca por blocos da gota que nunca "
              "assenta, com as %lld primeiras gotas assentadas; o monte mostrado e o da gota "
              "%lld",
              sinal, static_cast<long long>(ex.gota - 1), static_cast<long long>(ex.gota - 1));
    else if (ex.em_blocos)
        avise(ex.con,
              "simulacao interrompida pelo sinal %s na busca por blocos da gota que nunca "
              "assenta, com as %lld primeiras gotas assentadas",
              sinal, static_cast<long long>(ex.gota - 1));
    else if (ex.op.estavel && ex.numero > 0)
        avise(ex.con,
              "lote interrompido pelo sinal %s na configuracao %lld, no calculo do estado "
              "estavel",
              sinal, static_cast<long long>(ex.numero));
    else if (ex.op.estavel)
        avise(ex.con, "calculo do estado estavel interrompido pelo sinal %s", sinal);
    else if (ex.gota >= 0)
        avise(ex.con, "simulacao interrompida pelo sinal %s no instante %d da gota %lld", sinal,
              ex.instante, static_cast<long long>(ex.gota));
    else if (ex.numero > 0)
        avise(ex.con, "lote interrompido pelo sinal %s na configuracao %lld, no instante %d", sinal,
              static_cast<long long>(ex.numero), ex.instante);
    else
        avise(ex.con, "simulacao interrompida pelo sinal %s no instante %d", sinal, ex.instante);
    return true;
}

int conclua_execucao(Execucao &ex)
{
    // Both results are taken before being combined, so a failed text output does not skip
    // finishing the frames.
    const bool saida_ok = feche_saida(ex.con) == 0;
    const bool quadros_ok = conclua_quadros(ex.quadros, ex.con);
    return saida_ok && quadros_ok && !ex.interrompida ? 0 : 1;
}
