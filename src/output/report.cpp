#include "output/report.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

Console prepare_console(std::FILE *saida, std::FILE *erros)
{
    return Console{saida, erros, 0, Progresso{false, false, 0}};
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

int feche_saida(Console &con)
{
    apague_progresso(con.progresso, con.erros);
    errno = 0;
    if (con.erro == 0 && (std::fflush(con.saida) != 0 || std::ferror(con.saida) != 0))
        anote_saida(con, errno != 0 ? errno : EIO);
    return con.erro;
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
