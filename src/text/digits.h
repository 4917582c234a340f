// Integers to text without printf: a digit-pair table and right-aligned fields.
#pragma once

#include <cstdint>
#include <cstring>

struct ParesDeDigitos {
    char c[200];
};

constexpr ParesDeDigitos faca_pares()
{
    ParesDeDigitos p{};
    for (std::size_t i = 0; i < 100; i++) {
        p.c[2 * i] = static_cast<char>('0' + i / 10);
        p.c[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return p;
}

inline constexpr ParesDeDigitos PARES = faca_pares();

// Writes the digits of u so that they end just before fim; returns where they start.
inline char *escreva_decimal(char *fim, std::uint64_t u)
{
    while (u >= 100) {
        fim -= 2;
        std::memcpy(fim, PARES.c + (u % 100) * 2, 2);
        u /= 100;
    }
    if (u >= 10) {
        fim -= 2;
        std::memcpy(fim, PARES.c + u * 2, 2);
    } else {
        *--fim = static_cast<char>('0' + u);
    }
    return fim;
}

// The text of "%*d": v right-aligned in at least w characters. Returns the end.
inline char *escreva_campo(char *p, std::int64_t v, std::int32_t w)
{
    char tmp[24];
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    char *ini = escreva_decimal(tmp + sizeof tmp, u);
    if (v < 0)
        *--ini = '-';
    auto tam = static_cast<std::int32_t>(tmp + sizeof tmp - ini);
    if (tam < w) {
        std::memset(p, ' ', static_cast<std::size_t>(w - tam));
        p += w - tam;
    }
    std::memcpy(p, ini, static_cast<std::size_t>(tam));
    return p + tam;
}

// The text of "%d".
inline char *escreva_inteiro(char *p, std::int64_t v)
{
    return escreva_campo(p, v, 0);
}
