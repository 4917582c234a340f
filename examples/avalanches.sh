#!/usr/bin/env bash
# The sizes of the avalanches of an open-border pile fed grain by grain at random cells, as a
# log-log plot with the slope measured over its straight part:
#   examples/avalanches.sh SIDE GRAINS SEED OUT.png   (defaults: 64 20000 1 avalanches.png)
# The pile starts with 3 grains on every cell (a recurrent configuration, so the pile is in its
# critical state from the first grain); the first tenth of the grains is left out all the same.
# INICIO=identidade starts from the board's identity instead (needs python3 with Pillow).
# Needs areia on the PATH (or AREIA=path), jq and gnuplot. Prints the slope and the fit's range.
set -euo pipefail
lado=${1:-64}
gotas=${2:-20000}
semente=${3:-1}
saida=${4:-avalanches.png}
areia=${AREIA:-areia}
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
# Sizes into bins of a quarter of a power of two; each bin's count over its width and over
# the avalanches counted is the density P(s).
jq -r --argjson pula "$((gotas / 10))" 'select(.gota > $pula and .espalhamentos > 0) | .espalhamentos' "$tmp/linhas" |
  awk '{ b = int(4 * log($1) / log(2)); c[b]++; t++ }
       END { for (b in c) { lo = 2 ^ (b / 4); hi = 2 ^ ((b + 1) / 4)
             printf "%.6g %.6g\n", sqrt(lo * hi), c[b] / ((hi - lo) * t) } }' |
  sort -g >"$tmp/hist"
# The straight part: above the smallest sizes, below the cut-off the board's size sets.
minimo=10
maximo=$(awk -v l="$lado" 'BEGIN { print l * l / 10 }')
gnuplot <<GP 2>"$tmp/fit.log" || { cat "$tmp/fit.log" >&2; exit 1; }
set terminal png size 800,600
set output '$saida'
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
