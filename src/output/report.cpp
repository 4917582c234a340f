#include "output/report.h"

#include "output/pgm.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

Execucao prepare_execucao(std::FILE *saida, std::FILE *erros)
{
    return Execucao{saida, erros,    0,     0, false, Progresso{false, false, 0},
                    false, Escala{}, false, {}};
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

void anote_saida(Execucao &ex, int erro)
{
    if (erro == 0 || ex.erro_saida != 0)
        return;
    ex.erro_saida = erro;
    apague_progresso(ex.progresso, ex.erros);
    avise(ex.erros, "erro ao escrever na saida padrao: %s", std::strerror(erro));
}

void anote_quadro(Execucao &ex, std::int32_t instante, int erro)
{
    if (erro == 0)
        return;
    if (ex.quadros_falhos++ == 0) {
        char nome[32];
        nomeie_imagem(nome, instante);
        apague_progresso(ex.progresso, ex.erros);
        avise(ex.erros, "nao foi possivel gravar %s: %s", nome, std::strerror(erro));
    }
}

int conclua_execucao(Execucao &ex)
{
    apague_progresso(ex.progresso, ex.erros);
    if (ex.erro_saida == 0 && (std::fflush(ex.saida) != 0 || std::ferror(ex.saida) != 0))
        anote_saida(ex, errno != 0 ? errno : EIO);
    if (ex.quadros_falhos > 0)
        avise(ex.erros, "%d quadro(s) nao puderam ser gravados", ex.quadros_falhos);
    return ex.erro_saida != 0 || ex.quadros_falhos > 0 || ex.interrompida ? 1 : 0;
}
