/*
 * Pins down a cell's degree, the sum over the live area, and zeroing and copying limited to that
 * area, using small boards whose outside cells are expected to hold 987654321.
 */
#include "board/board.h"
#include "helpers.h"

#include <gtest/gtest.h>

TEST(Grau, PorPosicao)
{
    struct Caso {
        int i, j, m, n, grau;
    } casos[] = {
        {0, 0, 3, 3, 2}, {0, 1, 3, 3, 3}, {1, 1, 3, 3, 4},         {2, 2, 3, 3, 2},
        {1, 2, 3, 3, 3}, {0, 0, 1, 5, 1}, {0, 2, 1, 5, 2},         {0, 4, 1, 5, 1},
        {3, 0, 5, 1, 2}, {0, 0, 1, 1, 0}, {127, 127, 128, 128, 2}, {64, 0, 128, 128, 3},
    };
    for (const auto &c : casos)
        EXPECT_EQ(grau(c.i, c.j, c.m, c.n), c.grau)
            << c.i << "," << c.j << " em " << c.m << "x" << c.n;
}

TEST(Matriz, SoAreaVivaConta)
{
    alignas(64) Casas t;
    preencha(t, 2, 3, {1, 2, 3, 4, 5, -6});
    EXPECT_EQ(total_matriz(t, 2, 3), 9);
    EXPECT_EQ(total_matriz(t, 0, 3), 0);
    EXPECT_EQ(total_matriz(t, 2, 0), 0);
    // The sum is -6442450945, below the 32-bit range, so it must be accumulated in 64 bits.
    preencha(t, 2, 2, {INT32_MIN, INT32_MIN, INT32_MIN, -1});
    EXPECT_EQ(total_matriz(t, 2, 2), 3LL * INT32_MIN - 1);
}

TEST(Matriz, ZereECopieNaoTocamForaDaArea)
{
    alignas(64) Casas a;
    alignas(64) Casas b;
    preencha(a, 2, 3, {1, 2, 3, 4, 5, 6});
    preencha(b, 0, 0, {});
    copie_matriz(a, b, 2, 3);
    EXPECT_EQ(b[1][2], 6);
    EXPECT_EQ(b[0][3], 987654321);
    EXPECT_EQ(b[2][0], 987654321);
    zere_matriz(b, 2, 3);
    EXPECT_EQ(b[1][2], 0);
    EXPECT_EQ(b[0][3], 987654321);
    // Zero or negative rows must touch nothing: a[0][0] is 1, so a stray copy would show in
    // b[0][0].
    zere_matriz(b, 0, 3);
    copie_matriz(a, b, -1, 3);
    EXPECT_EQ(b[0][0], 0);
}
