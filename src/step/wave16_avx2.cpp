// The 16-bit wave of several instants built for AVX2: wave16.h's loops, 16 cells to a vector.
#include "step/wave16.h"

#ifdef AREIA_X86
AVX2 void varra16_avx2(const Onda16 &o, std::int32_t k, const Varredura16 &v)
{
    varra16_corpo(o, k, v);
}
#endif
