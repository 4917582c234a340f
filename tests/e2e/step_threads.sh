#!/usr/bin/env bash
# The large-board step at 1, 2, 3, 8 and 15 threads (AREIA_LINHAS_DE_EXECUCAO): piles scattered
# over a board large enough for several bands, whose box shrinks as they settle, so that the
# bands change from one instant to the next. Every run under a watchdog (a hang is a failure,
# not a stuck suite), every total equal to the one-thread run's, frames and GIF too; a stop
# signal ends a threaded run at once; a bad thread count is a usage error. Under the tsan
# preset (label tsan) ThreadSanitizer reports any race, and the run then fails with status 66.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:exitcode=66}"
vigia=(timeout -s KILL 300)

# SIDE PILES SEED: piles of 50 to 700 grains at random cells.
espalhe_pilhas() {
  /usr/bin/python3 -c '
import random, sys
lado, pilhas, semente = map(int, sys.argv[1:])
r = random.Random(semente)
print(lado, lado)
for k in range(pilhas):
    print(r.randrange(lado), r.randrange(lado), r.randrange(50, 700))
print(-1)' "$@"
}
espalhe_pilhas 1100 12 5 >medio.txt # 2 bands, then 1
tabuleiros=(medio)
# Up to 7 bands, where the build is not a sanitizer's (ten times slower; the unit tests of the
# pool run 1 to 15 bands under ThreadSanitizer).
if [ -z "${AREIA_SANITIZADO:-}" ]; then
  espalhe_pilhas 2000 40 9 >grande.txt
  tabuleiros+=(grande)
fi

for t in "${tabuleiros[@]}"; do
  for linhas in 1 2 3 8 15; do
    AREIA_LINHAS_DE_EXECUCAO=$linhas "${vigia[@]}" "$bin" -j "$t.txt" >"$t.$linhas.json" 2>"$t.$linhas.err"
    rc=$?
    confira "$t, $linhas linhas: status 0 ($rc)" [ "$rc" = 0 ]
    confira "$t, $linhas linhas: nada em erros" [ ! -s "$t.$linhas.err" ]
    confira "$t, $linhas linhas: o total de 1 linha" cmp -s "$t.$linhas.json" "$t.1.json"
  done
done
confira "medio: assentou" grep -q '"desfecho":"finito"' medio.1.json

# Frames and a GIF, written while the threads step (the run once hung there too).
for linhas in 1 3; do
  AREIA_LINHAS_DE_EXECUCAO=$linhas "${vigia[@]}" "$bin" -r -a 60 -d "q$linhas" -g "q$linhas/a.gif" \
    medio.txt >"q$linhas.out" 2>"q$linhas.err"
  confira "quadros, $linhas linhas: status 0" [ "$?" = 0 ]
done
confira "quadros: os mesmos em 1 e 3 linhas" diff -r q1 q3
confira "quadros: o mesmo resumo" cmp -s q1.out q3.out

# A stop signal during a long threaded run: it ends at once, by the signal, with its message.
echo '2000 2000 1000 1000 1000000 -1' >longo.txt
# Started bare, not under the watchdog, so that the signal goes to the program itself.
AREIA_LINHAS_DE_EXECUCAO=8 "$bin" -j -l 1000000 longo.txt >/dev/null 2>longo.err &
pid=$!
# Once the run catches the signal (while the board is read, a signal keeps its default action),
# and a second into the threaded step; a run the signal does not end is killed after a minute.
espere_captura "$pid" 15
sleep 1
kill -TERM "$pid"
for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$pid" 2>/dev/null
wait "$pid"
rc=$?
confira "sinal: morre pelo SIGTERM ($rc)" [ "$rc" = 143 ]
confira "sinal: diz o instante" grep -q 'interrompida pelo sinal SIGTERM no instante' longo.err

# Memory short of the address space (not under the sanitizers, whose runtime takes more): the
# message counts the 6 workers' stacks that 8 threads start on 2000 x 2000.
if [ -z "${AREIA_SANITIZADO:-}" ]; then
  for linhas in 1 8; do
    (ulimit -v 30000; AREIA_LINHAS_DE_EXECUCAO=$linhas exec "$bin" -j -l 10 longo.txt) >/dev/null 2>"curto.$linhas"
    confira "memoria curta, $linhas linhas: status 1" [ "$?" = 1 ]
    bytes[linhas]=$(sed -n 's/^areia: memoria insuficiente para a simulacao de um tabuleiro de 2000 x 2000 (\([0-9]*\) bytes)$/\1/p' "curto.$linhas")
  done
  confira "memoria curta: as pilhas contadas (${bytes[1]:-?}, ${bytes[8]:-?})" \
    [ "$((${bytes[8]:-0} - ${bytes[1]:-0}))" -ge $((6 << 20)) ]
fi

# A thread count that the step does not take is refused before anything is read.
for ruim in 0 -1 65 abc 3x; do
  AREIA_LINHAS_DE_EXECUCAO=$ruim "$bin" -j medio.txt >ruim.out 2>ruim.err
  rc=$?
  confira "AREIA_LINHAS_DE_EXECUCAO=$ruim: status 2 ($rc)" [ "$rc" = 2 ]
  confira "AREIA_LINHAS_DE_EXECUCAO=$ruim: nada na saida" [ ! -s ruim.out ]
  confira "AREIA_LINHAS_DE_EXECUCAO=$ruim: a mensagem" grep -q \
    "^areia: valor invalido para AREIA_LINHAS_DE_EXECUCAO: \"$ruim\" (um inteiro de 1 a 64)$" ruim.err
done
AREIA_LINHAS_DE_EXECUCAO='' "${vigia[@]}" "$bin" -j medio.txt >vazio.json 2>/dev/null
confira "AREIA_LINHAS_DE_EXECUCAO vazio: como sem ele" cmp -s vazio.json medio.1.json

termine
