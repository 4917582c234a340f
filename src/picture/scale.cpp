// The scales that turn grains into grays or colours.
#include "picture/scale.h"

#include "text/digits.h"

#include <cstring>

// The text "%d " of a gray in the low 4 bytes, its length above them.
std::uint64_t texto_do_cinza(std::int32_t g)
{
    char tmp[8] = {};
    char *fim = escreva_inteiro(tmp, g);
    *fim++ = ' ';
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, tmp, sizeof bytes);
    return bytes | static_cast<std::uint64_t>(fim - tmp) << 32;
}

std::int32_t cinza(std::int32_t v, double media)
{
    // A board without grains (or with a negative total) has no scale: grains are white.
    if (!(media > 0))
        return v > 0 ? 255 : 0;
    // The product is 64-bit, exact in a double, and equal to the 32-bit one wherever that fits.
    double q = static_cast<double>(std::int64_t{v} * 255) / (media + media);
    if (q >= 255)
        return 255;
    if (q <= 0)
        return 0;
    return static_cast<std::int32_t>(q);
}

std::int32_t cinza_por_graos(std::int32_t v)
{
    return v <= 0 ? 0 : v >= 3 ? 255 : 85 * v;
}

std::int32_t cinza_na_escala(std::int32_t v, const Escala &e)
{
    return e.tipo == TipoEscala::graos ? cinza_por_graos(v) : cinza(v, e.media);
}

void prepare_escala(Escala &e, TipoEscala tipo, std::int64_t total, std::int32_t m, std::int32_t n)
{
    e.tipo = tipo;
    // Every partial sum of the cells is an integer below 2^53, so a double accumulated
    // cell by cell equals the exact total converted once.
    e.media = static_cast<double>(total) / (static_cast<double>(n) * static_cast<double>(m));
    for (std::int32_t g = 0; g < 256; g++)
        e.por_cinza[g] = texto_do_cinza(g);
    for (std::int32_t v = 0; v < CACHE_CINZAS; v++)
        e.texto[v] = e.por_cinza[cinza_na_escala(v, e)];
    for (std::int32_t k = 0; k < PAR * PAR; k++) {
        char tmp[16] = {};
        char *fim = escreva_cinza(escreva_cinza(tmp, e.texto[k / PAR]), e.texto[k % PAR]);
        std::memcpy(&e.par[k], tmp, sizeof e.par[k]);
        e.tam_par[k] = static_cast<std::uint8_t>(fim - tmp);
    }
}
