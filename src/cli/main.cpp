// areia: reads a sandpile and lets it topple until it settles or every cell has toppled,
// showing each instant as a table and as a PGM frame.
#include "cli/batch.h"
#include "cli/options.h"
#include "cli/reader.h"
#include "cli/signals.h"
#include "run/run.h"
#include "text/table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <unistd.h>

namespace {

// A closed 0, 1 or 2 would be handed to the first file the program opens, and text meant for
// the console would land in a frame. /dev/null takes its place, opened the wrong way round,
// so that reading or writing it fails as on a closed descriptor (EBADF) and is told as such.
bool garanta_descritores()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int novo = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (novo != fd) // the lowest free descriptor is fd itself
            return false;
    }
    return true;
}

std::FILE *abra_entrada(const Opcoes &op)
{
    if (op.arquivo == nullptr) {
        // Someone at a prompt should know what the program waits for.
        if (isatty(STDIN_FILENO) == 1)
            avise(stderr, "lendo a configuracao do terminal; o -1 termina a lista de casas "
                          "(areia --ajuda explica o formato)");
        return stdin;
    }
    std::FILE *f = std::fopen(op.arquivo, "r");
    if (f == nullptr)
        avise(stderr, "nao foi possivel abrir %s: %s", escapado(op.arquivo).c,
              std::strerror(errno));
    return f;
}

int rode(const Opcoes &op, Execucao &ex)
{
    prepare_execucao(ex, stdout, stderr);
    ex.op = op;
    amplie_pipe(STDOUT_FILENO);
    ex.con.progresso = prepare_progresso(STDOUT_FILENO, STDERR_FILENO);
    std::FILE *entrada = abra_entrada(op);
    if (entrada == nullptr)
        return 1;
    if (op.lote) {
        prepare_quadros(ex.quadros, pedido_de_quadros(op), stderr);
        const int status = rode_lote(ex, entrada, op.arquivo);
        if (entrada != stdin)
            std::fclose(entrada);
        return status;
    }
    if (!prepare_quadros(ex.quadros, pedido_de_quadros(op), stderr)) {
        if (entrada != stdin)
            std::fclose(entrada);
        return 1;
    }
    alignas(64) Casas tab;
    std::int32_t m = 0;
    std::int32_t n = 0;
    if (!op.json && !op.avalanches)
        mostre_banner(stdout);
    Fonte f{entrada, op.arquivo, 1, 0, 0};
    const bool lido = leia_configuracao(tab, m, n, f, stderr);
    if (entrada != stdin)
        std::fclose(entrada);
    if (!lido) {
        std::fflush(stdout);
        return 1;
    }
    // A driven run shows its piles by grain, from the configuration read once settled.
    if (!op.resumo && mostra_o_inicio(op) && op.gotas < 0) {
        std::fputs("Configuracao inicial\nInstante 0:\n", stdout);
        anote_saida(ex.con, imprima_matriz(tab, m, n, stdout));
    }
    // Only now: while the configuration is read, Ctrl-C simply ends the program.
    ex.parada = capture_pedidos_de_parada();
    if (ex.con.erro == 0)
        simule(tab, m, n, ex);
    pare_se_pedido(ex);
    const int status = conclua_execucao(ex);
    if (pare_se_pedido(ex))
        morra_pelo_sinal(ex.sinal);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (!garanta_descritores())
        return 1; // nowhere to say so
    ignore_sigxfsz();
    Opcoes op{};
    switch (leia_opcoes(argc, argv, op, stderr)) {
    case Pedido::ajuda: mostre_ajuda(stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case Pedido::versao: mostre_versao(stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case Pedido::erro: return 2;
    case Pedido::rodar: break;
    }
    // The run's buffers (about 3 MB) on the heap, once: a small stack (ulimit -s 1024) or a
    // failed allocation is then an error and not a crash.
    const std::unique_ptr<Execucao> ex(new (std::nothrow) Execucao);
    if (ex == nullptr) {
        avise(stderr, "memoria insuficiente para a simulacao (%zu bytes)", sizeof(Execucao));
        return 1;
    }
    return rode(op, *ex);
}
