// The command line parsed into a run's options, with its usage errors and help.
#include "cli/options.h"

#include "board/board.h"
#include "frames/frames.h"
#include "step/pool.h"
#include "text/report.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <initializer_list>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#ifndef AREIA_VERSAO
// The build may define this instead. It has to be a quoted string literal, because mostre_versao
// joins it to its neighbours at compile time.
#define AREIA_VERSAO "desconhecida"
#endif

namespace {

// The leading colon makes getopt return ':' for a missing value and '?' for an unknown option,
// which explique_opcao_ruim tells apart. A letter followed by a colon takes a value, and must
// agree with its required_argument entry in LONGAS.
constexpr const char *CURTAS = ":d:a:rsl:e:f:z:g:jLb:G:chV";
// Long options with no short form.
constexpr int ATRASO = 256;
// These codes start above 255 so that none can equal a short option's letter. They also serve as
// indices into Vistas, so they should stay small and dense.
constexpr int DESDE = 257;
constexpr int PRIMEIRO = 258;
constexpr int IDENTIDADE = 259;
constexpr int ONDE = 260;
constexpr int SEMENTE = 261;
constexpr int AVALANCHES = 262;
constexpr int PARTE = 263;
constexpr int ESTAVEL = 264;
constexpr int SALVE = 265;
// This must remain the largest code: Vistas has JANELA + 1 places, and a code above it would be
// written past the end of the array by leia_opcoes.
constexpr int JANELA = 266;

// The entry with the null name ends the table for getopt_long and for the loops in nome_longo and
// explique_longa. Aliases such as versao and version share one code, so a prefix of both is not
// ambiguous. Where two names share a code, messages use the first one listed.
constexpr option LONGAS[] = {
    {"diretorio", required_argument, nullptr, 'd'},
    {"a-cada", required_argument, nullptr, 'a'},
    {"desde", required_argument, nullptr, DESDE},
    {"resumo", no_argument, nullptr, 'r'},
    {"sem-quadros", no_argument, nullptr, 's'},
    {"limite", required_argument, nullptr, 'l'},
    {"escala", required_argument, nullptr, 'e'},
    {"formato", required_argument, nullptr, 'f'},
    {"ampliacao", required_argument, nullptr, 'z'},
    {"animacao", required_argument, nullptr, 'g'},
    {"atraso", required_argument, nullptr, ATRASO},
    {"json", no_argument, nullptr, 'j'},
    {"lote", no_argument, nullptr, 'L'},
    {"primeiro", required_argument, nullptr, PRIMEIRO},
    {"parte", required_argument, nullptr, PARTE},
    {"borda", required_argument, nullptr, 'b'},
    {"identidade", no_argument, nullptr, IDENTIDADE},
    {"gotas", required_argument, nullptr, 'G'},
    {"onde", required_argument, nullptr, ONDE},
    {"semente", required_argument, nullptr, SEMENTE},
    {"avalanches", no_argument, nullptr, AVALANCHES},
    {"ciclo", no_argument, nullptr, 'c'},
    {"estavel", no_argument, nullptr, ESTAVEL},
    {"salve", required_argument, nullptr, SALVE},
    {"janela", required_argument, nullptr, JANELA},
    {"ajuda", no_argument, nullptr, 'h'},
    {"help", no_argument, nullptr, 'h'},
    {"versao", no_argument, nullptr, 'V'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// As strict as the configuration's numbers: an optional sign and decimal digits, in range,
// from texto up to fim (leading zeros of any length).
bool leia_inteiro(const char *texto, const char *fim, std::int32_t menor, std::int32_t &v)
{
    // The sign is skipped only if there is a character to look at, so an empty range is never
    // read.
    const char *p = texto + (texto < fim && (*texto == '+' || *texto == '-') ? 1 : 0);
    // Refuses both the empty text and a sign standing alone.
    if (p == fim)
        return false;
    // Before each step valor is at most INT32_MAX, so ten times it plus a digit fits easily in 64
    // bits. Leading zeros keep it at 0, which is why their number does not matter.
    std::int64_t valor = 0;
    for (; p < fim && *p >= '0' && *p <= '9'; p++) {
        valor = valor * 10 + (*p - '0');
        // The magnitude is bounded before the sign is applied, so 2147483648 is refused with
        // either sign.
        if (valor > INT32_MAX)
            return false;
    }
    // The loop stops at the first character that is not a digit, so "12x", " 5" and "1 " all end
    // up here.
    if (p != fim)
        return false;
    // The range is known not to be empty by now, so the first character can be read again. "-0"
    // becomes 0 and passes a lower bound of 0.
    if (*texto == '-')
        valor = -valor;
    if (valor < menor)
        return false;
    // v is written only on success, so a refused number leaves the caller's value as it was.
    v = static_cast<std::int32_t>(valor);
    return true;
}

bool leia_inteiro(const char *texto, std::int32_t menor, std::int32_t &v)
{
    // The whole string is the number, up to its terminator.
    return leia_inteiro(texto, texto + std::strlen(texto), menor, v);
}

bool leia_numero_da_opcao(const char *nome, const char *texto, std::int32_t menor,
                          std::int32_t maior, std::int32_t &v, std::FILE *erros)
{
    // The lower bound is checked inside leia_inteiro and the upper one after v is stored. With a
    // maximum of 65535, the text "70000" leaves 70000 in v and still returns false, so callers
    // must not use v after a failure.
    if (leia_inteiro(texto, menor, v) && v <= maior)
        return true;
    avise(erros, "valor invalido para %s: \"%s\" (um inteiro de %d a %d)", nome, escapado(texto).c,
          menor, maior);
    return false;
}

// "I,J": a row and a column, each from 0 to DIM_LIMITE - 1; whether they lie on the board is
// known only once it is read.
bool leia_onde(const char *texto, Opcoes &op, std::FILE *erros)
{
    // The first comma splits the text. The row is parsed in place up to it and the column from
    // just after it to the end, so "1,2,3" fails because the second comma is not a digit.
    const char *virgula = std::strchr(texto, ',');
    std::int32_t i = -1;
    std::int32_t j = -1;
    if (virgula != nullptr && leia_inteiro(texto, virgula, 0, i) &&
        leia_inteiro(virgula + 1, 0, j) && i < DIM_LIMITE && j < DIM_LIMITE) {
        // Both coordinates are stored together, once both have passed, so op never holds half a
        // cell. combinacao_das_gotas reads onde_i >= 0 as the sign that --onde was given.
        op.onde_i = i;
        op.onde_j = j;
        return true;
    }
    avise(erros, "valor invalido para --onde: \"%s\" (linha,coluna: dois inteiros de 0 a %d)",
          escapado(texto).c, DIM_LIMITE - 1);
    return false;
}

// Up to quantos comma-separated integers of at least 0; false when texto is not that.
bool leia_lista(const char *texto, std::int32_t (&v)[4], int quantos)
{
    // The fields are cut by writing terminators over the commas, so the work is done on a copy and
    // argv stays intact for the error message.
    char copia[64];
    const std::size_t tam = std::strlen(texto);
    // Text of 64 characters or more is refused before copying, so the terminator always has room.
    if (tam >= sizeof copia)
        return false;
    std::memcpy(copia, texto, tam + 1);
    char *p = copia;
    for (int k = 0; k < quantos; k++) {
        char *virgula = std::strchr(p, ',');
        // The last field must have no comma after it and each earlier one must have one, so
        // exactly quantos fields pass. For four, "1,2,3" fails at k = 2 and "1,2,3,4,5" at k = 3.
        if ((virgula == nullptr) != (k == quantos - 1))
            return false;
        if (virgula != nullptr)
            *virgula = '\0';
        // Fields already read stay in v when a later one fails, so the array means something only
        // after a true result.
        if (!leia_inteiro(p, 0, v[k]))
            return false;
        if (virgula != nullptr)
            p = virgula + 1;
    }
    return true;
}

// "I,J,ALT,LARG": the window's top-left cell and its size, inside the largest board; whether it
// lies on the board read is known only once it is read.
bool leia_janela(const char *texto, Opcoes &op, std::FILE *erros)
{
    std::int32_t v[4] = {};
    // The far edges are tested by subtracting the size from the limit, not by adding it to the
    // corner, because a sum of two large integers could overflow. A size above DIM_LIMITE makes
    // the right side negative, which no corner of 0 or more satisfies.
    if (leia_lista(texto, v, 4) && v[2] >= 1 && v[3] >= 1 && v[0] <= DIM_LIMITE - v[2] &&
        v[1] <= DIM_LIMITE - v[3]) {
        // The box is kept as half-open ranges, rows first: "2,3,4,5" gives rows 2 to 6 and columns
        // 3 to 8, with 6 and 8 just outside the window.
        op.janela = Caixa{v[0], v[0] + v[2], v[1], v[1] + v[3]};
        return true;
    }
    avise(erros,
          "valor invalido para --janela: \"%s\" (linha,coluna,altura,largura: altura e largura "
          "de 1 a %d, a janela dentro de %d x %d)",
          escapado(texto).c, DIM_LIMITE, DIM_LIMITE, DIM_LIMITE);
    return false;
}

bool leia_salve(const char *texto, const char *&salve, std::FILE *erros)
{
    if (*texto == '\0') {
        avise(erros, "o nome do arquivo de --salve nao pode ser vazio");
        return false;
    }
    // The pointer itself is kept, not a copy of the text. It points into argv, which must
    // therefore outlive op; the same goes for the directory, the animation and the input file.
    salve = texto;
    return true;
}

// Decimal digits, 0 to 2^64 - 1.
bool leia_semente(const char *texto, Opcoes &op, std::FILE *erros)
{
    // Only a plus sign is skipped. A minus sign reaches the loop and fails there as a character
    // that is not a digit.
    const char *p = texto + (*texto == '+' ? 1 : 0);
    std::uint64_t v = 0;
    // Empty text and a lone "+" have no digits and are refused from the start.
    bool certo = *p != '\0';
    for (; certo && *p != '\0'; p++) {
        const auto d = static_cast<std::uint64_t>(*p - '0');
        // The division tests v * 10 + d <= UINT64_MAX without computing a value that could wrap.
        // With v = 1844674407370955161, a next digit of 5 gives exactly the maximum and passes,
        // while 6 lowers the quotient by one and is refused.
        certo = *p >= '0' && *p <= '9' && v <= (UINT64_MAX - d) / 10;
        // This may wrap when the character was just refused, which does no harm: the arithmetic is
        // unsigned, the loop ends and v is dropped.
        v = v * 10 + d;
    }
    if (certo) {
        op.semente = v;
        // A flag is needed beside the value because 0 is a valid seed and cannot stand for "not
        // given".
        op.sorteadas = true;
        return true;
    }
    avise(erros, "valor invalido para --semente: \"%s\" (um inteiro de 0 a %llu)",
          escapado(texto).c, static_cast<unsigned long long>(UINT64_MAX));
    return false;
}

// "K/N": the part K of N, 1 <= K <= N.
bool leia_parte(const char *texto, Opcoes &op, std::FILE *erros)
{
    const char *barra = std::strchr(texto, '/');
    char k[16] = "";
    // Without a slash the length is 0, and the tests on barra below keep it from being used as a
    // pointer.
    const auto tam = barra != nullptr ? static_cast<std::size_t>(barra - texto) : 0;
    // K is copied out as a string of its own, at most 15 characters long. N needs no copy, since
    // it runs to the end of the text.
    if (barra != nullptr && tam < sizeof k) {
        std::memcpy(k, texto, tam);
        k[tam] = '\0';
    }
    std::int32_t parte = 0;
    std::int32_t partes = 0;
    // The tests go from left to right, so barra + 1 is formed only when there is a slash. "2/5"
    // passes; "0/5", "6/5" and "2/" do not.
    if (barra != nullptr && tam < sizeof k && leia_inteiro(k, 1, parte) &&
        leia_inteiro(barra + 1, 1, partes) && parte <= partes) {
        op.parte = parte;
        op.partes = partes;
        return true;
    }
    avise(erros, "valor invalido para --parte: \"%s\" (K/N: a parte K de N, 1 <= K <= N <= %d)",
          escapado(texto).c, INT32_MAX);
    return false;
}

// The place of texto among nomes, or -1.
int posicao(const char *texto, std::initializer_list<const char *> nomes)
{
    int k = 0;
    for (const char *nome : nomes) {
        // The match is exact and case counts: neither "PNG" nor "pn" finds "png".
        if (std::strcmp(texto, nome) == 0)
            return k;
        k++;
    }
    return -1;
}

// The names in the order of the enumerators.
bool leia_escala(const char *texto, TipoEscala &e, std::FILE *erros)
{
    // The index is cast straight to TipoEscala, so reordering the enumerators without reordering
    // this list would silently choose another scale.
    const int k = posicao(texto, {"media", "graos", "cores"});
    if (k >= 0)
        e = static_cast<TipoEscala>(k);
    else
        avise(erros, "escala desconhecida: \"%s\" (media, graos ou cores)", escapado(texto).c);
    return k >= 0;
}

bool leia_formato(const char *texto, Formato &f, std::FILE *erros)
{
    // As in leia_escala, the place in the list becomes the enumerator. On an unknown name f keeps
    // its value.
    const int k = posicao(texto, {"pgm", "png"});
    if (k >= 0)
        f = static_cast<Formato>(k);
    else
        avise(erros, "formato desconhecido: \"%s\" (pgm ou png)", escapado(texto).c);
    return k >= 0;
}

bool leia_borda(const char *texto, Opcoes &op, std::FILE *erros)
{
    const int k = posicao(texto, {"fechada", "aberta"});
    if (k >= 0) {
        op.borda = static_cast<Borda>(k);
        // Records that the border was chosen explicitly, so that aplique_borda_da_identidade does
        // not replace it.
        op.borda_pedida = true;
    } else
        avise(erros, "borda desconhecida: \"%s\" (fechada ou aberta)", escapado(texto).c);
    return k >= 0;
}

bool leia_animacao(const char *texto, const char *&animacao, std::FILE *erros)
{
#ifndef AREIA_GIF
    (void)texto;
    (void)animacao;
    // Without AREIA_GIF each -g is refused while the options are being read, whatever its value,
    // so a run never starts with an animation it could not write.
    avise(erros, "esta versao foi compilada sem GIF: instale libgif-dev (giflib) e compile de "
                 "novo");
    return false;
#else
    if (*texto == '\0') {
        avise(erros, "o nome da animacao nao pode ser vazio");
        return false;
    }
    animacao = texto;
    return true;
#endif
}

// Where the grains fall needs grains; the avalanches' lines stand alone on standard output.
bool combinacao_das_gotas(const Opcoes &op, std::FILE *erros)
{
    const bool onde = op.onde_i >= 0;
    // This comes before the test for -G, so giving both options is reported as a conflict even
    // when -G is missing too.
    if (onde && op.sorteadas) {
        avise(erros, "as opcoes --onde e --semente nao combinam (as gotas caem numa casa so ou "
                     "em casas sorteadas)");
        return false;
    }
    // Only one option is named in the message, the first in this order that was given.
    const char *sem_gotas = op.avalanches  ? "--avalanches"
                            : onde         ? "--onde"
                            : op.sorteadas ? "--semente"
                                           : nullptr;
    // A negative gotas means that -G was not given. Zero cannot play that part, because -G 0 is a
    // request of its own.
    if (sem_gotas != nullptr && op.gotas < 0) {
        avise(erros, "a opcao %s exige -G (--gotas)", sem_gotas);
        return false;
    }
    const char *outra = !op.avalanches ? nullptr
                        : op.json      ? "--json"
                        : op.ciclo     ? "--ciclo"
                        : op.lote      ? "--lote"
                                       : nullptr;
    if (outra != nullptr) {
        avise(erros, "a opcao --avalanches nao combina com %s (a saida so tem as linhas das gotas)",
              outra);
        return false;
    }
    return true;
}

// What the border allows: the identity exists on the open border only. (Options that make no
// sense on the open border, where every pile settles, are refused here too.)
bool borda_combina(const Opcoes &op, std::FILE *erros)
{
    // leia_opcoes has already opened the border for an --identidade without -b, so what is refused
    // here is --identidade together with -b fechada.
    if (op.identidade && op.borda != Borda::aberta) {
        avise(erros, "a opcao --identidade exige a borda aberta (-b aberta)");
        return false;
    }
    // -G 0 goes on until a grain after which the pile never settles. On the open border there is
    // no such grain, so that end would not come.
    if (op.gotas == 0 && op.borda == Borda::aberta) {
        avise(erros, "a opcao -G 0 nao combina com a borda aberta (toda gota assenta)");
        return false;
    }
    if (op.ciclo && op.borda == Borda::aberta) {
        avise(erros, "a opcao --ciclo nao combina com a borda aberta (todo monte assenta)");
        return false;
    }
    return true;
}

// The options seen, by their getopt code.
using Vistas = bool[JANELA + 1];

// The stable pile has no instants: none to stop at, show, feed between or repeat.
bool combinacao_do_estavel(const Opcoes &op, const Vistas &vistas, std::FILE *erros)
{
    if (!op.estavel)
        return true;
    const bool a_cada = vistas[int{'a'}] && op.a_cada != 0; // -a 0 is what it shows anyway
    // The first conflict found is the one reported. vistas is consulted because a value equal to
    // the default would not show in op that the user typed the option.
    const char *outra = vistas[int{'l'}]   ? "--limite"
                        : vistas[DESDE]    ? "--desde"
                        : a_cada           ? "--a-cada"
                        : vistas[int{'G'}] ? "--gotas"
                        : op.ciclo         ? "--ciclo"
                                           : nullptr;
    if (outra == nullptr)
        return true;
    avise(erros, "a opcao --estavel nao combina com %s (o estado estavel nao tem instantes)",
          outra);
    return false;
}

bool vista(const Vistas &vistas, int c)
{
    return vistas[c];
}

// The long name of an option, by its getopt code.
const char *nome_longo(int c)
{
    const option *o = LONGAS;
    // Stops at the null entry when no option has the code, and the result is then "?".
    while (o->name != nullptr && o->val != c)
        o++;
    return o->name != nullptr ? o->name : "?";
}

// No option is given to be silently dropped: a batch draws no picture, a delay needs a GIF,
// and a PGM has no colour.
bool combinacao_valida(const Opcoes &op, const Vistas &vistas, std::FILE *erros)
{
    // The groups are joined by short circuit, so the first one to refuse prints its message and
    // the others stay silent: one usage error, one explanation.
    if (!borda_combina(op, erros) || !combinacao_das_gotas(op, erros) ||
        !combinacao_do_estavel(op, vistas, erros))
        return false;
    for (const int c :
         {int{'d'}, int{'a'}, DESDE, int{'e'}, int{'f'}, int{'z'}, int{'g'}, JANELA}) {
        // What counts is that the option was typed, not its value: --lote with -z 1 is refused
        // even if 1 is what the frames would have had anyway.
        if (op.lote && vistas[c]) {
            avise(erros, "a opcao --%s nao combina com --lote (um lote nao grava imagens)",
                  nome_longo(c));
            return false;
        }
    }
    if (op.lote && op.salve != nullptr) {
        avise(erros, "a opcao --salve nao combina com --lote (grava o tabuleiro final de uma so "
                     "configuracao)");
        return false;
    }
    for (const int c : {PRIMEIRO, PARTE}) {
        // The opposite test to the one above: these two number the configurations of a batch and
        // would have no effect on a single one.
        if (vistas[c] && !op.lote) {
            avise(erros, "a opcao --%s vale so com --lote, que numera as configuracoes",
                  nome_longo(c));
            return false;
        }
    }
    if (vistas[ATRASO] && op.animacao == nullptr) {
        avise(erros, "a opcao --atraso vale so com --animacao (-g), que grava o GIF");
        return false;
    }
    // The colour scale passes unless PGM frames are to be written. aplique_implicitas has not run
    // yet, so sem_quadros here reflects -s alone.
    if (op.escala != TipoEscala::cores || op.sem_quadros || op.formato != Formato::pgm)
        return true;
    avise(erros, "a escala cores exige quadros PNG (-f png), ou -s com -g");
    return false;
}

// --identidade without -b means the open border.
void aplique_borda_da_identidade(Opcoes &op)
{
    // An explicit -b is left alone, even when it contradicts --identidade; borda_combina then
    // reports it.
    if (op.identidade && !op.borda_pedida) {
        op.borda = Borda::aberta;
        op.borda_pedida = true;
    }
}

// PNG frames and the GIF are drawn, when no -e or -z says otherwise, so that a screen shows
// the pile: in colour, zoomed to a screen's size. PGM frames keep their gray scale, one pixel
// a cell.
void aplique_padroes_das_imagens(Opcoes &op, const Vistas &vistas)
{
    const bool png = op.formato == Formato::png;
    // An explicit -e holds for the frames and the GIF alike. Without it only the frames' scale is
    // set here, by format, and the GIF keeps the one from opcoes_padrao.
    if (vista(vistas, 'e'))
        op.escala_animacao = op.escala;
    else
        op.escala = png ? TipoEscala::cores : TipoEscala::media;
    // The same rule for the zoom: -z 4 gives 4 to both, while without -z a PGM frame gets 1 and a
    // PNG frame the screen-size setting.
    if (vista(vistas, 'z'))
        op.ampliacao_animacao = op.ampliacao;
    else
        op.ampliacao = png ? AMPLIACAO_DA_TELA : 1;
}

// -j and -L take the place of other options; -j, and the avalanches' lines, write frames only
// when -d or -f asks for them (a frame per grain of -G 0 would be millions of files).
void aplique_implicitas(Opcoes &op, const Vistas &vistas)
{
    const bool so_json = op.json || op.avalanches;
    // -d and -f are looked up in vistas, since their values alone do not tell a request from a
    // default.
    const bool pediu = vista(vistas, 'd') || vista(vistas, 'f');
    op.resumo = op.resumo || op.json || op.lote || op.avalanches;
    if (op.estavel)
        op.a_cada = 0; // its one state is shown as a run's last instant alone
    // An explicit -s wins over everything: -j alone writes no frames, -j -f png writes them, and
    // -j -f png -s does not.
    op.sem_quadros = op.sem_quadros || op.lote || (so_json && !pediu);
}

bool leia_diretorio(const char *texto, const char *&diretorio, std::FILE *erros)
{
    if (*texto == '\0') {
        avise(erros, "o diretorio dos quadros nao pode ser vazio");
        return false;
    }
    diretorio = texto;
    return true;
}

// The option as the user wrote it, for a message about it.
const char *opcao_escrita(char **argv, int indice)
{
    // After a long option getopt has moved optind past it, so the argument in question is the one
    // before. The guard avoids reading before argv.
    return indice > 0 ? argv[indice - 1] : "?";
}

// Appends ", --nome" (or "--nome" first) to a list of candidates.
void junte_candidata(char (&lista)[256], const char *nome)
{
    const std::size_t usado = std::strlen(lista);
    // snprintf gets only the room left after the current text, so a long list is cut short and
    // still ends in a terminator.
    std::snprintf(lista + usado, sizeof lista - usado, "%s--%s", usado > 0 ? ", " : "", nome);
}

// A long option getopt refused: a value given to one that takes none, a prefix of several,
// or no option at all. getopt_long tells these apart only in what it would print itself.
void explique_longa(const char *escrita, std::FILE *erros)
{
    const char *nome = escrita + 2;
    // The name ends at "=" or at the end of the text, so nome[tam] later tells whether a value was
    // attached.
    const std::size_t tam = std::strcspn(nome, "=");
    const option *exata = nullptr;
    const option *primeira = nullptr;
    // One place per table entry is enough, because each entry adds at most one code.
    int vistas[std::size(LONGAS)];
    int distintas = 0;
    char lista[256] = "";
    for (const option *o = LONGAS; o->name != nullptr && exata == nullptr; o++) {
        if (std::strncmp(o->name, nome, tam) != 0)
            continue;
        // A full name beats any prefix, as it does in getopt; setting exata also ends the loop.
        if (std::strlen(o->name) == tam) {
            exata = o;
            continue;
        }
        primeira = primeira != nullptr ? primeira : o;
        // Candidates are counted by code, not by name. "--vers" matches versao and version but
        // counts once, while "--es" matches escala and estavel, two codes, and is ambiguous.
        if (std::find(vistas, vistas + distintas, o->val) == vistas + distintas) {
            vistas[distintas++] = o->val;
            junte_candidata(lista, o->name);
        }
    }
    // The option meant is the exact one or, failing that, the single one the prefix can stand for.
    // So "--vers=3" is explained as --versao refusing a value, not as an unknown option.
    const option *alvo = exata != nullptr ? exata : distintas == 1 ? primeira : nullptr;
    char escrito[64];
    // The name is cut to 60 characters to fit the buffer, and the value after "=" is left out.
    std::snprintf(escrito, sizeof escrito, "%.*s", static_cast<int>(std::min<std::size_t>(tam, 60)),
                  nome);
    if (alvo != nullptr && nome[tam] == '=' && alvo->has_arg == no_argument)
        avise(erros, "a opcao --%s nao aceita valor", alvo->name);
    else if (alvo == nullptr && distintas > 1)
        avise(erros, "opcao ambigua: --%s (pode ser %s)", escapado(escrito).c, lista);
    else
        avise(erros, "opcao desconhecida: %s", escapado(escrita).c);
}

void explique_opcao_ruim(int c, char **argv, std::FILE *erros)
{
    const char *escrita = opcao_escrita(argv, optind);
    if (c == '?' && std::strncmp(escrita, "--", 2) == 0)
        explique_longa(escrita, erros);
    else if (c == ':' && std::strncmp(escrita, "--", 2) == 0)
        avise(erros, "a opcao %s exige um valor", escapado(escrita).c);
    else if (c == ':')
        avise(erros, "a opcao -%c exige um valor", optopt);
    else if (optopt != 0) {
        const char curta[] = {'-', static_cast<char>(optopt), '\0'};
        avise(erros, "opcao desconhecida: %s", escapado(curta).c);
    } else
        avise(erros, "opcao desconhecida: %s", escapado(escrita).c);
}

// Stores one option in op; false means a usage error and ends the parsing. arg is read only by the
// cases whose option requires a value. A repeated option simply overwrites, so -l 5 -l 9 keeps 9.
// A new option needs its code here as well as in LONGAS, or it falls to the default and is refused
// without a message.
bool aplique(int c, const char *arg, Opcoes &op, std::FILE *erros)
{
    switch (c) {
    case 'd': return leia_diretorio(arg, op.diretorio, erros);
    case 'a': return leia_numero_da_opcao("--a-cada", arg, 0, INT32_MAX, op.a_cada, erros);
    case PRIMEIRO: return leia_numero_da_opcao("--primeiro", arg, 1, INT32_MAX, op.primeiro, erros);
    case PARTE: return leia_parte(arg, op, erros);
    case DESDE: return leia_numero_da_opcao("--desde", arg, 0, INT32_MAX, op.desde, erros);
    case 'l': return leia_numero_da_opcao("--limite", arg, 0, INT32_MAX, op.limite, erros);
    case 'z':
        return leia_numero_da_opcao("--ampliacao", arg, 1, AMPLIACAO_MAX, op.ampliacao, erros);
    case ATRASO: return leia_numero_da_opcao("--atraso", arg, 0, 65535, op.atraso, erros);
    case 'e': return leia_escala(arg, op.escala, erros);
    case 'f': return leia_formato(arg, op.formato, erros);
    case 'g': return leia_animacao(arg, op.animacao, erros);
    case 'r': op.resumo = true; return true;
    case 's': op.sem_quadros = true; return true;
    case 'j': op.json = true; return true;
    case 'L': op.lote = true; return true;
    case 'b': return leia_borda(arg, op, erros);
    case IDENTIDADE: op.identidade = true; return true;
    case 'G': return leia_numero_da_opcao("--gotas", arg, 0, INT32_MAX, op.gotas, erros);
    case ONDE: return leia_onde(arg, op, erros);
    case SEMENTE: return leia_semente(arg, op, erros);
    case AVALANCHES: op.avalanches = true; return true;
    case 'c': op.ciclo = true; return true;
    case ESTAVEL: op.estavel = true; return true;
    case SALVE: return leia_salve(arg, op.salve, erros);
    case JANELA: return leia_janela(arg, op, erros);
    default: return false;
    }
}

bool mesmo_arquivo(const struct stat &a, const struct stat &b)
{
    // An inode number is unique only within its device, so both are compared. stat follows
    // symbolic links, so a link and its target count as one file, and so do two hard links.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// /dev/null keeps nothing: the GIF and a text may both go there.
bool descarta(const struct stat &st)
{
    struct stat nulo {};
    // The device number is compared, not the inode, so another node for the same device counts
    // too. It has meaning only for device files, hence the test for a character device first.
    return S_ISCHR(st.st_mode) && stat("/dev/null", &nulo) == 0 && st.st_rdev == nulo.st_rdev;
}

// A path as spelt without repeated or trailing slashes and "." components ("." if nothing is
// left): how two spellings of a directory not yet made are compared. out holds PATH_MAX.
const char *normalizado(char *out, const char *p)
{
    char *q = out;
    const bool absoluto = *p == '/';
    while (*p != '\0' && q < out + PATH_MAX - 2) {
        while (*p == '/')
            p++;
        const char *fim = p;
        while (*fim != '\0' && *fim != '/')
            fim++;
        const auto tam = static_cast<std::size_t>(fim - p);
        // Only "." is dropped. A ".." is copied like any other name, since resolving it properly
        // would need the real directories.
        const bool ponto = tam == 1 && *p == '.';
        if (tam > 0 && !ponto && q + tam + 1 < out + PATH_MAX) {
            // A slash goes before each component except the first of a relative path: "./a//b/"
            // becomes "a/b" and "/a/" becomes "/a".
            if (q > out || absoluto)
                *q++ = '/';
            std::memcpy(q, p, tam);
            q += tam;
        }
        p = fim;
    }
    // Nothing was copied, so the path was made of slashes and dots alone, or was empty: "/./"
    // becomes "/" and "./" becomes ".".
    if (q == out)
        *q++ = absoluto ? '/' : '.';
    *q = '\0';
    return out;
}

// The directory part of a path ("." when it has none), and whether it names the same
// directory as dir (null: the working one): by identity when both exist, else by spelling.
bool no_diretorio(const char *caminho, const char *dir)
{
    const char *barra = std::strrchr(caminho, '/');
    char pai[PATH_MAX];
    const std::size_t tam = barra == nullptr ? 0 : static_cast<std::size_t>(barra - caminho);
    if (tam >= sizeof pai)
        return false;
    std::memcpy(pai, caminho, tam);
    pai[tam] = '\0';
    // Three cases: "x.gif" lies in ".", "/x.gif" in "/", whose copied part would be empty, and
    // "out/x.gif" in "out".
    const char *a = barra == nullptr ? "." : tam == 0 ? "/" : pai;
    const char *b = dir != nullptr ? dir : ".";
    struct stat sa {};
    struct stat sb {};
    // Identity sees through links and through relative and absolute spellings, so it is preferred
    // whenever both directories can be examined.
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
        return mesmo_arquivo(sa, sb);
    char na[PATH_MAX];
    char nb[PATH_MAX];
    // This matters when the frames' directory is still to be created: "out/x.gif" and a directory
    // given as "./out/" both reduce to "out".
    return std::strcmp(normalizado(na, a), normalizado(nb, b)) == 0;
}

// The GIF must not take the place of what the run reads or writes besides it: the input, a
// frame of its own, or standard output, where the tables go.
bool animacao_valida(const Opcoes &op, std::FILE *erros)
{
    if (op.animacao == nullptr)
        return true;
    const char *barra = std::strrchr(op.animacao, '/');
    const char *base = barra != nullptr ? barra + 1 : op.animacao;
    // sem_quadros is still only what -s set, because aplique_implicitas runs later, so lote is
    // tested on its own. A frame's name is a problem only in the directory where the frames go.
    if (!op.sem_quadros && !op.lote && nome_de_quadro(base, op.formato) &&
        no_diretorio(op.animacao, op.diretorio)) {
        avise(erros, "a animacao %s teria o nome de um quadro desta execucao",
              escapado(op.animacao).c);
        return false;
    }
    struct stat gif {};
    // A path that cannot be examined has no identity to compare with the input or standard output,
    // so the remaining tests do not apply.
    if (stat(op.animacao, &gif) != 0 || descarta(gif))
        return true;
    struct stat outro {};
    // With no file named, the input is whatever standard input is connected to, so a redirected
    // file is recognised too.
    const bool da_entrada =
        op.arquivo != nullptr ? stat(op.arquivo, &outro) == 0 : fstat(STDIN_FILENO, &outro) == 0;
    if (da_entrada && mesmo_arquivo(gif, outro)) {
        avise(erros, "a animacao %s e o proprio arquivo de entrada", escapado(op.animacao).c);
        return false;
    }
    // Catches a run whose standard output is redirected to the very file named by -g.
    if (fstat(STDOUT_FILENO, &outro) == 0 && mesmo_arquivo(gif, outro)) {
        avise(erros, "a animacao %s e a propria saida padrao, onde vao as tabelas e o resumo",
              escapado(op.animacao).c);
        return false;
    }
    return true;
}

bool mesmo_caminho(const char *a, const char *b)
{
    struct stat sa {};
    struct stat sb {};
    // Identity decides when both paths exist; otherwise the two are compared exactly as typed.
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0)
        return mesmo_arquivo(sa, sb);
    return std::strcmp(a, b) == 0;
}

// The final board replaces what stands under its name once the run is over: never a frame of
// this run, the GIF, or standard output, where the tables went.
bool salve_valido(const Opcoes &op, std::FILE *erros)
{
    if (op.salve == nullptr)
        return true;
    const char *barra = std::strrchr(op.salve, '/');
    const char *base = barra != nullptr ? barra + 1 : op.salve;
    // Kept in a local because any of the three messages below may need it.
    const Escapado nome = escapado(op.salve);
    if (!op.sem_quadros && nome_de_quadro(base, op.formato) &&
        no_diretorio(op.salve, op.diretorio)) {
        avise(erros, "o arquivo de --salve %s teria o nome de um quadro desta execucao", nome.c);
        return false;
    }
    if (op.animacao != nullptr && mesmo_caminho(op.salve, op.animacao)) {
        avise(erros, "o arquivo de --salve %s e o da animacao", nome.c);
        return false;
    }
    struct stat alvo {};
    struct stat saida {};
    // The target has to exist to be the same file as standard output. /dev/null is let through, as
    // it is for the GIF.
    if (stat(op.salve, &alvo) == 0 && !descarta(alvo) && fstat(STDOUT_FILENO, &saida) == 0 &&
        mesmo_arquivo(alvo, saida)) {
        avise(erros,
              "o arquivo de --salve %s e a propria saida padrao, onde vao as tabelas e o "
              "resumo",
              nome.c);
        return false;
    }
    return true;
}

// The step's threads from the environment: set and not empty, it must be a count the step takes.
bool linhas_validas(std::FILE *erros)
{
    const char *nome = "AREIA_LINHAS_DE_EXECUCAO";
    const char *texto = std::getenv(nome);
    // The number is parsed only to be checked and is then dropped. Unset and empty both pass,
    // while "0" or "abc" is a usage error that names the variable.
    std::int32_t linhas = 0;
    return texto == nullptr || *texto == '\0' ||
           leia_numero_da_opcao(nome, texto, 1, GRUPO_MAX, linhas, erros);
}

// Adds the hint to use --ajuda after the specific message and returns the error result, so a
// caller can report and leave in one statement. The stream may be null, in which case nothing is
// written.
Pedido erro_de_uso(std::FILE *erros)
{
    if (erros != nullptr)
        std::fputs("Tente 'areia --ajuda' para mais informacoes.\n", erros);
    return Pedido::erro;
}

} // namespace

// Resets op, reads the options one by one, then the operand, then judges the combinations, and
// only at the end fills in defaults and implied settings. After an error op may be partly filled
// and should not be used.
Pedido leia_opcoes(int argc, char **argv, Opcoes &op, std::FILE *erros)
{
    op = opcoes_padrao();
    optind = 0; // a full restart of getopt, so that the parser can be called more than once
    // Silences getopt's own messages; explique_opcao_ruim writes them instead, in Portuguese and
    // to the given stream.
    opterr = 0;
    int c = 0;
    Vistas vistas = {};
    while ((c = getopt_long(argc, argv, CURTAS, LONGAS, nullptr)) != -1) {
        // Help and version take effect as soon as they are met. An error before them is still
        // reported, but nothing after them is read and no combination is checked.
        if (c == 'h' || c == 'V')
            return c == 'h' ? Pedido::ajuda : Pedido::versao;
        if (c == '?' || c == ':') {
            explique_opcao_ruim(c, argv, erros);
            return erro_de_uso(erros);
        }
        if (!aplique(c, optarg, op, erros))
            return erro_de_uso(erros);
        // Marked only once the value was accepted. The refused codes '?' and ':' have already left
        // the loop, so each index is the code of a real option.
        vistas[c] = true;
    }
    // When the loop ends, optind is the first argument that is not an option, so the difference is
    // the number of input files named.
    if (argc - optind > 1) {
        avise(erros, "arquivos demais: \"%s\" (uma so configuracao por execucao)",
              escapado(argv[optind + 1]).c);
        return erro_de_uso(erros);
    }
    // Null stands for standard input, chosen by giving no file or by "-". A file really named "-"
    // can be given as "./-".
    op.arquivo = optind < argc && std::strcmp(argv[optind], "-") != 0 ? argv[optind] : nullptr;
    // Must come before the checks: borda_combina would otherwise refuse an --identidade given
    // without -b.
    aplique_borda_da_identidade(op);
    if (!combinacao_valida(op, vistas, erros) || !animacao_valida(op, erros) ||
        !salve_valido(op, erros))
        return erro_de_uso(erros);
    if (!linhas_validas(erros))
        return erro_de_uso(erros);
    // The defaults and implied settings come after the checks, which are thus made on what the
    // user asked for and not on values filled in here.
    aplique_padroes_das_imagens(op, vistas);
    aplique_implicitas(op, vistas);
    return Pedido::rodar;
}

void mostre_ajuda(std::FILE *saida)
{
    // The ranges and defaults are written out as plain text, not taken from the constants that
    // aplique uses, so a change to a limit such as AMPLIACAO_MAX has to be repeated here.
    std::fputs("Uso: areia [OPCOES] [ARQUIVO]\n"
               "Simula um monte de areia lido de ARQUIVO (ou da entrada padrao, sem ARQUIVO ou\n"
               "com -) e mostra cada instante como tabela e como quadro PGM.\n"
               "\n"
               "  -d, --diretorio=DIR   grava os quadros em DIR (criado se faltar)\n"
               "  -a, --a-cada=K        mostra o instante 0, os multiplos de K e o ultimo;\n"
               "                        0: so o ultimo\n"
               "      --desde=K         desses, so os instantes a partir de K, e o ultimo\n"
               "  -r, --resumo          sem tabelas por instante: so o resumo\n"
               "  -s, --sem-quadros     nao grava quadros\n"
               "  -l, --limite=N        para no instante N se a simulacao nao tiver terminado\n"
               "  -e, --escala=ESCALA   media: graos x 255 sobre o dobro da media (padrao em\n"
               "                        PGM); graos: 0 ou menos graos preto, 1 85, 2 170, 3 ou\n"
               "                        mais branco; cores (padrao em PNG e GIF, so neles):\n"
               "                        0 graos roxo escuro, 1 azul, 2 verde, 3 ou mais amarelo,\n"
               "                        abaixo de 0 vermelho\n"
               "  -f, --formato=FORMATO pgm (padrao) ou png\n"
               "  -z, --ampliacao=K     cada casa em K x K pixels (1 a 32); padrao: 1 em PGM, e\n"
               "                        em PNG e GIF o menor K com K x max(linhas, colunas) >=\n"
               "                        512\n"
               "  -g, --animacao=ARQ    grava um GIF animado dos instantes mostrados\n"
               "      --atraso=CS       de cada quadro do GIF (so com -g), em centesimos de\n"
               "                        segundo (4)\n"
               "  -j, --json            o resumo como um objeto JSON numa linha (implica -r);\n"
               "                        grava quadros so se -d ou -f os pedir\n"
               "  -L, --lote            varias configuracoes, cada uma apos o -1 da anterior\n"
               "                        (implica -r -s; nao aceita -d -a --desde -e -f -z -g)\n"
               "      --primeiro=N      o numero da primeira configuracao do lote (1; so com -L)\n"
               "      --parte=K/N       do lote, roda so as configuracoes de numero K modulo N,\n"
               "                        numeradas como na entrada inteira (so com -L)\n"
               "  -b, --borda=BORDA     fechada (padrao): nenhum grao sai do tabuleiro; aberta:\n"
               "                        toda casa tomba com 4 graos e os que passam da borda\n"
               "                        se perdem\n"
               "      --identidade      a configuracao e a identidade do grupo do tabuleiro,\n"
               "                        calculada; a entrada so traz as dimensoes (m n -1);\n"
               "                        implica -b aberta\n"
               "  -G, --gotas=K         apos a configuracao assentar, solta K graos, um a um,\n"
               "                        cada um assentado antes do proximo; 0: ate o primeiro\n"
               "                        depois do qual o monte nunca assenta. Tabelas e quadros\n"
               "                        passam a ser os do monte apos cada gota\n"
               "      --onde=I,J        as gotas caem na casa (I, J) (padrao: o centro)\n"
               "      --semente=S       cada gota numa casa sorteada pelo gerador de semente S\n"
               "      --avalanches      uma linha JSON por gota (casa, espalhamentos, instantes,\n"
               "                        area) e nada mais na saida\n"
               "  -c, --ciclo           se o monte nunca assenta, segue ate uma configuracao se\n"
               "                        repetir e da o transiente e o periodo do ciclo\n"
               "      --estavel         so o estado estavel (tabela, quadro img000000, resumo),\n"
               "                        calculado sem os instantes: em qualquer ordem, as\n"
               "                        mesmas contas; nao aceita -l, --desde, -a K, -G, -c\n"
               "      --salve=ARQ       grava o tabuleiro final em ARQ: como .npy do numpy\n"
               "                        (int32) se o nome termina em .npy, senao no formato da\n"
               "                        entrada\n"
               "      --janela=I,J,A,L  os quadros e o GIF mostram so as A linhas e L colunas a\n"
               "                        partir da casa (I, J)\n"
               "  -h, --ajuda, --help   mostra esta ajuda\n"
               "  -V, --versao, --version\n"
               "                        mostra a versao\n"
               "\n"
               "Entrada: linhas e colunas (1 a 65535), triplas \"linha coluna graos\" e -1 no\n"
               "fim.\n"
               "Um # comeca um comentario ate o fim da linha. Um arquivo .npy do numpy (um array\n"
               "de inteiros de 2 dimensoes) tambem serve de entrada.\n"
               "Saida: 0 quando tudo foi gravado, 1 em erro de entrada ou de escrita, 2 em erro\n"
               "de uso.\n",
               saida);
}

void mostre_versao(std::FILE *saida)
{
    std::fputs("areia " AREIA_VERSAO "\n", saida);
}
