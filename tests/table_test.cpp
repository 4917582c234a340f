/*
 * Checks the text table printer by comparing whole output strings. Field widths and small boards
 * are pinned by hand-written expectations, while random and very wide boards are compared with the
 * simple reference renderer. Boards are printed into a captured stream, except in the last test,
 * which prints to a device that refuses writes to see the error code come back.
 */
#include "helpers.h"
#include "reference/simples.h"
#include "text/table.h"

#include <gtest/gtest.h>

namespace {

// Also expects a zero return, so each comparison made through it covers the success code too.
std::string tabela(const Tabuleiro &t, int m, int n)
{
    return capture([&](std::FILE *f) { EXPECT_EQ(imprima_matriz(t, m, n, f), 0); });
}

} // namespace

TEST(Tabela, LarguraDoCampo)
{
    // The width must fit the column indices as well as the values, sign included: 128 columns need
    // 3 for index 127, and with no rows 3 columns still need 1 for index 2.
    struct Caso {
        const char *nome;
        int m, n;
        std::initializer_list<std::int32_t> valores;
        int largura;
    } casos[] = {
        {"11 colunas de 0 a 9", 1, 11, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 2},
        {"12 em 3 colunas", 1, 3, {12, 0, 0}, 2},
        {"-7 em 2 colunas", 1, 2, {-7, 0}, 2},
        {"-10 pede 3", 1, 2, {-10, 0}, 3},
        {"so zeros", 2, 2, {0, 0, 0, 0}, 1},
        {"o maior de 32 bits", 1, 1, {INT32_MAX}, 10},
        {"o menor de 32 bits", 1, 1, {INT32_MIN}, 11},
        {"128 colunas", 1, 128, {}, 3},
        {"sem linhas", 0, 3, {}, 1},
        {"sem colunas nem linhas", 0, 0, {}, 0},
    };
    for (const auto &c : casos) {
        alignas(64) Casas t;
        preencha(t, c.m, c.n, c.valores);
        EXPECT_EQ(largura_campo(t, c.m, c.n), c.largura) << c.nome;
    }
}

TEST(Tabela, Exemplos)
{
    alignas(64) Casas t;
    preencha(t, 2, 3, {2, 0, 0, 0, 0, 3});
    EXPECT_EQ(tabela(t, 2, 3), "      0   1   2 \n"
                               "    +---+---+---+\n"
                               "  0 | 2 | 0 | 0 |\n"
                               "    +---+---+---+\n"
                               "  1 | 0 | 0 | 3 |\n"
                               "    +---+---+---+\n");
    // One -1 widens every column to 2, so zeros and column indices gain a space and each rule
    // segment grows from 3 dashes to 4.
    preencha(t, 2, 3, {0, -1, -1, -1, -1, 0});
    EXPECT_EQ(tabela(t, 2, 3), "       0    1    2 \n"
                               "    +----+----+----+\n"
                               "  0 |  0 | -1 | -1 |\n"
                               "    +----+----+----+\n"
                               "  1 | -1 | -1 |  0 |\n"
                               "    +----+----+----+\n");
    EXPECT_EQ(tabela(t, 0, 3), "      0   1   2 \n    +---+---+---+\n");
    EXPECT_EQ(capture([](std::FILE *f) { EXPECT_EQ(linha_horizontal(4, 2, f), 0); }),
              "    +----+----+\n");
    EXPECT_EQ(capture([](std::FILE *f) { linha_horizontal(0, 0, f); }), "    +\n");
    // 4 spaces, a plus, 3000 dashes, a plus and the newline make 3007.
    EXPECT_EQ(capture([](std::FILE *f) { linha_horizontal(3000, 1, f); }).size(), 3007U);
}

// Every width from 1 to 11, negatives, extremes and junk outside the live area: the fast
// table must match the plain snprintf rendering byte for byte.
TEST(Tabela, IgualAoSnprintf)
{
    std::mt19937 r(1218);
    for (int k = 0; k < 600; k++) {
        int m = 1 + static_cast<int>(r() % (k % 4 == 0 ? 128 : 12));
        int n = 1 + static_cast<int>(r() % (k % 3 == 0 ? 128 : 12));
        alignas(64) Casas t;
        sorteie(t, r, m, n, k % 3);
        ASSERT_EQ(tabela(t, m, n), simples::tabela(t, m, n)) << m << "x" << n << " caso " << k;
    }
}

// The widest rows at every height, so that the buffer fills at every possible point.
TEST(Tabela, LinhasLargasEmTodaAltura)
{
    alignas(64) Casas t;
    for (int m = 1; m <= DIM_MAX; m++) {
        preencha(t, m, DIM_MAX, {INT32_MIN});
        // Ten digits in an 11-wide field, so the last cell still needs one space of padding.
        t[m - 1][DIM_MAX - 1] = INT32_MAX;
        ASSERT_EQ(tabela(t, m, DIM_MAX), simples::tabela(t, m, DIM_MAX)) << m;
    }
}

TEST(Tabela, ErroDeEscritaVolta)
{
    alignas(64) Casas t;
    preencha(t, 4, 4, {});
    std::FILE *cheio = std::fopen("/dev/full", "w");
    ASSERT_NE(cheio, nullptr);
    // Without buffering, the write fails inside the call under test instead of being held until
    // fclose.
    std::setvbuf(cheio, nullptr, _IONBF, 0);
    EXPECT_EQ(imprima_matriz(t, 4, 4, cheio), ENOSPC);
    std::fclose(cheio);
}
