#!/usr/bin/env bash
# --janela: the frames and the GIF of a window are those of a board that is the window's crop
# (instant 0, every format, small and large boards), every frame of a run is the crop of the
# whole board's, and a window off the board is refused.
set -uo pipefail
bin=$1
exemplo=$2
py=/usr/bin/python3
$py -c 'import numpy' 2>/dev/null || { echo "sem numpy (python3-numpy): teste pulado"; exit 77; }
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
gif=0
"$bin" -s -g /dev/null -l 0 "$exemplo" >/dev/null 2>&1 && gif=1

# A board of wide and negative values, and the crop of each window.
$py - <<'PY'
import numpy as np
r = np.random.default_rng(5)
for nome, (m, n) in {"pequeno": (60, 70), "grande": (300, 400)}.items():
    a = r.integers(-4, 4, (m, n), dtype=np.int32)
    a[a > 2] = 2
    a[7, 9] = 1000000
    np.save(f"{nome}.npy", a)
for nome, m, i, j, alt, larg in [("pequeno", "pequeno", 10, 5, 30, 40),
                                 ("canto", "pequeno", 59, 69, 1, 1),
                                 ("largo", "grande", 50, 20, 100, 160),
                                 ("grande", "grande", 10, 3, 290, 397)]:
    a = np.load(f"{m}.npy")
    np.save(f"corte_{nome}.npy", np.ascontiguousarray(a[i:i + alt, j:j + larg]))
PY

# name | board | window | options
while IFS='|' read -r nome tab janela opcoes; do
  [ "$opcoes" != "${opcoes#*-g}" ] && [ "$gif" = 0 ] && continue
  rm -rf a b && mkdir a b
  # shellcheck disable=SC2086
  (cd a && "$bin" -r -l 0 --janela="$janela" $opcoes "../$tab.npy" >saida) 2>a.err
  # shellcheck disable=SC2086
  (cd b && "$bin" -r -l 0 $opcoes "../corte_$nome.npy" >saida) 2>b.err
  confira "$nome $opcoes: os quadros do corte" diff -r -q -x saida a b
  confira "$nome $opcoes: quadros gravados" test -n "$(ls a)"
  confira "$nome $opcoes: sem mensagens" test ! -s a.err
  confira "$nome $opcoes: as tabelas do tabuleiro inteiro" bash -c "grep -q 'Tabuleiro ${tab/pequeno/60 x 70}' a/saida || grep -q 'Tabuleiro 300 x 400' a/saida"
done <<'CASOS'
pequeno|pequeno|10,5,30,40|
pequeno|pequeno|10,5,30,40|-f png
pequeno|pequeno|10,5,30,40|-f png -e graos -z 3
pequeno|pequeno|10,5,30,40|-s -g a.gif
canto|pequeno|59,69,1,1|-f png
largo|grande|50,20,100,160|
largo|grande|50,20,100,160|-e graos -z 2 -g a.gif
grande|grande|10,3,290,397|
grande|grande|10,3,290,397|-f png
CASOS

# Every frame of a run through a window is the crop of the whole board's frame, in a driven
# run too.
corte() { # options...
  rm -rf inteiro janela && mkdir inteiro janela
  (cd inteiro && "$bin" -e graos "$@" "$exemplo" >saida)
  (cd janela && "$bin" -e graos --janela=40,30,50,60 "$@" "$exemplo" >saida)
  confira "$*: as mesmas tabelas" cmp -s inteiro/saida janela/saida
  confira "$*: cada quadro e o corte do inteiro" $py -c '
import os
def pgm(nome):
    t = open(nome).read().split()
    n, m = int(t[1]), int(t[2])
    v = list(map(int, t[4:]))
    return [v[i * n:(i + 1) * n] for i in range(m)]
nomes = sorted(os.listdir("inteiro"))
assert sorted(os.listdir("janela")) == nomes and len(nomes) > 5, nomes
for k in nomes:
    if k.endswith(".pgm"):
        corte = [l[30:90] for l in pgm("inteiro/" + k)[40:90]]
        assert pgm("janela/" + k) == corte, k
'
}
corte -a 300
corte -G 2000 -a 250 --semente=3

# A window past 65535 is a usage error; one off the board read is told before the run.
for j in 0,0,0,5 0,0,5 0,0,5,5,5 65535,0,1,1 0,65000,1,536 a,0,1,1; do
  "$bin" --janela="$j" "$exemplo" >/dev/null 2>erro
  confira "--janela=$j: status 2" test $? = 2
  confira "--janela=$j: mensagem" grep -q "^areia: valor invalido para --janela: \"$j\"" erro
done
"$bin" -L --janela=0,0,1,1 "$exemplo" >/dev/null 2>erro
confira "--janela com --lote: status 2" test $? = 2
mkdir fora && (cd fora && "$bin" --janela=120,0,10,10 "$exemplo" >saida 2>erro; echo $? >status)
confira "fora do tabuleiro: status 1" test "$(cat fora/status)" = 1
confira "fora do tabuleiro: mensagem" grep -q '^areia: a janela de 10 x 10 a partir da casa (120, 0) sai do tabuleiro de 128 x 128$' fora/erro
confira "fora do tabuleiro: nenhum quadro" test -z "$(ls fora/img* 2>/dev/null)"
termine
