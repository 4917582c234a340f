#!/usr/bin/env bash
# The manual page renders without a single warning, and an install puts the program (with the
# avalanche recipe beside it) and the page where a user's PATH and MANPATH look.
set -u
manual=$1
build=$2
falhas=0
avisos=$(groff -man -Tutf8 -ww -z "$manual" 2>&1)
[ -z "$avisos" ] || { echo "FALHA: groff avisa:"; echo "$avisos"; falhas=$((falhas + 1)); }
prefixo=$(mktemp -d)
trap 'rm -rf "$prefixo"' EXIT
cmake --install "$build" --prefix "$prefixo" >/dev/null || falhas=$((falhas + 1))
for f in bin/areia bin/areia-avalanches share/man/man1/areia.1; do
  [ -f "$prefixo/$f" ] || { echo "FALHA: $f nao foi instalado"; falhas=$((falhas + 1)); }
done
echo '1 1 -1' | (cd "$prefixo" && ./bin/areia >/dev/null) || { echo "FALHA: o instalado nao roda"; falhas=$((falhas + 1)); }
echo "$((5 - falhas)) passed, $falhas failed"
[ "$falhas" = 0 ]
