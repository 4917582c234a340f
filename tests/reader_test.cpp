/*
 * Feeds configuration texts from memory to leia_configuracao_inicial and checks the dimensions,
 * cells, messages and unread input that result. leia makes one such call and gathers its outcome
 * in a Resultado, while the caller's board is filled in place. Accepted texts run from a table of
 * cases; warnings and refusals follow one by one on a shared board.
 */
#include "cli/reader.h"
#include "helpers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Resultado {
    bool ok;
    std::int32_t m, n;
    std::string erros;
    std::string resto; // what was left unread on the input
};

Resultado leia(const char *texto, Tabuleiro t)
{
    Memoria mem;
    // The -7 is no size a case expects, so dimensions left unset fail the comparison.
    Resultado r{false, -7, -7, {}, {}};
    std::FILE *entrada = fmemopen(const_cast<char *>(texto), std::strlen(texto), "r");
    std::FILE *nulo = std::fopen("/dev/null", "w");
    r.erros = capture([&](std::FILE *e) {
        r.ok = leia_configuracao_inicial(t, mem, r.m, r.n, entrada, nulo, e);
    });
    // Drained before the stream is closed: what is left, such as " lixo 9" after "1 1 -1", shows
    // where the reader stopped.
    for (int c = std::getc(entrada); c != EOF; c = std::getc(entrada))
        r.resto += static_cast<char>(c);
    std::fclose(nulo);
    std::fclose(entrada);
    return r;
}

} // namespace

TEST(Leitura, ConfiguracoesValidas)
{
    // A -1 ends the list only in the place of a row: in "0 0 -1 0 1 4 -1" the first one is the
    // value of cell 0 0.
    struct Caso {
        const char *nome;
        const char *texto;
        int m, n;
        // Row by row and exactly m * n values: the check walks an iterator through them without
        // testing for the end.
        std::initializer_list<std::int32_t> celulas;
        const char *resto;
    } casos[] = {
        {"exemplo", "2 3\n0 0 2\n1 2 3\n-1\n", 2, 3, {2, 0, 0, 0, 0, 3}, "\n"},
        {"numa linha so", "2 3 0 0 2 1 2 3 -1", 2, 3, {2, 0, 0, 0, 0, 3}, ""},
        {"espalhado", "\t2\r\n\n3\f0\v0 2\n\n1\n2\n3\n-1", 2, 3, {2, 0, 0, 0, 0, 3}, ""},
        {"so dimensoes", "2 2 -1", 2, 2, {0, 0, 0, 0}, ""},
        {"repetida vale a ultima", "1 2 0 1 5 0 1 7 -1", 1, 2, {0, 7}, ""},
        {"valor -1 nao encerra", "1 2 0 0 -1 0 1 4 -1", 1, 2, {-1, 4}, ""},
        {"sinais e zeros", "+01 +2 0 -0 +0009 -1", 1, 2, {9, 0}, ""},
        {"nada depois do -1 e lido", "1 1 -1 lixo 9", 1, 1, {0}, " lixo 9"},
        {"extremos", "1 2 0 0 -2147483648 0 1 2147483647 -1", 1, 2, {INT32_MIN, INT32_MAX}, ""},
        {"sem -1 no fim", "1 2 0 1 3", 1, 2, {0, 3}, ""},
        {"comentarios",
         "# um monte\n2 3 # linhas e colunas\n#\n0 0 2 #x\n\t# 9 9 9\n1 2 3 -1",
         2,
         3,
         {2, 0, 0, 0, 0, 3},
         ""},
        {"comentario no fim sem quebra", "1 1 0 0 1 # so um grao", 1, 1, {1}, ""},
    };
    for (const auto &c : casos) {
        alignas(64) Casas t;
        preencha(t, 0, 0, {});
        Resultado r = leia(c.texto, t);
        ASSERT_TRUE(r.ok) << c.nome << ": " << r.erros;
        EXPECT_EQ(r.m, c.m) << c.nome;
        EXPECT_EQ(r.n, c.n) << c.nome;
        auto it = c.celulas.begin();
        for (int i = 0; i < c.m; i++)
            for (int j = 0; j < c.n; j++)
                EXPECT_EQ(t[i][j], *it++) << c.nome << " " << i << "," << j;
        EXPECT_EQ(r.resto, c.resto) << c.nome;
    }
}

// The messages themselves are checked against the real program; here, what is kept and said.
TEST(Leitura, AvisosEErros)
{
    alignas(64) Casas t;
    // Column 5 is past the 2 x 2 area, yet the value is kept and the reading succeeds with a
    // warning.
    Resultado r = leia("2 2\n1 5 8\n-1\n", t);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(t[1][5], 8);
    EXPECT_EQ(r.erros, "areia: aviso: linha 2: casa 1 5 8 fora da area de 2 x 2; nao tem efeito\n");

    r = leia("2 2\n0 0\n", t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erros, "areia: linha 2: fim da entrada onde se esperava o valor da casa\n");

    // Adding up every value read would pass INT32_MAX at 1 + 2147483647; with replacement the sum
    // ends at -5.
    r = leia("1 1 0 0 1 0 0 2147483647 0 0 -5 -1", t);
    EXPECT_TRUE(r.ok) << "a repeated cell replaces its value in the sum";

    r = leia("1 2 0 0 2147483647 0 1 1 -1", t);
    EXPECT_FALSE(r.ok);

    r = leia("# 1\n# 2\n2 2 # 3\n0 0\n# 5", t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erros, "areia: linha 4: fim da entrada onde se esperava o valor da casa\n")
        << "the lines of comments are counted";

    r = leia("2 2 0 0 1#2 -1", t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erros, "areia: linha 1: esperava um numero inteiro para o valor da casa, "
                       "encontrou \"1#2\"\n")
        << "a # inside a number is part of it, and no number";

    r = leia("1 1 \xff\x01-1", t);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.erros, "areia: linha 1: esperava um numero inteiro para a linha de uma casa, "
                       "encontrou \"\\xff\\x01-1\"\n");
}
