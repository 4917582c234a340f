#!/usr/bin/env bash
# Runs the program on a case's input in a fresh directory, then compares its exit status,
# standard output, standard error and every frame with the case's expected files:
#   input, stdout, frames/img*.pgm, and optionally stderr (else it must be empty) and status.
set -u
bin=$1
caso=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$bin" <"$caso/input" >"$dir/.stdout" 2>"$dir/.stderr"
rc=$?
falhas=0
falhe() { echo "FALHA: $*"; falhas=$((falhas + 1)); }

esperado=0
[ -f "$caso/status" ] && esperado=$(cat "$caso/status")
[ "$rc" = "$esperado" ] || falhe "status $rc, esperado $esperado"
cmp "$dir/.stdout" "$caso/stdout" || { falhe "saida padrao"; diff "$dir/.stdout" "$caso/stdout" | head -20; }
if [ -f "$caso/stderr" ]; then
  cmp "$dir/.stderr" "$caso/stderr" || { falhe "saida de erros"; cat "$dir/.stderr"; }
elif [ -s "$dir/.stderr" ]; then
  falhe "saida de erros deveria estar vazia:"; cat "$dir/.stderr"
fi
feitos=$(ls img*.pgm 2>/dev/null | tr '\n' ' ')
esperados=$(cd "$caso/frames" 2>/dev/null && ls img*.pgm 2>/dev/null | tr '\n' ' ')
[ "$feitos" = "$esperados" ] || falhe "quadros: [$feitos], esperados [$esperados]"
for f in $esperados; do
  [ -f "$f" ] && { cmp "$f" "$caso/frames/$f" || falhe "quadro $f"; }
done
[ "$falhas" = 0 ] && echo "ok: $(basename "$caso")"
[ "$falhas" = 0 ]
