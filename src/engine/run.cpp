/*
 * Runs a simulation from the starting board to its report. simule takes the image scale from the
 * initial total, writes frame 0, then repeats espalhe, which updates tab and ativ in place, until
 * nothing topples, every cell has toppled or output fails. The counters are kept in Contagem, from
 * which relate prints the summary; an output error or the instant limit skips it.
 */
#include "engine/run.h"

#include "engine/step.h"
#include "output/pgm.h"
#include "output/table.h"

#include <cstdint>

namespace {

struct Contagem {
    std::int32_t instante;
    std::int32_t ativas;        // cells with an activation instant before the last step
    std::int64_t espalhamentos; // 64-bit: a long run can topple more than 2^31 times
    std::int32_t tombos;        // of the last step
    std::int32_t novas;         // of the last step
};

void relate(const Tabuleiro &tab, const Tabuleiro &ativ, std::int32_t m, std::int32_t n,
            const Contagem &c, Execucao &ex)
{
    const std::int32_t casas = m * n;
    // The loop ends before adding the last step's novas to ativas, so both are subtracted: 12
    // cells, 7 ativas and 2 novas leave 3.
    const std::int32_t nunca = casas - c.ativas - c.novas;
    std::FILE *s = ex.saida;
    std::fprintf(s, "\nTabuleiro %d x %d, %lld graos.\n", m, n,
                 static_cast<long long>(total_matriz(tab, m, n)));
    std::fprintf(s, "Simulacao encerrada no instante %d.\n", c.instante + 1);
    std::fprintf(s, "Total de espalhamentos ao longo do processo: %lld\n",
                 static_cast<long long>(c.espalhamentos));
    std::fprintf(s, "Total de casas que nunca foram ativadas: %d (%.1f%%)\n", nunca,
                 100.0 * nunca / casas);
    // With no grain ever lost, a pile in which every cell has toppled never settles, so topplings
    // in the last step mean an infinite system.
    std::fputs(c.tombos != 0 ? "Sistema infinito.\nConfiguracao quando detectado:\n"
                             : "Sistema finito.\nConfiguracao estavel:\n",
               s);
    anote_saida(ex, imprima_matriz(tab, m, n, s));
    std::fputs("Primeiro instante de ativacao de cada casa:\n", s);
    anote_saida(ex, imprima_matriz(ativ, m, n, s));
}

} // namespace

std::int32_t prepare_ativacao(const Tabuleiro &tab, Tabuleiro &ativ, std::int32_t m, std::int32_t n)
{
    std::int32_t ativas = 0;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            bool instavel = tab[i][j] >= grau(i, j, m, n);
            // espalhe writes an instant only over -1, so cells marked 0 here are not counted again
            // in novas.
            ativ[i][j] = instavel ? 0 : -1;
            ativas += static_cast<std::int32_t>(instavel);
        }
    }
    return ativas;
}

void simule(Tabuleiro &tab, std::int32_t m, std::int32_t n, Execucao &ex)
{
    prepare_escala(ex.escala, total_matriz(tab, m, n), m, n);
    ex.escala_pronta = true;
    anote_quadro(ex, 0, escreve_imagem(0, tab, m, n, ex.escala, nullptr));
    alignas(64) Tabuleiro ativ;
    Contagem c{0, prepare_ativacao(tab, ativ, m, n), 0, 0, 0};
    const std::int32_t casas = m * n;
    for (;;) {
        c.tombos = espalhe(tab, ativ, m, n, c.instante, c.novas, ex);
        c.espalhamentos += c.tombos;
        if (c.tombos == 0 || casas - c.ativas <= c.novas || ex.erro_saida != 0)
            break;
        // Stops while instante + 1 still fits in 32 bits.
        if (c.instante == INT32_MAX - 1) {
            ex.interrompida = true;
            avise(ex.erros, "limite de %d instantes atingido; simulacao interrompida", INT32_MAX);
            return;
        }
        c.ativas += c.novas;
        c.instante++;
        mostre_progresso(ex.progresso, ex.erros, c.instante, c.ativas, casas, c.espalhamentos);
    }
    if (ex.erro_saida == 0)
        relate(tab, ativ, m, n, c, ex);
}
