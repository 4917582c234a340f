// The stable pile's 16-bit (and 32-bit) row firing in plain loops: the twin its AVX2 build is
// checked against.
#include "step/stable_kernel.h"

Feito16 dispare16_simples(const Linha16<std::int16_t> &l, Trecho s, std::int32_t sinal)
{
    return estavel16::dispare16_corpo(l, s, sinal);
}

Feito16 dispare32_simples(const Linha16<std::int32_t> &l, Trecho s, std::int32_t sinal)
{
    return estavel16::dispare16_corpo(l, s, sinal);
}
