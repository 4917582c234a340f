#!/usr/bin/env bash
# Piles fed grain by grain and the cycle, through the real program: the published terms of
# A307097, the grains' frames, --semente, a cell off the board, a limit in the middle of the
# feeding and of the cycle's search, and stop signals there.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# The period of the closed (2n + 1)-square box fed at its centre, one command per term.
termos=(2 4 4 4 6 6 8 6 10 18 26 10)
for n in $(seq 1 12); do
  lado=$((2 * n + 1))
  p=$(printf '%d %d -1\n' "$lado" "$lado" | "$bin" -j -G 0 -c | jq .periodo)
  confira "A307097($n) = ${termos[$((n - 1))]}" [ "$p" = "${termos[$((n - 1))]}" ]
done
confira "A307097: nenhum quadro com -j" [ -z "$(ls)" ]

# Frames numbered by grain: 0 is the configuration read, settled; -a keeps 0, the multiples
# and the last one, each the same frame as in the full run.
echo '4 5 1 1 3 2 3 2 -1' >c.in
mkdir todos && (cd todos && "$bin" -G 7 ../c.in >../todos.out)
confira "quadros: 0 a 7" [ "$(ls todos | tr '\n' ' ')" = "$(printf 'img%06d.pgm ' 0 1 2 3 4 5 6 7)" ]
mkdir cada && (cd cada && "$bin" -G 7 -a 3 ../c.in >../cada.out)
confira "quadros -a 3: 0 3 6 7" [ "$(ls cada | tr '\n' ' ')" = "img000000.pgm img000003.pgm img000006.pgm img000007.pgm " ]
for f in cada/*; do confira "quadros -a 3: $f igual" cmp -s "$f" "todos/${f#cada/}"; done
confira "tabelas -a 3: Gota 0 3 6 7" [ "$(grep '^Gota ' cada.out | tr '\n' ' ')" = "Gota 0: Gota 3: Gota 6: Gota 7: " ]
mkdir ultimo && (cd ultimo && "$bin" -G 7 -a 0 ../c.in >../ultimo.out)
confira "quadros -a 0: so o 7" [ "$(ls ultimo)" = "img000007.pgm" ]
confira "quadros -a 0: igual" cmp -s ultimo/img000007.pgm todos/img000007.pgm
confira "resumo igual com -a" cmp -s <(sed -n '/^Tabuleiro /,$p' todos.out) <(sed -n '/^Tabuleiro /,$p' ultimo.out)
# The frame of a grain is the frame 0 of its pile read as a configuration.
python3 - todos.out >pilha5.in <<'EOF'
import sys
blocos = open(sys.argv[1]).read().split("\nGota 5:\n")[1].split("\n\n")[0]
linhas = [l for l in blocos.splitlines() if l.strip().startswith(tuple("0123456789"))][1:]
cel = [[int(x) for x in l.split("|")[1:-1]] for l in linhas]
print(len(cel), len(cel[0]), " ".join(f"{i} {j} {v}" for i, r in enumerate(cel) for j, v in enumerate(r)), -1)
EOF
mkdir p5 && (cd p5 && "$bin" -rs -l 0 ../pilha5.in >/dev/null && "$bin" -r -l 0 ../pilha5.in >/dev/null)
confira "quadro da gota 5 = quadro 0 do seu monte" cmp -s p5/img000000.pgm todos/img000005.pgm

# --semente: the same cells on every run; another seed, other cells. 100 grains on a 9 x 9
# board, fewer than its 144 edges: every one settles.
s1=$(echo '9 9 -1' | "$bin" -s -G 100 --semente=77 --avalanches | md5sum)
s2=$(echo '9 9 -1' | "$bin" -s -G 100 --semente=77 --avalanches | md5sum)
s3=$(echo '9 9 -1' | "$bin" -s -G 100 --semente=78 --avalanches | md5sum)
confira "semente: reproduzivel" [ "$s1" = "$s2" ]
confira "semente: outra semente, outras casas" [ "$s1" != "$s3" ]
echo '9 9 -1' | "$bin" -G 100 --semente=77 --avalanches >av.json
confira "avalanches: 100 linhas de JSON, so as chaves pedidas" python3 -c '
import json
ls = [json.loads(x) for x in open("av.json")]
assert [x["gota"] for x in ls] == list(range(1, 101))
assert all(list(x) == ["gota", "linha", "coluna", "espalhamentos", "instantes", "area"] for x in ls)
assert all(0 <= x["linha"] < 9 and 0 <= x["coluna"] < 9 for x in ls)
assert all((x["instantes"] == 0) == (x["area"] == 0) == (x["espalhamentos"] == 0) for x in ls)'
confira "avalanches: nenhum quadro" [ ! -e img000000.pgm ]
# Frames only when -d or -f asks for them; -g alone writes the GIF alone.
if ! "$bin" -s -g /dev/null/x.gif </dev/null 2>&1 | grep -q 'compilada sem GIF'; then
  mkdir av_g && (cd av_g && echo '5 5 -1' | "$bin" -G 4 --avalanches -g av.gif >/dev/null)
  confira "avalanches -g: so o GIF" [ "$(ls av_g)" = av.gif ]
fi
mkdir av_f && (cd av_f && echo '5 5 -1' | "$bin" -G 4 --avalanches -f png >/dev/null)
confira "avalanches -f png: quadros PNG" [ -e av_f/img000001.png ]
echo '5 5 -1' | "$bin" -G 4 --avalanches -d av_d >/dev/null
confira "avalanches -d: quadros PGM" [ -e av_d/img000001.pgm ]

# A cell of --onde off the board: a run error, told, nothing simulated.
echo '5 5 -1' | "$bin" -s -G 3 --onde=2,5 >fora.out 2>fora.err
confira "onde fora: status 1" [ $? = 1 ]
confira "onde fora: mensagem" grep -qx 'areia: a casa (2, 5) de --onde fica fora do tabuleiro de 5 x 5' fora.err
confira "onde fora: so o banner" [ "$(cat fora.out)" = "Simulador de monte de areia" ]

# --onde reads its row as its column: leading zeros of any length.
echo '5 5 -1' | "$bin" -j -G 2 --onde=1,3 >onde.ref
for onde in 0000000000000001,3 1,0000000000000003 000000000000000000001,00000000000000000003; do
  echo '5 5 -1' | "$bin" -j -G 2 --onde=$onde >onde.out 2>&1
  confira "onde com zeros ($onde)" cmp -s onde.ref onde.out
done

# With --avalanches, frames are the run's own: every grain's, the last included, and -a 0 gives
# the last alone (in a GIF too).
rm -rf qa qb && mkdir qa qb
echo '5 5 -1' | "$bin" -G 3 --avalanches -d qa >/dev/null
echo '5 5 -1' | "$bin" -G 3 -r -d qb >/dev/null
confira "avalanches com quadros: os de cada gota" diff -r qa qb
echo '5 5 -1' | "$bin" -G 3 --avalanches -a 0 -s -g qa/a.gif >/dev/null
echo '5 5 -1' | "$bin" -G 3 -a 0 -s -g qb/a.gif >/dev/null
confira "avalanches com -a 0: o GIF da ultima" cmp -s qa/a.gif qb/a.gif

# A run cut short before its first frame publishes no GIF: no image, no animation. Here the
# threshold's bounds pass the grain counter at once (-2147483648 grains to fill first).
printf '2 2\n0 0 -2147483648\n-1\n' | "$bin" -G 0 -a 0 -s -g qa/vazio.gif >vazio.out 2>vazio.err
confira "GIF sem quadro: status 1" [ $? = 1 ]
confira "GIF sem quadro: nao publicado" [ ! -e qa/vazio.gif ]
confira "GIF sem quadro: mensagens" diff - vazio.err <<'FIM'
areia: limite de 2147483647 gotas atingido; simulacao interrompida
areia: nao foi possivel gravar qa/vazio.gif: nenhum quadro foi mostrado
FIM

# --desde thins the grains shown as it thins instants: tables, frames and the GIF from grain 30
# (the last always), and no frame taken for an earlier run's.
rm -rf qd && echo '9 9 -1' | "$bin" -G 50 -a 10 --desde 30 -d qd -g qd.gif >desde.out 2>desde.err
confira "desde nas gotas: tabelas" [ "$(grep '^Gota ' desde.out | tr '\n' ' ')" = "Gota 30: Gota 40: Gota 50: " ]
confira "desde nas gotas: quadros" [ "$(ls qd | tr '\n' ' ')" = "img000030.pgm img000040.pgm img000050.pgm " ]
confira "desde nas gotas: nada dito" [ ! -s desde.err ]
rm -rf qe && echo '9 9 -1' | "$bin" -G 50 -a 10 -d qe >/dev/null
confira "desde nas gotas: os mesmos quadros" cmp -s qd/img000040.pgm qe/img000040.pgm

# Piles whose negative cells take about 2^31 grains before the threshold: the blocks come in
# pieces that fit a cell (no signed overflow under UBSan), and the bounds give the grain.
printf '1 6\n0 0 -2147483648\n0 1 2\n0 2 4\n0 3 8\n0 4 5\n-1\n' | "$bin" -j -G 0 --onde=0,5 >neg.out 2>neg.err
confira "negativos e blocos: 1 x 6" [ "$(jq -c '[.gotas, .gota_infinita, .graos, .desfecho]' neg.out)" = '[2147483634,2147483634,5,"infinito"]' ] && [ ! -s neg.err ]
printf '6 2\n0 0 -2000000000\n2 1 9\n-1\n' | "$bin" -j -G 0 --onde=3,0 >neg.out 2>neg.err
confira "negativos e blocos: 6 x 2, bissecao em pedacos" [ "$(jq -c '[.gotas, .graos, .desfecho]' neg.out)" = '[2000000007,16,"infinito"]' ] && [ ! -s neg.err ]
printf '6 2\n0 0 -2147483648\n5 1 -1000000000\n2 1 9\n-1\n' | "$bin" -j -G 0 --onde=3,0 >neg.out 2>neg.err
confira "negativos e blocos: 6 x 2, o limite de gotas" grep -qx 'areia: limite de 2147483647 gotas atingido; simulacao interrompida' neg.err

# A limit in the middle of the feeding: the grain whose avalanche reaches it is the last, every
# table before it whole and equal to the run fed one grain less.
echo '5 5 -1' | "$bin" -s -G 0 -l 3 >lim.out
confira "limite na alimentacao: status 0" [ $? = 0 ]
k=$(sed -n 's/^Sistema nao decidido: limite de 3 instantes atingido na gota \([0-9]*\)\.$/\1/p' lim.out)
confira "limite na alimentacao: linha propria" [ -n "$k" ]
echo '5 5 -1' | "$bin" -s -G $((k - 1)) >antes.out
confira "limite na alimentacao: tabelas ate a gota anterior" cmp -s <(sed -n '/^Tabuleiro /q;p' antes.out | head -n -1) <(sed -n "/^Gota $k:\$/q;p" lim.out | head -n -1)
confira "limite na alimentacao: JSON" [ "$(echo '5 5 -1' | "$bin" -j -G 0 -l 3 | jq -c '[.desfecho, .gotas, .gota_infinita]')" = "[\"limite\",$k,null]" ]
echo '5 5 -1' | "$bin" -G 0 -l 3 --avalanches >lav.json 2>lav.err
confira "limite e avalanches: as gotas antes dela" [ "$(wc -l <lav.json)" = $((k - 1)) ]
confira "limite e avalanches: aviso" grep -qx "areia: aviso: limite de 3 instantes atingido na gota $k, que ficou sem linha" lav.err

# A limit in the middle of the cycle's search: infinite, the cycle not found.
echo '3 3 1 1 12 -1' | "$bin" -rs -c -l 6 >clim.out
confira "limite no ciclo: texto" grep -qx 'Ciclo nao encontrado: limite de 6 instantes atingido.' clim.out
confira "limite no ciclo: infinito" grep -qx 'Sistema infinito.' clim.out
confira "limite no ciclo: JSON" [ "$(echo '3 3 1 1 12 -1' | "$bin" -j -s -c -l 6 | jq -c '[.desfecho, .instante, .transiente, .periodo]')" = '["infinito",6,null,null]' ]
confira "ciclo achado: JSON" [ "$(echo '3 3 1 1 12 -1' | "$bin" -j -s -c | jq -c '[.desfecho, .transiente, .periodo]')" = '["infinito",3,2]' ]
confira "ciclo achado: texto" grep -qx 'Ciclo de 2 configuracoes a partir do instante 3.' <(echo '3 3 1 1 12 -1' | "$bin" -rs -c)
confira "limite no ciclo de -G 0" [ "$(echo '5 5 -1' | "$bin" -j -G 0 -c -l 5 | jq -c '[.gota_infinita, .instante, .periodo]')" = '[40,5,null]' ]

# Stop signals: in the middle of the grain-by-grain feeding, the lines so far whole and the
# message naming the grain and its instant; in the middle of the blocks, the grains known to
# settle. A run that ends before the signal is skipped.
para() { # signal, seconds, command...: runs it into sinal.out and sinal.err, returns its status
  local sinal=$1 espera=$2
  shift 2
  ("$@" >sinal.out 2>sinal.err) &
  local pid=$!
  sleep "$espera"
  kill -"$sinal" "$pid" 2>/dev/null
  wait "$pid"
}
echo '128 128 -1' >grande.in
para TERM 1 "$bin" -G 0 --avalanches grande.in
rc=$?
if [ "$rc" = 0 ]; then
  echo "pulado: a alimentacao terminou antes do sinal"
else
  confira "SIGTERM na alimentacao: status 143" [ "$rc" = 143 ]
  gota=$(sed -n 's/^areia: simulacao interrompida pelo sinal SIGTERM no instante [0-9]* da gota \([0-9]*\)$/\1/p' sinal.err)
  confira "SIGTERM na alimentacao: mensagem" [ -n "$gota" ]
  confira "SIGTERM na alimentacao: linhas inteiras ate a gota $gota" python3 -c '
import json, sys
l = open("sinal.out").read()
assert l.endswith("\n")
assert [json.loads(x)["gota"] for x in l.splitlines()] == list(range(1, int(sys.argv[1])))' "$gota"
fi
para INT 1 "$bin" -rs -G 0 -a 1000 -l 2000000000 grande.in
rc=$?
if [ "$rc" = 0 ]; then
  echo "pulado: a alimentacao com tabelas terminou antes do sinal"
else
  confira "SIGINT na alimentacao: status 130" [ "$rc" = 130 ]
  gota=$(sed -n 's/^areia: simulacao interrompida pelo sinal SIGINT no instante [0-9]* da gota \([0-9]*\)$/\1/p' sinal.err)
  confira "SIGINT na alimentacao: mensagem" [ -n "$gota" ]
  confira "SIGINT na alimentacao: sem resumo" [ -z "$(grep '^Tabuleiro ' sinal.out)" ]
fi
# The search for the first grain that never settles takes a fraction of a second on the 128
# box: a box of 601 keeps it going past the signal.
echo '601 601 -1' >blocos.in
para TERM 0.5 "$bin" -j -G 0 -c blocos.in
rc=$?
if [ "$rc" = 0 ] || ! grep -q 'na busca por blocos' sinal.err; then
  echo "pulado: a busca por blocos terminou antes do sinal"
else
  confira "SIGTERM nos blocos: status 143" [ "$rc" = 143 ]
  confira "SIGTERM nos blocos: mensagem" grep -Eqx 'areia: simulacao interrompida pelo sinal SIGTERM na busca por blocos da gota que nunca assenta, com as [0-9]+ primeiras gotas assentadas' sinal.err
  confira "SIGTERM nos blocos: nada na saida" [ ! -s sinal.out ]
fi
# A stop in the block search shows the pile of the grains known to settle, under their count
# (its table, its frame), and says so.
# (The 601 box of blocos.in: the search outlasts the signal.)
para TERM 1 "$bin" -a 0 -s -G 0 blocos.in
rc=$?
if [ "$rc" = 0 ] || ! grep -q 'na busca por blocos' sinal.err; then
  echo "pulado: a busca por blocos com tabela terminou antes do sinal"
else
  confira "SIGTERM nos blocos com tabela: status 143" [ "$rc" = 143 ]
  k=$(sed -n 's/^areia: simulacao interrompida pelo sinal SIGTERM na busca por blocos da gota que nunca assenta, com as \([0-9]*\) primeiras gotas assentadas; o monte mostrado e o da gota \([0-9]*\)$/\1 \2/p' sinal.err)
  confira "SIGTERM nos blocos com tabela: mensagem" [ -n "$k" ] && [ "${k% *}" = "${k#* }" ]
  k=${k% *}
  confira "SIGTERM nos blocos com tabela: a gota $k" [ "$(grep '^Gota ' sinal.out | tr '\n' ' ')" = "Gota $k: " ]
  confira "SIGTERM nos blocos com tabela: $k graos, assentado" python3 -c '
import sys
cel = [[int(x) for x in l.split("|")[1:-1]] for l in open("sinal.out") if "|" in l]
m, n = len(cel), len(cel[0])
assert sum(map(sum, cel)) == int(sys.argv[1])
assert all(0 <= cel[i][j] < (i > 0) + (j > 0) + (i < m - 1) + (j < n - 1) for i in range(m) for j in range(n))' "$k"
fi
rm -rf qbl && para TERM 1 "$bin" -r -a 0 -d qbl -G 0 blocos.in
rc=$?
if [ "$rc" = 0 ] || ! grep -q 'na busca por blocos' sinal.err; then
  echo "pulado: a busca por blocos com quadros terminou antes do sinal"
else
  k=$(sed -n 's/^areia: .* primeiras gotas assentadas; o monte mostrado e o da gota \([0-9]*\)$/\1/p' sinal.err)
  confira "SIGTERM nos blocos com quadros: so o da gota dita" [ "$(ls qbl)" = "$(printf 'img%06d.pgm' "$k")" ]
fi

# A stop while --identidade computes the configuration: told, and heeded while it settles,
# in a batch too, where a later configuration's identity heeds the stop as soon (the
# 3000-square identity takes seconds even in the release build).
echo '3000 3000 -1' >identidade.in
printf '3 3 -1\n3000 3000 -1\n' >identidades.in
for lote in "" "-L"; do
  inicio=$(date +%s%N)
  # shellcheck disable=SC2086
  para TERM 0.5 "$bin" $lote --identidade -r -s "identidade${lote:+s}.in"
  rc=$?
  ms=$((($(date +%s%N) - inicio) / 1000000))
  if [ -z "$lote" ]; then
    esperada='areia: simulacao interrompida pelo sinal SIGTERM no calculo da identidade, antes do instante 0'
  else
    esperada='areia: lote interrompido pelo sinal SIGTERM na configuracao 2, no calculo da identidade'
  fi
  confira "SIGTERM na identidade ($lote): status 143" [ "$rc" = 143 ]
  confira "SIGTERM na identidade ($lote): mensagem" grep -qx "$esperada" sinal.err
  confira "SIGTERM na identidade ($lote): sem esperar ($ms ms)" [ "$ms" -lt 4000 ]
done

# The cycle's search of a pile read that never settles: the 101-square box as its last grain
# was found never to settle, some 2000 instants before its cycle; tables go on until the signal.
echo '101 101 -1' | "$bin" -s -G 0 -a 0 | python3 -c '
import sys
t = sys.stdin.read().split("\nTabuleiro ")[0].split(":\n", 1)[1]
cel = [[int(x) for x in l.split("|")[1:-1]] for l in t.splitlines() if "|" in l]
print(len(cel), len(cel[0]), " ".join(f"{i} {j} {v}" for i, r in enumerate(cel) for j, v in enumerate(r)), -1)' >ciclo.in
para TERM 0.5 "$bin" -s -c -a 20 ciclo.in
rc=$?
if [ "$rc" = 0 ]; then
  echo "pulado: a busca do ciclo terminou antes do sinal"
else
  confira "SIGTERM no ciclo: status 143" [ "$rc" = 143 ]
  instante=$(sed -n 's/^areia: simulacao interrompida pelo sinal SIGTERM no instante \([0-9]*\)$/\1/p' sinal.err)
  confira "SIGTERM no ciclo: mensagem" [ -n "$instante" ]
  confira "SIGTERM no ciclo: termina no instante dito" [ "$(grep '^Instante ' sinal.out | tail -n 1)" = "Instante $instante:" ]
fi

termine
