#!/usr/bin/env bash
# Bad input fed to the real program: for each case the exit status, a pattern of the message
# on standard error, no board table on standard output and no frame in the directory.
set -u
bin=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
passou=0
falhou=0

# name | input (printf format) | message pattern (extended regex)
while IFS='|' read -r nome entrada padrao; do
  [ -z "$nome" ] && continue
  rm -f img*.pgm
  printf -- "$entrada" | timeout 10 "$bin" >out 2>err
  rc=$?
  erro=""
  [ "$rc" = 1 ] || erro="status $rc"
  grep -Eq "^areia: $padrao\$" err || erro="$erro; mensagem: $(head -c 300 err)"
  [ "$(grep -c . err)" = 1 ] || erro="$erro; $(grep -c . err) linhas de erro"
  grep -q '^    +' out && erro="$erro; saida tem tabela"
  ls img*.pgm >/dev/null 2>&1 && erro="$erro; quadros gravados"
  if [ -z "$erro" ]; then passou=$((passou + 1)); else echo "FALHA $nome: $erro"; falhou=$((falhou + 1)); fi
done <<'CASOS'
texto no lugar das linhas|abc 3 -1|linha 1: esperava um numero inteiro para o numero de linhas, encontrou "abc"
numero colado a texto|2 3x -1|linha 1: esperava um numero inteiro para o numero de colunas, encontrou "3x"
cerquilha num numero|2 2 0 0 1#2 -1|linha 1: esperava um numero inteiro para o valor da casa, encontrou "1#2"
comentario nao e numero|# 2 2 -1\n|linha 1: fim da entrada onde se esperava o numero de linhas
sinal sem digitos|2 2\n0 - 1\n-1|linha 2: esperava um numero inteiro para a coluna da casa, encontrou "-"
decimal|2 2\n0 0 1.5\n-1|linha 2: esperava um numero inteiro para o valor da casa, encontrou "1\.5"
binario|2 2\n\001\002 0 1 -1|linha 2: esperava um numero inteiro para a linha de uma casa, encontrou "\\x01\\x02"
token longo|2 2 0 0 1111111111222222222233333333334444444444x -1|linha 1: esperava um numero inteiro para o valor da casa, encontrou "1{10}2{10}3{10}4{10}\.\.\."
alem de 32 bits|2 2\n0 0 2147483648\n-1|linha 2: numero fora do intervalo de 32 bits para o valor da casa: "2147483648"
abaixo de 32 bits|-2147483649 2 -1|linha 1: numero fora do intervalo de 32 bits para o numero de linhas: "-2147483649"
negativo com digitos demais|-21474836480 1 -1|linha 1: numero fora do intervalo de 32 bits para o numero de linhas: "-21474836480"
muitos digitos|99999999999999999999999999 1 -1|linha 1: numero fora do intervalo de 32 bits para o numero de linhas: "9+"
zero linhas|0 5 -1|linha 1: dimensoes invalidas 0 x 5: linhas e colunas vao de 1 a 65535
colunas demais|3\n65536\n-1|linha 2: dimensoes invalidas 3 x 65536: linhas e colunas vao de 1 a 65535
dimensoes negativas|-3 -4 -1|linha 1: dimensoes invalidas -3 x -4: linhas e colunas vao de 1 a 65535
casa fora de um tabuleiro grande|130 3\n0 3 1\n-1|linha 2: casa fora do tabuleiro: 0 3 1 \(linhas de 0 a 129, colunas de 0 a 2\)
linha fora|2 2\n0 0 1\n128 0 5\n-1|linha 3: casa fora do tabuleiro: 128 0 5 \(linha e coluna vao de 0 a 127\)
coluna negativa|2 2\n1 -1 5\n-1|linha 2: casa fora do tabuleiro: 1 -1 5 \(linha e coluna vao de 0 a 127\)
linha -2|2 2\n-2 0 5\n-1|linha 2: casa fora do tabuleiro: -2 0 5 \(linha e coluna vao de 0 a 127\)
graos demais|2 2\n0 0 2147483647\n1 1 1\n-1|a soma dos valores positivos e 2147483648 graos, acima do limite de 2147483647
entrada vazia||linha 1: fim da entrada onde se esperava o numero de linhas
so espacos|  \n\n  |linha 1: fim da entrada onde se esperava o numero de linhas
so as linhas|4\n|linha 1: fim da entrada onde se esperava o numero de colunas
sem coluna|2 2\n0 0 1\n1|linha 3: fim da entrada onde se esperava a coluna da casa
sem valor|2 2\n0 0 1\n1 1\n|linha 3: fim da entrada onde se esperava o valor da casa
CASOS

# Standard input that cannot be read at all.
"$bin" </ >out 2>err
rc=$?
if [ "$rc" = 1 ] && grep -qx 'areia: erro ao ler a entrada: Is a directory' err; then
  passou=$((passou + 1))
else
  echo "FALHA entrada ilegivel: status $rc, $(cat err)"
  falhou=$((falhou + 1))
fi

echo "$passou passed, $falhou failed"
[ "$falhou" = 0 ]
