#include "picture/image.h"

#include "files/files.h"

#include <algorithm>
#include <cstring>

std::int32_t ampliacao_da_tela(std::int32_t m, std::int32_t n)
{
    const std::int32_t lado = std::max(std::max(m, n), 1);
    return std::min((TELA + lado - 1) / lado, AMPLIACAO_MAX);
}

std::uint8_t pixel(std::int32_t v, const Escala &e)
{
    if (e.tipo == TipoEscala::cores)
        return static_cast<std::uint8_t>(v < 0 ? CORES - 1 : std::min(v, 3));
    return static_cast<std::uint8_t>(cinza_na_escala(v, e));
}

void preencha_pixels(Pixels &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                     const Caixa &ocupada, const Escala &e, std::int32_t zoom)
{
    p.m = m;
    p.n = n;
    p.zoom = zoom;
    p.cores = e.tipo == TipoEscala::cores;
    p.passo = n;
    // Small counts, as most cells hold, from a table made once per frame.
    std::uint8_t pequenos[16];
    for (std::int32_t v = 0; v < 16; v++)
        pequenos[v] = pixel(v, e);
    for (std::int32_t i = 0; i < m; i++) {
        std::uint8_t *linha = p.v + i * p.passo;
        std::memset(linha, pequenos[0], static_cast<std::size_t>(n));
        const Trecho t = trecho_na_caixa(ocupada, i, n);
        for (std::int32_t j = t.ini; j < t.fim; j++) {
            const std::int32_t v = tab[i][j];
            linha[j] = static_cast<std::uint32_t>(v) < 16 ? pequenos[v] : pixel(v, e);
        }
    }
}

void amplie_linha(const Pixels &p, std::int32_t i, std::uint8_t *linha)
{
    const std::uint8_t *v = linha_de(p, i);
    for (std::int32_t j = 0; j < p.n; j++)
        for (std::int32_t r = 0; r < p.zoom; r++)
            *linha++ = v[j];
}

void prepare_escritor(Escritor &s, int fd)
{
    s.fd = fd;
    s.erro = 0;
    s.usado = 0;
}

void escreva(Escritor &s, const void *dados, std::size_t tam)
{
    const auto *p = static_cast<const unsigned char *>(dados);
    while (tam > 0 && s.erro == 0) {
        if (s.usado == sizeof s.buf)
            esvazie(s);
        const std::size_t k = std::min(tam, sizeof s.buf - s.usado);
        std::memcpy(s.buf + s.usado, p, k);
        s.usado += k;
        p += k;
        tam -= k;
    }
}

int esvazie(Escritor &s)
{
    if (s.erro == 0 && s.usado > 0)
        s.erro = escreva_no_descritor(s.fd, s.buf, s.usado);
    s.usado = 0;
    return s.erro;
}

const char *extensao(Formato f)
{
    return f == Formato::png ? "png" : "pgm";
}
