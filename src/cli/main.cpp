// areia: reads a sandpile and lets it topple until it settles or every cell has toppled,
// showing each instant as a table and as a PGM frame.
#include "cli/batch.h"
#include "cli/input.h"
#include "cli/options.h"
#include "cli/reader.h"
#include "cli/signals.h"
#include "run/run.h"
#include "run/volume.h"
#include "text/table.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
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

// The stack the run reaches at most (a frame written by the run itself, the summary's tables):
// under 384 KB in a debug build, with room to spare.
constexpr std::size_t PILHA = std::size_t{512} << 10;

// Pages of the stack, touched from the deepest down so that they are the stack's for good.
[[gnu::noinline]] void toque_pilha(std::size_t tam)
{
    char pagina[4096];
    volatile char *v = pagina;
    v[0] = 0;
    if (tam > sizeof pagina)
        toque_pilha(tam - sizeof pagina);
    v[sizeof pagina - 1] = 0; // after the call, which is then not a jump reusing this frame
}

// The main thread's stack grows on demand, and where the address space is short (ulimit -v)
// that growth is a SIGSEGV with no word said. The stack the run needs is taken now, once an
// allocation of its size has shown that it fits, so that a shortage is one line.
bool reserve_pilha()
{
    std::size_t tam = PILHA;
    rlimit r{};
    constexpr std::size_t FOLGA = std::size_t{64} << 10; // what the stack holds already
    if (getrlimit(RLIMIT_STACK, &r) == 0 && r.rlim_cur != RLIM_INFINITY && r.rlim_cur < tam + FOLGA)
        tam = r.rlim_cur > FOLGA ? r.rlim_cur - FOLGA : 0;
    void *p = mmap(nullptr, tam, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    munmap(p, tam);
    toque_pilha(tam);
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

// giflib takes at most 65535 pixels a side: a usage error, told before anything is written.
// Its frames are of the window, when there is one.
bool animacao_cabe(const Opcoes &op, std::int32_t m_tab, std::int32_t n_tab)
{
    constexpr std::int64_t LADO_MAX = 65535;
    const Caixa a = area_desenhada(op.janela, m_tab, n_tab);
    const std::int32_t m = a.i1 - a.i0;
    const std::int32_t n = a.j1 - a.j0;
    const std::int32_t zoom = op.ampliacao_animacao == AMPLIACAO_DA_TELA ? ampliacao_da_tela(m, n)
                                                                         : op.ampliacao_animacao;
    const std::int64_t altura = std::int64_t{m} * zoom;
    const std::int64_t largura = std::int64_t{n} * zoom;
    if (op.animacao == nullptr || (altura <= LADO_MAX && largura <= LADO_MAX))
        return true;
    avise(stderr,
          "animacao de %lld x %lld pixels: o GIF vai ate %lld pixels por lado (use um -z menor)",
          static_cast<long long>(largura), static_cast<long long>(altura),
          static_cast<long long>(LADO_MAX));
    std::fputs("Tente 'areia --ajuda' para mais informacoes.\n", stderr);
    return false;
}

// The window of the frames must lie on the board read.
bool janela_cabe(const Opcoes &op, std::int32_t m, std::int32_t n, Console &con)
{
    const Caixa &a = op.janela;
    if (a.i0 >= a.i1 || (a.i1 <= m && a.j1 <= n))
        return true;
    avise(con, "a janela de %d x %d a partir da casa (%d, %d) sai do tabuleiro de %d x %d",
          a.i1 - a.i0, a.j1 - a.j0, a.i0, a.j0, m, n);
    return false;
}

// With a GIF the banner waits for the dimensions: an animation too large for them is a usage
// error, and a usage error writes nothing.
struct Abertura {
    const Opcoes *op;
    Console *con;
    bool grande_demais;
};

bool abra_com_as_dimensoes(void *contexto, bool lidas, std::int32_t m, std::int32_t n)
{
    Abertura &a = *static_cast<Abertura *>(contexto);
    if (lidas && !animacao_cabe(*a.op, m, n)) {
        a.grande_demais = true;
        return false;
    }
    if (!a.op->json && !a.op->avalanches)
        mostre_banner(*a.con);
    return true;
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
    alignas(64) Casas casas;
    Tabuleiro tab = casas;
    Memoria memoria; // a board larger than DIM_MAX a side
    std::int32_t m = 0;
    std::int32_t n = 0;
    Fonte f{entrada, op.arquivo, 1, 0, 0, 0, &ex};
    Abertura abertura{&op, &ex.con, false};
    if (op.animacao != nullptr) {
        f.ao_ler_dimensoes = abra_com_as_dimensoes;
        f.contexto = &abertura;
    } else if (!op.json && !op.avalanches) {
        mostre_banner(ex.con);
    }
    const bool lido = leia_entrada(tab, memoria, m, n, f, op, stderr, ex.parada);
    if (entrada != stdin)
        std::fclose(entrada);
    ex.na_identidade = op.identidade;
    if (!lido && pare_se_pedido(ex)) // during the identity
        morra_pelo_sinal(ex.sinal);
    ex.na_identidade = false;
    if (!lido || !janela_cabe(op, m, n, ex.con) || !reserve_execucao(ex, tab, m, n)) {
        feche_saida(ex.con);
        return abertura.grande_demais ? 2 : 1;
    }
    avise_do_volume(op, tab, m, n, ex.con);
    // A driven run shows its piles by grain, from the configuration read once settled.
    if (!op.resumo && mostra_o_inicio(op) && op.gotas < 0) {
        imprima(ex.con, "Configuracao inicial\nInstante 0:\n");
        mostre_matriz(ex.con, tab, m, n);
    }
    // Only now: while the configuration is read, Ctrl-C simply ends the program.
    if (ex.parada == nullptr)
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
    if (!reserve_pilha()) {
        avise(stderr, "memoria insuficiente para a simulacao (%zu bytes)", PILHA);
        return 1;
    }
    // The run's buffers on the heap, once: a small stack (ulimit -s 1024) or a failed
    // allocation is then an error and not a crash.
    const std::unique_ptr<Execucao> ex(new (std::nothrow) Execucao);
    if (ex == nullptr) {
        avise(stderr, "memoria insuficiente para a simulacao (%zu bytes)", sizeof(Execucao));
        return 1;
    }
    return rode(op, *ex);
}
