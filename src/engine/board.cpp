/*
 * Clears, copies and sums the live m x n corner of a board row by row, without touching cells
 * outside it; a dimension out of range turns the call into a no-op, or a total of 0.
 */
#include "engine/board.h"

#include <cstring>

namespace {

// Live dimensions clamped to the capacity, so that a bad pair can never reach outside it.
bool area_vazia(std::int32_t m, std::int32_t n)
{
    return m <= 0 || n <= 0 || m > DIM_MAX || n > DIM_MAX;
}

std::size_t bytes_da_linha(std::int32_t n)
{
    // Only the live cells: n = 3 gives 12 bytes, however long the stored row is.
    return static_cast<std::size_t>(n) * sizeof(std::int32_t);
}

} // namespace

void zere_matriz(Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    if (area_vazia(m, n)) return;
    for (std::int32_t i = 0; i < m; i++)
        std::memset(tab[i], 0, bytes_da_linha(n));
}

void copie_matriz(const Tabuleiro &origem, Tabuleiro &destino, std::int32_t m, std::int32_t n)
{
    if (area_vazia(m, n)) return;
    for (std::int32_t i = 0; i < m; i++)
        std::memcpy(destino[i], origem[i], bytes_da_linha(n));
}

std::int64_t total_matriz(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    if (area_vazia(m, n)) return 0;
    // 64-bit, since many 32-bit cells together can pass 2^31 - 1.
    std::int64_t soma = 0;
    for (std::int32_t i = 0; i < m; i++)
        for (std::int32_t j = 0; j < n; j++)
            soma += tab[i][j];
    return soma;
}
