#!/bin/bash
# A sweep as a Slurm job array: N grains on the centre of a 9 x 9 board, N from 1 to TOTAL, cut
# into one slice per task; each task runs its slice in one process (areia --lote -j) into a file
# of its own, and the join, once every task is done, is one cat in task order:
#
#   id=$(sbatch --parsable examples/varredura.sbatch)
#   sbatch --dependency=afterok:$id --wrap 'cat resultados/parte-*.jsonl > varredura.jsonl'
#
# (or sbatch --wait, then the cat). Every line is one configuration's JSON; "n" is its place in
# the whole sweep (--primeiro starts each slice's count where the slice starts), and "graos" is
# the N. AREIA (the program), TOTAL and SAIDA (the results'
# directory) may be set in the environment of sbatch.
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
tarefa=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
fatia=$(((total + tarefas - 1) / tarefas))
inicio=$((tarefa * fatia + 1))
fim=$(((tarefa + 1) * fatia < total ? (tarefa + 1) * fatia : total))
mkdir -p "$saida"
# Zero-padded, so that the glob of the join keeps the order of the slices.
parte=$(printf '%s/parte-%04d.jsonl' "$saida" "$tarefa")
if [ "$inicio" -le "$fim" ]; then
  seq "$inicio" "$fim" | awk '{ print "9 9 4 4", $1, "-1" }' |
    "$areia" --lote -j --primeiro="$inicio" >"$parte.tmp"
else
  : >"$parte.tmp" # more tasks than configurations
fi
mv "$parte.tmp" "$parte"
