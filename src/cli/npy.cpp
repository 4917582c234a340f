// Boards given as numpy .npy arrays: the header, every integer type and order.
#include "cli/npy.h"

#include "text/report.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <type_traits>

namespace {

constexpr std::int64_t CABECALHO_MAX = 10000; // numpy's own limit on what it reads
constexpr std::int64_t LADO_GRANDE = std::int64_t{1} << 40;
constexpr std::size_t BLOCO_DE_LEITURA = std::size_t{1} << 21;

// The array as its header describes it.
struct Npy {
    char ordem;   // '<' little-endian, '>' big-endian ('|' and '=': the machine's)
    char tipo;    // 'i' signed, 'u' unsigned
    int tamanho;  // bytes of a value: 1, 2, 4 or 8
    bool fortran; // columns first
    int dimensoes;
    std::int64_t forma[2];
    bool tem_descr, tem_ordem, tem_forma;
};

// What messages name first: "ARQUIVO: ", "configuracao 3: ", both or nothing.
struct Prefixo {
    char c[sizeof(Escapado) + 48];
};

Prefixo prefixo(const Fonte &f)
{
    Prefixo p{};
    const Escapado nome = escapado(f.nome != nullptr ? f.nome : "");
    const char *dois_pontos = f.nome != nullptr ? ": " : "";
    if (f.numero == 0)
        std::snprintf(p.c, sizeof p.c, "%s%s", nome.c, dois_pontos);
    else
        std::snprintf(p.c, sizeof p.c, "%s%sconfiguracao %lld: ", nome.c, dois_pontos,
                      static_cast<long long>(f.numero));
    return p;
}

void conte_falha(const Fonte &f, std::FILE *erros)
{
    const int erro = errno != 0 ? errno : EIO;
    avise(erros, "erro ao ler %s: %s", f.nome != nullptr ? escapado(f.nome).c : "a entrada",
          std::strerror(erro));
}

// Exactly tam bytes, or false having told why (the file cut short, or unreadable).
bool leia_cabecalho_bruto(Fonte &f, void *p, std::size_t tam, std::FILE *erros)
{
    if (std::fread(p, 1, tam, f.entrada) == tam)
        return true;
    if (std::ferror(f.entrada) != 0)
        conte_falha(f, erros);
    else
        avise(erros, "%sarquivo .npy invalido: %s", prefixo(f).c,
              "o arquivo termina no meio do cabecalho");
    return false;
}

// A cursor over the header's text: a Python dictionary literal.
struct Texto {
    const char *p;
    const char *fim;
};

void pule_espacos(Texto &t)
{
    while (t.p < t.fim && (*t.p == ' ' || *t.p == '\t' || *t.p == '\n' || *t.p == '\r'))
        t.p++;
}

bool veja(Texto &t, char c)
{
    pule_espacos(t);
    if (t.p == t.fim || *t.p != c)
        return false;
    t.p++;
    return true;
}

// A quoted string with no escapes, as numpy writes keys and types.
bool leia_cadeia(Texto &t, char (&s)[16])
{
    pule_espacos(t);
    if (t.p == t.fim || (*t.p != '\'' && *t.p != '"'))
        return false;
    const char aspa = *t.p++;
    std::size_t k = 0;
    while (t.p < t.fim && *t.p != aspa && k + 1 < sizeof s)
        s[k++] = *t.p++;
    s[k] = '\0';
    return t.p < t.fim && *t.p++ == aspa;
}

bool leia_palavra(Texto &t, const char *palavra)
{
    pule_espacos(t);
    const std::size_t tam = std::strlen(palavra);
    if (static_cast<std::size_t>(t.fim - t.p) < tam || std::strncmp(t.p, palavra, tam) != 0)
        return false;
    t.p += tam;
    return true;
}

// A side of the shape; LADO_GRANDE stands for any larger.
bool leia_lado(Texto &t, std::int64_t &v)
{
    pule_espacos(t);
    if (t.p == t.fim || *t.p < '0' || *t.p > '9')
        return false;
    v = 0;
    for (; t.p < t.fim && *t.p >= '0' && *t.p <= '9'; t.p++)
        v = std::min<std::int64_t>(v * 10 + (*t.p - '0'), LADO_GRANDE);
    return true;
}

// "(m, n)", "(k,)", "()" or more sides: their count, and the first two.
bool leia_forma(Texto &t, Npy &a)
{
    if (!veja(t, '('))
        return false;
    a.dimensoes = 0;
    for (;;) {
        if (veja(t, ')'))
            return true;
        std::int64_t v = 0;
        if (!leia_lado(t, v))
            return false;
        if (a.dimensoes < 2)
            a.forma[a.dimensoes] = v;
        a.dimensoes++;
        if (!veja(t, ','))
            return veja(t, ')');
    }
}

// '<i4' and the like: byte order, kind, size.
bool leia_descr(Texto &t, Npy &a)
{
    char s[16];
    if (!leia_cadeia(t, s) || std::strlen(s) != 3)
        return false;
    a.ordem = s[0];
    a.tipo = s[1];
    a.tamanho = s[2] - '0';
    a.tem_descr = true;
    return true;
}

bool leia_valor(Texto &t, const char *chave, Npy &a)
{
    if (std::strcmp(chave, "descr") == 0)
        return leia_descr(t, a);
    if (std::strcmp(chave, "fortran_order") == 0) {
        a.tem_ordem = true;
        a.fortran = leia_palavra(t, "True");
        return a.fortran || leia_palavra(t, "False");
    }
    if (std::strcmp(chave, "shape") == 0) {
        a.tem_forma = true;
        return leia_forma(t, a);
    }
    return false;
}

// The dictionary of the three keys, and nothing after it but spaces.
bool interprete(Texto t, Npy &a)
{
    if (!veja(t, '{'))
        return false;
    while (!veja(t, '}')) {
        char chave[16];
        if (!leia_cadeia(t, chave) || !veja(t, ':') || !leia_valor(t, chave, a))
            return false;
        if (!veja(t, ',') && !veja(t, '}'))
            return false;
        if (t.p[-1] == '}')
            break;
    }
    pule_espacos(t);
    return t.p == t.fim && a.tem_descr && a.tem_ordem && a.tem_forma;
}

// The magic string's rest, the version and the header's length.
bool leia_preambulo(Fonte &f, std::int64_t &tam, std::FILE *erros)
{
    unsigned char p[5];
    if (!leia_cabecalho_bruto(f, p, sizeof p, erros))
        return false;
    if (std::memcmp(p, "NUMPY", 5) != 0) {
        avise(erros, "%sarquivo .npy invalido: %s", prefixo(f).c,
              "falta a marca \\x93NUMPY no inicio");
        return false;
    }
    unsigned char versao[2];
    if (!leia_cabecalho_bruto(f, versao, sizeof versao, erros))
        return false;
    if (versao[0] < 1 || versao[0] > 3 || versao[1] != 0) {
        avise(erros, "%sarquivo .npy de versao %d.%d desconhecida (1.0, 2.0 ou 3.0)", prefixo(f).c,
              versao[0], versao[1]);
        return false;
    }
    unsigned char c[4] = {};
    if (!leia_cabecalho_bruto(f, c, versao[0] == 1 ? 2 : 4, erros))
        return false;
    tam = c[0] | c[1] << 8 | std::int64_t{c[2]} << 16 | std::int64_t{c[3]} << 24;
    if (tam <= CABECALHO_MAX)
        return true;
    avise(erros, "%scabecalho .npy de %lld bytes, acima do limite de %lld", prefixo(f).c,
          static_cast<long long>(tam), static_cast<long long>(CABECALHO_MAX));
    return false;
}

bool tipo_aceito(const Npy &a)
{
    const bool ordem = a.ordem == '<' || a.ordem == '>' || a.ordem == '|' || a.ordem == '=';
    const bool tamanho = a.tamanho == 1 || a.tamanho == 2 || a.tamanho == 4 || a.tamanho == 8;
    return ordem && tamanho && (a.tipo == 'i' || a.tipo == 'u');
}

// What the header says, checked against what a board can be.
bool confira(const Npy &a, const char *descr, const Fonte &f, std::FILE *erros)
{
    if (!tipo_aceito(a)) {
        avise(erros,
              "%stipo '%s' de .npy nao aceito: so inteiros (int8, int16, int32, int64, uint8, "
              "uint16, uint32 ou uint64)",
              prefixo(f).c, escapado(descr).c);
        return false;
    }
    if (a.dimensoes != 2) {
        avise(erros, "%so array .npy tem %d dimensao(oes); um tabuleiro tem 2 (linhas, colunas)",
              prefixo(f).c, a.dimensoes);
        return false;
    }
    if (a.forma[0] >= 1 && a.forma[0] <= DIM_LIMITE && a.forma[1] >= 1 && a.forma[1] <= DIM_LIMITE)
        return true;
    avise(erros, "%sarray .npy de %lld x %lld: linhas e colunas vao de 1 a %d", prefixo(f).c,
          static_cast<long long>(a.forma[0]), static_cast<long long>(a.forma[1]), DIM_LIMITE);
    return false;
}

bool leia_cabecalho(Fonte &f, Npy &a, std::FILE *erros)
{
    std::int64_t tam = 0;
    if (!leia_preambulo(f, tam, erros))
        return false;
    char texto[CABECALHO_MAX];
    const auto bytes = static_cast<std::size_t>(tam);
    if (!leia_cabecalho_bruto(f, texto, bytes, erros))
        return false;
    a = Npy{};
    if (!interprete(Texto{texto, texto + bytes}, a)) {
        avise(erros, "%sarquivo .npy invalido: %s", prefixo(f).c,
              "o cabecalho nao e um dicionario de descr, fortran_order e shape");
        return false;
    }
    char descr[8] = {a.ordem, a.tipo, static_cast<char>('0' + a.tamanho), '\0'};
    return confira(a, descr, f, erros);
}

bool grande_endian(const Npy &a)
{
    if (a.ordem == '<' || a.ordem == '>')
        return a.ordem == '>';
    return std::endian::native == std::endian::big;
}

// Where the file's values go: a line is a row (C order) or a column (Fortran order).
struct Destino {
    Tabuleiro tab;
    std::int32_t m, n;
    bool fortran;
    std::int64_t positivos; // the sum of the positive cells so far
};

std::int64_t itens_da_linha(const Destino &d)
{
    return d.fortran ? d.m : d.n;
}

std::uint8_t troque(std::uint8_t u)
{
    return u;
}
std::uint16_t troque(std::uint16_t u)
{
    return __builtin_bswap16(u);
}
std::uint32_t troque(std::uint32_t u)
{
    return __builtin_bswap32(u);
}
std::uint64_t troque(std::uint64_t u)
{
    return __builtin_bswap64(u);
}

// One value of the file, its bytes swapped when its order is not the machine's.
template <typename T> T carregue(const unsigned char *p, bool troca)
{
    std::make_unsigned_t<T> u;
    std::memcpy(&u, p, sizeof u);
    return static_cast<T>(troca ? troque(u) : u);
}

template <typename T> bool cabe_em_32_bits(T v)
{
    if constexpr (std::is_signed_v<T>)
        return static_cast<std::int64_t>(v) >= INT32_MIN &&
               static_cast<std::int64_t>(v) <= INT32_MAX;
    else
        return static_cast<std::uint64_t>(v) <= INT32_MAX;
}

template <typename T>
bool fora_do_intervalo(T v, std::int64_t i, std::int64_t j, const Fonte &f, std::FILE *erros)
{
    char texto[24];
    if constexpr (std::is_signed_v<T>)
        std::snprintf(texto, sizeof texto, "%lld", static_cast<long long>(v));
    else
        std::snprintf(texto, sizeof texto, "%llu", static_cast<unsigned long long>(v));
    avise(erros, "%svalor fora do intervalo de 32 bits no .npy, linha %lld, coluna %lld: %s",
          prefixo(f).c, static_cast<long long>(i), static_cast<long long>(j), texto);
    return false;
}

// Rows [i0, i1) x columns [j0, j1) of the board from the buffer, whose value k of line l (a
// row, or in Fortran order a column) is at k + (l - l0) x itens.
template <typename T> struct Bloco2D {
    const unsigned char *p;
    std::int64_t l0, itens;
    std::int64_t i0, i1, j0, j1;
    bool troca;
};

template <typename T>
bool guarde_bloco(Destino &d, const Bloco2D<T> &b, const Fonte &f, std::FILE *erros)
{
    for (std::int64_t i = b.i0; i < b.i1; i++) {
        std::int32_t *linha = d.tab[i];
        std::int64_t soma = 0;
        for (std::int64_t j = b.j0; j < b.j1; j++) {
            const std::int64_t k = d.fortran ? (j - b.l0) * b.itens + i : (i - b.l0) * b.itens + j;
            const T v = carregue<T>(b.p + k * static_cast<std::int64_t>(sizeof(T)), b.troca);
            if (!cabe_em_32_bits(v))
                return fora_do_intervalo(v, i, j, f, erros);
            // NOLINTNEXTLINE(bugprone-signed-char-misuse): an int8 array holds numbers
            linha[j] = static_cast<std::int32_t>(v);
            soma += std::max(linha[j], 0);
        }
        d.positivos += soma;
    }
    return true;
}

// The lines [l0, l0 + quantas) into the board. Columns (Fortran order) are turned into rows a
// few at a time, so that what is read stays in cache.
template <typename T>
bool guarde_linhas(Destino &d, const unsigned char *p, std::int64_t l0, std::int64_t quantas,
                   bool troca, const Fonte &f, std::FILE *erros)
{
    const std::int64_t itens = itens_da_linha(d);
    if (!d.fortran)
        return guarde_bloco(d, Bloco2D<T>{p, l0, itens, l0, l0 + quantas, 0, d.n, troca}, f, erros);
    constexpr std::int64_t COLUNAS = 8; // lines a page apart share a cache set
    for (std::int64_t j = l0; j < l0 + quantas; j += COLUNAS) {
        const std::int64_t fim = std::min(j + COLUNAS, l0 + quantas);
        if (!guarde_bloco(d, Bloco2D<T>{p, l0, itens, 0, d.m, j, fim, troca}, f, erros))
            return false;
    }
    return true;
}

bool guarde_do_tipo(Destino &d, const unsigned char *p, std::int64_t l0, std::int64_t quantas,
                    const Npy &a, const Fonte &f, std::FILE *erros)
{
    const bool troca = grande_endian(a) != (std::endian::native == std::endian::big);
    const bool com_sinal = a.tipo == 'i';
    switch (a.tamanho) {
    case 1:
        return com_sinal ? guarde_linhas<std::int8_t>(d, p, l0, quantas, troca, f, erros)
                         : guarde_linhas<std::uint8_t>(d, p, l0, quantas, troca, f, erros);
    case 2:
        return com_sinal ? guarde_linhas<std::int16_t>(d, p, l0, quantas, troca, f, erros)
                         : guarde_linhas<std::uint16_t>(d, p, l0, quantas, troca, f, erros);
    case 4:
        return com_sinal ? guarde_linhas<std::int32_t>(d, p, l0, quantas, troca, f, erros)
                         : guarde_linhas<std::uint32_t>(d, p, l0, quantas, troca, f, erros);
    default:
        return com_sinal ? guarde_linhas<std::int64_t>(d, p, l0, quantas, troca, f, erros)
                         : guarde_linhas<std::uint64_t>(d, p, l0, quantas, troca, f, erros);
    }
}

bool dados_cortados(const Fonte &f, std::int64_t lidos, std::int64_t total, std::FILE *erros)
{
    if (std::ferror(f.entrada) != 0) {
        conte_falha(f, erros);
        return false;
    }
    avise(erros, "%so arquivo .npy terminou no meio dos dados: %lld de %lld bytes", prefixo(f).c,
          static_cast<long long>(lidos), static_cast<long long>(total));
    return false;
}

// int32 of the machine's byte order, rows first: each row read straight into the board.
bool leia_direto(Destino &d, Fonte &f, std::FILE *erros)
{
    const auto n = static_cast<std::size_t>(d.n);
    const std::int64_t total = std::int64_t{d.m} * d.n * 4;
    for (std::int32_t i = 0; i < d.m; i++) {
        const std::size_t k = std::fread(d.tab[i], sizeof(std::int32_t), n, f.entrada);
        if (k != n)
            return dados_cortados(f, (std::int64_t{i} * d.n + static_cast<std::int64_t>(k)) * 4,
                                  total, erros);
        for (std::int32_t j = 0; j < d.n; j++)
            d.positivos += std::max(d.tab[i][j], 0);
    }
    return true;
}

// Any other type or order: lines read into a buffer, a few at a time, and converted.
bool leia_convertendo(Destino &d, const Npy &a, Fonte &f, std::FILE *erros)
{
    const std::int64_t linhas = d.fortran ? d.n : d.m;
    const auto bytes_da_linha = static_cast<std::size_t>(itens_da_linha(d) * a.tamanho);
    const std::int64_t por_vez = std::max<std::int64_t>(
        1, std::min<std::int64_t>(linhas,
                                  static_cast<std::int64_t>(BLOCO_DE_LEITURA / bytes_da_linha)));
    Bloco buf;
    if (!reserve_bloco(buf, static_cast<std::size_t>(por_vez) * bytes_da_linha)) {
        avise(erros, "memoria insuficiente para ler o .npy (%zu bytes)",
              static_cast<std::size_t>(por_vez) * bytes_da_linha);
        return false;
    }
    const auto *p = static_cast<const unsigned char *>(buf.p);
    for (std::int64_t l = 0; l < linhas; l += por_vez) {
        const std::int64_t quantas = std::min(por_vez, linhas - l);
        const std::size_t pedidos = static_cast<std::size_t>(quantas) * bytes_da_linha;
        const std::size_t k = std::fread(buf.p, 1, pedidos, f.entrada);
        if (k != pedidos)
            return dados_cortados(
                f, l * static_cast<std::int64_t>(bytes_da_linha) + static_cast<std::int64_t>(k),
                linhas * static_cast<std::int64_t>(bytes_da_linha), erros);
        if (!guarde_do_tipo(d, p, l, quantas, a, f, erros))
            return false;
    }
    return true;
}

bool reserve(Tabuleiro &tab, Memoria &mem, std::int32_t m, std::int32_t n, const Fonte &f,
             std::FILE *erros)
{
    if (m <= DIM_MAX && n <= DIM_MAX)
        return true;
    if (!memoria_basta(mem, f, m, n, erros))
        return false;
    if ((f.bytes_max == 0 || bytes_do_tabuleiro(m, n) <= f.bytes_max) &&
        aloque_tabuleiro(mem, tab, m, n))
        return true;
    avise(erros, "memoria insuficiente para um tabuleiro de %d x %d (%zu bytes)", m, n,
          bytes_do_tabuleiro(m, n));
    return false;
}

bool nativo(const Npy &a)
{
    return a.tipo == 'i' && a.tamanho == 4 && !a.fortran &&
           std::endian::native == std::endian::little && !grande_endian(a);
}

} // namespace

bool leia_npy(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n, Fonte &f,
              std::FILE *erros)
{
    Npy a{};
    const bool lidas = leia_cabecalho(f, a, erros);
    m = lidas ? static_cast<std::int32_t>(a.forma[0]) : 0;
    n = lidas ? static_cast<std::int32_t>(a.forma[1]) : 0;
    if (f.ao_ler_dimensoes != nullptr && !f.ao_ler_dimensoes(f.contexto, lidas, m, n))
        return false;
    if (!lidas)
        return false;
    if (!reserve(tab, mem, m, n, f, erros))
        return false;
    // Every live cell is written: no zeroing first.
    Destino d{tab, m, n, a.fortran, 0};
    if (!(nativo(a) ? leia_direto(d, f, erros) : leia_convertendo(d, a, f, erros)))
        return false;
    if (d.positivos <= INT32_MAX)
        return true;
    avise(erros, "%sa soma dos valores positivos e %lld graos, acima do limite de %d", prefixo(f).c,
          static_cast<long long>(d.positivos), INT32_MAX);
    return false;
}
