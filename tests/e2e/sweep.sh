#!/usr/bin/env bash
# The README's sweep recipes, as written, on a small sweep (N = 1 .. 500, blocks of 100): one
# process, GNU parallel over the cores (--pipe, each block numbered from its place by
# --primeiro), the same through --sshlogin (':' is this machine, through
# the same path as a remote one), and the jq summary of where the verdict turns. Skipped
# without GNU parallel or jq.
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

seq 1 500 | awk '{ print "9 9 4 4", $1, "-1" }' | areia --lote -j >um.jsonl
confira "um processo: 500 linhas" [ "$(wc -l <um.jsonl)" = 500 ]
seq 1 500 | awk '{ print "9 9 4 4", $1, "-1" }' | parallel --pipe -N 100 --keep-order 'areia --lote -j --primeiro=$(( ({#} - 1) * 100 + 1 ))' >paralelo.jsonl
confira "parallel --pipe: status 0" [ $? = 0 ]
# Every n is the configuration's place in the whole input (configuration k holds k grains).
confira "parallel --pipe: cada n e o lugar na entrada inteira" cmp -s <(jq -r '[.n, .graos] | @tsv' paralelo.jsonl) <(seq 1 500 | awk '{ print $1 "\t" $1 }')
confira "parallel --pipe: o mesmo que um processo, n incluido" cmp -s um.jsonl paralelo.jsonl
seq 1 500 | awk '{ print "9 9 4 4", $1, "-1" }' | parallel --pipe -N 100 --keep-order -S 2/: 'areia --lote -j --primeiro=$(( ({#} - 1) * 100 + 1 ))' >ssh.jsonl
confira "parallel --sshlogin: o mesmo que um processo, n incluido" cmp -s um.jsonl ssh.jsonl
jq -r '[.graos, .desfecho] | @tsv' paralelo.jsonl | awk '$2 != antes { print; antes = $2 }' >viradas.tsv
confira "jq: onde o veredito vira" [ "$(cat viradas.tsv)" = "$(printf '1\tfinito\n160\tinfinito')" ]
termine
