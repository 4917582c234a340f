/*
 * Gathers a run's standard output as a queue of pieces and writes them in batches, with messages
 * going to a separate stream. After prepare_console, copie packs text into buf and descarregue
 * sends the queue in order; feche_saida drains what is left. Failures travel as errno values to
 * anote_saida, which keeps the first in con.erro. From then on descarregue drops queued pieces
 * unwritten, so callers may go on queuing.
 */
#include "output/report.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stream without a descriptor (a memory stream in the tests) takes the pieces one by one.
int escreva_no_fluxo(std::FILE *f, const iovec *v, int quantas)
{
    int erro = 0;
    for (int k = 0; k < quantas && erro == 0; k++)
        erro = escreva_tudo(f, static_cast<const char *>(v[k].iov_base), v[k].iov_len);
    return erro;
}

} // namespace

int escreva_tudo(std::FILE *saida, const char *dados, std::size_t tam)
{
    if (tam == 0)
        return 0;
    // Cleared first, so that a short fwrite that sets no errno is reported as EIO and not as some
    // older failure.
    errno = 0;
    if (std::fwrite(dados, 1, tam, saida) == tam)
        return 0;
    return errno != 0 ? errno : EIO;
}

// Consumes the array: v's entries are advanced as bytes go out, so the caller cannot reuse them
// afterwards.
int escreva_partes(int fd, iovec *v, int quantas)
{
    while (quantas > 0) {
        const ssize_t k = writev(fd, v, std::min(quantas, IOV_MAX));
        if (k < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as EIO, otherwise the loop could spin without progress.
        if (k <= 0)
            return k < 0 ? errno : EIO;
        // Whole pieces are skipped, then the one cut short is trimmed. With pieces of 10 and 20
        // bytes and k = 15, the first is dropped, resto is 5, and the second restarts 5 bytes in
        // with 15 left.
        auto resto = static_cast<std::size_t>(k);
        for (; quantas > 0 && resto >= v->iov_len; v++, quantas--)
            resto -= v->iov_len;
        if (quantas > 0) {
            v->iov_base = static_cast<char *>(v->iov_base) + resto;
            v->iov_len -= resto;
        }
    }
    return 0;
}

void prepare_console(Console &con, std::FILE *saida, std::FILE *erros)
{
    con.saida = saida;
    con.erros = erros;
    con.erro = 0;
    con.progresso = Progresso{false, false, 0};
    con.fd = saida != nullptr ? fileno(saida) : -1;
    // A device (/dev/null, a terminal) takes a writev's pieces where they lie; a pipe or a file
    // copies each piece on its own, and takes a few large writes better.
    struct stat st {};
    con.por_referencia = con.fd >= 0 && fstat(con.fd, &st) == 0 && S_ISCHR(st.st_mode);
    con.referencias = false;
    con.npartes = 0;
    con.usado = 0;
}

Escapado escapado(const char *texto)
{
    Escapado e{};
    char *p = e.c;
    std::size_t k = 0;
    // At worst each of the 1024 bytes becomes four characters, 4096 in all, which leaves exactly
    // four for "..." and its terminator. Byte 0x1b, for one, becomes \x1b.
    for (; texto[k] != '\0' && k < ESCAPADO_MAX; k++) {
        const auto c = static_cast<unsigned char>(texto[k]);
        if (c >= 0x20 && c < 0x7f)
            *p++ = static_cast<char>(c);
        else
            p += std::snprintf(p, 5, "\\x%02x", c);
    }
    if (texto[k] != '\0')
        std::memcpy(p, "...", 4);
    return e;
}

void avise(std::FILE *erros, const char *formato, ...)
{
    if (erros == nullptr)
        return;
    std::va_list ap;
    va_start(ap, formato);
    std::fputs("areia: ", erros);
    std::vfprintf(erros, formato, ap);
    std::fputc('\n', erros);
    va_end(ap);
}

void anote_saida(Console &con, int erro)
{
    if (erro == 0 || con.erro != 0)
        return;
    con.erro = erro;
    apague_progresso(con.progresso, con.erros);
    avise(con.erros, "erro ao escrever na saida padrao: %s", std::strerror(erro));
}

void copie(Console &con, const char *dados, std::size_t tam)
{
    if (con.usado + tam > sizeof con.buf)
        descarregue(con);
    char *p = con.buf + con.usado;
    std::memcpy(p, dados, tam);
    con.usado += tam;
    iovec *ultima = con.npartes > 0 ? &con.partes[con.npartes - 1] : nullptr;
    // A piece that starts where the last one ends extends it, so a run of small copies costs one
    // iovec.
    if (ultima != nullptr && static_cast<char *>(ultima->iov_base) + ultima->iov_len == p)
        ultima->iov_len += tam;
    else
        enfileire(con, p, tam);
}

void descarregue(Console &con)
{
    if (con.npartes > 0 && con.erro == 0) {
        int erro = 0;
        if (con.fd < 0)
            erro = escreva_no_fluxo(con.saida, con.partes, con.npartes);
        else if (std::fflush(con.saida) != 0) // what went through the stream itself comes first
            erro = errno != 0 ? errno : EIO;
        else
            erro = escreva_partes(con.fd, con.partes, con.npartes);
        anote_saida(con, erro);
    }
    // Emptied even after a failure, so that buf has room again.
    con.referencias = false;
    con.npartes = 0;
    con.usado = 0;
}

int feche_saida(Console &con)
{
    descarregue(con);
    apague_progresso(con.progresso, con.erros);
    // The stream may still hold text printed directly through it, so it is flushed after the
    // queue; ferror also catches an earlier failure there.
    errno = 0;
    if (con.erro == 0 && (std::fflush(con.saida) != 0 || std::ferror(con.saida) != 0))
        anote_saida(con, errno != 0 ? errno : EIO);
    return con.erro;
}

void amplie_pipe(int fd)
{
#ifdef F_SETPIPE_SZ
    struct stat st {};
    // The kernel may refuse the size (a lower limit for this user): the pipe is then as it was.
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode))
        fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#else
    (void)fd;
#endif
}

const char *nome_do_sinal(int sinal)
{
    switch (sinal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "desconhecido";
    }
}
