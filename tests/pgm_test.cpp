/*
 * Checks the text of the PGM pictures made from a board, and the files that hold them. The
 * in-memory tests go through imagem, which takes the board's total, derives the scale from it and
 * formats the cells, so that the result can be compared with literals or with the plain version in
 * simples. The last test writes real files in the working directory and reads them back through
 * leia.
 */
#include "helpers.h"
#include "picture/pgm.h"
#include "reference/simples.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string imagem(const Tabuleiro &t, int m, int n)
{
    // The string is built from the returned length, so the comparison covers exactly the bytes the
    // formatter reports.
    std::vector<char> buf(TAM_IMAGEM_MAX);
    Escala e{};
    prepare_escala(e, TipoEscala::media, total_matriz(t, m, n), m, n);
    return {buf.data(), formate_imagem(buf.data(), t, m, n, e, nullptr)};
}

std::string leia(const char *nome)
{
    // Binary mode keeps the bytes as they are on disk.
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

} // namespace

TEST(Imagem, Exemplos)
{
    // The grays follow 127.5 * cell / mean, cut to an integer and held within 0 to 255. For five
    // ones in six cells the mean is 5/6 and each one gives 153. In the row 14 343 0 0 0 the exact
    // gray of 14 is 25, but double arithmetic falls just below it and 24 is expected. When the
    // mean is zero or negative, positive cells give 255 and the others 0.
    struct Caso {
        const char *nome;
        int m, n;
        std::initializer_list<std::int32_t> valores;
        const char *texto;
    } casos[] = {
        {"3x3, quadro 0",
         3,
         3,
         {0, 0, 0, 0, 10, 0, 0, 0, 0},
         "P2\n3 3\n255\n0 0 0 \n0 255 0 \n0 0 0 \n"},
        {"3x3, quadro 1",
         3,
         3,
         {0, 1, 0, 1, 6, 1, 0, 1, 0},
         "P2\n3 3\n255\n0 114 0 \n114 255 114 \n0 114 0 \n"},
        {"3x3, quadro 2",
         3,
         3,
         {0, 2, 0, 2, 2, 2, 0, 2, 0},
         "P2\n3 3\n255\n0 229 0 \n229 229 229 \n0 229 0 \n"},
        {"2x3, largura antes da altura",
         2,
         3,
         {2, 0, 0, 0, 0, 3},
         "P2\n3 2\n255\n255 0 0 \n0 0 255 \n"},
        {"2x3, um grao", 2, 3, {0, 1, 1, 1, 1, 1}, "P2\n3 2\n255\n0 153 153 \n153 153 153 \n"},
        {"arredondamento do double", 1, 5, {14, 343, 0, 0, 0}, "P2\n5 1\n255\n24 255 0 0 0 \n"},
        {"media zero", 1, 3, {0, 0, 0}, "P2\n3 1\n255\n0 0 0 \n"},
        {"media zero com negativo", 1, 3, {2, -2, 0}, "P2\n3 1\n255\n255 0 0 \n"},
        {"media negativa", 1, 3, {-5, 1, 0}, "P2\n3 1\n255\n0 255 0 \n"},
        {"negativo com media positiva", 1, 3, {-1, 9, 0}, "P2\n3 1\n255\n0 255 0 \n"},
        {"produto alem de 32 bits", 1, 2, {100000000, 100000000}, "P2\n2 1\n255\n127 127 \n"},
        {"sem linhas", 0, 2, {}, "P2\n2 0\n255\n"},
        {"sem colunas", 2, 0, {}, "P2\n0 2\n255\n\n\n"},
    };
    for (const auto &c : casos) {
        alignas(64) Casas t;
        preencha(t, c.m, c.n, c.valores);
        EXPECT_EQ(imagem(t, c.m, c.n), c.texto) << c.nome;
    }
}

// Random boards of every shape and magnitude against the formula in its written order,
// the sum accumulated cell by cell in a double.
TEST(Imagem, IgualAoSnprintf)
{
    std::mt19937 r(31);
    for (int k = 0; k < 600; k++) {
        int m = 1 + static_cast<int>(r() % (k % 4 == 0 ? 128 : 12));
        int n = 1 + static_cast<int>(r() % (k % 3 == 0 ? 128 : 12));
        alignas(64) Casas t;
        // When k is a multiple of 3 the live cells are 0 to 3; otherwise they include negatives
        // and the 32-bit extremes.
        sorteie(t, r, m, n, k % 3);
        ASSERT_EQ(imagem(t, m, n), simples::imagem(t, m, n)) << m << "x" << n << " caso " << k;
    }
}

TEST(Imagem, GravaESobrescreve)
{
    alignas(64) Casas t;
    preencha(t, 1, 2, {1, 0});
    ASSERT_EQ(escreve_imagem(123456, t, 1, 2), 0);
    // The second picture is two bytes shorter than the first under the same name, so leftovers of
    // the old file would show in the comparison.
    preencha(t, 1, 1, {1});
    ASSERT_EQ(escreve_imagem(123456, t, 1, 1), 0);
    EXPECT_EQ(leia("img123456.pgm"), "P2\n1 1\n255\n127 \n");
    char nome[32];
    // Seven digits: the number must not be cut to six.
    nomeie_imagem(nome, 1234567);
    EXPECT_STREQ(nome, "img1234567.pgm");
}
