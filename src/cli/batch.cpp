// A batch: the configurations of one input run one after another, each on its own.
#include "cli/batch.h"

#include "cli/input.h"
#include "cli/signals.h"
#include "files/files.h"

#include <cstdlib>

namespace {

// What a configuration needs afresh; the console and its buffers stay, so that a batch of
// small boards costs no system call per configuration.
void reinicie(Execucao &ex, std::int64_t numero)
{
    prepare_tabela_viva(ex.tabela);
    prepare_quadros(ex.quadros);
    ex.quadros.ativos = ex.quadros.imagens = false;
    ex.interrompida = false;
    ex.instante = 0;
    ex.numero = numero;
}

// Between two configurations: a stop asked ends the batch there, every result before it whole.
void pare_entre_configuracoes(Execucao &ex, const volatile std::sig_atomic_t *parada)
{
    if (parada == nullptr || *parada == 0)
        return;
    feche_saida(ex.con);
    avise(ex.con, "lote interrompido pelo sinal %s apos a configuracao %lld",
          nome_do_sinal(*parada), static_cast<long long>(ex.numero));
    morra_pelo_sinal(*parada);
}

bool leia_proxima(Execucao &ex, Fonte &f, Tabuleiro &tab, Memoria &mem, std::int32_t &m,
                  std::int32_t &n, const volatile std::sig_atomic_t *&parada)
{
    if (!ex.op.json)
        mostre_banner(ex.con);
    f.numero = ex.numero;
    return leia_entrada(tab, mem, m, n, f, ex.op, ex.con.erros, parada) &&
           reserve_execucao(ex, tab, m, n);
}

// With --parte, the configurations numbered parte modulo partes; every one without it.
bool da_parte(const Opcoes &op, std::int64_t numero)
{
    return (numero - 1) % op.partes == op.parte - 1;
}

// The messages of another part's configuration, held until it is known whether it failed.
struct Retidas {
    std::FILE *f; // null: no stream could be had, and the messages go out as they come
    char *texto;
    std::size_t tam;
};

void abra_retidas(Retidas &r, const Opcoes &op)
{
    r = Retidas{nullptr, nullptr, 0};
    if (op.partes > 1)
        r.f = open_memstream(&r.texto, &r.tam);
}

void feche_retidas(Retidas &r)
{
    if (r.f != nullptr)
        std::fclose(r.f);
    std::free(r.texto);
}

// Another part's configuration is read and checked as every one is, so that every part stops
// at the same bad one, but neither computed nor run. Its warnings are the other part's to
// tell; a failure's messages are told here too.
bool pule_configuracao(Execucao &ex, Fonte &f, Tabuleiro &tab, Memoria &mem, Retidas &r)
{
    std::FILE *erros = r.f != nullptr ? r.f : ex.con.erros;
    if (r.f != nullptr)
        std::fseek(r.f, 0, SEEK_SET);
    f.numero = ex.numero;
    std::int32_t m = 0;
    std::int32_t n = 0;
    const bool ok = ex.op.identidade ? leia_dimensoes_sozinhas(m, n, f, erros)
                                     : leia_configuracao(tab, mem, m, n, f, erros);
    if (ok || r.f == nullptr || std::fflush(r.f) != 0 || ex.con.erros == nullptr)
        return ok;
    std::fflush(ex.con.erros);
    escreva_no_descritor(fileno(ex.con.erros), r.texto, r.tam);
    return false;
}

} // namespace

int rode_lote(Execucao &ex, std::FILE *entrada, const char *nome)
{
    Fonte f{entrada, nome, 1, 0, 0, 0, &ex};
    const volatile std::sig_atomic_t *parada = nullptr;
    alignas(64) Casas casas;
    Memoria memoria; // boards larger than DIM_MAX a side, kept for the next one
    std::int32_t m = 0;
    std::int32_t n = 0;
    int status = 0;
    Retidas retidas{};
    abra_retidas(retidas, ex.op);
    for (std::int64_t k = ex.op.primeiro; status == 0 && !fonte_no_fim(f, ex.con.erros); k++) {
        pare_entre_configuracoes(ex, parada);
        Tabuleiro tab = casas;
        if (!da_parte(ex.op, k)) {
            ex.numero = k;
            status = pule_configuracao(ex, f, tab, memoria, retidas) ? 0 : 1;
            parada = parada != nullptr ? parada : capture_pedidos_de_parada();
            continue;
        }
        reinicie(ex, k);
        if (!leia_proxima(ex, f, tab, memoria, m, n, parada)) {
            ex.parada = parada;
            ex.na_identidade = ex.op.identidade;
            if (pare_se_pedido(ex)) // during the identity
                morra_pelo_sinal(ex.sinal);
            status = 1;
            break;
        }
        // As for a single run, a stop signal keeps its default action while the first
        // configuration is read; from then on it is heeded inside a configuration too.
        parada = parada != nullptr ? parada : capture_pedidos_de_parada();
        ex.parada = parada;
        simule(tab, m, n, ex);
        // Told inside the configuration: die by it. One that came once its result was out is
        // told between configurations, after it.
        if (ex.sinal != 0)
            morra_pelo_sinal(ex.sinal);
        // A failed write stops the batch there: nothing more is written.
        status = ex.con.erro != 0 || ex.interrompida ? 1 : 0;
    }
    feche_retidas(retidas);
    if (f.erro != 0 || feche_saida(ex.con) != 0)
        status = 1;
    pare_entre_configuracoes(ex, parada);
    return status;
}
