// The stable pile's row firing built for AVX2: stable_kernel.h's loops, 16 or 8 cells a vector.
#include "step/stable_kernel.h"

#ifdef AREIA_X86
AVX2 Feito16 dispare16_avx2(const Linha16<std::int16_t> &l, Trecho s, std::int32_t sinal)
{
    return estavel16::dispare16_corpo(l, s, sinal);
}

AVX2 Feito16 dispare32_avx2(const Linha16<std::int32_t> &l, Trecho s, std::int32_t sinal)
{
    return estavel16::dispare16_corpo(l, s, sinal);
}
#endif
