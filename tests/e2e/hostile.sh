#!/usr/bin/env bash
# A hostile environment: links, a FIFO, kills at random moments, stop signals, endless input.
# Frames must always be whole, nothing outside the frame directory may be touched, and nothing
# may hang (every run is under timeout).
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set -m # background runs get the default SIGINT, as from a terminal
bin=$(realpath "$1")
injecao=${2:+$(realpath "$2")} # the library of injected failures, if built
exemplo=$(realpath "$(dirname "$0")/../../examples/pilha_128x128.txt")
# Under /tmp itself, whatever TMPDIR says: the runs as an unprivileged user read their input
# and run a copy of the binary here, since the checkout may lie under a directory only its
# owner can enter.
dir=$(mktemp -d /tmp/areia-hostil-XXXXXX)
chmod 755 "$dir"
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
  espere_captura "$pid" "$(kill -l "$sinal")"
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
  # The binary as that user can reach it; a build that needs libraries of its tree (none
  # today: only system ones) would show here.
  cp "$bin" "$dir/areia" && chmod 755 "$dir/areia"
  if ! "${ninguem[@]}" "$dir/areia" --version >/dev/null 2>&1; then
    echo "pulado: o usuario 65534 nao consegue rodar a copia do programa em $dir"
    ninguem=()
  fi
fi
if [ ${#ninguem[@]} -gt 0 ] && [ "$(ps -u 65534 -o pid= | wc -l)" = 0 ]; then
  mkdir u && chmod 777 u
  # LeakSanitizer needs a thread of its own at exit.
  (cd u && ASAN_OPTIONS=detect_leaks=0 "${ninguem[@]}" bash -c 'ulimit -u 1; exec "$0" -d q ../medio.in' "$dir/areia" >../u.out 2>../u.err)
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
    "${ninguem[@]}" "$dir/areia" -d "ro$k" grande.in >/dev/null 2>"ro$k.err" &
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

# 9. A small address space: for every limit, from where the program starts to load up to well
# past where it fits, a run works (the same text and frames) or ends with status 1 and lines
# of its own; never a crash or an abort. A plain run, PNG frames and a GIF.
if [ -n "${AREIA_SANITIZADO:-}" ]; then
  echo "pulado: varredura de ulimit -v sob AddressSanitizer"
else
  echo '40 40 20 20 3000 -1' >espaco.in
  "$bin" -a 25 -d ev_pgm espaco.in >ev.out
  "$bin" -a 25 -f png -d ev_png espaco.in >/dev/null
  "$bin" -a 25 -s -g ev.gif espaco.in >/dev/null
  carrega=2000 # KB: the lowest limit at which the loader maps the program, found coarsely
  while [ "$carrega" -lt 40000 ]; do
    (ulimit -v "$carrega" && exec "$bin" -h >/dev/null 2>&1)
    [ $? = 127 ] || break
    carrega=$((carrega + 256))
  done
  ruins=0
  for v in $(seq $((carrega - 256)) 96 $((carrega + 6144))); do
    for modo in pgm png gif; do
      rm -rf "vs" && rm -f vs.gif
      case $modo in
        pgm) opcoes=(-a 25 -d vs) ;; png) opcoes=(-a 25 -f png -d vs) ;; gif) opcoes=(-a 25 -s -g vs.gif) ;;
      esac
      (ulimit -v "$v" && exec "$bin" "${opcoes[@]}" espaco.in >vs.out 2>vs.err)
      rc=$?
      ok=1
      case $rc in
        0) case $modo in
             pgm) cmp -s ev.out vs.out && diff -r ev_pgm vs >/dev/null || ok=0 ;;
             png) diff -r ev_png vs >/dev/null || ok=0 ;;
             gif) cmp -s ev.gif vs.gif || ok=0 ;;
           esac ;;
        1) { [ -s vs.err ] && ! grep -qv '^areia: ' vs.err; } || ok=0
           [ "$modo" != gif ] || [ ! -e vs.gif ] || ok=0 ;;
        127) ! grep -q '^areia: ' vs.err || ok=0 ;; # the loader's own refusal: the program never ran
        *) ok=0 ;;
      esac
      if [ "$ok" = 0 ]; then
        ruins=$((ruins + 1))
        [ "$ruins" -gt 5 ] || echo "ulimit -v $v, $modo: status $rc: $(head -c 200 vs.err)"
      fi
    done
  done
  confira "ulimit -v de $((carrega - 256)) a $((carrega + 6144)) KB: funciona ou uma falha limpa" [ "$ruins" = 0 ]
fi

# 9b. The same sweep over every driven mode: the feeding's lists, the block search's copies,
# the cycle's boards and the summary's tables are had before instant 0, or told as memory
# that cannot be had (with its bytes); never an abort.
if [ -n "${AREIA_SANITIZADO:-}" ]; then
  echo "pulado: varredura de ulimit -v das gotas sob AddressSanitizer"
else
  python3 -c '
print(200, 200)
for i in range(200):
    for j in range(200):
        print(i, j, 4)
print(-1)' >quatros.in # every cell listed at once, and never settles
  python3 -c '
print(150, 150)
for i in range(150):
    for j in range(150):
        print(i, j, 3)
print(-1)' >tres.in # on the open border, one grain topples most of the board
  echo '48 48 -1' >vazio48.in
  echo '150 150 -1' >vazio150.in
  modos=("-G 1 -s|quatros.in" "-r -s -G 5|quatros.in" "-G 0 -c -s -a 0|quatros.in"
    "-j -G 0|vazio48.in" "-j -G 0 -c|vazio48.in" "-r -s -b aberta -G 1|tres.in"
    "-s -b aberta -G 3 --avalanches|tres.in" "-r -s --identidade -G 2|vazio150.in"
    "-s -G 2 -a 0|vazio150.in" "-r -s -G 40 --semente=5|vazio150.in")
  for k in "${!modos[@]}"; do
    IFS='|' read -r opcoes conf <<<"${modos[$k]}"
    # shellcheck disable=SC2086
    "$bin" $opcoes "$conf" >"gv$k.out" 2>/dev/null
  done
  ruins=0
  for v in $(seq $((carrega - 256)) 96 $((carrega + 9216))); do
    for k in "${!modos[@]}"; do
      IFS='|' read -r opcoes conf <<<"${modos[$k]}"
      # shellcheck disable=SC2086
      (ulimit -v "$v" && exec "$bin" $opcoes "$conf" >gs.out 2>gs.err)
      rc=$?
      ok=1
      case $rc in
        0) cmp -s "gv$k.out" gs.out || ok=0 ;;
        1) { grep -q '^areia: memoria insuficiente.*([0-9]* bytes)$' gs.err && ! grep -qv '^areia: ' gs.err; } || ok=0 ;;
        127) ! grep -q '^areia: ' gs.err || ok=0 ;;
        *) ok=0 ;;
      esac
      if [ "$ok" = 0 ]; then
        ruins=$((ruins + 1))
        [ "$ruins" -gt 5 ] || echo "ulimit -v $v, $opcoes: status $rc: $(head -c 200 gs.err)"
      fi
    done
  done
  confira "ulimit -v das gotas, de $((carrega - 256)) a $((carrega + 9216)) KB: funciona ou memoria insuficiente" [ "$ruins" = 0 ]
fi

# 10. No moment at which a kill leaves anything but whole frames under their names (and, where
# nameless files are taken, whole ones under the temporary name): the directory's probe leaves
# nothing, killed at its every step, and kills in the first milliseconds leave no empty file.
sem_vazios() { [ -z "$(find "$1" -type f -empty)" ] || { echo "arquivo vazio em $1"; return 1; }; }
sem_vazios_nem_cortados() { sem_vazios "$1" && restos_inteiros "$1"; }
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
  for chamada in openat linkat unlinkat renameat close; do
    for vez in 1 2 3 5 8; do
      rm -rf "st" && mkdir st
      { (cd st && exec strace -f -o /dev/null -e inject="$chamada":signal=KILL:when="$vez" "$bin" -l 12 "$exemplo" >/dev/null 2>&1); } 2>/dev/null
      confira "kill no $chamada numero $vez: nada vazio nem cortado" sem_vazios_nem_cortados st
    done
  done
else
  echo "pulado: sem strace que rastreie"
fi
for k in $(seq 1 20); do
  rm -rf "cedo" && mkdir cedo
  (cd cedo && exec "$bin" ../grande.in >/dev/null 2>&1) &
  pid=$!
  sleep "0.00$((k % 10))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sem_vazios cedo || confira "kill cedo $k: nada vazio" false
  restos_inteiros cedo || confira "kill cedo $k: nada cortado" false
done
confira "kills no comeco: nada vazio" true

# 11. A giflib failure is told with its reason, and nothing is published under the GIF's name.
if [ -n "$injecao" ] && "$bin" -s -g /dev/null medio.in >/dev/null 2>&1; then
  for onde in paleta abertura linha; do
    rm -rf gf && mkdir gf
    AREIA_FALHA_GIF=$onde LD_PRELOAD="$injecao" "$bin" -d gf -g gf/run.gif medio.in >gf.out 2>gf.err
    confira "giflib falha ($onde): status 1" [ $? = 1 ]
    confira "giflib falha ($onde): motivo dito" grep -qx 'areia: nao foi possivel gravar gf/run.gif: Failed to allocate required memory' gf.err
    confira "giflib falha ($onde): nada publicado" [ ! -e gf/run.gif ]
    confira "giflib falha ($onde): so quadros no diretorio" bash -c '[ -z "$(ls -A gf | grep -v "^img")" ]'
    confira "giflib falha ($onde): os quadros iguais" diff -r normal gf
  done
else
  echo "pulado: falhas do giflib (sem a biblioteca de falhas injetadas, ou sem GIF)"
fi

# 12. -g onto a device, a FIFO or standard output: written into, never replaced; onto the
# input or a frame of the run: a usage error, nothing written.
if "$bin" -s -g /dev/null medio.in >/dev/null 2>&1; then
  confira "-g /dev/null: continua um dispositivo" [ -c /dev/null ]
  mkdir dv && mknod dv/nulo c 1 3 2>/dev/null && {
    "$bin" -s -g dv/nulo medio.in >/dev/null
    confira "-g num dispositivo proprio: status 0" [ $? = 0 ]
    confira "-g num dispositivo proprio: continua um dispositivo" [ -c dv/nulo ]
    ln -s nulo dv/elo && "$bin" -s -g dv/elo medio.in >/dev/null
    confira "-g num elo para o dispositivo: seguido, nao trocado" bash -c '[ -L dv/elo ] && [ -c dv/nulo ]'
  }
  mkfifo dv/tubo
  python3 -c 'import sys; open(sys.argv[2], "wb").write(open(sys.argv[1], "rb").read())' dv/tubo tubo.gif &
  "$bin" -s -g dv/tubo medio.in >/dev/null
  confira "-g numa FIFO: status 0" [ $? = 0 ]
  wait $!
  "$bin" -s -g arquivo.gif medio.in >/dev/null
  confira "-g numa FIFO: o GIF passou por ela" cmp -s tubo.gif arquivo.gif
  confira "-g numa FIFO: continua FIFO" [ -p dv/tubo ]
  "$bin" -s -g /dev/fd/3 medio.in 3>&1 >/dev/null | cat >fd3.gif
  confira "-g num pipe que nao e o das tabelas" cmp -s fd3.gif arquivo.gif
  cp medio.in entrada.in
  usos=(
    "-g entrada.in entrada.in|a animacao entrada.in e o proprio arquivo de entrada"
    "-g /dev/stdin -|a animacao /dev/stdin e o proprio arquivo de entrada"
    "-g img000002.pgm medio.in|a animacao img000002.pgm teria o nome de um quadro desta execucao"
    "-d gq -g gq/img000002.pgm medio.in|a animacao gq/img000002.pgm teria o nome de um quadro desta execucao"
    "-d gq -g ./gq//img000002.pgm medio.in|a animacao ./gq//img000002.pgm teria o nome de um quadro desta execucao"
    "-f png -d normal -g normal/img000001.png medio.in|a animacao normal/img000001.png teria o nome de um quadro desta execucao"
  )
  for caso in "${usos[@]}"; do
    read -r -a args <<<"${caso%%|*}"
    rm -rf gq
    "$bin" "${args[@]}" <entrada.in >uso.out 2>uso.err
    confira "-g ${caso%%|*}: status 2" [ $? = 2 ]
    confira "-g ${caso%%|*}: mensagem" grep -qx "areia: ${caso#*|}" uso.err
    confira "-g ${caso%%|*}: nada escrito" bash -c '[ ! -s uso.out ] && [ ! -e gq ] && cmp -s medio.in entrada.in'
  done
  "$bin" -s -g /dev/stdout medio.in 2>uso.err | cat >/dev/null
  confira "-g /dev/stdout com as tabelas la: status 2" [ "${PIPESTATUS[0]}" = 2 ]
  confira "-g /dev/stdout com as tabelas la: mensagem" grep -qx 'areia: a animacao /dev/stdout e a propria saida padrao, onde vao as tabelas e o resumo' uso.err
  "$bin" -s -g /dev/stdout medio.in >/dev/null
  confira "-g /dev/stdout com a saida em /dev/null: status 0" [ $? = 0 ]
else
  echo "pulado: -g sem GIF"
fi

# 13. Descriptors short: an existing directory that cannot be opened is told as such, and with
# six descriptors PNG frames and a GIF are all written.
# Descriptors the test runner left open would take the places counted: closed first.
feche_herdados() {
  local f
  for f in /proc/"$BASHPID"/fd/*; do
    f=${f##*/}
    [ "$f" -le 2 ] || eval "exec $f>&-" 2>/dev/null
  done
  return 0
}
mkdir -p curto
(exec >/dev/null 2>curto.err && feche_herdados && ulimit -n 4 && exec "$bin" -d curto medio.in)
confira "ulimit -n 4: status 1" [ $? = 1 ]
confira "ulimit -n 4: diz que abrir falhou" grep -qx 'areia: nao foi possivel abrir o diretorio curto: Too many open files' curto.err
"$bin" -a 7 -f png -d n6_normal "$exemplo" >/dev/null
if "$bin" -s -g /dev/null medio.in >/dev/null 2>&1; then
  (exec >/dev/null 2>n6.err && feche_herdados && ulimit -n 6 && exec "$bin" -a 7 -f png -d n6 -g n6/run.gif "$exemplo")
  confira "ulimit -n 6, -f png -g: status 0" [ $? = 0 ]
  confira "ulimit -n 6, -f png -g: nada dito" [ ! -s n6.err ]
  rm -f n6/run.gif
  confira "ulimit -n 6, -f png -g: todos os quadros" diff -r n6_normal n6
fi
# Frames of the other format, from an earlier run, are stale too.
"$bin" -d mistos medio.in >/dev/null && "$bin" -f png -d mistos medio.in >/dev/null 2>mistos.err
confira "PNG sobre PGM antigos: aviso" grep -qx 'areia: aviso: 47 quadro(s) no outro formato, de uma execucao anterior, estao no diretorio, a partir de mistos/img000000.pgm' mistos.err

# 14. With standard output and error in one file, each line is a whole line of the tables or a
# whole message, and each message follows the text before it: frames that fail all along.
mkdir -p mistura/img000005.pgm mistura/img000040.pgm
"$bin" -a 1 -d mistura medio.in >mistura.txt 2>&1
confira "2>&1 com tabelas: linhas inteiras" python3 -c '
import re, sys
linhas = open("mistura.txt").read().split("\n")
mensagens = [l for l in linhas if "areia:" in l]
assert mensagens and all(l.startswith("areia: ") and l.count("areia:") == 1 for l in mensagens), mensagens
tabela = re.compile(r"^(Simulador de monte de areia|Configuracao inicial|Instante \d+:|    ( +\d+)+ *|    (\+-+)+\+|\s*\d+ (\| +-?\d+ )+\||.*[.:]( \d+.*)?|)$")
for l in linhas:
    assert l in mensagens or tabela.match(l), repr(l)'

termine
