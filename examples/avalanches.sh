#!/usr/bin/env bash
# The sizes of the avalanches of an open-border pile fed grain by grain at random cells, as a
# log-log plot with the slope measured over its straight part.
uso() {
  cat <<USO
Usage: ${0##*/} SIDE [GRAINS [SEED [OUT.png]]]    (defaults: 20000 grains, seed 1, avalanches.png)
  The avalanche sizes of a SIDE x SIDE open-border pile fed GRAINS grains at random cells
  (areia -b aberta -G GRAINS --semente=SEED --avalanches), plotted log-log into OUT.png with
  the slope fitted over 10 <= s <= SIDE^2 / 10; prints the slope. Writes nothing else.
  The pile starts with 3 grains on every cell (recurrent, so critical from the first grain);
  the first tenth of the grains is left out all the same.
Environment:
  AREIA=PATH          the program (default: the areia beside this script, that of the source
                      tree's release build, or the one on the PATH)
  INICIO=identidade   start from the board's identity instead (needs python3 with Pillow)
  HISTOGRAMA=FILE     also write the plotted points, "s P(s)" a line, into FILE
Needs jq and gnuplot.
USO
}
set -euo pipefail
case "${1:-}" in
  -h | --help) uso; exit 0 ;;
  '') uso >&2; exit 2 ;;
esac
lado=$1
gotas=${2:-20000}
semente=${3:-1}
saida=${4:-avalanches.png}

# The program this script was built or installed with: beside it (bin/ of an install, or the
# build directory's copy), else the source tree's release build, else the PATH.
acha_areia() {
  local aqui
  aqui=$(dirname "$0")
  for c in "$aqui/areia" "$(dirname "$(realpath "$0")")/areia" "$aqui/../build/release/areia"; do
    [ -x "$c" ] && [ ! -d "$c" ] && { echo "$c"; return; }
  done
  command -v areia || {
    echo "${0##*/}: areia not found: set AREIA=path/to/areia (e.g. AREIA=build/release/areia)," \
      "put it on the PATH, or run the copy the build leaves beside the program" \
      "(build/release/areia-avalanches)" >&2
    exit 127
  }
}
areia=${AREIA:-$(acha_areia)}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "${INICIO:-}" = identidade ]; then
  # The identity, also recurrent but far less loaded than 3 everywhere: on a large board the
  # first avalanches from the full board would take most of the run. Its colour frame holds each
  # cell's grains (0 to 3) as the palette index; Pillow reads them back as a configuration.
  py=python3
  /usr/bin/python3 -c 'import PIL' 2>/dev/null && py=/usr/bin/python3
  echo "$lado $lado -1" | "$areia" --identidade -j -a 0 -f png -e cores -z 1 -d "$tmp/id" >/dev/null
  "$py" -c '
import sys
from PIL import Image
im = Image.open(sys.argv[1]); w, h = im.size; px = im.load()
print(h, w)
for i in range(h):
    for j in range(w):
        if px[j, i]:
            print(i, j, px[j, i])
print(-1)' "$tmp/id/img000001.png" >"$tmp/conf"
else
  awk -v l="$lado" 'BEGIN { print l, l; for (i = 0; i < l; i++) for (j = 0; j < l; j++) print i, j, 3; print -1 }' >"$tmp/conf"
fi
"$areia" -b aberta -G "$gotas" --semente="$semente" --avalanches "$tmp/conf" >"$tmp/linhas"
# Sizes into bins of a quarter of a power of two, [2^(b/4), 2^((b+1)/4)). Sizes are whole
# numbers: a bin's density P(s) is its count over the whole sizes it holds (not its width) and
# over the avalanches counted, drawn at the geometric mean of its least and greatest whole
# size; a bin that holds no whole size (between 1 and 2) holds no avalanche and is not drawn.
jq -r --argjson pula "$((gotas / 10))" 'select(.gota > $pula and .espalhamentos > 0) | .espalhamentos' "$tmp/linhas" |
  awk 'function lim(b) { return 2 ^ (b / 4) }
       { s = $1; b = int(4 * log(s) / log(2))
         while (lim(b + 1) <= s) b++
         while (b > 0 && lim(b) > s) b--
         c[b]++; t++ }
       END { for (b in c) { menor = int(lim(b)); if (menor < lim(b)) menor++
                            maior = int(lim(b + 1)); if (maior == lim(b + 1)) maior--
                            printf "%.6g %.6g\n", sqrt(menor * maior), c[b] / ((maior - menor + 1) * t) } }' |
  sort -g >"$tmp/hist"
[ -z "${HISTOGRAMA:-}" ] || cp "$tmp/hist" "$HISTOGRAMA"
# The straight part: above the smallest sizes, below the cut-off the board's size sets.
minimo=10
maximo=$(awk -v l="$lado" 'BEGIN { print l * l / 10 }')
# The fit's log goes with the rest into the temporary directory.
gnuplot <<GP 2>"$tmp/gnuplot.err" || { cat "$tmp/gnuplot.err" >&2; exit 1; }
set terminal png size 800,600
set output '$saida'
set fit logfile '$tmp/fit.log'
set logscale xy
set format x '10^{%L}'
set format y '10^{%L}'
set xlabel 'avalanche size s (topplings)'
set ylabel 'P(s)'
set title 'open border, ${lado} x ${lado}, ${gotas} grains at random cells (seed ${semente})'
f(x) = a + b * x
a = 1; b = -1
fit [log10($minimo):log10($maximo)] f(x) '$tmp/hist' using (log10(\$1)):(log10(\$2)) via a, b
set print '$tmp/slope'
print sprintf('%.3f', b)
plot '$tmp/hist' using 1:2 with points pt 7 title 'P(s)', \
     10**a * x**b with lines lw 2 title sprintf('slope %.2f over %g <= s <= %g', b, $minimo, $maximo)
GP
echo "$lado x $lado, $gotas grains, seed $semente: slope $(cat "$tmp/slope") for $minimo <= s <= $maximo; plot in $saida"
