// areia: reads a sandpile from standard input and lets it topple until it settles or every
// cell has toppled, showing each instant as a table and as a PGM frame.
#include "engine/run.h"
#include "input/reader.h"
#include "output/table.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    alignas(64) Tabuleiro tab;
    std::int32_t m = 0;
    std::int32_t n = 0;
    Execucao ex = prepare_execucao(stdout, stderr);
    ex.progresso = prepare_progresso(STDOUT_FILENO, STDERR_FILENO);
    if (!leia_configuracao_inicial(tab, m, n, stdin, stdout, stderr)) {
        std::fflush(stdout);
        return 1;
    }
    std::fputs("Configuracao inicial\nInstante 0:\n", stdout);
    anote_saida(ex, imprima_matriz(tab, m, n, stdout));
    if (ex.erro_saida == 0)
        simule(tab, m, n, ex);
    return conclua_execucao(ex);
}
