// The large board's listed cells read from mapped text in pieces on threads.
#include "cli/fast_reader.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

constexpr std::int32_t PEDACOS_MAX = 64;
// A cell's place in the order of the listing: row, then column (a side is under 2^16).
constexpr std::uint64_t ALEM = std::uint64_t{1} << 32; // past every cell

std::uint64_t chave(std::int64_t i, std::int64_t j)
{
    return static_cast<std::uint64_t>(i) << 16 | static_cast<std::uint64_t>(j);
}

// How a piece ended: at its end after whole triples, at the -1, or at anything else (trio: not
// ended, a triple read).
enum class Fim { limpo, sentinela, estranho, trio };

struct Pedaco {
    const char *ini;
    const char *fim;  // just past a newline, or the end of the text
    std::uint64_t de; // the cells it may write: [de, ate), so that no two pieces share one
    std::uint64_t ate;
    std::int64_t positivos;
    std::int64_t escritas;
    Fim como;
};

bool eh_branco(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Whitespace and comments (a # where a number could start runs to the end of its line).
const char *pule(const char *c, const char *fim)
{
    while (c < fim) {
        if (*c == '#') {
            const void *nl = std::memchr(c, '\n', static_cast<std::size_t>(fim - c));
            c = nl != nullptr ? static_cast<const char *>(nl) : fim;
        } else if (!eh_branco(*c)) {
            return c;
        }
        c++;
    }
    return fim;
}

// One token, an optional minus and 1 to 10 digits in 32 bits, ended by whitespace or the text's
// end; false on anything else (a plus sign, more digits, a letter: left to the serial reader).
bool numero_simples(const char *&c, const char *fim, std::int64_t &v)
{
    const char *p = c;
    const bool negativo = p < fim && *p == '-';
    p += negativo ? 1 : 0;
    const char *digitos = p;
    std::int64_t valor = 0;
    while (p < fim && p - digitos < 11 && *p >= '0' && *p <= '9')
        valor = valor * 10 + (*p++ - '0');
    const auto k = p - digitos;
    if (k == 0 || k > 10 || (p < fim && !eh_branco(*p)))
        return false;
    v = negativo ? -valor : valor;
    c = p;
    return v >= INT32_MIN && v <= INT32_MAX;
}

std::uint64_t palavra(const char *p)
{
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

// The digits that open eight bytes (the first byte the first digit), 0 to 8 of them, and their
// value: eight at a time, with no branch on each.
int digitos_na_palavra(std::uint64_t w, std::uint64_t &valor)
{
    const std::uint64_t x = w - 0x3030303030303030U; // a borrow only past the first non-digit
    const std::uint64_t fora = (x | (x + 0x7676767676767676U)) & 0x8080808080808080U;
    const int k = fora == 0 ? 8 : std::countr_zero(fora) / 8;
    if (k == 0)
        return 0;
    std::uint64_t d = x << (8 * (8 - k)); // the digits at the top, zeros before them
    d = (d * (10 * 256 + 1)) >> 8;        // pairs of digits, in every other byte
    d = ((d & 0x00FF00FF00FF00FFU) * (100 * 65536 + 1)) >> 16; // fours
    valor = ((d & 0x0000FFFF0000FFFFU) * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
    return k;
}

// A sign and 1 to 10 digits in 32 bits at p, where at least 16 bytes are left; p then past
// them (whatever follows).
bool digitos(const char *&p, std::int64_t &v)
{
    const bool negativo = *p == '-';
    const char *q = p + (negativo ? 1 : 0);
    std::uint64_t valor = 0;
    int k = digitos_na_palavra(palavra(q), valor);
    if (k == 8) {
        std::uint64_t resto = 0;
        const int mais = digitos_na_palavra(palavra(q + 8), resto);
        if (mais > 2)
            return false;
        valor = valor * (mais == 0 ? 1 : mais == 1 ? 10 : 100) + resto;
        k += mais;
    }
    const auto com_sinal = static_cast<std::int64_t>(valor);
    v = negativo ? -com_sinal : com_sinal;
    p = q + k;
    return k > 0 && (k < 10 || (v >= INT32_MIN && v <= INT32_MAX));
}

// As numero_simples, eight digits at a time where at least 16 bytes are left.
bool numero(const char *&c, const char *fim, std::int64_t &v)
{
    if (fim - c < 16)
        return numero_simples(c, fim, v);
    const char *p = c;
    if (!digitos(p, v) || !eh_branco(*p))
        return false;
    c = p;
    return true;
}

// The next token, after whitespace; false at the end or on a token that is not plain.
bool proximo(const char *&c, const char *fim, std::int64_t &v)
{
    c = pule(c, fim);
    return c < fim && numero(c, fim, v);
}

struct Trio {
    std::int64_t i, j, v;
};

// A triple, its tokens in any whitespace; false on anything else.
bool trio_qualquer(const char *&c, const char *fim, Trio &t)
{
    return proximo(c, fim, t.i) && (t.i == -1 || (proximo(c, fim, t.j) && proximo(c, fim, t.v)));
}

// The line that nearly every triple is, "i j v\n", read with no call per character; false,
// c unmoved, on any other.
bool trio_comum(const char *&c, const char *fim, Trio &t)
{
    constexpr std::ptrdiff_t LINHA_MAX = 3 * 12 + 16; // three tokens, and the last word read
    const char *p = c;
    if (fim - p < LINHA_MAX || !digitos(p, t.i) || *p++ != ' ' || !digitos(p, t.j) || *p++ != ' ' ||
        !digitos(p, t.v) || *p++ != '\n')
        return false;
    c = p;
    return true;
}

// A triple inside the board, or the -1 (i == -1).
Fim leia_trio(const char *&c, const char *fim, std::int32_t m, std::int32_t n, Trio &t)
{
    if (!trio_comum(c, fim, t) && !trio_qualquer(c, fim, t))
        return Fim::estranho;
    if (t.i == -1)
        return Fim::sentinela;
    const bool dentro = t.i >= 0 && t.i < m && t.j >= 0 && t.j < n;
    return dentro ? Fim::trio : Fim::estranho;
}

// The next triple of a piece (trio), when it names a cell at or past `proxima` inside the
// piece's range; how the piece ends otherwise.
Fim proximo_trio(const char *&c, const Pedaco &p, std::uint64_t proxima, std::int32_t m,
                 std::int32_t n, Trio &t)
{
    c = pule(c, p.fim);
    if (c == p.fim)
        return Fim::limpo;
    const Fim como = leia_trio(c, p.fim, m, n, t);
    const std::uint64_t k = chave(t.i, t.j);
    if (como != Fim::trio)
        return como;
    return k >= proxima && k < p.ate ? Fim::trio : Fim::estranho;
}

// The start of the line that a listing row by row most likely has next: "i j " for the cell
// (i, j) after the last one, in the canonical digits, with no call per character. A line
// that opens with exactly these bytes is read with its value alone; any other, as before.
struct Previsto {
    char texto[16];   // "i j ", zeros after it
    std::int32_t tam; // of "i j ", 0 when nothing is foreseen
    std::int64_t i, j;
    std::uint64_t palavra[2]; // texto in words, as palavra() reads the text
    std::uint64_t mascara[2]; // the bytes of "i j " in them
};

// The decimal digits of v (0 to 65535) at d; returns how many.
std::int32_t escreva_digitos(std::int64_t v, char *d)
{
    char inv[8];
    std::int32_t k = 0;
    do {
        inv[k++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (std::int32_t q = 0; q < k; q++)
        d[q] = inv[k - 1 - q];
    return k;
}

void arme(Previsto &f)
{
    for (std::int32_t q = 0; q < 2; q++) {
        f.palavra[q] = palavra(f.texto + std::ptrdiff_t{8} * q);
        const std::int32_t bytes = std::clamp(f.tam - 8 * q, 0, 8);
        // palavra() puts the first byte lowest on either order.
        f.mascara[q] = bytes == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
    }
}

// The cell after (i, j) in the row, when it is on the board.
void preveja(Previsto &f, std::int64_t i, std::int64_t j, std::int32_t n)
{
    f.tam = 0;
    if (j + 1 >= n)
        return;
    std::memset(f.texto, 0, sizeof f.texto);
    std::int32_t k = escreva_digitos(i, f.texto);
    f.texto[k++] = ' ';
    k += escreva_digitos(j + 1, f.texto + k);
    f.texto[k++] = ' ';
    f.tam = k;
    f.i = i;
    f.j = j + 1;
    arme(f);
}

// The cell after the one foreseen: its column's last digits counted up in the text, or the
// text written again where the digits grow (or the row ends).
void avance(Previsto &f, std::int32_t n)
{
    std::int32_t q = f.tam - 2;
    while (q >= 0 && f.texto[q] == '9') {
        f.texto[q] = '0';
        q--;
    }
    if (q < 0 || f.texto[q] == ' ' || f.j + 1 >= n) {
        preveja(f, f.i, f.j, n);
        return;
    }
    f.texto[q]++;
    f.j++;
    arme(f);
}

// The foreseen triple at c, "i j v\n" with the foreseen "i j ", where 32 bytes are left and
// the cell is in the piece's range.
bool trio_previsto(const char *&c, const Pedaco &pedaco, const Previsto &f, Trio &t)
{
    if (f.tam == 0 || pedaco.fim - c < 32 || chave(f.i, f.j) >= pedaco.ate)
        return false;
    const std::uint64_t dif = ((palavra(c) ^ f.palavra[0]) & f.mascara[0]) |
                              ((palavra(c + 8) ^ f.palavra[1]) & f.mascara[1]);
    const char *p = c + f.tam;
    if (dif != 0 || !digitos(p, t.v) || *p != '\n')
        return false;
    t.i = f.i;
    t.j = f.j;
    c = p + 1;
    return true;
}

// The cells of one piece, written only while they follow one another inside its range.
void leia_pedaco(Pedaco &p, Tabuleiro tab, std::int32_t m, std::int32_t n)
{
    const char *c = p.ini;
    std::uint64_t proxima = p.de; // the least cell the next triple may name
    std::int64_t positivos = 0;
    std::int64_t escritas = 0;
    Trio t{};
    Previsto f{};
    Fim como = Fim::limpo;
    while (true) {
        // The foreseen cell is the one after the last (proxima), inside the board.
        if (trio_previsto(c, p, f, t)) {
            avance(f, n);
        } else if ((como = proximo_trio(c, p, proxima, m, n, t)) == Fim::trio) {
            preveja(f, t.i, t.j, n);
        } else {
            break;
        }
        tab[t.i][t.j] = static_cast<std::int32_t>(t.v);
        positivos += std::max<std::int64_t>(t.v, 0);
        escritas++;
        proxima = chave(t.i, t.j) + 1;
    }
    p.como = como;
    p.positivos = positivos;
    p.escritas = escritas;
}

// Where a piece must start: just past the first newline at or after p.
const char *inicio_de_linha(const char *p, const char *ini, const char *fim)
{
    if (p <= ini || p[-1] == '\n')
        return p;
    const void *nl = std::memchr(p, '\n', static_cast<std::size_t>(fim - p));
    return nl != nullptr ? static_cast<const char *>(nl) + 1 : fim;
}

// The first cell a piece names: its range starts there (ALEM when it starts with no plain triple).
std::uint64_t primeira_casa(const Pedaco &p, std::int32_t m, std::int32_t n)
{
    const char *c = pule(p.ini, p.fim);
    Trio t{};
    return c < p.fim && leia_trio(c, p.fim, m, n, t) == Fim::trio ? chave(t.i, t.j) : ALEM;
}

// Line-aligned pieces with ranges that no two share: each ends below the start of every later one.
void corte(Pedaco *v, std::size_t partes, const char *texto, std::size_t tam, std::int32_t m,
           std::int32_t n)
{
    const char *fim = texto + tam;
    for (std::size_t k = 0; k < partes; k++) {
        const std::size_t nominal = tam / partes * k;
        v[k] = Pedaco{inicio_de_linha(texto + nominal, texto, fim), fim, 0, ALEM, 0, 0, Fim::limpo};
        if (k > 0) {
            v[k - 1].fim = v[k].ini;
            v[k].de = primeira_casa(v[k], m, n);
        }
    }
    for (std::size_t k = partes - 1; k > 0; k--)
        v[k - 1].ate = std::min(v[k].de, v[k].ate);
}

// Whole triples up to the -1, and nothing written past it; the sum within bounds.
bool tudo_simples(const Pedaco *v, std::size_t partes)
{
    std::int64_t positivos = 0;
    std::size_t k = 0;
    for (; k < partes && v[k].como == Fim::limpo; k++)
        positivos += v[k].positivos;
    if (k == partes || v[k].como != Fim::sentinela)
        return false;
    positivos += v[k].positivos;
    for (k++; k < partes; k++)
        if (v[k].escritas != 0)
            return false;
    return positivos <= INT32_MAX;
}

} // namespace

bool leia_casas_em_paralelo(const char *texto, std::size_t tam, Tabuleiro tab, std::int32_t m,
                            std::int32_t n, std::int32_t linhas)
{
    const auto partes = static_cast<std::size_t>(std::clamp(linhas, 1, PEDACOS_MAX));
    Pedaco pedacos[PEDACOS_MAX]{};
    corte(pedacos, partes, texto, tam, m, n);
    std::thread equipe[PEDACOS_MAX];
    for (std::size_t k = 1; k < partes; k++) {
        try {
            equipe[k] = std::thread(leia_pedaco, std::ref(pedacos[k]), tab, m, n);
        } catch (const std::system_error &) {
            leia_pedaco(pedacos[k], tab, m, n); // no thread to be had: this one reads it
        }
    }
    leia_pedaco(pedacos[0], tab, m, n);
    for (std::thread &t : equipe)
        if (t.joinable())
            t.join();
    return tudo_simples(pedacos, partes);
}
