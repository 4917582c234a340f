#!/usr/bin/env bash
# The warning before a run whose tables and frames come to more than 10 MB an instant: at the
# threshold, with the bytes an empty board's instant 0 really takes, cut by -r, -s and -j,
# never up to 128 x 128, and the run goes on as asked.
set -uo pipefail
bin=$1
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

aviso='^areia: aviso: cada instante mostrado escreve'
# 844 x 844 takes 9993830 bytes an instant, 845 x 845 10017501.
for k in 844 845; do
  rm -f img*
  echo "$k $k -1" | "$bin" -l 0 >saida 2>erro
  confira "$k: status 0 e o quadro" test $? = 0 -a -f img000000.pgm
  echo "$k $k -1" | "$bin" -l 0 -r -s >resumo
  tabela=$(($(wc -c <saida) - $(wc -c <resumo) - $(printf 'Configuracao inicial\nInstante 0:\n' | wc -c)))
  quadro=$(wc -c <img000000.pgm)
  if [ $((tabela + quadro)) -gt 10000000 ]; then
    confira "$k: avisa com os bytes do instante 0" grep -q "$aviso $((tabela + quadro)) bytes ($tabela de tabela, $quadro de quadro), acima de 10 MB: -r tira as tabelas, -s os quadros, -a K mostra um instante a cada K, -j deixa so o resumo em JSON\$" erro
  else
    confira "$k: abaixo do limite, nada" test ! -s erro
  fi
done
confira "845 e avisado, 844 nao" test "$((tabela + quadro))" = 10017501

# name | configuration | options | warned (1) or not (0)
while IFS='|' read -r nome conf opcoes avisa; do
  rm -f img*
  # shellcheck disable=SC2086
  echo "$conf" | "$bin" -l 0 $opcoes >/dev/null 2>erro
  confira "$nome: status 0" test $? = 0
  if [ "$avisa" = 1 ]; then
    confira "$nome: avisa" grep -q "$aviso" erro
  else
    confira "$nome: nada" test ! -s erro
  fi
done <<'CASOS'
845 sem tabelas|845 845 -1|-r|0
845 sem quadros|845 845 -1|-s|0
845 em JSON|845 845 -1|-j|0
845 de 10 em 10|845 845 -1|-a 10|1
128 x 128 em PNG de 4096 pixels|128 128 -1|-r -f png -z 32|0
2300 x 2300 so quadros|2300 2300 -1|-r|1
2300 x 2300 numa janela|2300 2300 -1|-r --janela=0,0,100,100|0
CASOS
# A PNG's bytes are known only once deflated: its pixels and row filters are the most.
echo '2300 2300 -1' | "$bin" -l 0 -r -f png -z 2 >/dev/null 2>erro
confira "PNG: o mais que pode ser" grep -q "$aviso ate 21164600 bytes (0 de tabela, ate 21164600 de quadro)" erro
termine
