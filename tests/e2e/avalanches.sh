#!/usr/bin/env bash
# The avalanche-size recipe of the README, as written, on a small board: a PNG of 800 x 600
# and a slope, from the program's own --avalanches lines.
set -uo pipefail
bin=$1
receita=$(dirname "$0")/../../examples/avalanches.sh
for f in jq gnuplot; do
  command -v "$f" >/dev/null || { echo "sem $f: teste pulado"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
saida=$(cd "$dir" && AREIA=$bin bash "$receita" 24 3000 5 av.png 2>&1)
rc=$?
falhas=0
[ $rc = 0 ] || { echo "FALHA: status $rc: $saida"; falhas=1; }
[[ $saida =~ slope\ -[0-9]+\.[0-9]+ ]] || { echo "FALHA: sem inclinacao: $saida"; falhas=1; }
file "$dir/av.png" | grep -q 'PNG image data, 800 x 600' || { echo "FALHA: $(file "$dir/av.png")"; falhas=1; }
# Started from the board's identity (read back from its colour frame by Pillow).
if /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  saida=$(cd "$dir" && INICIO=identidade AREIA=$bin bash "$receita" 16 2000 2 id.png 2>&1)
  [[ $saida =~ slope\ -[0-9]+\.[0-9]+ ]] && file "$dir/id.png" | grep -q 'PNG image data, 800 x 600' ||
    { echo "FALHA: da identidade: $saida"; falhas=$((falhas + 1)); }
fi
echo "$((4 - falhas)) passed, $falhas failed"
[ $falhas = 0 ]
