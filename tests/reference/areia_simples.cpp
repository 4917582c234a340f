// The whole program written the plain way, format by format, for differential tests:
//   areia_simples < config       runs a configuration (valid input only)
//   areia_simples --gere SEED    prints a random valid configuration
//   areia_simples -b aberta ...  the same on the open border (its configurations: few grains)
#include "reference/simples.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

namespace {

Casas tab, ativ, novo; // plain statics: this yardstick is not the product

bool aberta = false;     // the open border
double soma_inicial = 0; // where grains fall off, the frames keep the scale of instant 0

int grau_simples(int i, int j, int m, int n)
{
    return aberta ? 4 : (j > 0) + (i > 0) + (i < m - 1) + (j < n - 1);
}

long long graos_de(int m, int n)
{
    long long graos = 0;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < n; j++)
            graos += tab[i][j];
    return graos;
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
    std::fputs((aberta ? simples::imagem_com_soma(t, m, n, soma_inicial) : simples::imagem(t, m, n))
                   .c_str(),
               f);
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
    if (std::scanf("%d %d", &m, &n) != 2)
        return 1;
    while (std::scanf("%d", &i) == 1 && i != -1 && std::scanf("%d %d", &j, &v) == 2)
        tab[i][j] = v;
    soma_inicial = static_cast<double>(graos_de(m, n));
    std::printf("Configuracao inicial\nInstante 0:\n");
    mostre(tab, m, n);
    quadro(0, tab, m, n);
    int ativas = 0;
    for (i = 0; i < m; i++)
        for (j = 0; j < n; j++) {
            ativ[i][j] = tab[i][j] >= grau_simples(i, j, m, n) ? 0 : -1;
            ativas += ativ[i][j] == 0;
        }
    const long long iniciais = graos_de(m, n);
    int instante = 0, t = 0, a = 0;
    long long total = 0;
    for (;;) {
        t = passo(m, n, instante, a);
        total += t;
        if (t == 0 || (!aberta && m * n - ativas <= a))
            break;
        ativas += a;
        instante++;
    }
    const long long graos = graos_de(m, n);
    int nunca = m * n - ativas - a;
    const long long lidos = aberta ? iniciais : graos;
    std::printf("\nTabuleiro %d x %d, %lld graos.\n", m, n, lidos);
    if (aberta)
        std::printf("Borda aberta: %lld %s do tabuleiro e %lld %s nele.\n", iniciais - graos,
                    iniciais - graos == 1 ? "grao caiu" : "graos cairam", graos,
                    graos == 1 ? "grao ficou" : "graos ficaram");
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
    // On the open border a pile drains a grain at a time: no wide piles there.
    long long teto = m * n > 64 ? 300 : modo == 1 && !aberta ? 2000000000 : 3000;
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
    if (argc >= 3 && std::string(argv[1]) == "-b" && std::string(argv[2]) == "aberta") {
        aberta = true;
        argv += 2;
        argc -= 2;
    }
    if (argc == 3 && std::string(argv[1]) == "--gere")
        return gere(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    return rode();
}
