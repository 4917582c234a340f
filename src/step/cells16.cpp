// A large board's cells into 16 bits and back, the cells that do not fit kept apart exactly.
#include "step/band16.h"

#include <algorithm>

namespace {

// One row into 16 bits, each cell clamped to +-LARGO16; true when none was.
SEMPRE_EM_LINHA bool converta_linha(const std::int32_t *__restrict v, std::int16_t *__restrict c,
                                    std::int32_t largura)
{
    std::int32_t fora = 0;
    for (std::int32_t j = 0; j < largura; j++) {
        const std::int32_t x = std::clamp(v[j], -LARGO16, LARGO16);
        fora |= x ^ v[j];
        c[j] = static_cast<std::int16_t>(x);
    }
    return fora == 0;
}

#ifdef AREIA_X86
AVX2 bool converta_linha_avx2(const std::int32_t *v, std::int16_t *c, std::int32_t largura)
{
    return converta_linha(v, c, largura);
}
#endif

bool converta_linha_escolhida(const Passo &p, const std::int32_t *v, std::int16_t *c,
                              std::int32_t largura)
{
#ifdef AREIA_X86
    if (p.nucleo == Nucleo::avx2)
        return converta_linha_avx2(v, c, largura);
#endif
    return converta_linha(v, c, largura);
}

// The cells of row i that were clamped, kept apart; false when there is no room for them.
bool aparte(Passo &p, const std::int32_t *v, std::int32_t i, std::int32_t j0, std::int32_t j1)
{
    for (std::int32_t j = j0; j < j1; j++) {
        if (v[j] >= -LARGO16 && v[j] <= LARGO16)
            continue;
        if (p.n_apartadas == p.max_apartadas)
            return false;
        p.apartadas[p.n_apartadas++] = Apartada{i, j, v[j]};
    }
    return true;
}

SEMPRE_EM_LINHA void devolva_linha(const std::int16_t *__restrict c, std::int32_t *__restrict v,
                                   std::int32_t largura)
{
    for (std::int32_t j = 0; j < largura; j++)
        v[j] = c[j];
}

#ifdef AREIA_X86
AVX2 void devolva_linha_avx2(const std::int16_t *c, std::int32_t *v, std::int32_t largura)
{
    devolva_linha(c, v, largura);
}
#endif

} // namespace

bool converta16(Passo &p, const Tabuleiro &tab, const Caixa &caixa)
{
    p.n_apartadas = 0;
    const std::int32_t largura = caixa.j1 - caixa.j0;
    // On threads, each row marked when a cell was clamped; then the marked rows' cells kept apart.
    em_faixas16(p, caixa, [&](std::int32_t i) {
        p.linhas_fora[i] = static_cast<std::uint8_t>(
            !converta_linha_escolhida(p, tab[i] + caixa.j0, linha16(p, i) + caixa.j0, largura));
    });
    for (std::int32_t i = caixa.i0; i < caixa.i1; i++) {
        if (p.linhas_fora[i] != 0 && !aparte(p, tab[i], i, caixa.j0, caixa.j1)) {
            p.n_apartadas = 0;
            return false;
        }
    }
    return true;
}

void devolva16(const Passo &p, Tabuleiro tab, const Caixa &caixa)
{
    const std::int32_t largura = caixa.j1 - caixa.j0;
    em_faixas16(p, caixa, [&](std::int32_t i) {
#ifdef AREIA_X86
        if (p.nucleo == Nucleo::avx2) {
            devolva_linha_avx2(linha16(p, i) + caixa.j0, tab[i] + caixa.j0, largura);
            return;
        }
#endif
        devolva_linha(linha16(p, i) + caixa.j0, tab[i] + caixa.j0, largura);
    });
    // A kept cell moved in 16 bits as the cell it stands for did.
    for (std::int32_t k = 0; k < p.n_apartadas; k++) {
        const Apartada &a = p.apartadas[k];
        const std::int32_t posto = a.valor < 0 ? -LARGO16 : LARGO16;
        tab[a.i][a.j] = static_cast<std::int32_t>(static_cast<std::int64_t>(a.valor) +
                                                  (linha16(p, a.i)[a.j] - posto));
    }
}
