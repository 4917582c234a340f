#!/usr/bin/env bash
# The command line against the real program: usage errors, help and version, a file, a frame
# directory, fewer instants, summary only, no frames, a bound and the grains scale. Every
# option's output is checked against the default run's, cut down by hand.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
exemplos=$(realpath "$2")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
cfg="$exemplos/infinito_1x4.txt" # 6 instants, ends infinite at 5
mkdir padrao && (cd padrao && "$bin" <"$cfg" >../padrao.out)

# Usage errors: status 2, the reason, a pointer to the help, nothing read or written.
while IFS='|' read -r nome args padrao; do
  [ -z "$nome" ] && continue
  rm -rf uso && mkdir uso
  # shellcheck disable=SC2086
  (cd uso && echo '2 2 -1' | "$bin" $args >../uso.out 2>../uso.err)
  rc=$?
  erro=""
  [ "$rc" = 2 ] || erro="status $rc"
  [ "$(sed -n 1p uso.err)" = "areia: $padrao" ] || erro="$erro; mensagem: $(head -c 200 uso.err)"
  [ "$(sed -n 2p uso.err)" = "Tente 'areia --ajuda' para mais informacoes." ] || erro="$erro; sem a dica"
  [ ! -s uso.out ] || erro="$erro; escreveu na saida"
  [ -z "$(ls uso)" ] || erro="$erro; gravou quadros"
  if [ -z "$erro" ]; then passou=$((passou + 1)); else echo "FALHA uso $nome: $erro"; falhou=$((falhou + 1)); fi
done <<'CASOS'
curta desconhecida|-x|opcao desconhecida: -x
longa desconhecida|--depressa|opcao desconhecida: --depressa
sem valor curta|-a|a opcao -a exige um valor
sem valor longa|--limite|a opcao --limite exige um valor
a-cada negativo|-a -1|valor invalido para --a-cada: "-1" (um inteiro de 0 a 2147483647)
a-cada com texto|--a-cada=3x|valor invalido para --a-cada: "3x" (um inteiro de 0 a 2147483647)
a-cada grande|-a 2147483648|valor invalido para --a-cada: "2147483648" (um inteiro de 0 a 2147483647)
desde negativo|--desde=-1|valor invalido para --desde: "-1" (um inteiro de 0 a 2147483647)
lote com desde|-L --desde 5|a opcao --desde nao combina com --lote (um lote nao grava imagens)
limite negativo|-l -1|valor invalido para --limite: "-1" (um inteiro de 0 a 2147483647)
limite vazio|--limite=|valor invalido para --limite: "" (um inteiro de 0 a 2147483647)
escala desconhecida|-e azul|escala desconhecida: "azul" (media, graos ou cores)
ampliacao zero|-z 0|valor invalido para --ampliacao: "0" (um inteiro de 1 a 32)
ampliacao grande|--ampliacao=33|valor invalido para --ampliacao: "33" (um inteiro de 1 a 32)
formato desconhecido|-f jpg|formato desconhecido: "jpg" (pgm ou png)
atraso negativo|--atraso=-1|valor invalido para --atraso: "-1" (um inteiro de 0 a 65535)
atraso grande|--atraso 65536|valor invalido para --atraso: "65536" (um inteiro de 0 a 65535)
cores em pgm|-e cores -f pgm|a escala cores exige quadros PNG (-f png), ou -s com -g
cores sem formato|-e cores -d x|a escala cores exige quadros PNG (-f png), ou -s com -g
animacao vazia|--animacao=|o nome da animacao nao pode ser vazio
diretorio vazio|--diretorio=|o diretorio dos quadros nao pode ser vazio
dois arquivos|a b|arquivos demais: "b" (uma so configuracao por execucao)
valor em opcao sem valor|--resumo=1|a opcao --resumo nao aceita valor
valor em prefixo sem valor|--sem-q=sim|a opcao --sem-quadros nao aceita valor
valor na ajuda|--help=x|a opcao --help nao aceita valor
valor na versao|--version=2|a opcao --version nao aceita valor
prefixo ambiguo|--a 3|opcao ambigua: --a (pode ser --a-cada, --ampliacao, --animacao, --atraso, --avalanches, --ajuda)
prefixo ambiguo com valor|--ver=1|a opcao --versao nao aceita valor
primeiro sem lote|--primeiro=3|a opcao --primeiro vale so com --lote, que numera as configuracoes
primeiro zero|-L --primeiro=0|valor invalido para --primeiro: "0" (um inteiro de 1 a 2147483647)
parte sem lote|-j --parte=1/2|a opcao --parte vale so com --lote, que numera as configuracoes
parte zero|-L --parte=0/2|valor invalido para --parte: "0/2" (K/N: a parte K de N, 1 <= K <= N <= 2147483647)
parte alem de N|-L --parte=3/2|valor invalido para --parte: "3/2" (K/N: a parte K de N, 1 <= K <= N <= 2147483647)
parte sem barra|-L --parte=3|valor invalido para --parte: "3" (K/N: a parte K de N, 1 <= K <= N <= 2147483647)
parte sem N|-L --parte=1/|valor invalido para --parte: "1/" (K/N: a parte K de N, 1 <= K <= N <= 2147483647)
parte N grande|-L --parte=1/2147483648|valor invalido para --parte: "1/2147483648" (K/N: a parte K de N, 1 <= K <= N <= 2147483647)
lote com animacao|-L -g x.gif|a opcao --animacao nao combina com --lote (um lote nao grava imagens)
lote com diretorio|-L -d x|a opcao --diretorio nao combina com --lote (um lote nao grava imagens)
lote com formato|--lote -f png|a opcao --formato nao combina com --lote (um lote nao grava imagens)
lote com escala|-L -e graos|a opcao --escala nao combina com --lote (um lote nao grava imagens)
lote com ampliacao|-L --ampliacao=2|a opcao --ampliacao nao combina com --lote (um lote nao grava imagens)
lote com a-cada|-L -a 2|a opcao --a-cada nao combina com --lote (um lote nao grava imagens)
lote -j com diretorio|-Lj -d x|a opcao --diretorio nao combina com --lote (um lote nao grava imagens)
diretorio antes do lote|-d x -L|a opcao --diretorio nao combina com --lote (um lote nao grava imagens)
atraso sem animacao|--atraso=5|a opcao --atraso vale so com --animacao (-g), que grava o GIF
atraso sem animacao com -s|-s --atraso 5|a opcao --atraso vale so com --animacao (-g), que grava o GIF
atraso no lote|-L --atraso=5|a opcao --atraso vale so com --animacao (-g), que grava o GIF
borda desconhecida|-b furada|borda desconhecida: "furada" (fechada ou aberta)
borda vazia|--borda=|borda desconhecida: "" (fechada ou aberta)
borda sem valor|-b|a opcao -b exige um valor
identidade na borda fechada|--identidade -b fechada|a opcao --identidade exige a borda aberta (-b aberta)
identidade com valor|--identidade=1|a opcao --identidade nao aceita valor
gotas negativas|-G -1|valor invalido para --gotas: "-1" (um inteiro de 0 a 2147483647)
gotas grandes|--gotas=2147483648|valor invalido para --gotas: "2147483648" (um inteiro de 0 a 2147483647)
gotas com texto|-G 5x|valor invalido para --gotas: "5x" (um inteiro de 0 a 2147483647)
onde sem virgula|-G 1 --onde=3|valor invalido para --onde: "3" (linha,coluna: dois inteiros de 0 a 65534)
onde negativa|-G 1 --onde=-1,2|valor invalido para --onde: "-1,2" (linha,coluna: dois inteiros de 0 a 65534)
onde grande|-G 1 --onde=1,65535|valor invalido para --onde: "1,65535" (linha,coluna: dois inteiros de 0 a 65534)
onde com sobra|-G 1 --onde=1,2,3|valor invalido para --onde: "1,2,3" (linha,coluna: dois inteiros de 0 a 65534)
semente negativa|-G 1 --semente=-3|valor invalido para --semente: "-3" (um inteiro de 0 a 18446744073709551615)
semente grande|-G 1 --semente=18446744073709551616|valor invalido para --semente: "18446744073709551616" (um inteiro de 0 a 18446744073709551615)
onde e semente|-G 1 --onde=0,0 --semente=1|as opcoes --onde e --semente nao combinam (as gotas caem numa casa so ou em casas sorteadas)
onde sem gotas|--onde=0,0|a opcao --onde exige -G (--gotas)
semente sem gotas|--semente=4|a opcao --semente exige -G (--gotas)
avalanches sem gotas|--avalanches|a opcao --avalanches exige -G (--gotas)
avalanches com json|-G 3 --avalanches -j|a opcao --avalanches nao combina com --json (a saida so tem as linhas das gotas)
avalanches com ciclo|-G 0 --avalanches -c|a opcao --avalanches nao combina com --ciclo (a saida so tem as linhas das gotas)
avalanches em lote|-G 3 --avalanches -L|a opcao --avalanches nao combina com --lote (a saida so tem as linhas das gotas)
valor em ciclo|--ciclo=1|a opcao --ciclo nao aceita valor
prefixo ambiguo de sem|--sem 3|opcao ambigua: --sem (pode ser --sem-quadros, --semente)
ciclo na borda aberta|-c -b aberta|a opcao --ciclo nao combina com a borda aberta (todo monte assenta)
gotas sem fim na borda aberta|-G 0 -b aberta|a opcao -G 0 nao combina com a borda aberta (toda gota assenta)
CASOS

"$bin" --ajuda >ajuda.out 2>&1
confira "ajuda: status 0 e sinopse" grep -q '^Uso: areia \[OPCOES\] \[ARQUIVO\]$' ajuda.out
confira "ajuda: cabe em 80 colunas" [ "$(awk 'length > 80' ajuda.out | wc -l)" = 0 ]
confira "ajuda: lista --help e --version" grep -q -- '--ajuda, --help' ajuda.out && grep -q -- '--versao, --version' ajuda.out
for longa in $(grep -o '{"[a-z-]*", [a-z_]*_argument' "$(dirname "$0")/../../src/cli/options.cpp" | cut -d'"' -f2); do
  confira "ajuda: --$longa" grep -q -- "--$longa" ajuda.out
done
confira "-h e --help iguais a --ajuda" bash -c "'$bin' -h | cmp -s - ajuda.out && '$bin' --help | cmp -s - ajuda.out"
confira "versao" bash -c "[ \"\$('$bin' --versao)\" = \"\$('$bin' -V)\" ] && '$bin' --version | grep -Eqx 'areia [0-9]+\.[0-9]+\.[0-9]+'"

# A file, or - for standard input, gives the default run's bytes.
mkdir arq && (cd arq && "$bin" "$cfg" >../arq.out 2>../arq.err)
confira "arquivo: mesma saida" cmp -s arq.out padrao.out
confira "arquivo: mesmos quadros" diff -r -q arq padrao
mkdir traco && (cd traco && "$bin" - <"$cfg" >../traco.out)
confira "-: entrada padrao" cmp -s traco.out padrao.out
# The example says what it holds in a comment; without it the run is the same.
mkdir semcom && (cd semcom && sed 's/#.*//' "$cfg" | "$bin" >../semcom.out)
confira "comentario: o exemplo tem um" grep -q '^# ' "$cfg"
confira "comentario: mesma saida sem ele" cmp -s semcom.out padrao.out
confira "comentario: mesmos quadros sem ele" diff -r -q semcom padrao
"$bin" nada.txt >nada.out 2>nada.err
confira "arquivo ausente: status 1" [ $? = 1 ]
confira "arquivo ausente: mensagem" grep -qx 'areia: nao foi possivel abrir nada.txt: No such file or directory' nada.err
confira "arquivo ausente: nada escrito" [ ! -s nada.out ]
printf '2 2\n0 0 x\n' >ruim.txt
"$bin" -s ruim.txt >/dev/null 2>ruim.err
confira "arquivo ruim: nomeia o arquivo" grep -qx 'areia: ruim.txt: linha 2: esperava um numero inteiro para o valor da casa, encontrou "x"' ruim.err

# A frame directory, created with its parents; -- ends the options.
"$bin" -d fundo/a/b -- "$cfg" >dir.out
confira "diretorio: mesma saida" cmp -s dir.out padrao.out
confira "diretorio: mesmos quadros" diff -r -q fundo/a/b padrao
confira "diretorio: nenhum quadro aqui" bash -c '! ls img*.pgm >/dev/null 2>&1'
touch arquivo
"$bin" -d arquivo/sub "$cfg" >dirruim.out 2>dirruim.err
confira "diretorio impossivel: status 1" [ $? = 1 ]
confira "diretorio impossivel: mensagem" grep -qx 'areia: nao foi possivel criar o diretorio arquivo/sub: Not a directory' dirruim.err
confira "diretorio impossivel: nada simulado" [ ! -s dirruim.out ]

# Every K-th instant: the default text cut down to instants 0, the multiples of K and the last.
corte() { # K, file: the blocks (empty-line separated) of the instants kept
  awk -v k="$1" 'BEGIN { RS = "" }
    { bloco[NR] = $0; split($2, a, ":"); instante[NR] = $1 == "Instante" ? a[1] + 0 : -1 }
    END {
      for (r = 1; r <= NR; r++)
        if (r == 1 || r >= NR - 1 || instante[r] % k == 0) s = s (s == "" ? "" : "\n\n") bloco[r]
      print s
    }' "$2"
}
mkdir cada && (cd cada && "$bin" -a 2 "$cfg" >../cada.out)
confira "a-cada: a saida cortada" cmp -s <(corte 2 padrao.out) cada.out
confira "a-cada: quadros 0 2 4 5" [ "$(ls cada | tr '\n' ' ')" = "img000000.pgm img000002.pgm img000004.pgm img000005.pgm " ]
for f in cada/*; do confira "a-cada: $f" cmp -s "$f" "padrao/${f#cada/}"; done

# From instant K on: the banner, then the default text from the first instant shown; frames of
# those instants only. Past the end, the last instant alone, as -a 0 gives it.
mkdir desde && (cd desde && "$bin" -a 2 --desde 3 "$cfg" >../desde.out)
confira "desde: a saida a partir do 4" cmp -s <(sed -n 1p padrao.out; echo; sed -n '/^Instante 4:$/,$p' padrao.out) desde.out
confira "desde: quadros 4 5" [ "$(ls desde | tr '\n' ' ')" = "img000004.pgm img000005.pgm " ]
for f in desde/*; do confira "desde: $f" cmp -s "$f" "padrao/${f#desde/}"; done
mkdir desde9 zero && (cd desde9 && "$bin" --desde=9 "$cfg" >../desde9.out) && (cd zero && "$bin" -a 0 "$cfg" >../zero.out)
confira "desde alem do fim: como -a 0" cmp -s desde9.out zero.out
confira "desde alem do fim: os quadros de -a 0" diff -r -q desde9 zero

# Summary only: the banner, then the default run's summary.
mkdir resumo && (cd resumo && "$bin" -r "$cfg" >../resumo.out)
confira "resumo: banner e resumo" cmp -s <(sed -n 1p padrao.out; echo; sed -n '/^Tabuleiro /,$p' padrao.out) resumo.out
confira "resumo: ainda grava os quadros" diff -r -q resumo padrao

# No frames; clustered short options.
mkdir sem && (cd sem && "$bin" -sr <"$cfg" >../sem.out)
confira "sem quadros: nenhum" [ -z "$(ls sem)" ]
confira "sem quadros: mesmo resumo" cmp -s sem.out resumo.out

# A bound: stops at instant 3 with its own line; a bound past the end changes nothing.
mkdir lim && (cd lim && "$bin" --limite 3 "$cfg" >../lim.out 2>../lim.err)
confira "limite: status 0" [ $? = 0 ]
confira "limite: linha propria" grep -qx 'Sistema nao decidido: limite de 3 instantes atingido.' lim.out
confira "limite: encerrada no 3" grep -qx 'Simulacao encerrada no instante 3.' lim.out
confira "limite: ate o 3" cmp -s <(sed -n '1,/^Instante 4:/p' padrao.out | head -n -2) <(sed -n '1,/^Tabuleiro /p' lim.out | head -n -2)
confira "limite: quadros 0 a 3" [ "$(ls lim | wc -l)" = 4 ]
mkdir lim9 && (cd lim9 && "$bin" -l 9 "$cfg" >../lim9.out)
confira "limite alem do fim: igual" cmp -s lim9.out padrao.out
mkdir lim0 && (cd lim0 && "$bin" -rs -l 0 "$cfg" >../lim0.out)
confira "limite 0: nenhum passo" grep -qx 'Sistema nao decidido: limite de 0 instantes atingido.' lim0.out

# The grains scale: 0, 1, 2, 3 and more grains are 0, 85, 170, 255.
mkdir graos && (cd graos && echo '1 5 0 0 -4 0 1 1 0 2 1 0 3 1 0 4 1 -1' | "$bin" -e graos -l 1 >/dev/null)
confira "graos: quadro 0" [ "$(cat graos/img000000.pgm)" = "$(printf 'P2\n5 1\n255\n0 85 85 85 85 ')" ]
confira "graos: quadro 1" [ "$(cat graos/img000001.pgm)" = "$(printf 'P2\n5 1\n255\n0 85 85 170 0 ')" ]
mkdir graos3 && (cd graos3 && echo '1 2 0 0 3 0 1 900 -1' | "$bin" -e graos -l 0 >/dev/null)
confira "graos: 3 ou mais branco" [ "$(tail -n 1 graos3/img000000.pgm)" = "255 255 " ]

# Frames of an earlier, longer run left after the last one: one warning, status unchanged.
mkdir velho && (cd velho && "$bin" <"$cfg" >/dev/null && echo '1 1 -1' | "$bin" >/dev/null 2>../velho.err)
confira "quadros antigos: status 0" [ $? = 0 ]
confira "quadros antigos: aviso" grep -qx 'areia: aviso: img000002.pgm e os seguintes sao de uma execucao anterior, mais longa' velho.err

# At a terminal, the program says where it reads and how to end.
if command -v script >/dev/null; then
  script -qec "'$bin' -rs </dev/tty" /dev/null <<<$'1 1 -1\n\004' >tty.out 2>&1 || true
  confira "terminal: diz onde le" grep -q 'areia: lendo a configuracao do terminal; o -1 termina a lista de casas' tty.out
fi

termine
