#!/usr/bin/env bash
# A hostile environment: links, a FIFO, kills at random moments, stop signals, endless input.
# Frames must always be whole, nothing outside the frame directory may be touched, and nothing
# may hang (every run is under timeout).
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set -m # background runs get the default SIGINT, as from a terminal
bin=$(realpath "$1")
exemplo=$(realpath "$(dirname "$0")/../../examples/pilha_128x128.txt")
dir=$(mktemp -d)
chmod 755 "$dir" # the runs as an unprivileged user read their input here
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
# Every img*.pgm of a directory is a whole 128 x 128 frame (header, 128 rows of 128 grays, the
# last newline); any other file has the temporary name.
quadro_inteiro_awk='FNR == 1 { if (NR > 1 && linhas != 131) exit 1; linhas = 0 }
       { linhas++ }
       FNR == 1 && $0 != "P2" || FNR == 2 && $0 != "128 128" || FNR == 3 && $0 != "255" { exit 1 }
       FNR > 3 && NF != 128 { exit 1 }
       END { exit linhas != 131 }'
quadros_inteiros() {
  local outros
  outros=$(ls -A "$1" | grep -Ev '^(img[0-9]{6}\.pgm|\.areia-[0-9]+-[0-9]+\.tmp)$')
  [ -z "$outros" ] || { echo "estranho: $outros"; return 1; }
  compgen -G "$1/img*.pgm" >/dev/null || return 0
  awk "$quadro_inteiro_awk" "$1"/img*.pgm || { echo "quadro cortado em $1"; return 1; }
  [ -z "$(tail -qc 1 "$1"/img*.pgm | tr -d '\n')" ] || { echo "quadro sem o ultimo fim de linha em $1"; return 1; }
}
# Where the file system takes nameless files, a frame gets its temporary name only between two
# system calls (linkat, renameat): a death can leave at most one whole frame under it per
# writer thread, and never a part of one.
anonimos=0
python3 -c 'import os, sys; os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY))' . 2>/dev/null && anonimos=1
restos_inteiros() {
  quadros_inteiros "$1" || return 1
  [ "$anonimos" = 1 ] || return 0
  local restos
  restos=$(compgen -G "$1/.areia-*.tmp" | wc -l)
  [ "$restos" -le 2 ] || { echo "$restos temporarios em $1"; return 1; }
  [ "$restos" = 0 ] || awk "$quadro_inteiro_awk" "$1"/.areia-*.tmp || { echo "temporario cortado em $1"; return 1; }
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
  confira "kill -9 apos ${espera}s: quadros inteiros" restos_inteiros "k$k"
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

# 1. A closed standard descriptor is never handed to a file of the program: the frames are
# those of a normal run, byte for byte, and the closed stream fails as such.
echo '9 9 4 4 100 -1' >medio.in
"$bin" -d normal medio.in >normal.out 2>normal.err
mesmos_quadros() { diff -r normal "$1" >/dev/null || { echo "quadros diferentes em $1"; return 1; }; }
"$bin" -d f1 medio.in >&- 2>f1.err
confira "1>&-: status 1" [ $? = 1 ]
confira "1>&-: mensagem" grep -qx 'areia: erro ao escrever na saida padrao: Bad file descriptor' f1.err
confira "1>&-: quadros iguais" mesmos_quadros f1
"$bin" -d f2 medio.in >f2.out 2>&-
confira "2>&-: status 0" [ $? = 0 ]
confira "2>&-: quadros iguais" mesmos_quadros f2
confira "2>&-: saida igual" cmp -s normal.out f2.out
mkdir -p f2b/img000003.pgm # a failing frame: its message has nowhere to go
"$bin" -d f2b medio.in >/dev/null 2>&-
confira "2>&- e quadro falho: status 1" [ $? = 1 ]
rmdir f2b/img000003.pgm && cp normal/img000003.pgm f2b/
confira "2>&- e quadro falho: os outros quadros iguais" mesmos_quadros f2b
"$bin" -d f0 medio.in >f0.out <&-
confira "0<&- com arquivo: status 0" [ $? = 0 ]
confira "0<&- com arquivo: quadros iguais" mesmos_quadros f0
"$bin" -d f0b >/dev/null 2>f0b.err <&-
confira "0<&- sem arquivo: status 1" [ $? = 1 ]
confira "0<&- sem arquivo: mensagem" grep -qx 'areia: erro ao ler a entrada: Bad file descriptor' f0b.err

# 2. Writer threads that cannot start: the run writes its frames itself, the same bytes.
ninguem=()
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  ninguem=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ ${#ninguem[@]} -gt 0 ] && [ "$(ps -u 65534 -o pid= | wc -l)" = 0 ]; then
  mkdir u && chmod 777 u
  # LeakSanitizer needs a thread of its own at exit.
  (cd u && ASAN_OPTIONS=detect_leaks=0 "${ninguem[@]}" bash -c 'ulimit -u 1; exec "$0" -d q ../medio.in' "$bin" >../u.out 2>../u.err)
  confira "ulimit -u 1: status 0" [ $? = 0 ]
  confira "ulimit -u 1: quadros iguais" mesmos_quadros u/q
  confira "ulimit -u 1: saida igual" cmp -s normal.out u.out
  confira "ulimit -u 1: nada dito" [ ! -s u.err ]
else
  echo "pulado: ulimit -u 1 precisa de root (para um usuario sem processos) e setpriv"
fi
# AddressSanitizer reserves terabytes of shadow memory: no address-space limit there.
limites="20000 12000"
[ -z "${AREIA_SANITIZADO:-}" ] || { echo "pulado: ulimit -v sob AddressSanitizer"; limites=""; }
for v in $limites; do
  (ulimit -v "$v" && exec "$bin" -d "v$v" medio.in >"v$v.out" 2>"v$v.err")
  rc=$?
  if [ "$rc" = 0 ]; then
    confira "ulimit -v $v: quadros iguais" mesmos_quadros "v$v"
    confira "ulimit -v $v: saida igual" cmp -s normal.out "v$v.out"
  else # too small even to load: one line, never a crash
    confira "ulimit -v $v: falha limpa ($rc)" [ "$rc" = 1 ] && [ "$(wc -l <"v$v.err")" -le 1 ]
  fi
done

# 3. A 1 MB stack: help, and a whole run of the 128 x 128 example.
(ulimit -s 1024 && exec "$bin" -h >pilha.h)
confira "ulimit -s 1024: -h" [ $? = 0 ] && [ -s pilha.h ]
"$bin" -a 400 -d pilha_normal "$exemplo" | md5sum >pilha_normal.md5
(ulimit -s 1024 && "$bin" -a 400 -d pilha_1m "$exemplo" | md5sum >pilha_1m.md5; exit "${PIPESTATUS[0]}")
confira "ulimit -s 1024: exemplo 128 x 128, status 0" [ $? = 0 ]
confira "ulimit -s 1024: saida igual" cmp -s pilha_normal.md5 pilha_1m.md5
confira "ulimit -s 1024: quadros iguais" diff -r pilha_normal pilha_1m

# 4. Nothing left behind: a directory turned read-only mid-run (as a user the permissions bind),
# and death by SIGPIPE at seeded sizes.
if [ ${#ninguem[@]} -gt 0 ]; then
  for k in 1 2 3; do
    mkdir "ro$k" && chown 65534 "ro$k"
    "${ninguem[@]}" "$bin" -d "ro$k" grande.in >/dev/null 2>"ro$k.err" &
    pid=$!
    sleep "0.$((RANDOM % 3 + 1))"
    chmod 555 "ro$k"
    sleep 0.2
    kill -TERM "$pid"
    wait "$pid"
    confira "somente leitura $k: status 143" [ $? = 143 ]
    confira "somente leitura $k: falha dita" grep -q 'Permission denied' "ro$k.err"
    # The directory may turn read-only between linkat and renameat: a whole frame may stay.
    confira "somente leitura $k: nada cortado" restos_inteiros "ro$k"
    chmod 755 "ro$k"
  done
else
  echo "pulado: diretorio somente leitura precisa de root e setpriv"
fi
for k in 1 2 3 4 5 6; do
  tam=$((RANDOM * 64 + 1000))
  (exec "$bin" -d "p$k" grande.in 2>/dev/null) | head -c "$tam" >/dev/null
  confira "| head -c $tam: nada cortado" restos_inteiros "p$k"
done

# 5. A stop signal after the last instant's check (the reader pauses at the last table, whose
# rest and the summary do not fit in the pipe) is honoured: message, death by the signal.
python3 -c "
print(128, 128)
for i in range(128):
    print(' '.join(f'{i} {j} {10 if (i, j) == (64, 64) else -1000000000}' for j in range(128)))
print(-1)" >largo.in
mkfifo tarde.fifo
"$bin" -s largo.in >tarde.fifo 2>tarde.err &
pid=$!
python3 -c '
import os, signal, sys, time
entrada = open(sys.argv[2], "rb")
for linha in entrada:
    if linha == b"Instante 3:\n":
        break
time.sleep(0.5)
os.kill(int(sys.argv[1]), signal.SIGTERM)
time.sleep(0.2)
entrada.read()' "$pid" tarde.fifo
wait "$pid"
confira "SIGTERM tardio: status 143" [ $? = 143 ]
confira "SIGTERM tardio: mensagem" grep -qx 'areia: simulacao interrompida pelo sinal SIGTERM no instante 3' tarde.err

# 6. A second SIGINT ends a run stuck on a stalled reader at once.
mkfifo parado.fifo
sleep 20 <parado.fifo &
leitor=$!
"$bin" -s grande.in >parado.fifo 2>parado.err &
pid=$!
sleep 0.5
kill -INT "$pid"
sleep 0.3
confira "SIGINT com leitor parado: ainda esperando" kill -0 "$pid"
kill -INT "$pid"
sleep 0.3
confira "segundo SIGINT: terminou" bash -c "! kill -0 $pid 2>/dev/null"
wait "$pid"
confira "segundo SIGINT: status 130" [ $? = 130 ]
kill "$leitor" 2>/dev/null

# 7. Every value echoed in a message is one line of printable ASCII.
printf '2 2\n0 x 1\n' >$'ruim\033[2J.txt'
mkdir -p cheio && mkdir -p $'cheio/d\nx/img000000.pgm'
ecoados=(
  "-l|1"$'\n'"2" "-a|"$'\033[2J' "-e|"$'\033c' "--limite="$'\t' "--desconhecida"$'\n'
  "-"$'\001' "a|b"$'\n' "nao"$'\n'"existe.txt" "ruim"$'\033[2J'".txt" "-d|/proc/x"$'\n'"y"
  "-d|cheio/d"$'\n'"x|medio.in"
)
for caso in "${ecoados[@]}"; do
  IFS='|' read -r -d '' -a args < <(printf '%s' "$caso")
  "$bin" "${args[@]}" </dev/null >/dev/null 2>eco.err
  linhas=$(grep -c '' eco.err)
  confira "eco $(printf '%q' "$caso"): linhas de ASCII imprimivel" bash -c \
    "[ $linhas -ge 1 ] && [ $linhas -le 2 ] && ! LC_ALL=C grep -q '[^ -~]' eco.err"
done

# 8. Stale frames: after the last one written, or between the ones written with -a.
echo '9 9 4 4 200 -1' >longo.in # ends at instant 79
"$bin" -a 10 -d v1 longo.in >/dev/null
"$bin" -a 10 -d v1 medio.in >/dev/null 2>v1.err # ends at 46: 50, 60, 70 and 79 stay
confira "antigos depois do ultimo com -a" grep -qx 'areia: aviso: v1/img000050.pgm e os seguintes sao de uma execucao anterior, mais longa' v1.err
echo '9 9 4 4 60 -1' | "$bin" -d v2 >/dev/null # 0 to 26
"$bin" -a 10 -d v2 medio.in >/dev/null 2>v2.err
confira "antigos entre os de -a" grep -qx 'areia: aviso: 24 quadro(s) de uma execucao anterior ficaram entre os desta, a partir de v2/img000001.pgm' v2.err
"$bin" -a 10 -d v3 medio.in >/dev/null && "$bin" -a 10 -d v3 medio.in >/dev/null 2>v3.err
confira "mesma execucao de novo: nada" [ ! -s v3.err ]

termine
