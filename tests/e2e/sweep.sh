#!/usr/bin/env bash
# The README's sweep recipes, as written, on a small sweep (N = 1 .. 500): one process, GNU
# parallel over the cores (--parte, each job the configurations of its number modulo 8, merged
# by n), the same through --sshlogin (':' is this machine, through the same path as a remote
# one), the same on a batch file with comments and configurations over several lines, a block
# numbered by --primeiro, and the jq summary of where the verdict turns. Skipped without GNU
# parallel or jq.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
command -v parallel >/dev/null && parallel --version 2>/dev/null | grep -q 'GNU parallel' ||
  { echo "sem GNU parallel: pulado"; exit 77; }
command -v jq >/dev/null || { echo "sem jq: pulado"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir bin && ln -s "$bin" bin/areia
export PATH=$dir/bin:$PATH HOME=$dir

seq 1 500 | awk '{ print "9 9 4 4", $1, "-1" }' >varredura.txt
areia --lote -j varredura.txt >um.jsonl
confira "um processo: 500 linhas" [ "$(wc -l <um.jsonl)" = 500 ]
parallel areia --lote -j --parte={}/8 varredura.txt ::: 1 2 3 4 5 6 7 8 | LC_ALL=C sort -t: -k2,2n >paralelo.jsonl
confira "parallel: status 0" [ $? = 0 ]
# Every n is the configuration's place in the whole input (configuration k holds k grains).
confira "parallel: cada n e o lugar na entrada inteira" cmp -s <(jq -r '[.n, .graos] | @tsv' paralelo.jsonl) <(seq 1 500 | awk '{ print $1 "\t" $1 }')
confira "parallel: o mesmo que um processo, n incluido" cmp -s um.jsonl paralelo.jsonl
parallel -S 2/: --transferfile varredura.txt areia --lote -j --parte={}/8 varredura.txt ::: 1 2 3 4 5 6 7 8 2>ssh.err |
  LC_ALL=C sort -t: -k2,2n >ssh.jsonl
confira "parallel --sshlogin: o mesmo que um processo, n incluido" cmp -s um.jsonl ssh.jsonl

# Comments and configurations over several lines, which a split by lines would cut or renumber:
# every n once, each its place in the whole input, and the parts' files merged by n the bytes
# of one process.
{
  echo '# N grains on the centre'
  for k in $(seq 1 60); do printf '# N = %d\n9 9\n4 4\n%d\n-1\n' "$k" "$k"; done
} >comentada.txt
mkdir partes
parallel 'areia --lote -j --parte={}/7 comentada.txt > partes/{}.jsonl' ::: 1 2 3 4 5 6 7
confira "comentada: status 0" [ $? = 0 ]
LC_ALL=C sort -m -t: -k2,2n partes/*.jsonl >comentada.jsonl
confira "comentada: n e graos de 1 a 60, uma vez cada" \
  cmp -s <(jq -r '[.n, .graos] | @tsv' comentada.jsonl) <(seq 1 60 | awk '{ print $1 "\t" $1 }')
confira "comentada: o mesmo que um processo" cmp -s comentada.jsonl <(areia --lote -j comentada.txt)

# --primeiro: a block of the whole input numbered by its place in it.
seq 401 500 | awk '{ print "9 9 4 4", $1, "-1" }' | areia --lote -j --primeiro=401 >bloco.jsonl
confira "--primeiro: o bloco numerado pelo lugar" cmp -s bloco.jsonl <(tail -n 100 um.jsonl | sed 's/,"arquivo":"varredura.txt"//')

jq -r '[.graos, .desfecho] | @tsv' paralelo.jsonl | awk '$2 != antes { print; antes = $2 }' >viradas.tsv
confira "jq: onde o veredito vira" [ "$(cat viradas.tsv)" = "$(printf '1\tfinito\n160\tinfinito')" ]
termine
