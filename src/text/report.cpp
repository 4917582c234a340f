#include "text/report.h"

#include "files/files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int escreva_tudo(std::FILE *saida, const char *dados, std::size_t tam)
{
    if (tam == 0)
        return 0;
    errno = 0;
    if (std::fwrite(dados, 1, tam, saida) == tam)
        return 0;
    return errno != 0 ? errno : EIO;
}

void prepare_console(Console &con, std::FILE *saida, std::FILE *erros)
{
    con.saida = saida;
    con.erros = erros;
    con.erro = 0;
    con.progresso = Progresso{false, false, 0};
    con.fd = saida != nullptr ? fileno(saida) : -1;
    con.usado = 0;
}

char *escape_byte(char *p, unsigned char c)
{
    if (c >= 0x20 && c < 0x7f) {
        *p = static_cast<char>(c);
        return p + 1;
    }
    return p + std::snprintf(p, 5, "\\x%02x", c);
}

Escapado escapado(const char *texto)
{
    Escapado e{};
    char *p = e.c;
    std::size_t k = 0;
    for (; texto[k] != '\0' && k < ESCAPADO_MAX; k++)
        p = escape_byte(p, static_cast<unsigned char>(texto[k]));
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

// Straight to the descriptor (or, for a stream without one, through it), after what went
// through the stream itself.
int escreva_direto(Console &con, const char *dados, std::size_t tam)
{
    if (con.fd < 0)
        return escreva_tudo(con.saida, dados, tam);
    if (std::fflush(con.saida) != 0)
        return errno != 0 ? errno : EIO;
    return escreva_no_descritor(con.fd, dados, tam);
}

void descarregue(Console &con)
{
    if (con.usado > 0 && con.erro == 0)
        anote_saida(con, escreva_direto(con, con.buf, con.usado));
    con.usado = 0;
}

void copie(Console &con, const char *dados, std::size_t tam)
{
    if (con.usado + tam > sizeof con.buf)
        descarregue(con);
    if (tam > sizeof con.buf) {
        if (con.erro == 0)
            anote_saida(con, escreva_direto(con, dados, tam));
        return;
    }
    std::memcpy(con.buf + con.usado, dados, tam);
    con.usado += tam;
}

int feche_saida(Console &con)
{
    descarregue(con);
    apague_progresso(con.progresso, con.erros);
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
