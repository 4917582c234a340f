// The terms of A307097 as the binary computes them: the options of
// `printf '%d %d -1\n' L L | areia -j -s -G 0 -c` parsed by the program's own parser, and its
// own run on an empty L x L board, L = 2n + 1, for boards the binary does not read yet.
// Usage: a307097 [--simples] [--sem-ciclo] N1 [N2 ...]   (or A-B for a range); prints n, L, the
// period and seconds; with --simples also the period of the plain grain-by-grain feeding that
// keeps every configuration (tests/reference/gotas.h), and whether the two agree; with
// --sem-ciclo the run stops at the first grain that never settles (no -c): the threshold
// alone, its grain in place of the period.
#include "cli/options.h"
#include "reference/gotas.h"
#include "run/run.h"
#include "step/relax.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The period from the run's JSON line.
long long leia_periodo(const std::string &json)
{
    const std::size_t k = json.find("\"periodo\":");
    return k == std::string::npos ? -1 : std::atoll(json.c_str() + k + 10);
}

long long leia_campo(const std::string &json, const char *campo)
{
    const std::size_t k = json.find(campo);
    return k == std::string::npos ? -1 : std::atoll(json.c_str() + k + std::strlen(campo));
}

long long termo(int n, double &segundos, bool com_ciclo)
{
    const int lado = 2 * n + 1;
    char prog[] = "areia", j[] = "-j", s[] = "-s", g[] = "-G", zero[] = "0", c[] = "-c";
    char *argv[] = {prog, j, s, g, zero, c, nullptr};
    Opcoes op{};
    if (leia_opcoes(com_ciclo ? 6 : 5, argv, op, stderr) != Pedido::rodar)
        return -1;
    Memoria mem;
    Tabuleiro tab(nullptr, 0, 0);
    if (!aloque(mem, tab, lado, lado))
        return -1;
    char *buf = nullptr;
    std::size_t tam = 0;
    std::FILE *saida = open_memstream(&buf, &tam);
    const auto ex = std::make_unique<Execucao>();
    prepare_execucao(*ex, saida, stderr);
    ex->op = op;
    if (!prepare_quadros(ex->quadros, pedido_de_quadros(op), stderr))
        return -1;
    const auto t0 = std::chrono::steady_clock::now();
    simule(tab, lado, lado, *ex);
    conclua_execucao(*ex);
    segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::fclose(saida);
    const std::string json(buf, tam);
    std::free(buf);
    if (std::getenv("A307097_JSON") != nullptr)
        std::fputs(json.c_str(), stderr);
    return com_ciclo ? leia_periodo(json) : leia_campo(json, "\"gota_infinita\":");
}

long long termo_simples(int n)
{
    const int lado = 2 * n + 1;
    simples::Monte p{lado, lado,
                     std::vector<std::int32_t>(static_cast<std::size_t>(lado * lado), 0)};
    long long espalhamentos = 0;
    simples::limiar(p, n, n, espalhamentos);
    return simples::ciclo(p).periodo;
}

} // namespace

int main(int argc, char **argv)
{
    double total = 0;
    bool com_simples = false;
    bool com_ciclo = true;
    int diferentes = 0;
    for (int a = 1; a < argc; a++) {
        if (std::strcmp(argv[a], "--simples") == 0) {
            com_simples = true;
            continue;
        }
        if (std::strcmp(argv[a], "--sem-ciclo") == 0) {
            com_ciclo = false;
            continue;
        }
        int de = std::atoi(argv[a]);
        int ate = de;
        if (const char *traco = std::strchr(argv[a], '-'))
            ate = std::atoi(traco + 1);
        for (int n = de; n <= ate; n++) {
            double seg = 0;
            const long long p = termo(n, seg, com_ciclo);
            total += seg;
            if (com_simples) {
                const long long q = termo_simples(n);
                diferentes += static_cast<int>(q != p);
                std::printf("%d %d %lld %.3f simples %lld %s\n", n, 2 * n + 1, p, seg, q,
                            q == p ? "igual" : "DIFERENTE");
            } else {
                std::printf("%d %d %lld %.3f\n", n, 2 * n + 1, p, seg);
            }
            std::fflush(stdout);
        }
    }
    std::printf("total %.3f s, %d threads available\n", total, linhas_para(1 << 15, 1 << 15));
    return diferentes == 0 ? 0 : 1;
}
