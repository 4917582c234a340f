#!/usr/bin/env bash
# A second run in the same directory overwrites the frames with the same numbers and leaves the
# higher-numbered frames of a longer earlier run in place.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
echo '1 4 0 1 3 -1' | "$bin" >/dev/null # 6 frames
cp img000005.pgm longo5.pgm
echo '2 2 -1' | "$bin" >/dev/null # 2 frames
falhas=0
[ "$(ls img*.pgm | wc -l)" = 6 ] || { echo "FALHA: $(ls img*.pgm | wc -l) quadros"; falhas=$((falhas + 1)); }
[ "$(printf 'P2\n2 2\n255\n0 0 \n0 0 \n')" = "$(cat img000001.pgm)" ] || { echo "FALHA: img000001.pgm"; falhas=$((falhas + 1)); }
cmp -s img000005.pgm longo5.pgm || { echo "FALHA: img000005.pgm mudou"; falhas=$((falhas + 1)); }
echo "$((3 - falhas)) passed, $falhas failed"
[ "$falhas" = 0 ]
