#!/usr/bin/env bash
# Output that cannot be written: standard output on /dev/full, a frame that cannot be
# created, a frame whose write fails. Each must be told once and end with status 1.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
pequeno='2 3 0 0 2 1 2 3 -1'
grande='64 64 32 32 300 -1'
mkdir "$dir/normal" && (cd "$dir/normal" && echo "$pequeno" | "$bin" >"$dir/normal.out")

# Standard output on a full device: the run stops, one message, status 1.
for entrada in "$pequeno" "$grande"; do
  mkdir -p "$dir/cheio" && cd "$dir/cheio" && rm -f img*.pgm
  echo "$entrada" | "$bin" >/dev/full 2>"$dir/err"
  rc=$?
  confira "/dev/full: status ($entrada)" [ "$rc" = 1 ]
  confira "/dev/full: mensagem ($entrada)" grep -qx 'areia: erro ao escrever na saida padrao: No space left on device' "$dir/err"
  confira "/dev/full: uma linha ($entrada)" [ "$(wc -l <"$dir/err")" = 1 ]
done
confira "/dev/full: a simulacao longa para logo" [ "$(ls "$dir/cheio" | wc -l)" -lt 5 ]

# A directory where no file can be created (/proc refuses even root): the console text is
# complete, the first failure is named, a count closes the run.
cd /proc || exit 1
echo "$pequeno" | "$bin" >"$dir/proc.out" 2>"$dir/err"
rc=$?
confira "diretorio: status" [ "$rc" = 1 ]
confira "diretorio: saida completa" cmp -s "$dir/proc.out" "$dir/normal.out"
confira "diretorio: primeiro quadro" grep -Eqx 'areia: nao foi possivel gravar img000000\.pgm: .+' "$dir/err"
confira "diretorio: contagem" grep -qx 'areia: 3 quadro(s) nao puderam ser gravados' "$dir/err"
confira "diretorio: duas linhas" [ "$(wc -l <"$dir/err")" = 2 ]

# A frame that cannot take its name (a directory stands there); the others are written and no
# temporary file is left.
mkdir "$dir/quadro" && cd "$dir/quadro" && mkdir img000001.pgm
echo "$pequeno" | "$bin" >"$dir/quadro.out" 2>"$dir/err"
rc=$?
confira "quadro: status" [ "$rc" = 1 ]
confira "quadro: saida completa" cmp -s "$dir/quadro.out" "$dir/normal.out"
confira "quadro: mensagem" grep -qx 'areia: nao foi possivel gravar img000001.pgm: Is a directory' "$dir/err"
confira "quadro: os outros" cmp -s img000002.pgm "$dir/normal/img000002.pgm"
confira "quadro: nada alem dos quadros" [ "$(ls -A | tr '\n' ' ')" = "img000000.pgm img000001.pgm img000002.pgm " ]

# A file-size limit: every frame of a 128 x 128 board (64 KB) is too large, and so is standard
# output into a file; each is told, nothing is cut short, and the program is not killed.
mkdir "$dir/limite" && cd "$dir/limite"
(ulimit -f 20 && echo '128 128 0 0 4 -1' | "$bin" >/dev/null 2>"$dir/err")
rc=$?
confira "ulimit: status 1" [ "$rc" = 1 ]
confira "ulimit: quadro" grep -qx 'areia: nao foi possivel gravar img000000.pgm: File too large' "$dir/err"
confira "ulimit: nenhum arquivo" [ -z "$(ls -A)" ]
(ulimit -f 20 && echo '128 128 0 0 4 -1' | "$bin" -s >"$dir/grande.out" 2>"$dir/err")
rc=$?
confira "ulimit: saida padrao, status 1" [ "$rc" = 1 ]
confira "ulimit: saida padrao, mensagem" grep -qx 'areia: erro ao escrever na saida padrao: File too large' "$dir/err"

termine
