// The console: standard output buffered by whole lines, messages, and their failures.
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
    con.partida = 0;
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

namespace {

// A message's text: room for the longest, two values escaped (ESCAPADO_MAX x 4 each).
constexpr std::size_t TAM_MENSAGEM = 3 * ESCAPADO_MAX * 4;

// "areia: ", the message and its newline after prefixo, as one write: two messages, or a
// message and a line of standard output sharing a file, never cut each other.
void escreva_mensagem(std::FILE *erros, const char *prefixo, const char *formato, std::va_list ap)
{
    char buf[TAM_MENSAGEM];
    const int p = std::snprintf(buf, sizeof buf, "%sareia: ", prefixo);
    const int k = std::vsnprintf(buf + p, sizeof buf - static_cast<std::size_t>(p), formato, ap);
    auto tam = static_cast<std::size_t>(p) + static_cast<std::size_t>(std::max(k, 0));
    if (tam >= sizeof buf - 1) {
        tam = sizeof buf - 1;
        std::memcpy(buf + tam - 4, "...", 3);
    }
    buf[tam++] = '\n';
    const int fd = fileno(erros);
    if (fd < 0 || std::fflush(erros) != 0)
        std::fwrite(buf, 1, tam, erros);
    else
        escreva_no_descritor(fd, buf, tam);
}

} // namespace

void avise(std::FILE *erros, const char *formato, ...)
{
    if (erros == nullptr)
        return;
    std::va_list ap;
    va_start(ap, formato);
    escreva_mensagem(erros, "", formato, ap);
    va_end(ap);
}

void avise(Console &con, const char *formato, ...)
{
    descarregue_linhas(con);
    if (con.erros == nullptr)
        return;
    // The progress line is cleared by the same write.
    const char *prefixo = con.progresso.desenhado ? "\r\033[K" : "";
    con.progresso.desenhado = false;
    std::va_list ap;
    va_start(ap, formato);
    escreva_mensagem(con.erros, prefixo, formato, ap);
    va_end(ap);
}

void imprima(Console &con, const char *formato, ...)
{
    char buf[512];
    std::va_list ap;
    va_start(ap, formato);
    const int k = std::vsnprintf(buf, sizeof buf, formato, ap);
    va_end(ap);
    copie(con, buf, std::min(static_cast<std::size_t>(std::max(k, 0)), sizeof buf - 1));
}

void relate_tabuleiro(Console &con, std::int32_t m, std::int32_t n, std::int64_t graos)
{
    // The line's bytes are the contract, "1 graos" included.
    imprima(con, "\nTabuleiro %d x %d, %lld graos.\n", m, n, static_cast<long long>(graos));
}

void relate_borda_aberta(Console &con, std::int64_t perdidos, std::int64_t restantes)
{
    imprima(con, "Borda aberta: %lld %s do tabuleiro e %lld %s nele.\n",
            static_cast<long long>(perdidos), perdidos == 1 ? "grao caiu" : "graos cairam",
            static_cast<long long>(restantes), restantes == 1 ? "grao ficou" : "graos ficaram");
}

void anote_saida(Console &con, int erro)
{
    if (erro == 0 || con.erro != 0)
        return;
    con.erro = erro;
    con.usado = 0; // what was not written is never written: no line spliced after a gap
    avise(con, "erro ao escrever na saida padrao: %s", std::strerror(erro));
}

namespace {

// After a write that stopped part way, a regular file is cut back to its last whole line, if
// nothing was written after it meanwhile.
void corte_linha_partida(Console &con, const char *dados, std::size_t feito)
{
    const auto *nl = static_cast<const char *>(memrchr(dados, '\n', feito));
    const std::size_t resto =
        nl != nullptr ? feito - static_cast<std::size_t>(nl - dados) - 1 : con.partida + feito;
    struct stat st {};
    if (resto == 0 || fstat(con.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const off_t fim = lseek(con.fd, 0, SEEK_CUR);
    const auto corte = static_cast<off_t>(resto);
    if (fim == st.st_size && fim >= corte && ftruncate(con.fd, fim - corte) == 0)
        lseek(con.fd, fim - corte, SEEK_SET);
}

// All of it on the descriptor; on a failure, the line it cut is taken back where it can be.
int escreva_na_saida(Console &con, const char *dados, std::size_t tam)
{
    std::size_t feito = 0;
    while (feito < tam) {
        const ssize_t k = write(con.fd, dados + feito, tam - feito);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0) {
            const int erro = k < 0 ? errno : EIO;
            corte_linha_partida(con, dados, feito);
            return erro;
        }
        feito += static_cast<std::size_t>(k);
    }
    const auto *nl = static_cast<const char *>(memrchr(dados, '\n', tam));
    con.partida =
        nl != nullptr ? tam - static_cast<std::size_t>(nl - dados) - 1 : con.partida + tam;
    return 0;
}

// Straight to the descriptor (or, for a stream without one, through it), after what went
// through the stream itself.
int escreva_direto(Console &con, const char *dados, std::size_t tam)
{
    if (con.fd < 0)
        return escreva_tudo(con.saida, dados, tam);
    if (std::fflush(con.saida) != 0)
        return errno != 0 ? errno : EIO;
    return escreva_na_saida(con, dados, tam);
}

} // namespace

void descarregue(Console &con)
{
    if (con.usado > 0 && con.erro == 0)
        anote_saida(con, escreva_direto(con, con.buf, con.usado));
    con.usado = 0;
}

void descarregue_linhas(Console &con)
{
    const auto *nl = static_cast<const char *>(memrchr(con.buf, '\n', con.usado));
    if (nl == nullptr || con.erro != 0)
        return;
    const auto tam = static_cast<std::size_t>(nl - con.buf) + 1;
    const std::size_t resto = con.usado - tam;
    con.usado = tam;
    descarregue(con);
    if (con.erro == 0 && resto > 0)
        std::memmove(con.buf, con.buf + tam, resto);
    con.usado = con.erro == 0 ? resto : 0;
}

void copie(Console &con, const char *dados, std::size_t tam)
{
    if (con.erro != 0)
        return;
    // Whole lines go out; the line being built waits for its end.
    if (con.usado + tam > sizeof con.buf)
        descarregue_linhas(con);
    if (con.usado + tam > sizeof con.buf)
        descarregue(con);
    if (tam > sizeof con.buf) {
        if (con.erro == 0)
            anote_saida(con, escreva_direto(con, dados, tam));
        return;
    }
    if (con.erro != 0)
        return;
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
