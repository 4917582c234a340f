#!/usr/bin/env bash
# A hostile environment: links, a FIFO, kills at random moments, stop signals, endless input.
# Frames must always be whole, nothing outside the frame directory may be touched, and nothing
# may hang (every run is under timeout).
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set -m # background runs get the default SIGINT, as from a terminal
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
# Every img*.pgm of a directory is a whole 128 x 128 frame (header, 128 rows of 128 grays, the
# last newline); any other file has the temporary name.
quadros_inteiros() {
  local outros
  outros=$(ls -A "$1" | grep -Ev '^(img[0-9]{6}\.pgm|\.areia-[0-9]+-[0-9]+\.tmp)$')
  [ -z "$outros" ] || { echo "estranho: $outros"; return 1; }
  compgen -G "$1/img*.pgm" >/dev/null || return 0
  awk 'FNR == 1 { if (NR > 1 && linhas != 131) exit 1; linhas = 0 }
       { linhas++ }
       FNR == 1 && $0 != "P2" || FNR == 2 && $0 != "128 128" || FNR == 3 && $0 != "255" { exit 1 }
       FNR > 3 && NF != 128 { exit 1 }
       END { exit linhas != 131 }' "$1"/img*.pgm || { echo "quadro cortado em $1"; return 1; }
  [ -z "$(tail -qc 1 "$1"/img*.pgm | tr -d '\n')" ] || { echo "quadro sem o ultimo fim de linha em $1"; return 1; }
}
pequeno='2 3 0 0 2 1 2 3 -1'
# A pile that never ends: the centre topples for ages, and a sink in a corner keeps the last cell
# from ever toppling. A run is always caught running, however fast the build.
echo '128 128 64 64 2147483647 127 127 -2147483648 -1' >grande.in

# A symlink at a frame's name is replaced; its target is untouched.
mkdir link && echo segredo >alvo && ln -s "$dir/alvo" link/img000001.pgm
(cd link && echo "$pequeno" | timeout 10 "$bin" >/dev/null 2>../link.err)
confira "symlink: status 0" [ $? = 0 ]
confira "symlink: alvo intacto" [ "$(cat alvo)" = segredo ]
confira "symlink: virou quadro" bash -c "[ -f link/img000001.pgm ] && [ ! -L link/img000001.pgm ]"
mkdir solto && ln -s "$dir/fora.pgm" solto/img000000.pgm
(cd solto && echo "$pequeno" | timeout 10 "$bin" >/dev/null)
confira "symlink solto: nada criado fora" [ ! -e fora.pgm ]
confira "symlink solto: virou quadro" bash -c "[ -f solto/img000000.pgm ] && [ ! -L solto/img000000.pgm ]"

# A FIFO at a frame's name: replaced, never waited on.
mkdir fifo && mkfifo fifo/img000002.pgm
(cd fifo && echo "$pequeno" | timeout 10 "$bin" >/dev/null)
confira "fifo: sem espera, status 0" [ $? = 0 ]
confira "fifo: virou quadro" [ -f fifo/img000002.pgm ]

# Endless or huge bad input ends at once with the usual message.
timeout 10 "$bin" -s </dev/zero >/dev/null 2>zero.err
confira "/dev/zero: status 1" [ $? = 1 ]
confira "/dev/zero: mensagem" grep -q '^areia: linha 1: esperava um numero inteiro para o numero de linhas, encontrou "\\x00' zero.err
{ echo 2 2; head -c 10000000 /dev/zero | tr '\0' 7; } | timeout 10 "$bin" -s >/dev/null 2>token.err
confira "token de 10 MB: status 1" [ $? = 1 ]
confira "token de 10 MB: mensagem" grep -q '^areia: linha 2: numero fora do intervalo de 32 bits para a linha de uma casa: "7\{40\}\.\.\."$' token.err

# kill -9 at seeded moments of a large run: whatever is left is whole frames and temporary files.
RANDOM=2026
for k in 1 2 3 4 5 6 7 8 9 10; do
  mkdir "k$k"
  espera=$(printf '0.%03d' $((RANDOM % 400 + 10)))
  (cd "k$k" && exec "$bin" ../grande.in >/dev/null 2>&1) &
  pid=$!
  sleep "$espera"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  confira "kill -9 apos ${espera}s: quadros inteiros" quadros_inteiros "k$k"
done
confira "temporarios nao passam por quadros" bash -c "! ls k*/.areia-*.tmp 2>/dev/null | grep -q 'img.*pgm'"

# SIGINT and SIGTERM: the run ends after a whole table, leaves no temporary file, says which
# signal stopped it at which instant, and dies by that signal.
for sinal in INT TERM; do
  rm -rf s && mkdir s
  (cd s && exec "$bin" -a 500 ../grande.in >../s.out 2>../s.err) &
  pid=$!
  sleep 0.3
  kill -"$sinal" "$pid"
  wait "$pid"
  rc=$?
  esperado=$((128 + $(kill -l "$sinal")))
  confira "SIG$sinal: status $esperado" [ "$rc" = "$esperado" ]
  instante=$(sed -n "s/^areia: simulacao interrompida pelo sinal SIG$sinal no instante \([0-9]*\)\$/\1/p" s.err)
  confira "SIG$sinal: mensagem" [ -n "$instante" ]
  confira "SIG$sinal: termina no instante dito" [ "$(grep '^Instante ' s.out | tail -n 1)" = "Instante $instante:" ]
  confira "SIG$sinal: tabela inteira" [ "$(sed -n '/^Instante '"$instante"':$/,$p' s.out | wc -l)" = 259 ]
  confira "SIG$sinal: nenhum temporario" [ -z "$(ls -A s | grep -v '^img')" ]
  confira "SIG$sinal: quadros inteiros" quadros_inteiros s
done

# While the configuration is being read, a stop signal keeps its default action: the program
# just ends, with no message.
mkdir leitura
(cd leitura && exec "$bin" < <(sleep 5 2>/dev/null) >../leitura.out 2>../leitura.err) &
pid=$!
sleep 0.3
kill -INT "$pid"
wait "$pid"
rc=$?
confira "SIGINT na leitura: status 130" [ "$rc" = 130 ]
confira "SIGINT na leitura: sem mensagem" [ ! -s leitura.err ]

termine
