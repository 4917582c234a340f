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
# The keys of -j in the order the manual gives them, against what the program writes: every
# key of a driven run on the open border, and of one with the cycle, in that order.
ordem=$(groff -man -Tascii -rLL=2000n -P-cbou "$manual" 2>/dev/null | grep -A1 -- '^ *-j, --json' | tail -1 |
  grep -oE '\b(n|arquivo|linhas|colunas|graos|instante|espalhamentos|nunca_ativadas|desfecho|borda|perdidos|restantes|gotas|gota_infinita|transiente|periodo)\b' |
  awk '!visto[$0]++' | tr '\n' ' ')
chaves() { "$build/areia" "$@" | python3 -c 'import json, sys; print(" ".join(json.loads(sys.stdin.read())))'; }
conf=$prefixo/c.txt
echo '3 3 -1' >"$conf"
aberta=$(chaves -j -G 2 -b aberta "$conf")
ciclo=$(chaves -j -G 0 -c "$conf")
esperado() { python3 -c 'import sys; o = sys.argv[1].split(); print(" ".join(k for k in o if k in sys.argv[2].split()))' "$ordem" "$1"; }
[[ $(esperado "$aberta") == "$aberta" && $(esperado "$ciclo") == "$ciclo" && $ordem == "n arquivo "*"periodo " ]] ||
  { echo "FALHA: ordem das chaves de -j no manual ($ordem) e na saida ($aberta / $ciclo)"; falhas=$((falhas + 1)); }
echo "$((6 - falhas)) passed, $falhas failed"
[ "$falhas" = 0 ]
