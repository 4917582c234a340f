#!/bin/bash
# A sweep as a Slurm job array: N grains on the centre of a 9 x 9 board, N from 1 to TOTAL (or
# the configurations of the batch file ENTRADA, laid out as any input, comments and all), shared
# among the tasks by number: task K of N runs the configurations numbered K modulo N
# (areia --lote -j --parte=K/N, each configuration read by every task and run by one) into a file
# of its own, and the join, once every task is done, merges the files by "n":
#
#   id=$(sbatch --parsable examples/varredura.sbatch)
#   sbatch --dependency=afterok:$id --wrap 'LC_ALL=C sort -m -t: -k2,2n resultados/parte-*.jsonl > varredura.jsonl'
#
# (or sbatch --wait, then the sort). Every line is one configuration's JSON; "n" is its place in
# the whole input, whatever its layout, and "graos" is the N. Each file is in the order of n, so
# the merge (sort -m, on the number after the first colon, which is n's) gives the bytes of one
# process. AREIA (the program), TOTAL, ENTRADA and SAIDA (the results' directory) may be set in
# the environment of sbatch.
#SBATCH --job-name=varredura
#SBATCH --array=0-7
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --output=varredura-%A_%a.log
set -euo pipefail
areia=${AREIA:-areia}
total=${TOTAL:-10000}
saida=${SAIDA:-resultados}
tarefas=${SLURM_ARRAY_TASK_COUNT:?este script roda como um job array do Slurm}
tarefa=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0} + 1))
mkdir -p "$saida"
parte=$(printf '%s/parte-%04d.jsonl' "$saida" "$tarefa")
if [ -n "${ENTRADA:-}" ]; then
  "$areia" --lote -j --parte="$tarefa/$tarefas" "$ENTRADA" >"$parte.tmp"
else
  seq 1 "$total" | awk '{ print "9 9 4 4", $1, "-1" }' |
    "$areia" --lote -j --parte="$tarefa/$tarefas" >"$parte.tmp"
fi
mv "$parte.tmp" "$parte"
