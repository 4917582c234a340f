#!/usr/bin/env bash
# Many configurations in one run (-L) and the summary as JSON (-j): each configuration gives
# what a run of it alone gives, every line is valid JSON (checked by Python's json) whatever the
# file's name, a bad configuration stops the batch with whole results before it, a stop
# signal ends it between two configurations or inside one, and the first failed write ends it.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
injecao=${2:+$(realpath "$2")} # the library of injected failures, if built
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
for n in $(seq 1 40) 150 400; do echo "9 9 4 4 $n -1"; done >varredura.txt
echo '3 3 1 1 5 0 0 -2 -1' >>varredura.txt
echo '2 2 0 0 7 -1' >>varredura.txt # infinite

# Each configuration of a batch gives what a run of it alone with -r -s (or -j) gives.
: >sozinhos.txt
: >sozinhos.json
k=0
while read -r linha; do
  k=$((k + 1))
  echo "$linha" | "$bin" -r -s >>sozinhos.txt
  echo "$linha" | "$bin" -j -s | sed "s/^{/{\"n\":$k,/" >>sozinhos.json
done <varredura.txt
"$bin" -L <varredura.txt >lote.txt
confira "lote: status 0" [ $? = 0 ]
confira "lote: o mesmo que cada um sozinho com -r -s" cmp -s lote.txt sozinhos.txt
"$bin" -L -j <varredura.txt >lote.json
confira "lote -j: o mesmo que cada um sozinho com -j" cmp -s lote.json sozinhos.json
tr '\n' ' ' <varredura.txt | "$bin" -L -j >uma_linha.json
confira "lote -j: quebras de linha nao contam" cmp -s uma_linha.json lote.json
# Comments, in a batch as in a single run: a # runs to the end of its line, wherever it starts.
{ echo '# a sweep'; sed 's/$/  # one configuration/; 3s/^/#/' varredura.txt; echo '# the end'; } >comentada.txt
sed 3d varredura.txt | "$bin" -L -j >sem_a_3.json
"$bin" -L -j <comentada.txt >comentada.json
sem_n() { sed 's/^{"n":[0-9]*,/{/' "$1"; }
confira "lote -j: comentarios nao contam" cmp -s <(sem_n comentada.json) <(sem_n sem_a_3.json)
confira "lote -j: uma linha a menos" [ "$(wc -l <comentada.json)" = $(($(wc -l <lote.json) - 1)) ]
"$bin" --lote --json varredura.txt >arquivo.json
confira "lote -j de arquivo: arquivo em cada linha" bash -c \
  "[ \"\$(grep -c '^{\"n\":[0-9]*,\"arquivo\":\"varredura.txt\",\"linhas\"' arquivo.json)\" = $k ]"
"$bin" -L </dev/null >vazio.out
confira "lote vazio: status 0, nada escrito" [ $? = 0 ] && [ ! -s vazio.out ]

# The JSON's keys, in order, agree with the text summary.
cat >resumo.py <<'PY'
import json, sys
linhas = open("lote.json").read().splitlines()
texto = open("lote.txt").read().split("Simulador de monte de areia\n")[1:]
chaves = ["n", "linhas", "colunas", "graos", "instante", "espalhamentos", "nunca_ativadas", "desfecho"]
assert len(linhas) == len(texto) == int(sys.argv[1])
for linha, t in zip(linhas, texto):
    o = json.loads(linha)
    assert list(o) == chaves, list(o)
    assert "Tabuleiro %d x %d, %d graos." % (o["linhas"], o["colunas"], o["graos"]) in t
    assert "encerrada no instante %d." % o["instante"] in t
    assert "processo: %d\n" % o["espalhamentos"] in t
    assert "ativadas: %d (" % o["nunca_ativadas"] in t
    assert {"finito": "Sistema finito.", "infinito": "Sistema infinito."}[o["desfecho"]] in t
PY
confira "json: chaves em ordem, valores do resumo" python3 resumo.py "$k"
echo '2 2 0 0 9 -1' | "$bin" -j -l 1 >limite.json
confira "json: desfecho limite" grep -q '"instante":1,.*"desfecho":"limite"}$' limite.json
# -j alone writes no frame; -d or -f asks for them, -g for the GIF alone.
mkdir so_j && (cd so_j && echo '2 2 0 0 9 -1' | "$bin" -j >../so_j.json)
confira "json sozinho: nenhum quadro" [ -z "$(ls -A so_j)" ]
confira "json sozinho: o resumo" cmp -s so_j.json <(echo '2 2 0 0 9 -1' | "$bin" -j -s)
mkdir j_png && (cd j_png && echo '2 2 0 0 9 -1' | "$bin" -j -f png >/dev/null)
confira "json -f png: quadros PNG" [ "$(ls j_png | tr '\n' ' ')" = 'img000000.png img000001.png img000002.png img000003.png img000004.png ' ]
if "$bin" -s -g /dev/null/x.gif </dev/null 2>&1 | grep -q 'compilada sem GIF'; then :; else
  mkdir j_gif && (cd j_gif && echo '2 2 0 0 9 -1' | "$bin" -j -g a.gif >/dev/null)
  confira "json -g: so o GIF" [ "$(ls j_gif)" = a.gif ]
fi
echo '2 2 0 0 9 -1' | "$bin" -j -d quadros >quadros.json
confira "json: os quadros seguem as outras opcoes" [ "$(ls quadros | wc -l)" -ge 2 ]
confira "json: sem tabela nem banner, uma linha" [ "$(wc -l <quadros.json)" = 1 ]

# Any file name gives valid JSON that names it: quotes, backslashes, control characters, UTF-8
# and bytes that are not UTF-8 (read as Latin-1).
nomes=($'aspas"e\\barra' $'linha\nnova\ttab\001' $'acentua\xc3\xa7\xc3\xa3o' $'byte\xff\xfesolto' $'\xe2\x82' $'del\x7f')
for nome in "${nomes[@]}"; do
  echo '2 2 0 0 5 -1' >"$nome"
  "$bin" -j -s -- "$nome" >nome.json
  confira "json: nome $(printf '%q' "$nome")" python3 -c '
import json, os, sys
o = json.loads(open("nome.json", encoding="utf-8").read())
bruto = os.fsencode(sys.argv[1])
esperado = bruto.decode("utf-8", errors="surrogateescape")
esperado = "".join(chr(ord(c) - 0xdc00) if 0xdc80 <= ord(c) <= 0xdcff else c for c in esperado)
assert o["arquivo"] == esperado, (o["arquivo"], esperado)
' "$nome"
done

# A bad configuration: one line naming its number and line; the batch stops, results before it
# whole.
printf '2 2 0 0 5 -1\n3 3 -1\n2 2\n0 x 1 -1\n2 2 -1\n' >ruim.txt
"$bin" -L -j ruim.txt >ruim.json 2>ruim.err
confira "lote ruim: status 1" [ $? = 1 ]
confira "lote ruim: mensagem" grep -qx 'areia: ruim.txt: configuracao 3: linha 4: esperava um numero inteiro para a coluna da casa, encontrou "x"' ruim.err
confira "lote ruim: uma linha de erro" [ "$(wc -l <ruim.err)" = 1 ]
confira "lote ruim: os dois antes, inteiros" python3 -c '
import json
l = open("ruim.json").read()
assert l.endswith("\n") and [json.loads(x)["n"] for x in l.splitlines()] == [1, 2]'
"$bin" -L <ruim.txt >ruim.txt.out 2>ruim.txt.err
confira "lote ruim em texto: os dois resumos" [ "$(grep -c '^Primeiro instante de ativacao' ruim.txt.out)" = 2 ]
confira "lote ruim da entrada padrao: mensagem" grep -q '^areia: configuracao 3: linha 4: ' ruim.txt.err
# A configuration cut by the end of the input is an error naming it, every line before it whole;
# a single run of the same input only warns.
while IFS='|' read -r nome entrada esperado; do
  printf "$entrada" | "$bin" -L -j >cortado.json 2>cortado.err
  confira "cortado $nome: status 1" [ $? = 1 ]
  confira "cortado $nome: mensagem" grep -qxF "areia: $esperado" cortado.err
  confira "cortado $nome: a primeira inteira" [ "$(cat cortado.json)" = "$(echo '2 2 0 0 5 -1' | "$bin" -L -j)" ]
done <<'CORTES'
nas dimensoes|2 2 0 0 5 -1\n3 3\n|configuracao 2: linha 2: a entrada terminou no meio da configuracao, sem o marcador -1
apos uma tripla|2 2 0 0 5 -1\n3 3\n1 1 4|configuracao 2: linha 3: a entrada terminou no meio da configuracao, sem o marcador -1
no meio da tripla|2 2 0 0 5 -1 3 3 1 1|configuracao 2: linha 1: fim da entrada onde se esperava o valor da casa
CORTES
printf '3 3\n1 1 4' | "$bin" -r -s >/dev/null 2>sozinho.err
confira "cortado sozinho: aviso e status 0" [ $? = 0 ] && grep -qx 'areia: aviso: linha 2: a entrada terminou sem o marcador -1; fim da lista' sozinho.err

# --primeiro: the numbers of a block in a larger input, in the JSON and in the message.
"$bin" -L -j --primeiro=41 ruim.txt >primeiro.json 2>primeiro.err
confira "primeiro: n de 41" [ "$(sed 's/^{"n":\([0-9]*\),.*/\1/' primeiro.json | tr '\n' ' ')" = "41 42 " ]
confira "primeiro: a mensagem conta de 41" grep -q '^areia: ruim.txt: configuracao 43: linha 4: ' primeiro.err
echo '1 1 -1' | "$bin" -L -j --primeiro 2147483647 >maximo.json
confira "primeiro: ate 2147483647" grep -q '^{"n":2147483647,' maximo.json

# --parte: each part runs the configurations of its number modulo N, numbered as in the whole
# input (with --primeiro too); together the parts run each once. Another part's configuration
# is read and checked: a bad one stops every part with the same message, but its warnings are
# told only by the part that runs it.
printf '2 2 0 0 5 -1\n1 1 # um\n 0 0 9\n-1 3 3 1 1 4 -1\n2 2\n7 7 1 -1\n1 3 0 2 8 -1\n' >partes.txt
for k in 1 2 3; do "$bin" -L -j --parte=$k/3 partes.txt; done >partes.json 2>partes.err
confira "parte: cada n uma vez, a parte certa" [ "$(sed 's/^{"n":\([0-9]*\),.*/\1/' partes.json | tr '\n' ' ')" = "1 4 2 5 3 " ]
confira "parte: as linhas de um processo so" cmp -s <(sort partes.json) <("$bin" -L -j partes.txt | sort)
confira "parte: o aviso da 4, uma vez" [ "$(grep -c 'configuracao 4: linha 6: casa 7 7 1 fora da area' partes.err)" = 1 ]
confira "parte: so esse aviso" [ "$(wc -l <partes.err)" = 1 ]
"$bin" -L -j --parte=2/2 --primeiro=10 partes.txt >partes_10.json
confira "parte com primeiro: n de 10, os pares" [ "$(sed 's/^{"n":\([0-9]*\),.*/\1/' partes_10.json | tr '\n' ' ')" = "10 12 14 " ]
"$bin" -L --parte=2/3 partes.txt >parte_texto.out
confira "parte em texto: os dois resumos, dois banners" [ "$(grep -c '^Simulador de monte de areia' parte_texto.out) $(grep -c '^Tabuleiro' parte_texto.out)" = "2 2" ]
for k in 1 2 3; do
  "$bin" -L -j --parte=$k/3 ruim.txt >parte_ruim.json 2>parte_ruim.err
  confira "parte $k/3 de um lote ruim: status 1" [ $? = 1 ]
  confira "parte $k/3 de um lote ruim: a mesma mensagem" grep -qx 'areia: ruim.txt: configuracao 3: linha 4: esperava um numero inteiro para a coluna da casa, encontrou "x"' parte_ruim.err
  confira "parte $k/3 de um lote ruim: uma linha" [ "$(wc -l <parte_ruim.err)" = 1 ]
done
for k in 1 2; do echo '3 3 -1 4 4 -1'; done | "$bin" -L -j --identidade --parte=2/2 >parte_id.json
confira "parte com identidade: a 2 e a 4" [ "$(sed 's/^{"n":\([0-9]*\),"linhas":\([0-9]*\).*/\1 \2/' parte_id.json | tr '\n' ' ')" = "2 4 4 4 " ]

# SIGTERM ends a batch between two configurations: every line before it whole.
for n in $(seq 1 20000); do echo "9 9 4 4 $((n % 300 + 1)) -1"; done >longo.txt
"$bin" -L -j longo.txt >sinal.json 2>sinal.err &
pid=$!
sleep 0.3
kill -TERM "$pid"
wait "$pid"
rc=$?
if [ "$rc" = 0 ]; then
  echo "pulado: o lote terminou antes do sinal"
else
  confira "lote e SIGTERM: status 143" [ "$rc" = 143 ]
  feitas=$(sed -n 's/^areia: lote interrompido pelo sinal SIGTERM apos a configuracao \([0-9]*\)$/\1/p' sinal.err)
  # Between two configurations, or inside one: then the one before it is the last whole.
  feitas=$(sed -n 's/^areia: lote interrompido pelo sinal SIGTERM apos a configuracao \([0-9]*\)$/\1/p' sinal.err)
  dentro=$(sed -n 's/^areia: lote interrompido pelo sinal SIGTERM na configuracao \([0-9]*\), no instante [0-9]*$/\1/p' sinal.err)
  [ -z "$dentro" ] || feitas=$((dentro - 1))
  confira "lote e SIGTERM: mensagem" [ -n "$feitas" ]
  confira "lote e SIGTERM: $feitas linhas inteiras" python3 -c '
import json, sys
l = open("sinal.json").read()
assert l == "" or l.endswith("\n")
assert [json.loads(x)["n"] for x in l.splitlines()] == list(range(1, int(sys.argv[1]) + 1))' "$feitas"
fi

# A stop signal inside a long configuration is heeded at once; the finished ones are on
# standard output, whole. The second configuration never ends.
printf '2 2 0 0 5 -1\n3 3 1 1 9 -1\n128 128 64 64 2147483647 127 127 -2147483648 -1\n2 2 -1\n' >preso.txt
for modo in -j ""; do
  for sinal in TERM INT; do
    # shellcheck disable=SC2086 # no mode is no word
    (exec "$bin" -L $modo preso.txt >preso.out 2>preso.err) &
    pid=$!
    sleep 1.5 # past the two short configurations even on a loaded machine
    kill -"$sinal" "$pid"
    inicio=$(date +%s%N)
    wait "$pid"
    rc=$?
    ms=$((($(date +%s%N) - inicio) / 1000000))
    caso="lote${modo:+ $modo} e SIG$sinal dentro da configuracao 3"
    confira "$caso: status $((128 + $(kill -l $sinal)))" [ "$rc" = $((128 + $(kill -l $sinal))) ]
    confira "$caso: em menos de 5 s ($ms ms)" [ "$ms" -lt 5000 ]
    confira "$caso: mensagem" grep -Eqx "areia: lote interrompido pelo sinal SIG$sinal na configuracao 3, no instante [0-9]+" preso.err
    confira "$caso: uma linha de erro" [ "$(wc -l <preso.err)" = 1 ]
    if [ -n "$modo" ]; then
      confira "$caso: as duas primeiras, inteiras" python3 -c '
import json
l = open("preso.out").read()
assert l.endswith("\n") and [json.loads(x)["n"] for x in l.splitlines()] == [1, 2]'
    else
      confira "$caso: os dois resumos, inteiros, e a linha de abertura da terceira" bash -c '[ "$(grep -c "^Primeiro instante de ativacao" preso.out)" = 2 ] && [ "$(tail -n 1 preso.out)" = "Simulador de monte de areia" ]'
    fi
  done
done

# The first failed write on standard output stops a batch, text or JSON: one message, status 1,
# and no more configurations run.
for modo in -j ""; do
  # shellcheck disable=SC2086
  timeout 20 "$bin" -L $modo longo.txt >/dev/full 2>cheio.err
  rc=$?
  confira "lote${modo:+ $modo} em /dev/full: status 1 ($rc)" [ "$rc" = 1 ]
  confira "lote${modo:+ $modo} em /dev/full: uma mensagem" bash -c "[ \"\$(cat cheio.err)\" = 'areia: erro ao escrever na saida padrao: No space left on device' ]"
  # shellcheck disable=SC2086
  yes '2 2 0 0 5 -1' | timeout 20 "$bin" -L $modo >/dev/full 2>cheio.err
  rc=${PIPESTATUS[1]}
  confira "entrada sem fim${modo:+ $modo} em /dev/full: para, status 1 ($rc)" [ "$rc" = 1 ]
  confira "entrada sem fim${modo:+ $modo} em /dev/full: uma mensagem" [ "$(wc -l <cheio.err)" = 1 ]
done
# A file-size limit cuts a write part way: the file keeps its whole lines only, numbered from 1
# with none missing.
(ulimit -f 64 && yes '2 2 0 0 5 -1' | "$bin" -L -j >limite.json 2>limite.err)
confira "lote e limite de tamanho: status 1" [ $? = 1 ]
confira "lote e limite de tamanho: mensagem" grep -qx 'areia: erro ao escrever na saida padrao: File too large' limite.err
confira "lote e limite de tamanho: so linhas inteiras, sem buraco" python3 -c '
import json
l = open("limite.json").read()
assert l.endswith("\n") and [json.loads(x)["n"] for x in l.splitlines()] == list(range(1, l.count("\n") + 1))'
# A disk that fills (a write cut short, then failures) and frees space again: nothing after the
# failure, no line spliced into another.
if [ -n "$injecao" ]; then
  for modo in -j ""; do
    # shellcheck disable=SC2086
    AREIA_FALHA_ESCRITA=3:2 LD_PRELOAD="$injecao" "$bin" -L $modo longo.txt >enche.out 2>enche.err
    rc=$?
    caso="disco que enche e esvazia${modo:+ $modo}"
    confira "$caso: status 1" [ "$rc" = 1 ]
    confira "$caso: mensagem" grep -qx 'areia: erro ao escrever na saida padrao: No space left on device' enche.err
    # shellcheck disable=SC2086
    "$bin" -L $modo longo.txt >inteiro.out
    confira "$caso: um comeco da saida inteira, ate o fim de uma linha" bash -c \
      '[ -s enche.out ] && [ "$(tail -c 1 enche.out)" = "" ] && [ "$(stat -c %s enche.out)" -lt "$(stat -c %s inteiro.out)" ] && cmp -s -n "$(stat -c %s enche.out)" enche.out inteiro.out'
  done
else
  echo "pulado: sem a biblioteca de falhas injetadas"
fi

# With standard error and output in one file, every line is a whole line of output or a whole
# message: warnings (a cell outside the board, one per configuration) amid the results.
for n in $(seq 1 3000); do echo "9 9 4 4 $((n % 300 + 1)) 20 20 1 -1"; done >avisos.txt
"$bin" -L -j avisos.txt >misturado.txt 2>&1
confira "2>&1: cada linha e JSON ou mensagem" python3 -c '
import json
for x in open("misturado.txt").read().splitlines():
    if x.startswith("areia: "):
        assert "{" not in x and x.count("areia:") == 1, x
    else:
        json.loads(x)'
confira "2>&1: uma mensagem por configuracao" [ "$(grep -c '^areia: aviso: ' misturado.txt)" = 3000 ]

termine
