// The serial reader of a configuration: dimensions, triples, comments, its messages.
#include "cli/reader.h"

#include "cli/fast_reader.h"
#include "cli/npy.h"
#include "files/map.h"
#include "files/memory.h"
#include "run/run.h"
#include "step/step.h"
#include "text/report.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::int32_t SENTINELA = -1;
constexpr std::size_t TEXTO_MAX = 40;  // of a bad token, shown in its message
constexpr std::size_t OLHAR_ALEM = 64; // read past that in a number already out of range
constexpr std::int64_t LIMITE = std::int64_t{INT32_MAX} + 1;
// Less text than this is read sooner by one thread than threads can be started.
constexpr std::size_t TEXTO_PARALELO = std::size_t{64} << 10;

struct Leitor {
    std::FILE *entrada;
    std::FILE *erros;
    const char *nome;              // of the input file, null for standard input
    std::int64_t numero;           // of the configuration in a batch, 0 outside one
    std::int64_t linha;            // of the next character
    std::int64_t linha_lida;       // where the last token started
    char texto[TEXTO_MAX * 4 + 8]; // the last token as a message shows it (texto_lido)
    int erro;                      // errno of a failed read
    char onde[sizeof(Escapado) + 48];
    unsigned char cru[TEXTO_MAX]; // the last token's first bytes as read
    std::size_t tam_cru;          // its length (what is past TEXTO_MAX is not kept)
};

// What a message about the input names first: "", "ARQUIVO: ", "configuracao 3: " or
// "ARQUIVO: configuracao 3: ".
int prefixo(const Leitor &l, char *p, std::size_t tam)
{
    const Escapado arquivo = escapado(l.nome != nullptr ? l.nome : "");
    const char *dois_pontos = l.nome != nullptr ? ": " : "";
    if (l.numero == 0)
        return std::snprintf(p, tam, "%s%s", arquivo.c, dois_pontos);
    return std::snprintf(p, tam, "%s%sconfiguracao %lld: ", arquivo.c, dois_pontos,
                         static_cast<long long>(l.numero));
}

// Where the last token started, for a message: "linha 3", or "ARQUIVO: linha 3".
const char *onde(Leitor &l)
{
    const int k = std::max(0, prefixo(l, l.onde, sizeof l.onde));
    const auto usado = std::min(static_cast<std::size_t>(k), sizeof l.onde - 1);
    std::snprintf(l.onde + usado, sizeof l.onde - usado, "linha %lld",
                  static_cast<long long>(l.linha_lida));
    return l.onde;
}

enum class Lido { numero, fim, invalido, grande, falha };

bool eh_espaco(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whitespace and comments: a # where a number could start runs to the end of its line, so
// that a configuration can say what it holds. Returns the first character after them.
int pule_brancos(std::FILE *entrada, std::int64_t &linha)
{
    for (int c = getc_unlocked(entrada);; c = getc_unlocked(entrada)) {
        if (c == '#')
            while (c != '\n' && c != EOF)
                c = getc_unlocked(entrada);
        if (!eh_espaco(c))
            return c;
        linha += c == '\n' ? 1 : 0;
    }
}

int pule_espacos(Leitor &l)
{
    return pule_brancos(l.entrada, l.linha);
}

// Keeps the token's first bytes; they are made printable only for a message (texto_lido).
void guarde(Leitor &l, int c)
{
    if (l.tam_cru < TEXTO_MAX)
        l.cru[l.tam_cru] = static_cast<unsigned char>(c);
    l.tam_cru++;
}

// The last token, printable, for a one-line ASCII message.
const char *texto_lido(Leitor &l)
{
    char *p = l.texto;
    for (std::size_t k = 0; k < l.tam_cru && k < TEXTO_MAX; k++)
        p = escape_byte(p, l.cru[k]);
    if (l.tam_cru > TEXTO_MAX)
        p += std::snprintf(p, 4, "...");
    *p = '\0';
    return l.texto;
}

// The end of the input, or a failure to read it (standard input may be a directory).
Lido lido_no_fim(Leitor &l)
{
    if (std::ferror(l.entrada) == 0)
        return Lido::fim;
    l.erro = errno != 0 ? errno : EIO;
    return Lido::falha;
}

// Reads one whitespace-delimited token: an optional sign and decimal digits, nothing else.
Lido leia_numero(Leitor &l, std::int32_t &v)
{
    int c = pule_espacos(l);
    if (c == EOF)
        return lido_no_fim(l); // told at the line of the last token, not of a trailing newline
    l.linha_lida = l.linha;
    l.tam_cru = 0;
    bool negativo = c == '-';
    bool valido = true;
    std::int64_t valor = 0;
    std::size_t digitos = 0;
    for (bool inicio = true; c != EOF && !eh_espaco(c);
         c = getc_unlocked(l.entrada), inicio = false) {
        guarde(l, c);
        const std::size_t tam = l.tam_cru;
        // A bad token is read no further than its message needs (/dev/zero or a huge token
        // must not keep the reader going); one out of range a little further, in case a
        // character shows that it is not a number at all.
        if (tam > (valido ? TEXTO_MAX + OLHAR_ALEM : TEXTO_MAX) && (!valido || valor > LIMITE))
            break;
        if (inicio && (c == '-' || c == '+'))
            continue;
        if (c < '0' || c > '9') {
            valido = false;
            continue;
        }
        digitos++;
        // Past 2^31 no sign can bring it back into range; stop before it could overflow.
        if (valor <= LIMITE)
            valor = valor * 10 + (c - '0');
    }
    if (c == EOF && lido_no_fim(l) == Lido::falha)
        return Lido::falha;
    if (eh_espaco(c))
        std::ungetc(c, l.entrada);
    if (!valido || digitos == 0)
        return Lido::invalido;
    if (valor > LIMITE)
        return Lido::grande;
    valor = negativo ? -valor : valor;
    if (valor < INT32_MIN || valor > INT32_MAX)
        return Lido::grande;
    v = static_cast<std::int32_t>(valor);
    return Lido::numero;
}

void conte_falha_de_leitura(const char *nome, int erro, std::FILE *erros)
{
    avise(erros, "erro ao ler %s: %s", nome != nullptr ? escapado(nome).c : "a entrada",
          std::strerror(erro));
}

// Says why a number that had to be there is not.
void explique(Leitor &l, Lido r, const char *o_que)
{
    if (r == Lido::fim)
        avise(l.erros, "%s: fim da entrada onde se esperava %s", onde(l), o_que);
    else if (r == Lido::invalido)
        avise(l.erros, "%s: esperava um numero inteiro para %s, encontrou \"%s\"", onde(l), o_que,
              texto_lido(l));
    else if (r == Lido::grande)
        avise(l.erros, "%s: numero fora do intervalo de 32 bits para %s: \"%s\"", onde(l), o_que,
              texto_lido(l));
    else if (r == Lido::falha)
        conte_falha_de_leitura(l.nome, l.erro, l.erros);
}

bool exija(Leitor &l, std::int32_t &v, const char *o_que)
{
    Lido r = leia_numero(l, v);
    explique(l, r, o_que);
    return r == Lido::numero;
}

bool leia_dimensoes(Leitor &l, std::int32_t &m, std::int32_t &n)
{
    if (!exija(l, m, "o numero de linhas") || !exija(l, n, "o numero de colunas"))
        return false;
    if (m >= 1 && m <= DIM_LIMITE && n >= 1 && n <= DIM_LIMITE)
        return true;
    avise(l.erros, "%s: dimensoes invalidas %d x %d: linhas e colunas vao de 1 a %d", onde(l), m, n,
          DIM_LIMITE);
    return false;
}

// The dimensions read, and passed by the caller's check.
bool dimensoes_aceitas(Leitor &l, const Fonte &f, std::int32_t &m, std::int32_t &n)
{
    const bool lidas = leia_dimensoes(l, m, n);
    if (f.ao_ler_dimensoes != nullptr && !f.ao_ler_dimensoes(f.contexto, lidas, m, n))
        return false;
    return lidas;
}

// A board up to DIM_MAX a side stays where it is; a larger one is allocated once, here, when
// the machine has room for it and for the run.
bool reserve_tabuleiro(Leitor &l, Tabuleiro &tab, Memoria &mem, std::int32_t m, std::int32_t n,
                       const Fonte &f)
{
    if (m <= DIM_MAX && n <= DIM_MAX)
        return true;
    const std::size_t bytes = bytes_do_tabuleiro(m, n);
    if (!memoria_basta(mem, f, m, n, l.erros))
        return false;
    if ((f.bytes_max == 0 || bytes <= f.bytes_max) && aloque_tabuleiro(mem, tab, m, n))
        return true;
    avise(l.erros, "memoria insuficiente para um tabuleiro de %d x %d (%zu bytes)", m, n, bytes);
    return false;
}

std::int64_t positivo(std::int32_t v)
{
    return v > 0 ? v : 0;
}

// Stores one listed cell; positivos follows the sum of the positive live cells.
bool guarde_casa(Leitor &l, Tabuleiro tab, std::int32_t m, std::int32_t n,
                 const std::int32_t (&c)[3], std::int64_t &positivos)
{
    auto [i, j, v] = c;
    const bool grande = m > DIM_MAX || n > DIM_MAX;
    if (grande && (i < 0 || i >= m || j < 0 || j >= n)) {
        avise(l.erros, "%s: casa fora do tabuleiro: %d %d %d (linhas de 0 a %d, colunas de 0 a %d)",
              onde(l), i, j, v, m - 1, n - 1);
        return false;
    }
    if (!grande && !(i >= 0 && i < DIM_MAX && j >= 0 && j < DIM_MAX)) {
        avise(l.erros, "%s: casa fora do tabuleiro: %d %d %d (linha e coluna vao de 0 a %d)",
              onde(l), i, j, v, DIM_MAX - 1);
        return false;
    }
    if (i < m && j < n)
        positivos += positivo(v) - positivo(tab[i][j]);
    else
        avise(l.erros, "aviso: %s: casa %d %d %d fora da area de %d x %d; nao tem efeito", onde(l),
              i, j, v, m, n);
    tab[i][j] = v;
    return true;
}

// Returns false on a bad cell. The end of the input after a whole triple also ends the list
// of a single run; in a batch, a stream, it means the configuration was cut and is an error.
bool leia_casas(Leitor &l, Tabuleiro tab, std::int32_t m, std::int32_t n)
{
    std::int64_t positivos = 0;
    for (;;) {
        std::int32_t c[3];
        Lido r = leia_numero(l, c[0]);
        if (r == Lido::fim && l.numero != 0) {
            avise(l.erros, "%s: a entrada terminou no meio da configuracao, sem o marcador -1",
                  onde(l));
            return false;
        }
        if (r == Lido::fim) {
            avise(l.erros, "aviso: %s: a entrada terminou sem o marcador -1; fim da lista",
                  onde(l));
            break;
        }
        if (r == Lido::numero && c[0] == SENTINELA)
            break;
        if (r != Lido::numero) {
            explique(l, r, "a linha de uma casa");
            return false;
        }
        if (!exija(l, c[1], "a coluna da casa") || !exija(l, c[2], "o valor da casa") ||
            !guarde_casa(l, tab, m, n, c, positivos))
            return false;
    }
    if (positivos <= INT32_MAX)
        return true;
    prefixo(l, l.onde, sizeof l.onde);
    avise(l.erros, "%sa soma dos valores positivos e %lld graos, acima do limite de %d", l.onde,
          static_cast<long long>(positivos), INT32_MAX);
    return false;
}

// A large board's cells straight from the file mapped, on threads, when the input is a regular
// file and its text plain; false when they are to be read one character at a time (the board
// zeroed again, and the input still where the dimensions left it: the mapping does not move it).
bool leia_casas_mapeadas(Leitor &l, Tabuleiro tab, std::int32_t m, std::int32_t n)
{
    if (l.numero != 0 || (m <= DIM_MAX && n <= DIM_MAX))
        return false;
    const off_t onde_esta = ftello(l.entrada);
    Mapeado mapa;
    if (onde_esta < 0 || !mapeie(mapa, fileno(l.entrada), onde_esta) || mapa.tam < TEXTO_PARALELO)
        return false;
    if (leia_casas_em_paralelo(mapa.p, mapa.tam, tab, m, n, linhas_de_execucao_padrao()))
        return true;
    zere_matriz(tab, m, n);
    return false;
}

// The program's own text: the dimensions, then the triples up to the -1.
bool leia_texto(Leitor &l, Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n,
                const Fonte &f)
{
    if (!dimensoes_aceitas(l, f, m, n) || !reserve_tabuleiro(l, tab, mem, m, n, f))
        return false;
    if (m <= DIM_MAX && n <= DIM_MAX) // an allocated board comes zeroed
        zere_matriz(tab, m, n);
    return leia_casas_mapeadas(l, tab, m, n) || leia_casas(l, tab, m, n);
}

} // namespace

bool leia_configuracao_inicial(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n,
                               std::FILE *entrada, std::FILE *saida, std::FILE *erros,
                               const char *nome)
{
    mostre_banner(saida);
    Fonte f{entrada, nome, 1, 0, 0, 0, nullptr};
    return leia_configuracao(tab, mem, m, n, f, erros);
}

bool leia_configuracao(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n, Fonte &f,
                       std::FILE *erros)
{
    // Where the input's format is told from its first bytes: numpy's magic string starts with
    // a byte no text configuration can start with.
    const int primeiro = getc_unlocked(f.entrada);
    if (primeiro == PRIMEIRO_BYTE_NPY)
        return leia_npy(tab, mem, m, n, f, erros);
    if (primeiro != EOF)
        std::ungetc(primeiro, f.entrada);
    Leitor l{f.entrada, erros, f.nome, f.numero, f.linha, f.linha, {}, 0, {}, {}, 0};
    const bool ok = leia_texto(l, tab, mem, m, n, f);
    f.linha = l.linha;
    return ok;
}

namespace {
constexpr char BANNER[] = "Simulador de monte de areia\n";
} // namespace

bool leia_dimensoes_sozinhas(std::int32_t &m, std::int32_t &n, Fonte &f, std::FILE *erros)
{
    Leitor l{f.entrada, erros, f.nome, f.numero, f.linha, f.linha, {}, 0, {}, {}, 0};
    bool ok = dimensoes_aceitas(l, f, m, n);
    std::int32_t v = 0;
    const Lido r = ok ? leia_numero(l, v) : Lido::numero;
    if (ok && r == Lido::fim)
        avise(l.erros, "aviso: %s: a entrada terminou sem o marcador -1; fim da lista", onde(l));
    else if (ok && r == Lido::falha) {
        explique(l, r, "o marcador -1");
        ok = false;
    } else if (ok && (r != Lido::numero || v != SENTINELA)) {
        avise(l.erros,
              "%s: com --identidade a entrada so traz as dimensoes e o -1; encontrou \"%s\"",
              onde(l), texto_lido(l));
        ok = false;
    }
    f.linha = l.linha;
    return ok;
}

namespace {

// AREIA_MEMORIA: bytes, or K, M, G or T of 1024s of them; false when it is not such a size.
bool tamanho_dado(const char *texto, std::int64_t &bytes)
{
    char *fim = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(texto, &fim, 10);
    const char *unidades = "KMGT";
    const char *u = *fim != '\0' ? std::strchr(unidades, *fim) : nullptr;
    const int deslocamento = u != nullptr ? 10 * static_cast<int>(u - unidades + 1) : 0;
    const bool valido = fim != texto && *texto >= '0' && *texto <= '9' && errno == 0 &&
                        (*fim == '\0' || (u != nullptr && fim[1] == '\0'));
    if (!valido || v > (static_cast<unsigned long long>(INT64_MAX) >> deslocamento))
        return false;
    bytes = static_cast<std::int64_t>(v << deslocamento);
    return true;
}

// What the machine can give: AREIA_MEMORIA when set, else what it says (read under
// AREIA_RAIZ_DO_SISTEMA, which the tests point at files of their own). -1: unknown; -2: bad.
std::int64_t memoria_da_maquina(std::FILE *erros)
{
    const char *dado = std::getenv("AREIA_MEMORIA");
    std::int64_t bytes = -1;
    if (dado == nullptr) {
        const char *raiz = std::getenv("AREIA_RAIZ_DO_SISTEMA");
        return memoria_disponivel(raiz != nullptr ? raiz : "");
    }
    if (tamanho_dado(dado, bytes))
        return bytes;
    avise(erros, "AREIA_MEMORIA=\"%s\" nao e um tamanho: esperava bytes, ou K, M, G ou T deles",
          escapado(dado).c);
    return -2;
}

} // namespace

bool memoria_basta(const Memoria &mem, const Fonte &f, std::int32_t m, std::int32_t n,
                   std::FILE *erros)
{
    const std::size_t tabuleiro = bytes_do_tabuleiro(m, n);
    const std::size_t bytes = (mem.bytes >= tabuleiro ? 0 : tabuleiro) +
                              (f.corrida != nullptr ? bytes_a_reservar(*f.corrida, m, n) : 0);
    if ((m <= DIM_MAX && n <= DIM_MAX) || bytes == 0)
        return true;
    const std::int64_t tem = memoria_da_maquina(erros);
    if (tem == -1 || (tem >= 0 && bytes <= static_cast<std::uint64_t>(tem)))
        return true;
    if (tem >= 0)
        avise(erros,
              "memoria insuficiente para um tabuleiro de %d x %d: a execucao precisa de %zu bytes "
              "e a maquina tem %lld disponiveis",
              m, n, bytes, static_cast<long long>(tem));
    return false;
}

void mostre_banner(std::FILE *saida)
{
    std::fputs(BANNER, saida);
}

void mostre_banner(Console &con)
{
    copie(con, BANNER, sizeof BANNER - 1);
}

bool fonte_no_fim(Fonte &f, std::FILE *erros)
{
    const int c = pule_brancos(f.entrada, f.linha);
    if (c != EOF) {
        std::ungetc(c, f.entrada);
        return false;
    }
    f.erro = std::ferror(f.entrada) != 0 ? (errno != 0 ? errno : EIO) : 0;
    if (f.erro != 0)
        conte_falha_de_leitura(f.nome, f.erro, erros);
    return true;
}
