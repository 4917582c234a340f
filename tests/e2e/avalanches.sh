#!/usr/bin/env bash
# The avalanche-size recipe, as written, on a small board: its usage, a PNG of 800 x 600 and a
# slope and nothing else left behind, its densities against the sizes counted from the
# program's own --avalanches lines, the copies beside the built and the installed program
# finding it; and the one-line histogram of the README and the manual.
#   avalanches.sh BIN BUILD_DIR
set -uo pipefail
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
build=$(realpath "$2")
receita=$(realpath "$(dirname "$0")/../../examples/avalanches.sh")
raiz=$(dirname "$receita")/..
for f in jq gnuplot; do
  command -v "$f" >/dev/null || { echo "sem $f: teste pulado"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/run" "$dir/vazio"
inclinacao() { [[ $1 =~ slope\ -[0-9]+\.[0-9]+ ]]; }

# No arguments: the usage on standard error, status 2, nothing written.
(cd "$dir/vazio" && AREIA=$bin bash "$receita" >../uso.out 2>../uso.err)
confira "sem argumentos: status 2" [ $? = 2 ]
confira "sem argumentos: o uso" grep -q '^Usage: avalanches.sh SIDE' "$dir/uso.err"
confira "sem argumentos: nada gravado" [ -z "$(ls -A "$dir/vazio")" ]
confira "sem argumentos: nada na saida" [ ! -s "$dir/uso.out" ]
(cd "$dir/vazio" && bash "$receita" --help >../ajuda.out)
confira "--help: o uso na saida, status 0" grep -q '^Usage:' "$dir/ajuda.out"

saida=$(cd "$dir/run" && AREIA=$bin HISTOGRAMA=$dir/hist bash "$receita" 24 3000 5 av.png 2>&1)
confira "status 0 ($saida)" [ $? = 0 ]
confira "uma inclinacao ($saida)" inclinacao "$saida"
confira "PNG de 800 x 600" bash -c "file '$dir/run/av.png' | grep -q 'PNG image data, 800 x 600'"
confira "nada alem do grafico no diretorio (nem fit.log): $(ls -A "$dir/run" | tr '\n' ' ')" \
  [ "$(ls -A "$dir/run")" = av.png ]

# Sizes are whole numbers: up to 7 each has a bin of its own, whose density is the fraction of
# the avalanches counted (past the first tenth, size above 0) that have that size.
awk 'BEGIN { print 24, 24; for (i = 0; i < 24; i++) for (j = 0; j < 24; j++) print i, j, 3; print -1 }' |
  "$bin" -b aberta -G 3000 --semente=5 --avalanches >"$dir/linhas"
jq -r 'select(.gota > 300 and .espalhamentos > 0) | .espalhamentos' "$dir/linhas" |
  awk '{ c[$1]++; t++ } END { for (s = 1; s <= 7; s++) printf "%d %.6g\n", s, c[s] / t }' >"$dir/fracoes"
confira "P(1) a P(7) desenhados = a fracao de cada tamanho ($(head -n 1 "$dir/hist"))" \
  cmp -s <(head -n 7 "$dir/hist") "$dir/fracoes"
confira "nenhum ponto entre 1 e 2" [ "$(awk '$1 > 1 && $1 < 2' "$dir/hist")" = "" ]

# The copies beside the built and the installed program find it with no AREIA and no PATH to it.
prefixo=$dir/prefixo
cmake --install "$build" --prefix "$prefixo" >/dev/null
confira "instalado ao lado do programa" [ -x "$prefixo/bin/areia-avalanches" ]
for copia in "$prefixo/bin/areia-avalanches" "$build/areia-avalanches"; do
  rm -rf "$dir/run" && mkdir "$dir/run"
  saida=$(cd "$dir/run" && env -u AREIA PATH=/usr/bin:/bin "$copia" 24 1000 1 c.png 2>&1)
  confira "$copia acha o programa ($saida)" inclinacao "$saida"
done
# Alone, with no areia anywhere: says how to give it.
cp "$receita" "$dir/vazio/so.sh"
saida=$(cd "$dir/vazio" && env -u AREIA PATH=/usr/bin:/bin bash so.sh 12 2>&1)
confira "sem o programa: status 127" [ $? = 127 ]
confira "sem o programa: como dizer onde esta ($saida)" grep -q 'set AREIA=' <<<"$saida"

# Started from the board's identity (read back from its colour frame by Pillow).
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  saida=$(cd "$dir/run" && INICIO=identidade AREIA=$bin bash "$receita" 16 2000 2 id.png 2>&1)
  confira "da identidade ($saida)" inclinacao "$saida"
  confira "da identidade: PNG" bash -c "file '$dir/run/id.png' | grep -q 'PNG image data, 800 x 600'"
fi

# The one-line histogram, as the README and the manual give it: an open-border pile from a
# recurrent start, where every grain settles and has its line.
linha='areia -b aberta -G 10000 --semente=1 --avalanches'
confira "o README da a linha" grep -qF "$linha" "$raiz/README.md"
confira "o manual da a linha" grep -qF "${linha//-/\\-}" "$raiz/docs/areia.1"
mkdir -p "$dir/bin" && ln -sf "$bin" "$dir/bin/areia"
hist=$(awk 'BEGIN { print 64, 64; for (i = 0; i < 64; i++) for (j = 0; j < 64; j++) print i, j, 3; print -1 }' |
  PATH=$dir/bin:$PATH areia -b aberta -G 10000 --semente=1 --avalanches |
  jq -s -c 'group_by(.espalhamentos) | map([.[0].espalhamentos, length])')
confira "a linha: as 10000 gotas contadas" [ "$(echo "$hist" | jq 'map(.[1]) | add')" = 10000 ]
confira "a linha: avalanches ate perto do tabuleiro todo" [ "$(echo "$hist" | jq '.[-1][0] > 4096')" = true ]
termine
