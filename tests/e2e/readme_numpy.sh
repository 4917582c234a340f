#!/usr/bin/env bash
# The numpy lines of the README, run as written with this build's areia first on the PATH, then
# checked: the random board kept its grains and settled, the full one stopped at instant 100.
set -uo pipefail
bin=$1
readme=$2
py=/usr/bin/python3
$py -c 'import numpy' 2>/dev/null || { echo "sem numpy (python3-numpy): teste pulado"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
. "$(dirname "$0")/lib.sh"
mkdir "$dir/bin" && ln -s "$(realpath "$bin")" "$dir/bin/areia"
# The first python block after the section's heading.
awk '/^### Boards from and to numpy/ {s = 1} s && /^```python/ {b = 1; next} b && /^```/ {exit} b' \
  "$readme" >"$dir/leia.py"
confira "o README tem as linhas de numpy" grep -q 'np.full((4096, 4096), 3, np.int32)' "$dir/leia.py"
(cd "$dir" && PATH="$dir/bin:$PATH" $py leia.py >saida.txt 2>erro.txt)
confira "as linhas rodam" test $? = 0
confira "sem mensagens" test ! -s "$dir/erro.txt"
confira "os resultados conferem" bash -c "cd '$dir' && $py -c '
import json, numpy as np
a, fim = np.load(\"aleatorio.npy\"), np.load(\"aleatorio_fim.npy\")
assert fim.dtype == np.int32 and fim.shape == (4096, 4096)
assert fim.sum() == a.sum() and (fim[1:-1, 1:-1] < 4).all()
linhas = [json.loads(l) for l in open(\"saida.txt\") if l.startswith(\"{\")]
assert [l[\"desfecho\"] for l in linhas] == [\"finito\", \"limite\"], linhas
assert linhas[1][\"instante\"] == 100 and np.load(\"cheio_100.npy\").sum() == 3 * 4096 * 4096
'"
termine
