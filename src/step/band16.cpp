// The 16-bit band in plain loops (the twin its AVX2 build is checked against), and the choice.
#include "step/band16.h"

void passe_faixa16_simples(Trabalho &w, std::int32_t k)
{
    passe_faixa16_corpo(w, k);
}

void marque_bordas16_simples(Trabalho &w)
{
    marque_bordas16_corpo(w);
}

void passe_faixa16(Trabalho &w, std::int32_t k)
{
#ifdef AREIA_X86
    if (w.p->nucleo == Nucleo::avx2) {
        passe_faixa16_avx2(w, k);
        return;
    }
#endif
    passe_faixa16_simples(w, k);
}

void marque_bordas16(Trabalho &w)
{
#ifdef AREIA_X86
    if (w.p->nucleo == Nucleo::avx2) {
        marque_bordas16_avx2(w);
        return;
    }
#endif
    marque_bordas16_simples(w);
}
