#include "text/json.h"

#include <cstring>

namespace {

// The length of the UTF-8 character at p (2 to 4), or 0 when p does not start one.
int utf8_valido(const unsigned char *p)
{
    const unsigned char c = p[0];
    int n = 0;
    if (c >= 0xc2 && c <= 0xdf)
        n = 2;
    else if (c >= 0xe0 && c <= 0xef)
        n = 3;
    else if (c >= 0xf0 && c <= 0xf4)
        n = 4;
    for (int k = 1; k < n; k++)
        if ((p[k] & 0xc0) != 0x80)
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xe0 && p[1] < 0xa0) || (c == 0xed && p[1] > 0x9f) || (c == 0xf0 && p[1] < 0x90) ||
        (c == 0xf4 && p[1] > 0x8f))
        return 0;
    return n;
}

void escreva_escape(std::FILE *s, unsigned char c)
{
    switch (c) {
    case '"': std::fputs("\\\"", s); return;
    case '\\': std::fputs("\\\\", s); return;
    case '\n': std::fputs("\\n", s); return;
    case '\t': std::fputs("\\t", s); return;
    default: std::fprintf(s, "\\u%04x", c);
    }
}

void escreva_numero_ou_nulo(std::FILE *s, std::int64_t v)
{
    if (v < 0)
        std::fputs("null", s);
    else
        std::fprintf(s, "%lld", static_cast<long long>(v));
}

} // namespace

void escreva_texto_json(std::FILE *saida, const char *texto)
{
    const auto *p = reinterpret_cast<const unsigned char *>(texto);
    std::fputc('"', saida);
    while (*p != 0) {
        const int n = *p >= 0x80 ? utf8_valido(p) : 1;
        if (n > 1) {
            std::fwrite(p, 1, static_cast<std::size_t>(n), saida);
            p += n;
            continue;
        }
        if (*p < 0x20 || *p == '"' || *p == '\\' || *p >= 0x7f)
            escreva_escape(saida, *p);
        else
            std::fputc(*p, saida);
        p++;
    }
    std::fputc('"', saida);
}

void escreva_resumo_json(std::FILE *saida, const Resumo &r)
{
    std::fputc('{', saida);
    if (r.numero > 0)
        std::fprintf(saida, "\"n\":%lld,", static_cast<long long>(r.numero));
    if (r.arquivo != nullptr) {
        std::fputs("\"arquivo\":", saida);
        escreva_texto_json(saida, r.arquivo);
        std::fputc(',', saida);
    }
    std::fprintf(saida,
                 "\"linhas\":%d,\"colunas\":%d,\"graos\":%lld,\"instante\":%d,"
                 "\"espalhamentos\":%lld,\"nunca_ativadas\":%d,\"desfecho\":\"%s\"",
                 r.linhas, r.colunas, static_cast<long long>(r.graos), r.instante,
                 static_cast<long long>(r.espalhamentos), r.nunca_ativadas, r.desfecho);
    if (r.gotas >= 0) {
        std::fprintf(saida, ",\"gotas\":%lld,\"gota_infinita\":", static_cast<long long>(r.gotas));
        escreva_numero_ou_nulo(saida, r.gota_infinita);
    }
    if (r.ciclo) {
        std::fputs(",\"transiente\":", saida);
        escreva_numero_ou_nulo(saida, r.transiente);
        std::fputs(",\"periodo\":", saida);
        escreva_numero_ou_nulo(saida, r.periodo);
    }
    std::fputs("}\n", saida);
}
