#!/usr/bin/env bash
# The progress line shows on a terminal's standard error while the tables go to a file, and
# never when standard error is a pipe or the tables go to the terminal. Needs script(1).
set -u
bin=$1
command -v script >/dev/null || { echo "sem script(1): pulado"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
echo '16 16 8 8 200 -1' >in
passou=0
falhou=0
confira() {
  local nome=$1
  shift
  if "$@"; then passou=$((passou + 1)); else echo "FALHA: $nome"; falhou=$((falhou + 1)); fi
}

script -qec "'$bin' <in >out" /dev/null >tty.txt
confira "terminal: mostra o progresso" grep -Eq $'\rinstante [0-9]+: [0-9]+ de 256 casas ativadas, [0-9]+ espalhamentos' tty.txt
confira "terminal: apaga a linha no fim" grep -q $'\r\033\\[K$' tty.txt
"$bin" <in >out2 2>err
confira "pipe: nada em stderr" [ ! -s err ]
confira "pipe: mesma saida" cmp -s out out2
script -qec "'$bin' <in 2>err3" /dev/null >tty3.txt
confira "tabelas no terminal: nada em stderr" [ ! -s err3 ]

# A warning while the progress line shows clears it first, in the same write: every message
# starts a line of its own. The frame of instant 3 cannot be written (a directory stands there).
mkdir q && mkdir q/img000003.pgm
script -qec "'$bin' -d q <in >out4" /dev/null >tty4.txt
confira "terminal: aviso em linha propria" python3 -c '
import re, sys
t = open("tty4.txt", "rb").read()
assert b"areia: nao foi possivel gravar q/img000003.pgm" in t, t[-300:]
for m in re.finditer(rb"areia: ", t):
    antes = t[:m.start()]
    assert antes == b"" or antes.endswith(b"\n") or antes.endswith(b"\r\x1b[K"), antes[-40:]'

echo "$passou passed, $falhou failed"
[ "$falhou" = 0 ]
