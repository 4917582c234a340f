// The 16-bit band built for AVX2: band16.h's loops, 16 cells to a vector.
#include "step/band16.h"

#ifdef AREIA_X86
AVX2 void passe_faixa16_avx2(Trabalho &w, std::int32_t k)
{
    passe_faixa16_corpo(w, k);
}

AVX2 void marque_bordas16_avx2(Trabalho &w)
{
    marque_bordas16_corpo(w);
}
#endif
