// A picture as a byte a cell, zoomed; the default zoom.
#include "picture/image.h"

#include <algorithm>
#include <cstring>

std::int32_t ampliacao_da_tela(std::int32_t m, std::int32_t n)
{
    const std::int32_t lado = std::max(std::max(m, n), 1);
    return std::min((TELA + lado - 1) / lado, AMPLIACAO_MAX);
}

std::uint8_t pixel(std::int32_t v, const Escala &e)
{
    if (e.tipo == TipoEscala::cores)
        return static_cast<std::uint8_t>(v < 0 ? CORES - 1 : std::min(v, 3));
    return static_cast<std::uint8_t>(cinza_na_escala(v, e));
}

void preencha_pixels(Pixels &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                     const Caixa &ocupada, const Escala &e, std::int32_t zoom)
{
    p.m = m;
    p.n = n;
    p.zoom = zoom;
    p.cores = e.tipo == TipoEscala::cores;
    p.passo = n;
    // Small counts, as most cells hold, from a table made once per frame.
    std::uint8_t pequenos[16];
    for (std::int32_t v = 0; v < 16; v++)
        pequenos[v] = pixel(v, e);
    for (std::int32_t i = 0; i < m; i++) {
        std::uint8_t *linha = p.v + i * p.passo;
        std::memset(linha, pequenos[0], static_cast<std::size_t>(n));
        const Trecho t = trecho_na_caixa(ocupada, i, n);
        for (std::int32_t j = t.ini; j < t.fim; j++) {
            const std::int32_t v = tab[i][j];
            linha[j] = static_cast<std::uint32_t>(v) < 16 ? pequenos[v] : pixel(v, e);
        }
    }
}

void amplie_linha(const Pixels &p, std::int32_t i, std::uint8_t *linha)
{
    const std::uint8_t *v = linha_de(p, i);
    const auto z = static_cast<std::size_t>(p.zoom);
    if (p.n <= 0)
        return;
    // Each cell as whole 8-byte words of its byte (a byte at a time took most of a zoomed PNG
    // frame's time); the last word may run into the next cell's place, written after it. The
    // last cell, with no place after it, is set exactly.
    for (std::int32_t j = 0; j + 1 < p.n; j++) {
        const std::uint64_t w = v[j] * std::uint64_t{0x0101010101010101};
        std::uint8_t *c = linha + static_cast<std::size_t>(j) * z;
        for (std::size_t r = 0; r < z; r += 8)
            std::memcpy(c + r, &w, sizeof w);
    }
    std::memset(linha + static_cast<std::size_t>(p.n - 1) * z, v[p.n - 1], z);
}

const char *extensao(Formato f)
{
    return f == Formato::png ? "png" : "pgm";
}
