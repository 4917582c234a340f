/*
 * Compares the JSON written for a run's summary and for single strings, byte for byte, with
 * literal texts, each case writing into a Console whose output capture_console returns as a
 * string.
 */
#include "helpers.h"
#include "text/json.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(Json, ResumoComValoresDe64Bits)
{
    const Resumo r{INT64_MAX, "a.txt", 128, 128, INT64_MIN, INT32_MAX, INT64_MAX, 0, "limite"};
    EXPECT_EQ(
        capture_console([&](Console &c) { escreva_resumo_json(c, r); }),
        "{\"n\":9223372036854775807,\"arquivo\":\"a.txt\",\"linhas\":128,\"colunas\":128,"
        "\"graos\":-9223372036854775808,\"instante\":2147483647,"
        "\"espalhamentos\":9223372036854775807,\"nunca_ativadas\":0,\"desfecho\":\"limite\"}\n");
    // A zero n and a null arquivo leave their keys out, so the object starts at linhas; a zero
    // nunca_ativadas, as in the first summary, is still written.
    const Resumo sem{0, nullptr, 1, 2, 3, 4, 5, 6, "finito"};
    EXPECT_EQ(capture_console([&](Console &c) { escreva_resumo_json(c, sem); }),
              "{\"linhas\":1,\"colunas\":2,\"graos\":3,\"instante\":4,\"espalhamentos\":5,"
              "\"nunca_ativadas\":6,\"desfecho\":\"finito\"}\n");
}

TEST(Json, TextoEscapado)
{
    // Valid UTF-8 of two, three or four bytes passes unchanged, while each byte of a malformed
    // sequence becomes an escape of its own: e2 82 gives two. The byte 7f is escaped as well.
    const struct {
        const char *entrada;
        const char *esperado;
    } casos[] = {
        {"simples", "\"simples\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\t\x01\x1f\x7f", "\"\\n\\t\\u0001\\u001f\\u007f\""},
        {"\xc3\xa7\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa7\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"\xff\xfe", "\"\\u00ff\\u00fe\""},                                  // not UTF-8: Latin-1
        {"\xe2\x82", "\"\\u00e2\\u0082\""},                                  // cut short
        {"\xc0\xaf\xed\xa0\x80", "\"\\u00c0\\u00af\\u00ed\\u00a0\\u0080\""}, // overlong, surrogate
    };
    for (const auto &c : casos)
        EXPECT_EQ(capture_console([&](Console &con) { escreva_texto_json(con, c.entrada); }),
                  c.esperado)
            << c.entrada;
}

} // namespace
