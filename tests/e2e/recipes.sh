#!/usr/bin/env bash
# The README's picture recipes work on a real run: an animated GIF with ImageMagick and a
# scaled-up PNG still with netpbm. Skipped when the tools are not installed.
set -u
bin=$1
exemplo=$2
command -v pnmtopng >/dev/null && command -v pamscale >/dev/null || { echo "sem netpbm: pulado"; exit 77; }
convert -version 2>/dev/null | grep -q ImageMagick || { echo "sem ImageMagick: pulado"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$bin" <"$exemplo" >/dev/null || exit 1
quadros=$(ls img*.pgm | wc -l)
falhas=0
convert -scale 800% -delay 4 -loop 0 img*.pgm run.gif || falhas=$((falhas + 1))
[ "$(identify run.gif | wc -l)" = "$quadros" ] || { echo "FALHA: o GIF nao tem $quadros quadros"; falhas=$((falhas + 1)); }
ultimo=$(ls img*.pgm | tail -n 1)
pamscale 8 "$ultimo" | pnmtopng >still.png || falhas=$((falhas + 1))
identify still.png | grep -q 'PNG 24x24' || { echo "FALHA: $(identify still.png)"; falhas=$((falhas + 1)); }
echo "$((3 - falhas)) passed, $falhas failed"
[ "$falhas" = 0 ]
