#!/usr/bin/env bash
# --estavel through the real program, against the synchronous run of the same configuration:
# the same last board (its table, its PGM and PNG frame, its one-frame GIF), the same counts in
# JSON but the instant, on both borders, seeded random boards and single piles up to 100,000
# grains; the options it refuses, bad input, a batch and a stop signal.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# A board of m x n cells drawn from [lo, hi] by a seeded generator.
sorteie() { # m n lo hi seed
  python3 -c '
import random, sys
m, n, lo, hi, s = map(int, sys.argv[1:])
r = random.Random(s)
print(m, n)
for i in range(m):
    for j in range(n):
        v = r.randint(lo, hi)
        if v:
            print(i, j, v)
print(-1)' "$@"
}

# The JSON of both, the instant aside; the last table; the frames of -a 0.
compare() { # name file borda
  local nome=$1 arq=$2 borda=$3
  "$bin" -j -s -b "$borda" "$arq" | sed 's/"instante":[0-9]*/"instante":null/' >sinc.json
  "$bin" -j -s -b "$borda" --estavel "$arq" >est.json
  confira "$nome: JSON" cmp -s sinc.json est.json
  rm -rf s e && mkdir s e
  (cd s && "$bin" -a 0 -b "$borda" "../$arq" | sed -n '/^Instante /,/^$/p' | tail -n +2 >../sinc.tab)
  (cd e && "$bin" -b "$borda" --estavel "../$arq" | sed -n '/^Estado estavel:/,/^$/p' | tail -n +2 >../est.tab)
  confira "$nome: tabela" cmp -s sinc.tab est.tab
  confira "$nome: quadro PGM" cmp -s s/img*.pgm e/img000000.pgm
}

# The closed border's random boards are drawn thin enough to settle (a pile that never does
# is seen at an instant that depends on the order); the open border's settle however wide.
sorteados_fechada=("7 9 0 3 1" "8 8 -9 9 2" "31 30 0 3 3" "16 17 -2 5 4" "1 12 -1 2 5" "130 129 -2 5 6")
sorteados_aberta=("7 9 0 5 1" "8 8 -9 40 2" "31 30 0 3 3" "16 17 0 9 4" "1 12 0 7 5" "130 129 -2 6 6")
for borda in fechada aberta; do
  declare -n sorteados="sorteados_$borda"
  for caso in "${sorteados[@]}"; do
    read -r m n lo hi s <<<"$caso"
    sorteie "$m" "$n" "$lo" "$hi" "$s" >r.txt
    compare "$borda sorteado $m x $n [$lo,$hi]" r.txt "$borda"
  done
  echo '81 81 40 40 10000 -1' >p4.txt
  compare "$borda pilha de 10000" p4.txt "$borda"
  echo '80 80 39 40 10000 -1' >p4p.txt
  compare "$borda pilha de 10000, lado par" p4p.txt "$borda"
done
echo '253 253 126 126 100000 -1' >p5.txt
compare "pilha de 100000" p5.txt fechada
echo '101 101 50 50 30000 -1' >p5a.txt
compare "pilha de 30000 alem da borda aberta" p5a.txt aberta

# The PNG frame and the GIF of one frame are the last instant's.
mkdir png_s png_e
(cd png_s && "$bin" -a 0 -r -f png -g ../s.gif ../p4.txt >/dev/null)
(cd png_e && "$bin" --estavel -r -f png -g ../e.gif ../p4.txt >/dev/null)
confira "PNG igual" cmp -s png_s/img*.png png_e/img000000.png
confira "GIF igual" cmp -s s.gif e.gif
confira "um quadro so" [ "$(ls png_e)" = "img000000.png" ]

# The closed board that never settles is told infinite, every cell toppled.
echo '2 2 0 0 100 -1' | "$bin" -j --estavel >inf.json
confira "infinito" grep -q '"nunca_ativadas":0,"desfecho":"infinito"' inf.json
echo '2 2 0 0 100 -1' | "$bin" -rs --estavel >inf.out
confira "infinito: texto" grep -qx 'Sistema infinito.' inf.out
confira "sem instante" grep -q '^Instantes nao contados' inf.out

# Options with instants are refused as usage errors.
for opcao in "-l 5" "--desde 2" "-a 3" "-G 2" "-c"; do
  # shellcheck disable=SC2086
  echo '3 3 1 1 9 -1' | "$bin" --estavel $opcao >/dev/null 2>erro.txt
  st=$?
  confira "recusa $opcao: status 2" [ "$st" = 2 ]
  confira "recusa $opcao: mensagem" grep -q 'a opcao --estavel nao combina com' erro.txt
done
echo '3 3 1 1 9 -1' | "$bin" --estavel -a 0 -rs >/dev/null
confira "-a 0 aceito" [ $? = 0 ]

# Bad input: the reader's message and status 1.
echo '3 3 1 1 x -1' | "$bin" --estavel -rs >/dev/null 2>erro.txt
confira "valor ruim: status 1" [ $? = 1 ]
confira "valor ruim: mensagem" grep -q '^areia: linha 1: esperava um numero inteiro' erro.txt

# A batch: one line per configuration.
printf '3 3 1 1 9 -1\n2 2 0 0 100 -1\n' | "$bin" --lote -j --estavel >lote.json
confira "lote: duas linhas" [ "$(wc -l <lote.json)" = 2 ]
confira "lote: numeradas" grep -q '^{"n":2,.*"infinito"' lote.json

# A stop signal ends it as it ends a run: the message, death by the signal.
echo '1601 1601 800 800 4000000 -1' >grande.txt
"$bin" --estavel -j -s grande.txt >/dev/null 2>sinal.txt &
pid=$!
espere_captura "$pid" 15
sleep 1
kill -TERM "$pid"
wait "$pid"
st=$?
confira "sinal: status 143" [ "$st" = 143 ]
confira "sinal: mensagem" grep -qx 'areia: calculo do estado estavel interrompido pelo sinal SIGTERM' sinal.txt

# --salve keeps the stable pile: the same board, as .npy and as text, as the synchronous run saves.
for ext in npy txt; do
  "$bin" -r -s --salve="sinc.$ext" p4.txt >/dev/null
  "$bin" -r -s --estavel --salve="est.$ext" p4.txt >/dev/null
  [ "$ext" = txt ] && sed -i 1d sinc.txt est.txt
  confira "--salve .$ext: o mesmo tabuleiro" cmp -s "sinc.$ext" "est.$ext"
done

termine
