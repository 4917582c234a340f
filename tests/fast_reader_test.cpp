// The threaded reader of large boards against the serial one, on seeded random texts (every
// cell listed, or some): plain ones it must take, and texts with every kind of oddity, anywhere
// (at the pieces' seams too), where it must either give the serial reader's board or hand the
// text back to it.
#include "cli/fast_reader.h"
#include "cli/reader.h"
#include "helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Sorteio {
    std::mt19937 r;
    int ate(int k) { return std::uniform_int_distribution<int>(0, k - 1)(r); }
    bool chance(int em) { return ate(em) == 0; }
};

std::int64_t valor(Sorteio &s)
{
    switch (s.ate(5)) {
    case 0: return std::uniform_int_distribution<std::int64_t>(INT32_MIN, INT32_MAX)(s.r);
    case 1: return s.chance(2) ? INT32_MIN : INT32_MAX;
    case 2: return -s.ate(1000);
    default: return s.ate(8);
    }
}

// Between two tokens: mostly one space or a newline, sometimes odd whitespace and comments; a
// triple is kept on one line (the pieces are cut at line ends).
std::string branco(Sorteio &s, bool fim_de_trio)
{
    const char *entre_trios[] = {"\r\n", "\n\n", " # nota\n", "\n# linha inteira\n", "\n\f"};
    const char *num_trio[] = {"\t", "  ", "\v", "\f", " \t "};
    if (s.chance(15))
        return fim_de_trio && s.chance(2) ? entre_trios[s.ate(5)] : num_trio[s.ate(5)];
    return fim_de_trio ? "\n" : " ";
}

// A token that the serial reader takes otherwise, or rejects.
std::string estranho(Sorteio &s)
{
    const char *t[] = {"+5",  "x",           "1.5", "99999999999", "2147483648", "-2147483649",
                       "007", "00000000001", "5#",  "-",           "",           "-1",
                       "1-2"};
    return t[s.ate(13)];
}

struct Texto {
    std::int32_t m, n;
    std::string corpo; // after the dimensions
    bool simples;      // sorted triples, inside the board, ended by -1
};

Texto sorteie(Sorteio &s)
{
    Texto t{129 + s.ate(200), 1 + s.ate(300), "", true};
    const bool com_erros = s.chance(2);
    // Every cell listed, as numpy writes a board: the reader's foreseen next line, its column's
    // digits counted up across 9 to 10 and 99 to 100, and the rows' ends.
    const bool denso = s.chance(3);
    const int casas = s.ate(6000);
    std::int64_t i = 0;
    std::int64_t j = 0;
    std::int64_t positivos = 0; // the serial reader's limit holds in a plain text
    for (int k = 0; k < casas; k++) {
        j += denso ? 1 : 1 + s.ate(s.chance(3) ? 3 : 40);
        i += j / t.n;
        j %= t.n;
        if (i >= t.m)
            break;
        std::int64_t c[3] = {i, j, valor(s)};
        if (c[2] > 0 && positivos + c[2] > INT32_MAX && !(com_erros && s.chance(3)))
            c[2] = -c[2];
        t.simples = t.simples && (c[2] <= 0 || positivos + c[2] <= INT32_MAX);
        positivos += c[2] > 0 ? c[2] : 0;
        std::string tokens[3];
        for (int p = 0; p < 3; p++)
            tokens[p] = std::to_string(c[p]);
        if (com_erros && s.chance(1500)) {
            const int p = s.ate(3);
            const int tipo = s.ate(4);
            if (tipo == 0)
                tokens[p] = estranho(s);
            else if (tipo == 1)
                tokens[p] = std::to_string(p == 0 ? t.m + s.ate(3) : t.n + s.ate(3));
            else if (tipo == 2 && p < 2)
                tokens[p] = std::to_string(c[p] > 0 ? c[p] - 1 : c[p]); // out of order, repeated
            else if (tipo == 3)
                tokens[p] = "\n" + tokens[p]; // a triple over two lines
            t.simples = false;
        }
        for (int p = 0; p < 3; p++)
            t.corpo += branco(s, p == 0) + tokens[p];
    }
    const int final = s.ate(com_erros ? 5 : 2);
    if (final == 0)
        t.corpo += "\n-1\n";
    else if (final == 1)
        t.corpo += " -1";
    else if (final == 2)
        t.corpo += "\n-1 lixo depois\n5 5 5\n";
    else if (final == 3)
        t.corpo += "\n"; // no -1: a warning
    else
        t.corpo += "\n0 1"; // cut in a triple
    t.simples = t.simples && final <= 1;
    return t;
}

struct Lido {
    bool ok;
    std::string erros;
    std::vector<std::int32_t> casas;
};

std::vector<std::int32_t> casas_de(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    std::vector<std::int32_t> v;
    for (std::int32_t i = 0; i < m; i++)
        v.insert(v.end(), tab[i], tab[i] + n);
    return v;
}

Lido leia_serial(const Texto &t)
{
    std::string todo = std::to_string(t.m) + " " + std::to_string(t.n) + t.corpo;
    std::FILE *entrada = fmemopen(todo.data(), todo.size(), "r");
    alignas(64) static Casas casas;
    Tabuleiro tab = casas;
    Memoria mem;
    std::int32_t m = 0;
    std::int32_t n = 0;
    Fonte f{entrada, nullptr, 1, 0, 0, 0, nullptr};
    Lido r{false, {}, {}};
    r.erros = capture([&](std::FILE *e) { r.ok = leia_configuracao(tab, mem, m, n, f, e); });
    std::fclose(entrada);
    if (r.ok)
        r.casas = casas_de(tab, m, n);
    return r;
}

} // namespace

TEST(LeituraParalela, IgualASerialEmTextosSorteados)
{
    int simples = 0;
    int aceitos = 0;
    for (unsigned semente = 1; semente <= 400; semente++) {
        Sorteio s{std::mt19937(semente)};
        const Texto t = sorteie(s);
        const std::int32_t linhas = 1 + s.ate(16);
        Memoria mem;
        Tabuleiro tab;
        ASSERT_TRUE(aloque_tabuleiro(mem, tab, t.m, t.n));
        const bool ok =
            leia_casas_em_paralelo(t.corpo.data(), t.corpo.size(), tab, t.m, t.n, linhas);
        SCOPED_TRACE("semente " + std::to_string(semente) + ", " + std::to_string(linhas) +
                     " linhas de execucao");
        simples += t.simples ? 1 : 0;
        aceitos += ok ? 1 : 0;
        EXPECT_TRUE(ok || !t.simples) << "um texto simples foi devolvido a leitura serial";
        if (!ok)
            continue;
        const Lido serial = leia_serial(t);
        ASSERT_TRUE(serial.ok) << serial.erros;
        EXPECT_EQ(serial.erros, "");
        EXPECT_EQ(casas_de(tab, t.m, t.n), serial.casas);
    }
    EXPECT_GT(simples, 100);
    EXPECT_EQ(aceitos, simples);
}

// The sum of the positive values, over every piece, has the serial reader's limit.
TEST(LeituraParalela, SomaAcimaDoLimiteVaiParaASerial)
{
    std::string corpo;
    // Appended piece by piece: g++ 12 at -O3 warns falsely on "\n" + std::string.
    for (int i = 0; i < 200; i++) {
        corpo += '\n';
        corpo += std::to_string(i);
        corpo += " 0 ";
        corpo += std::to_string(INT32_MAX / 150);
    }
    corpo += "\n-1\n";
    Memoria mem;
    Tabuleiro tab;
    ASSERT_TRUE(aloque_tabuleiro(mem, tab, 200, 1));
    for (std::int32_t linhas : {1, 3, 8})
        EXPECT_FALSE(leia_casas_em_paralelo(corpo.data(), corpo.size(), tab, 200, 1, linhas));
}
