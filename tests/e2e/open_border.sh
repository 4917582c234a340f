#!/usr/bin/env bash
# The open border (-b aberta) and the identity (--identidade) through the real program: a pile
# that never reaches the edge runs as on the closed board, a pile that does loses grains and
# says how many, JSON names the border only when asked, the identity's published grains, its
# pictures and batches, and its bad input.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

# 1000 grains on the centre of a 41 x 41 board topple within 13 cells of it: the open border
# gives the closed board's run, frames and all, with one line more in the summary.
pilha='41 41 20 20 1000 -1'
mkdir fechada aberta
(cd fechada && echo "$pilha" | "$bin" -a 50 >../fechada.out)
(cd aberta && echo "$pilha" | "$bin" -a 50 -b aberta >../aberta.out)
confira "longe da borda: a linha da borda" grep -qx 'Borda aberta: 0 graos cairam do tabuleiro e 1000 graos ficaram nele.' aberta.out
confira "longe da borda: o resto igual" cmp -s fechada.out <(grep -v '^Borda aberta:' aberta.out)
confira "longe da borda: os mesmos quadros" diff -r -q fechada aberta
echo "$pilha" | "$bin" -s -b fechada >fechada_pedida.out
confira "-b fechada: a saida de sempre" cmp -s fechada.out <(cd fechada && echo "$pilha" | "$bin" -s -a 50)

# Grains that reach the edge are lost: every run settles, even where the closed board is
# infinite (2 x 2 with 7 grains: one firing, two grains past the edge), and the summary tells
# how many fell.
echo '2 2 0 0 7 -1' | "$bin" -rs -b aberta >perde.out
confira "perde: finito" grep -qx 'Sistema finito.' perde.out
confira "perde: os 7 graos lidos na primeira linha" grep -qx 'Tabuleiro 2 x 2, 7 graos.' perde.out
confira "perde: 2 graos cairam, 5 ficaram" grep -qx 'Borda aberta: 2 graos cairam do tabuleiro e 5 graos ficaram nele.' perde.out
echo '2 2 0 0 7 -1' | "$bin" -j -s -b aberta >perde.json
confira "json: borda e perdidos no fim" grep -qx '{"linhas":2,"colunas":2,"graos":7,"instante":2,"espalhamentos":1,"nunca_ativadas":3,"desfecho":"finito","borda":"aberta","perdidos":2,"restantes":5}' perde.json
echo '2 2 0 0 7 -1' | "$bin" -j -s >sem_b.json
confira "json sem -b: sem a chave borda" bash -c "! grep -q borda sem_b.json"
echo '2 2 0 0 7 -1' | "$bin" -j -s -b fechada >com_fechada.json
confira "json com -b fechada: borda fechada" grep -q '"desfecho":"infinito","borda":"fechada","perdidos":0,"restantes":7}$' com_fechada.json
python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1])]' perde.json
confira "json: valido" [ $? = 0 ]

# The identity's grains on the (k+1) x (k+1) board, k = 1 .. 8 (OEIS A307652), each computed
# by the program and run as any configuration; one batch gives the same.
esperados="8 12 40 52 72 88 136 160"
obtidos=""
for k in 2 3 4 5 6 7 8 9; do
  obtidos="$obtidos $(echo "$k $k -1" | "$bin" --identidade -j -s | python3 -c 'import json,sys; print(json.load(sys.stdin)["graos"])')"
done
confira "identidade: graos publicados" [ "${obtidos# }" = "$esperados" ]
for k in 2 3 4 5 6 7 8 9; do echo "$k $k -1"; done | "$bin" --identidade -L -j >lote.json
confira "identidade em lote: os mesmos graos" [ "$(python3 -c 'import json,sys; print(" ".join(str(json.loads(l)["graos"]) for l in open(sys.argv[1])))' lote.json)" = "$esperados" ]
confira "identidade: estavel, nada cai" bash -c "grep -c '\"espalhamentos\":0,.*\"borda\":\"aberta\",\"perdidos\":0,' lote.json | grep -qx 8"

# Shown as any configuration: the table of the 5 x 5 identity, its frame, a PNG in colour.
echo '5 5 -1' | "$bin" --identidade -s -a 0 >id5.out
cat >id5.esperada <<'TAB'
      0   1   2   3   4 
    +---+---+---+---+---+
  0 | 2 | 3 | 2 | 3 | 2 |
    +---+---+---+---+---+
  1 | 3 | 2 | 1 | 2 | 3 |
    +---+---+---+---+---+
  2 | 2 | 1 | 0 | 1 | 2 |
    +---+---+---+---+---+
  3 | 3 | 2 | 1 | 2 | 3 |
    +---+---+---+---+---+
  4 | 2 | 3 | 2 | 3 | 2 |
    +---+---+---+---+---+
TAB
confira "identidade 5 x 5: a tabela" cmp -s id5.esperada <(sed -n '/^Configuracao estavel:$/,/^Primeiro/p' id5.out | sed '1d;$d')
confira "identidade 5 x 5: resumo da borda" grep -qx 'Borda aberta: 0 graos cairam do tabuleiro e 52 graos ficaram nele.' id5.out
mkdir png && (cd png && echo '128 128 -1' | "$bin" --identidade -rs -f png -e cores -a 0 -d . >/dev/null 2>&1)
(cd png && echo '128 128 -1' | "$bin" --identidade -r -f png -e cores -z 1 -a 0 >/dev/null)
confira "identidade 128 x 128: um PNG" bash -c "file png/img000001.png | grep -q 'PNG image data, 128 x 128'"
if echo '9 9 -1' | "$bin" --identidade -rs -g id.gif >/dev/null 2>gif.err; then
  confira "identidade: a animacao" bash -c "file id.gif | grep -q 'GIF image data'"
else
  confira "identidade: sem GIF so nesta versao" grep -q 'compilada sem GIF' gif.err
fi

# Bad input with --identidade: grains given are a run error (status 1), named where they are.
printf '3 3\n1 1 2\n-1\n' | "$bin" --identidade -s >graos.out 2>graos.err
confira "identidade com graos: status 1" [ $? = 1 ]
confira "identidade com graos: mensagem" grep -qx 'areia: linha 2: com --identidade a entrada so traz as dimensoes e o -1; encontrou "1"' graos.err
printf '3 3' | "$bin" --identidade -rs >sem_fim.out 2>sem_fim.err
confira "identidade sem -1: status 0" [ $? = 0 ]
confira "identidade sem -1: aviso e roda" bash -c "grep -q 'a entrada terminou sem o marcador -1' sem_fim.err && grep -q '^Tabuleiro 3 x 3, 12 graos.' sem_fim.out"
printf '2 2 -1 3 3 0 0 1 -1' | "$bin" --identidade -L -j >lote_ruim.json 2>lote_ruim.err
confira "identidade em lote com graos: para na 2" bash -c "[ \"\$(wc -l <lote_ruim.json)\" = 1 ] && grep -q 'configuracao 2: linha 1: com --identidade' lote_ruim.err"

# Grains fed on the open border: what falls off is counted, text and JSON; avalanches per grain.
printf '3 3 -1' | "$bin" -b aberta -G 40 -j >gotas.json
confira "gotas na borda aberta: JSON" grep -q '"graos":40,.*"borda":"aberta","perdidos":20,"restantes":20,"gotas":40,"gota_infinita":null}$' gotas.json
printf '3 3 -1' | "$bin" -b aberta -G 40 -r -s >gotas.out
confira "gotas na borda aberta: resumo, os 40 graos postos" grep -qx 'Tabuleiro 3 x 3, 40 graos.' gotas.out
confira "gotas na borda aberta: resumo, 20 cairam e 20 ficaram" grep -qx 'Borda aberta: 20 graos cairam do tabuleiro e 20 graos ficaram nele.' gotas.out
printf '8 8 -1' | "$bin" -b aberta -G 500 --semente=2 --avalanches >gotas.jsonl
confira "avalanches na borda aberta: uma linha por gota" [ "$(grep -c '^{"gota":' gotas.jsonl)" = 500 ]

# The open border's counts of one grain are singular (the first line keeps its fixed
# "N graos"), and the first line gives the grains read
# (the open border's second the grains lost and left), text and JSON alike; graos is what a
# closed run gives.
while IFS='|' read -r entrada opcoes primeira borda json; do
  echo "$entrada" | "$bin" -r -s $opcoes >um.out
  confira "um grao: $entrada $opcoes: $primeira" grep -qx "$primeira" um.out
  [ -z "$borda" ] || confira "um grao: $entrada $opcoes: $borda" grep -qx "$borda" um.out
  confira "um grao: $entrada $opcoes: $json" grep -q "$json" <(echo "$entrada" | "$bin" -j $opcoes)
done <<'CASOS'
1 1 0 0 5 -1|-b aberta|Tabuleiro 1 x 1, 5 graos.|Borda aberta: 4 graos cairam do tabuleiro e 1 grao ficou nele.|"graos":5,.*"perdidos":4,"restantes":1}$
1 1 0 0 1 -1||Tabuleiro 1 x 1, 1 graos.||"graos":1,
1 2 0 0 5 -1|-b aberta|Tabuleiro 1 x 2, 5 graos.|Borda aberta: 3 graos cairam do tabuleiro e 2 graos ficaram nele.|"graos":5,.*"perdidos":3,"restantes":2}$
1 1 0 0 4 -1|-b aberta|Tabuleiro 1 x 1, 4 graos.|Borda aberta: 4 graos cairam do tabuleiro e 0 graos ficaram nele.|"perdidos":4,"restantes":0}$
3 3 0 0 1 -1|-b aberta -G 1 --onde=0,0|Tabuleiro 3 x 3, 2 graos.|Borda aberta: 0 graos cairam do tabuleiro e 2 graos ficaram nele.|"graos":2,.*"restantes":2,"gotas":1
1 1 -1|-b aberta -G 5|Tabuleiro 1 x 1, 5 graos.|Borda aberta: 4 graos cairam do tabuleiro e 1 grao ficou nele.|"graos":5,.*"perdidos":4,"restantes":1,"gotas":5
3 3 -1|-G 1|Tabuleiro 3 x 3, 1 graos.||"graos":1,
CASOS

# The last grain on each border: on the closed border one whose area is every cell never
# settles and is the last; on the open border a grain may topple every cell and settle.
echo '2 2 0 0 3 0 1 3 1 0 3 1 1 3 -1' | "$bin" -b aberta -G 3 --semente=1 --avalanches >area.jsonl
confira "borda aberta: a gota 1 tomba as 4 casas e assenta" [ "$(head -n 1 area.jsonl | grep -c '"area":4}')" = 1 ]
confira "borda aberta: as 3 gotas" [ "$(wc -l <area.jsonl)" = 3 ]
echo '2 2 -1' | "$bin" -G 9 --avalanches >area_fechada.jsonl
confira "borda fechada: a gota de area 4 e a ultima" [ "$(wc -l <area_fechada.jsonl) $(tail -n 1 area_fechada.jsonl | grep -c '"area":4}')" = "4 1" ]

termine
