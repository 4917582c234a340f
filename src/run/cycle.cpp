#include "run/cycle.h"

#include <utility>

bool prepare_busca(BuscaDeCiclo &b, std::int32_t m, std::int32_t n)
{
    b.ativa = false;
    b.potencia = 1;
    b.lambda = 0;
    return aloque(b.mem_tartaruga, b.tartaruga, m, n) && aloque(b.mem_a, b.a, m, n) &&
           aloque(b.mem_b, b.b, m, n) && aloque(b.mem_c, b.c, m, n);
}

void comece_busca(BuscaDeCiclo &b, const Tabuleiro &agora, std::int32_t m, std::int32_t n)
{
    copie_matriz(agora, b.tartaruga, m, n);
    b.potencia = 1;
    b.lambda = 0;
    b.ativa = true;
}

std::int64_t avance_busca(BuscaDeCiclo &b, const Tabuleiro &agora, std::int32_t m, std::int32_t n)
{
    b.lambda++;
    if (iguais(b.tartaruga, agora, m, n))
        return b.lambda;
    // The tortoise jumps to the hare at every power of two: the first jump past the
    // transient with a power at least the period catches it.
    if (b.lambda == b.potencia) {
        copie_matriz(agora, b.tartaruga, m, n);
        b.potencia *= 2;
        b.lambda = 0;
    }
    return 0;
}

namespace {

bool pedida(const volatile std::sig_atomic_t *parada)
{
    return parada != nullptr && *parada != 0;
}

// One instant of the board held in atual, using livre as the next one; they swap.
void avance(Tabuleiro &atual, Tabuleiro &livre, std::int32_t m, std::int32_t n, Equipe &equipe)
{
    std::int64_t novas = 0;
    passo_completo(atual, livre, Tabuleiro(nullptr, 0, 0), m, n, 0, novas, equipe);
    std::swap(atual, livre);
}

} // namespace

std::int64_t ache_transiente(BuscaDeCiclo &b, const Tabuleiro &inicio, std::int32_t m,
                             std::int32_t n, std::int64_t periodo, Equipe &equipe,
                             const volatile std::sig_atomic_t *parada)
{
    // The tortoise is free now: with a, b and c, two configurations periodo instants apart,
    // stepped together until they meet.
    Tabuleiro atras = b.a;
    Tabuleiro livre_atras = b.b;
    Tabuleiro frente = b.c;
    Tabuleiro livre_frente = b.tartaruga;
    copie_matriz(inicio, atras, m, n);
    copie_matriz(inicio, frente, m, n);
    for (std::int64_t k = 0; k < periodo; k++) {
        if (pedida(parada))
            return -1;
        avance(frente, livre_frente, m, n, equipe);
    }
    std::int64_t mu = 0;
    while (!iguais(atras, frente, m, n)) {
        if (pedida(parada))
            return -1;
        avance(atras, livre_atras, m, n, equipe);
        avance(frente, livre_frente, m, n, equipe);
        mu++;
    }
    return mu;
}
