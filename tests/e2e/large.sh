#!/usr/bin/env bash
# Boards beyond 128 a side: whole runs (tables and PGM frames) against the plain rendering of
# tests/reference/simples.py, a cell outside a large board, memory that cannot be had, and a
# GIF wider than giflib takes.
set -uo pipefail
bin=$1
ref=$(dirname "$0")/../reference/simples.py
py=/usr/bin/python3
$py -c 'import numpy' 2>/dev/null || { echo "sem numpy (python3-numpy): teste pulado"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
falhas=0
ok=0
falhe() { echo "FALHA $*"; falhas=$((falhas + 1)); }

# name | configuration | options
while IFS='|' read -r nome conf opcoes; do
  printf '%b' "$conf" >"$dir/conf"
  rm -rf "$dir/a" "$dir/b" && mkdir "$dir/a" "$dir/b"
  # shellcheck disable=SC2086
  "$bin" $opcoes -d "$dir/a" "$dir/conf" >"$dir/a.out" 2>"$dir/a.err"
  # shellcheck disable=SC2086
  $py "$ref" $opcoes --quadros "$dir/b" <"$dir/conf" >"$dir/b.out"
  if cmp -s "$dir/a.out" "$dir/b.out" && diff -r -q "$dir/a" "$dir/b" >/dev/null && [ ! -s "$dir/a.err" ]; then
    ok=$((ok + 1))
  else
    falhe "$nome: $(cmp "$dir/a.out" "$dir/b.out" 2>&1 | head -1) $(diff -r -q "$dir/a" "$dir/b" | head -1)"
  fi
done <<'CASOS'
pilha de 200 x 130|200 130\n100 60 40\n-1|
linhas acima de 1000|1001 3\n500 1 60\n-1|
colunas acima de 1000|2 1200\n1 600 30\n0 0 -7\n-1|
valores largos e negativos|130 2\n0 0 2000000000\n70 1 -7\n-1|-r
resumo de 300 x 300|300 300\n150 150 500\n10 290 -3\n-1|-r
CASOS

# Driven runs beyond 128 a side, every output a driven run has (tables per grain, the last
# one alone, the open border, the identity, the cycle, the summary alone with --desde) and
# their frames, against the plain rendering of tests/reference/gotas.py.
gotas_ref=$(dirname "$0")/../reference/gotas.py
for lados in "129 1" "128 129" "129 129" "300 300" "1 2000" "1 65535"; do
  read -r m n <<<"$lados"
  echo "$m $n -1" >"$dir/vazio"
  echo "$m $n $((m / 2)) $((n / 2)) 60 -1" >"$dir/pilha"
  # A pile that never settles: every cell one short of toppling and a grain; on the longest
  # row, whose cycle would take minutes to reach, every other cell at 2, which never settles.
  $py - "$m" "$n" >"$dir/ciclo" <<'PY'
import sys
m, n = int(sys.argv[1]), int(sys.argv[2])
print(m, n)
for i in range(m):
    for j in range(n):
        g = (i > 0) + (j > 0) + (i < m - 1) + (j < n - 1)
        v = (2 if j % 2 == 0 else 0) if n > 60000 else g - 1
        if v > 0:
            print(i, j, v)
print(-1)
PY
  while IFS='|' read -r conf opcoes; do
    rm -rf "$dir/a" "$dir/b" && mkdir "$dir/a" "$dir/b"
    # shellcheck disable=SC2086
    "$bin" $opcoes -d "$dir/a" "$dir/$conf" >"$dir/a.out" 2>"$dir/a.err"
    status=$?
    # shellcheck disable=SC2086
    $py "$gotas_ref" $opcoes --quadros "$dir/b" <"$dir/$conf" >"$dir/b.out"
    if [ "$status" = 0 ] && cmp -s "$dir/a.out" "$dir/b.out" && diff -r -q "$dir/a" "$dir/b" >/dev/null && [ ! -s "$dir/a.err" ]; then
      ok=$((ok + 1))
    else
      falhe "$m x $n, $conf $opcoes: status $status $(head -c 200 "$dir/a.err") $(cmp "$dir/a.out" "$dir/b.out" 2>&1 | head -1) $(diff -r -q "$dir/a" "$dir/b" | head -1)"
    fi
  done <<'CASOS'
pilha|-G 3
pilha|-G 4 -a 0
vazio|-G 3 -b aberta
vazio|-G 2 --identidade
ciclo|-G 1 -c
pilha|-r -G 5 -a 2 --desde 2
CASOS
done

# 4096 x 4096, every output but the tables compared by the JSON summary on a shorter limit,
# and the last frame of each picture format made.
{
  echo 4096 4096
  /usr/bin/python3 -c '
import random
r = random.Random(7)
for k in range(3000):
    print(r.randrange(4096), r.randrange(4096), r.choice([r.randrange(8), r.randrange(100), -r.randrange(50)]))
print(0, 0, -2000000000)
print(2048, 2048, 100000)'
  echo -1
} >"$dir/g.txt"
"$bin" -j -l 12 <"$dir/g.txt" >"$dir/g.json" 2>"$dir/g.err"
$py "$ref" -j -l 12 <"$dir/g.txt" >"$dir/g.ref"
cmp -s "$dir/g.json" "$dir/g.ref" && [ ! -s "$dir/g.err" ] && ok=$((ok + 1)) || falhe "4096 x 4096: $(cat "$dir/g.json" "$dir/g.ref" "$dir/g.err")"
rm -rf "$dir/gq" && "$bin" -r -a 0 -l 12 -f png -e cores -d "$dir/gq" -g "$dir/gq/g.gif" "$dir/g.txt" >/dev/null 2>"$dir/gq.err"
$py - "$dir/gq" <<'PY' && ok=$((ok + 1)) || falhe "4096 x 4096: PNG e GIF $(cat "$dir/gq.err")"
import sys
from PIL import Image
d = sys.argv[1]
png = Image.open(d + "/img000012.png")
gif = Image.open(d + "/g.gif")
assert png.size == (4096, 4096) and gif.size == (4096, 4096), (png.size, gif.size)
# The corner's deep negative cell is red on the colour scale, in both.
assert png.convert("RGB").getpixel((0, 0)) == (0xE4, 0x1A, 0x1C), png.convert("RGB").getpixel((0, 0))
assert gif.convert("RGB").getpixel((0, 0)) == (0xE4, 0x1A, 0x1C)
PY

# A cell outside a large board is an error that names it; nothing simulated.
saida=$(printf '130 3\n0 3 1\n-1\n' | "$bin" -r -s 2>&1 >/dev/null)
status=$?
[[ $status -eq 1 && $saida == "areia: linha 2: casa fora do tabuleiro: 0 3 1 (linhas de 0 a 129, colunas de 0 a 2)" ]] &&
  ok=$((ok + 1)) || falhe "casa fora de um tabuleiro grande: status $status: $saida"

# The GIF's side: a usage error that gives the size, told once the dimensions are read (an
# endless input after them is not read), with the usage line and nothing on standard output.
for opcoes in "-r -s" "" "-j" "--identidade -r"; do
  # shellcheck disable=SC2086
  { echo 3000 3000; [[ $opcoes == *identidade* ]] || yes '1 1 1'; echo -1; } |
    timeout 60 "$bin" $opcoes -z 32 -g "$dir/x.gif" >"$dir/x.out" 2>"$dir/x.err"
  status=$?
  [[ $status -eq 2 && $(head -1 "$dir/x.err") == *"animacao de 96000 x 96000 pixels"* &&
    $(sed -n 2p "$dir/x.err") == "Tente 'areia --ajuda' para mais informacoes." && ! -s $dir/x.out && ! -e $dir/x.gif ]] &&
    ok=$((ok + 1)) || falhe "GIF grande demais ($opcoes): status $status: $(head -c 300 "$dir/x.err")"
done

# Memory that cannot be had: one line naming the dimensions and the bytes, status 1, under an
# address-space limit (the sanitizers reserve more address space than any limit would let).
if [ -z "${AREIA_SANITIZADO:-}" ]; then
  for par in "20000 20000" "9000 9000" "8000 8000"; do
    saida=$( (ulimit -v 400000 && printf '%s 0 0 5 -1\n' "$par" | "$bin" -r -s -d "$dir/m") 2>&1 >/dev/null)
    status=$?
    linhas=$(printf '%s\n' "$saida" | grep -c .)
    [[ $status -eq 1 && $linhas -eq 1 && $saida == *"memoria insuficiente"*"${par/ / x }"*bytes* ]] &&
      ok=$((ok + 1)) || falhe "memoria para $par: status $status: $saida"
  done
fi
echo "$ok passed, $falhas failed"
[ "$falhas" -eq 0 ]
