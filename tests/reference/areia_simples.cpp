// The whole program written the plain way, format by format, for differential tests:
//   areia_simples [--aberta] < config   runs a configuration (valid input only); --aberta:
//                                       the open border (threshold 4, grains past the edge lost)
//   areia_simples --gere SEED           prints a random valid configuration
// Boards of any size: the cells live in vectors sized from the dimensions read (a listed cell
// outside them is kept, as the program keeps it, while it lies within 128 x 128).
#include "reference/simples.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Plain statics: this yardstick is not the product.
std::vector<std::int32_t> celulas_tab, celulas_ativ, celulas_novo;
Tabuleiro tab(nullptr, 0, 0), ativ(nullptr, 0, 0), novo(nullptr, 0, 0);
bool aberta = false;

void aloque(int m, int n)
{
    const int linhas = m > DIM_MAX ? m : DIM_MAX;
    const int colunas = n > DIM_MAX ? n : DIM_MAX;
    const auto k = static_cast<std::size_t>(linhas) * static_cast<std::size_t>(colunas);
    celulas_tab.assign(k, 0);
    celulas_ativ.assign(k, 0);
    celulas_novo.assign(k, 0);
    tab = Tabuleiro(celulas_tab.data(), colunas, linhas);
    ativ = Tabuleiro(celulas_ativ.data(), colunas, linhas);
    novo = Tabuleiro(celulas_novo.data(), colunas, linhas);
}

int grau_simples(int i, int j, int m, int n)
{
    return aberta ? 4 : (j > 0) + (i > 0) + (i < m - 1) + (j < n - 1);
}

void mostre(const Tabuleiro &t, int m, int n)
{
    std::fputs(simples::tabela(t, m, n).c_str(), stdout);
}

void quadro(int instante, const Tabuleiro &t, int m, int n)
{
    char nome[32];
    std::snprintf(nome, sizeof nome, "img%06d.pgm", instante);
    std::FILE *f = std::fopen(nome, "w");
    std::fputs(simples::imagem(t, m, n).c_str(), f);
    std::fclose(f);
}

int passo(int m, int n, int instante, int &novas)
{
    int tombos = aberta ? simples::passo_aberto(tab, ativ, novo, m, n, instante, novas)
                        : simples::passo(tab, ativ, novo, m, n, instante, novas);
    std::printf("\nInstante %d:\n", instante + 1);
    mostre(tab, m, n);
    quadro(instante + 1, tab, m, n);
    return tombos;
}

int rode()
{
    int m = 0, n = 0, i = 0, j = 0, v = 0;
    std::puts("Simulador de monte de areia");
    if (std::scanf("%d %d", &m, &n) != 2 || m < 1 || n < 1)
        return 1;
    aloque(m, n);
    while (std::scanf("%d", &i) == 1 && i != -1 && std::scanf("%d %d", &j, &v) == 2)
        tab[i][j] = v;
    std::printf("Configuracao inicial\nInstante 0:\n");
    mostre(tab, m, n);
    quadro(0, tab, m, n);
    int ativas = 0;
    for (i = 0; i < m; i++)
        for (j = 0; j < n; j++) {
            ativ[i][j] = tab[i][j] >= grau_simples(i, j, m, n) ? 0 : -1;
            ativas += ativ[i][j] == 0;
        }
    int instante = 0, t = 0, a = 0;
    long long total = 0;
    for (;;) {
        t = passo(m, n, instante, a);
        total += t;
        if (t == 0 || m * n - ativas <= a)
            break;
        ativas += a;
        instante++;
    }
    long long graos = 0;
    for (i = 0; i < m; i++)
        for (j = 0; j < n; j++)
            graos += tab[i][j];
    int nunca = m * n - ativas - a;
    std::printf("\nTabuleiro %d x %d, %lld graos.\n", m, n, graos);
    std::printf("Simulacao encerrada no instante %d.\n", instante + 1);
    std::printf("Total de espalhamentos ao longo do processo: %lld\n", total);
    std::printf("Total de casas que nunca foram ativadas: %d (%.1f%%)\n", nunca,
                100.0 * nunca / (m * n));
    std::puts(t != 0 ? "Sistema infinito.\nConfiguracao quando detectado:"
                     : "Sistema finito.\nConfiguracao estavel:");
    mostre(tab, m, n);
    std::puts("Primeiro instante de ativacao de cada casa:");
    mostre(ativ, m, n);
    return 0;
}

// Random shapes and values that keep a run short: few grains on larger boards; either wide
// positive values or negative ones (a deep negative cell fed by many grains runs for ages);
// now and then a cell outside the live area or listed twice.
int gere(unsigned semente)
{
    std::mt19937 r(semente);
    auto ate = [&r](int k) { return static_cast<int>(r() % static_cast<unsigned>(k)); };
    int m = 1 + ate(ate(4) == 0 ? 128 : 12);
    int n = 1 + ate(ate(4) == 0 ? 128 : 12);
    int modo = ate(3); // 0 small values, 1 wide positive ones, 2 negative ones
    long long teto = m * n > 64 ? 300 : modo == 1 ? 2000000000 : 3000;
    std::printf("%d %d\n", m, n);
    int casas = ate(2 * m * n + 1) % 40;
    long long positivos = 0;
    for (int k = 0; k < casas; k++) {
        int v = ate(6);
        if (modo == 1 && ate(3) == 0)
            v = ate(ate(2) ? 100000 : 2000000000);
        if (modo == 2 && ate(3) == 0)
            v = -1 - ate(ate(2) ? 9 : 2000000000);
        if (v > 0 && positivos + v > teto)
            v = 1;
        positivos += v > 0 ? v : 0;
        std::printf("%d %d %d\n", std::min(127, ate(m + (ate(10) == 0))), ate(n), v);
    }
    std::puts("-1");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--gere")
        return gere(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    aberta = argc == 2 && std::string(argv[1]) == "--aberta";
    return rode();
}
