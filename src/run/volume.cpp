// The bytes an instant's tables and frames will take, and the warning when they are many.
#include "run/volume.h"

#include "frames/frames.h"
#include "picture/image.h"
#include "text/table.h"

#include <algorithm>

namespace {

// The field width of the board's tables, as they find it: column numbers and values.
std::int32_t largura_da_tabela(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    std::int32_t maior = n;
    std::int32_t menor = n;
    for (std::int32_t i = 0; i < m; i++) {
        for (std::int32_t j = 0; j < n; j++) {
            maior = std::max(maior, tab[i][j]);
            menor = std::min(menor, tab[i][j]);
        }
    }
    return digitos(std::max<std::int64_t>(maior, -10 * std::int64_t{menor}));
}

// The heading (a byte shorter), the rule under it, then each row and its rule: "%3d " and
// "| %*d " per cell; row numbers past 999 widen their margin.
std::int64_t bytes_da_tabela(const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    const std::int64_t linha = 4 + std::int64_t{n} * (largura_da_tabela(tab, m, n) + 3) + 2;
    std::int64_t margens = 0;
    for (std::int32_t i = 1000; i < m; i++)
        margens += digitos(i) - 3;
    return (2 * std::int64_t{m} + 2) * linha - 1 + margens;
}

// At least "0 " a pixel in a PGM; in a PNG, at most a byte a pixel and one a row, before the
// deflate, which a pile's few colours shrink by far.
std::int64_t bytes_do_quadro(const Opcoes &op, std::int32_t m, std::int32_t n)
{
    const Caixa a = area_desenhada(op.janela, m, n);
    const std::int32_t alt = a.i1 - a.i0;
    const std::int32_t larg = a.j1 - a.j0;
    const std::int32_t zoom =
        op.ampliacao == AMPLIACAO_DA_TELA ? ampliacao_da_tela(alt, larg) : op.ampliacao;
    const std::int64_t largura = std::int64_t{larg} * zoom;
    const std::int64_t altura = std::int64_t{alt} * zoom;
    if (op.formato == Formato::png)
        return altura * (largura + 1);
    const std::int64_t cabecalho = 3 + digitos(largura) + 1 + digitos(altura) + 5;
    return cabecalho + altura * (2 * largura + 1);
}

} // namespace

Volume volume_por_instante(const Opcoes &op, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    return {op.resumo ? 0 : bytes_da_tabela(tab, m, n),
            op.sem_quadros ? 0 : bytes_do_quadro(op, m, n),
            !op.sem_quadros && op.formato == Formato::png};
}

void avise_do_volume(const Opcoes &op, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                     Console &con)
{
    if (m <= DIM_MAX && n <= DIM_MAX)
        return;
    const Volume v = volume_por_instante(op, tab, m, n);
    if (v.tabela + v.quadro <= VOLUME_DE_AVISO)
        return;
    const char *ate = v.png ? "ate " : "";
    const std::int64_t total = v.tabela + v.quadro;
    avise(con,
          "aviso: cada instante mostrado escreve %s%lld bytes (%lld de tabela, %s%lld de "
          "quadro), acima de 10 MB: -r tira as tabelas, -s os quadros, -a K mostra um instante "
          "a cada K, -j deixa so o resumo em JSON",
          ate, static_cast<long long>(total), static_cast<long long>(v.tabela), ate,
          static_cast<long long>(v.quadro));
}
