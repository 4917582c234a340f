#!/usr/bin/env bash
# Runs the program and the plain yardstick on random configurations (seeds FIRST..LAST) and
# requires the same exit status, standard output and frames from both; OPTIONS (e.g. -b aberta)
# go to both, the generator included.
#   differential.sh BIN REF FIRST LAST [OPTIONS...]
set -u
bin=$1
ref=$2
first=$3
last=$4
shift 4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
falhas=0
for ((s = first; s <= last; s++)); do
  rm -rf "$dir/a" "$dir/b" && mkdir "$dir/a" "$dir/b"
  "$ref" "$@" --gere "$s" >"$dir/input"
  (cd "$dir/a" && "$bin" "$@" <"$dir/input" >"$dir/a.out" 2>/dev/null) || { echo "semente $s: status $?"; falhas=$((falhas + 1)); continue; }
  (cd "$dir/b" && "$ref" "$@" <"$dir/input" >"$dir/b.out")
  if ! cmp -s "$dir/a.out" "$dir/b.out" || ! diff -r -q "$dir/a" "$dir/b" >/dev/null; then
    echo "semente $s: difere do programa simples"; head -c 300 "$dir/input"; echo
    falhas=$((falhas + 1))
  fi
done
echo "$((last - first + 1 - falhas)) passed, $falhas failed"
[ "$falhas" = 0 ]
