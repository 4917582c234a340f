// The summary as one JSON line.
#include "text/json.h"

#include <cstring>

namespace {

// The length of the UTF-8 character at p (2 to 4), or 0 when p does not start one.
int utf8_valido(const unsigned char *p)
{
    const unsigned char c = p[0];
    int n = 0;
    // Lead bytes 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef)
        n = 3;
    else if (c >= 0xf0 && c <= 0xf4)
        n = 4;
    // A string's terminating zero is no continuation byte, so a character cut short by the end
    // stops here and nothing past the zero is read.
    for (int k = 1; k < n; k++)
        if ((p[k] & 0xc0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xe0 && p[1] < 0xa0) || (c == 0xed && p[1] > 0x9f) || (c == 0xf0 && p[1] < 0x90) ||
        (c == 0xf4 && p[1] > 0x8f))
        return 0;
    return n;
}

void escreva_escape(Console &con, unsigned char c)
{
    switch (c) {
    case '"': copie(con, "\\\"", 2); return;
    case '\\': copie(con, "\\\\", 2); return;
    case '\n': copie(con, "\\n", 2); return;
    case '\t': copie(con, "\\t", 2); return;
    default: imprima(con, "\\u%04x", c);
    }
}

void escreva_numero_ou_nulo(Console &con, std::int64_t v)
{
    if (v < 0)
        imprima(con, "null");
    else
        imprima(con, "%lld", static_cast<long long>(v));
}

} // namespace

void escreva_texto_json(Console &con, const char *texto)
{
    const auto *p = reinterpret_cast<const unsigned char *>(texto);
    copie(con, "\"", 1);
    while (*p != 0) {
        const int n = *p >= 0x80 ? utf8_valido(p) : 1;
        // For a byte of 0x80 or more, n is 0 when the sequence is invalid, which fails both halves
        // of this test and leads to the escape below.
        if (n > 1 || (*p >= 0x20 && *p != '"' && *p != '\\' && *p < 0x7f)) {
            copie(con, reinterpret_cast<const char *>(p), static_cast<std::size_t>(n));
            p += n;
            continue;
        }
        escreva_escape(con, *p);
        p++;
    }
    copie(con, "\"", 1);
}

void escreva_resumo_json(Console &con, const Resumo &r)
{
    copie(con, "{", 1);
    if (r.numero > 0)
        imprima(con, "\"n\":%lld,", static_cast<long long>(r.numero));
    if (r.arquivo != nullptr) {
        copie(con, "\"arquivo\":", 10);
        // The name goes through copie piece by piece, since imprima would cut it at 511 bytes.
        escreva_texto_json(con, r.arquivo);
        copie(con, ",", 1);
    }
    imprima(con, "\"linhas\":%d,\"colunas\":%d,\"graos\":%lld,\"instante\":", r.linhas, r.colunas,
            static_cast<long long>(r.graos));
    escreva_numero_ou_nulo(con, r.instante);
    // desfecho and borda are inserted unescaped, so they must hold no quote, backslash or control
    // character.
    imprima(con, ",\"espalhamentos\":%lld,\"nunca_ativadas\":%lld,\"desfecho\":\"%s\"",
            static_cast<long long>(r.espalhamentos), static_cast<long long>(r.nunca_ativadas),
            r.desfecho);
    if (r.borda != nullptr)
        imprima(con, ",\"borda\":\"%s\",\"perdidos\":%lld,\"restantes\":%lld", r.borda,
                static_cast<long long>(r.perdidos), static_cast<long long>(r.restantes));
    // Zero grains fed still counts as a driven run; only a negative value omits both keys.
    if (r.gotas >= 0) {
        imprima(con, ",\"gotas\":%lld,\"gota_infinita\":", static_cast<long long>(r.gotas));
        escreva_numero_ou_nulo(con, r.gota_infinita);
    }
    if (r.ciclo) {
        imprima(con, ",\"transiente\":");
        escreva_numero_ou_nulo(con, r.transiente);
        imprima(con, ",\"periodo\":");
        escreva_numero_ou_nulo(con, r.periodo);
    }
    imprima(con, "}\n");
}
