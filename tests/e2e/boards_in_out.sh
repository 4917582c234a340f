#!/usr/bin/env bash
# Boards saved with --salve and read back, as text and as numpy's .npy: the round trip of a run
# cut by -l, every integer type and order numpy writes, the errors of a bad .npy, and a run's
# output unchanged by saving.
set -uo pipefail
bin=$1
exemplo=$2
py=/usr/bin/python3
$py -c 'import numpy' 2>/dev/null || { echo "sem numpy (python3-numpy): teste pulado"; exit 77; }
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

json() { sed 's/"arquivo":"[^"]*",//' "$@"; }
instante() { sed 's/.*"instante":\([0-9]*\).*/\1/' "$1"; }

# A run cut at instant 1000 and continued from its saved board ends where the whole run ends,
# its instants adding up; the same through the text and through .npy.
"$bin" -j -l 1000 --salve=meio.txt "$exemplo" >meio.json
"$bin" -j -l 1000 --salve=meio.npy "$exemplo" >/dev/null
"$bin" -j --salve=inteiro.npy "$exemplo" >inteiro.json
for meio in meio.txt meio.npy; do
  "$bin" -j --salve="fim_$meio.npy" "$meio" >"fim_$meio.json"
  confira "$meio: mesmo tabuleiro final" cmp -s inteiro.npy "fim_$meio.npy"
  confira "$meio: 1000 + $(instante "fim_$meio.json") = $(instante inteiro.json)" \
    test $((1000 + $(instante "fim_$meio.json"))) = "$(instante inteiro.json)"
done
confira "o texto comeca por um comentario" grep -q '^# areia --salve: tabuleiro 128 x 128 no instante 1000' meio.txt
confira "numpy le o .npy: int32, ordem C, 2-D, as casas do texto" $py -c '
import numpy as np, sys
a = np.load("meio.npy")
assert a.dtype == np.dtype("<i4") and a.flags.c_contiguous and a.shape == (128, 128), a.dtype
t = np.zeros((128, 128), np.int64)
linhas = [l.split() for l in open("meio.txt") if not l.startswith("#")][1:-1]
for i, j, v in linhas:
    t[int(i), int(j)] = int(v)
assert (a == t).all()
'

# Every type and order numpy writes, from a board of wide and negative values, read as the
# int32 board itself (saved back at instant 0); standard input too.
$py - <<'PY'
import numpy as np
rng = np.random.default_rng(28)
tipos = {"i1": (-128, 127), "i2": (-32768, 32767), "i4": (-2**31, 2**31 - 1),
         "i8": (-2**31, 2**31 - 1), "u1": (0, 255), "u2": (0, 65535),
         "u4": (0, 2**31 - 1), "u8": (0, 2**31 - 1)}
for t, (lo, hi) in tipos.items():
    a = rng.integers(lo, hi, (37, 150), dtype=np.int64, endpoint=True)
    a[a > 0] = a[a > 0] % 1000  # the positive sum within 2^31
    a[0, 0], a[36, 149] = lo, 0
    a[36, 149] = min(hi, 2**31 - 1 - a[a > 0].sum())  # as wide as the sum allows
    np.save(f"ref_{t}.npy", a.astype(np.int32))
    for ordem in "<>":
        for fortran in (False, True):
            b = a.astype(np.dtype(ordem + t))
            b = np.asfortranarray(b) if fortran else np.ascontiguousarray(b)
            np.save(f"v_{t}_{'le' if ordem == '<' else 'be'}_{'F' if fortran else 'C'}.npy", b)
PY
for v in v_*.npy; do
  t=${v#v_}
  t=${t%%_*}
  "$bin" -r -s -l 0 --salve=lido.npy "$v" >/dev/null 2>lido.err
  confira "$v: as mesmas casas" cmp -s lido.npy "ref_$t.npy"
done
"$bin" -r -s -l 0 --salve=lido.npy <v_i2_be_F.npy >/dev/null
confira "entrada padrao: .npy" cmp -s lido.npy ref_i2.npy
cat v_i2_le_C.npy "$exemplo" | "$bin" -L -j >lote.json
confira "lote: o .npy e a configuracao depois dele" test "$(grep -c '"desfecho":"finito"' lote.json)" = 2
"$bin" -r -s -l 0 --salve=lido.txt v_i2_le_C.npy >/dev/null
"$bin" -r -s -l 0 --salve=lido.npy lido.txt >/dev/null
confira "npy, texto e npy de novo" cmp -s lido.npy ref_i2.npy

# Bad .npy files: each a clear message naming the file, status 1, nothing on standard output
# but the banner.
$py - <<'PY'
import numpy as np
np.save("e_int64.npy", np.array([[1, 5000000000]], np.int64))
np.save("e_uint32.npy", np.array([[1], [2**32 - 1]], np.uint32))
np.save("e_3d.npy", np.zeros((2, 2, 2), np.int32))
np.save("e_1d.npy", np.zeros(4, np.int32))
np.save("e_float.npy", np.zeros((2, 2)))
np.save("e_vazio.npy", np.zeros((0, 3), np.int32))
np.save("e_largo.npy", np.zeros((1, 65536), np.int8))
np.save("e_soma.npy", np.full((2, 2), 2**30, np.int32))
np.save("e_cortado.npy", np.ones((64, 64), np.int16))
with open("e_cortado.npy", "r+b") as f:
    f.truncate(128 + 1000)
open("e_marca.npy", "wb").write(b"\x93NUMPX\x01\x00")
open("e_versao.npy", "wb").write(b"\x93NUMPY\x04\x00\x10\x00")
h = b"{'descr': '<i4', 'shape': (2, 2), }"
open("e_chave.npy", "wb").write(b"\x93NUMPY\x01\x00" + bytes([len(h), 0]) + h)
open("e_cabecalho.npy", "wb").write(b"\x93NUMPY\x01\x00\x40\x00{'descr'")
PY
while IFS='|' read -r arquivo padrao; do
  "$bin" "$arquivo" >saida 2>erro
  rc=$?
  confira "$arquivo: status 1" test "$rc" = 1
  confira "$arquivo: mensagem" grep -Eq "^areia: $arquivo: $padrao\$" erro
  confira "$arquivo: so o banner" test "$(cat saida)" = "Simulador de monte de areia"
done <<'CASOS'
e_int64.npy|valor fora do intervalo de 32 bits no .npy, linha 0, coluna 1: 5000000000
e_uint32.npy|valor fora do intervalo de 32 bits no .npy, linha 1, coluna 0: 4294967295
e_3d.npy|o array .npy tem 3 dimensao\(oes\); um tabuleiro tem 2 \(linhas, colunas\)
e_1d.npy|o array .npy tem 1 dimensao\(oes\); um tabuleiro tem 2 \(linhas, colunas\)
e_float.npy|tipo '<f8' de .npy nao aceito: so inteiros .*
e_vazio.npy|array .npy de 0 x 3: linhas e colunas vao de 1 a 65535
e_largo.npy|array .npy de 1 x 65536: linhas e colunas vao de 1 a 65535
e_soma.npy|a soma dos valores positivos e 4294967296 graos, acima do limite de 2147483647
e_cortado.npy|o arquivo .npy terminou no meio dos dados: 1000 de 8192 bytes
e_marca.npy|arquivo .npy invalido: falta a marca \\x93NUMPY no inicio
e_versao.npy|arquivo .npy de versao 4.0 desconhecida \(1.0, 2.0 ou 3.0\)
e_chave.npy|arquivo .npy invalido: o cabecalho nao e um dicionario de descr, fortran_order e shape
e_cabecalho.npy|arquivo .npy invalido: o arquivo termina no meio do cabecalho
CASOS

# With a GIF the banner waits for the dimensions, from an .npy too: a GIF too wide for them
# is a usage error with nothing written.
if "$bin" -s -g /dev/null -l 0 "$exemplo" >/dev/null 2>&1; then
  "$bin" -r -s -l 0 -g a.gif v_i2_le_C.npy >saida 2>erro
  confira "npy e -g: o banner e o resumo" grep -q '^Simulador de monte de areia$' saida
  $py -c 'import numpy as np; np.save("largo.npy", np.zeros((2, 3000), np.int8))'
  "$bin" -r -s -g b.gif -z 32 largo.npy >saida 2>erro
  confira "npy e -g grande demais: status 2" test $? = 2
  confira "npy e -g grande demais: nada na saida" test ! -s saida
fi

# Saving changes no byte of the tables or the frames; a driven run saves its last pile.
mkdir -p q1 q2
"$bin" -a 500 -d q1 "$exemplo" >s1
"$bin" -a 500 -d q2 --salve=q2.npy "$exemplo" >s2
confira "tabelas iguais com --salve" cmp -s s1 s2
confira "quadros iguais com --salve" diff -r q1 q2
"$bin" -j -G 50 --salve=monte.txt "$exemplo" >monte.json
confira "-G: o ultimo monte, com os graos do resumo" $py -c '
import json
soma = sum(int(l.split()[2]) for l in open("monte.txt") if not l.startswith("#") and len(l.split()) == 3)
assert soma == json.load(open("monte.json"))["graos"] == 5050, soma
'
confira "-G: o comentario diz a gota" grep -q '^# areia --salve: tabuleiro 128 x 128 apos a gota 50$' monte.txt

# Usage errors, and a file that cannot be written.
"$bin" -L --salve=x.npy "$exemplo" >/dev/null 2>erro
confira "--salve com --lote: status 2" test $? = 2
confira "--salve com --lote: mensagem" grep -q "^areia: a opcao --salve nao combina com --lote" erro
"$bin" --salve= "$exemplo" >/dev/null 2>erro
confira "--salve vazio: status 2" test $? = 2
# Never in place of a frame of the run, the GIF or standard output; a device or a pipe is
# written into, never replaced.
while IFS='|' read -r opcoes padrao; do
  # shellcheck disable=SC2086
  "$bin" $opcoes "$exemplo" >>saida.txt 2>erro
  confira "$opcoes: status 2" test $? = 2
  confira "$opcoes: mensagem" grep -q "^areia: o arquivo de --salve $padrao\$" erro
done <<'CASOS'
-l 0 --salve=img000000.pgm|img000000.pgm teria o nome de um quadro desta execucao
-l 0 -s -g a.gif --salve=a.gif|a.gif e o da animacao
-r -s --salve=saida.txt|saida.txt e a propria saida padrao, onde vao as tabelas e o resumo
CASOS
"$bin" -r -s --salve=/dev/null "$exemplo" >/dev/null
confira "/dev/null: status 0, ainda um dispositivo" test $? = 0 -a -c /dev/null
mkfifo tubo.npy
cat tubo.npy >do_tubo.npy &
"$bin" -j --salve=tubo.npy "$exemplo" >/dev/null
wait
confira "um FIFO recebe o .npy" cmp -s do_tubo.npy inteiro.npy
confira "o FIFO continua FIFO" test -p tubo.npy
"$bin" -r -s --salve=falta/x.npy "$exemplo" >saida 2>erro
confira "diretorio que falta: status 1" test $? = 1
confira "diretorio que falta: mensagem" grep -q "^areia: nao foi possivel gravar o tabuleiro final em falta/x.npy: No such file or directory$" erro
confira "diretorio que falta: o resumo inteiro" grep -q "^Sistema finito" saida
termine
