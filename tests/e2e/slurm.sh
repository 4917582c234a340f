#!/usr/bin/env bash
# The Slurm recipe, as written: a one-node cluster on this machine (munge, slurmctld and slurmd
# on localhost, state in a temporary directory, stopped at the end) runs examples/varredura.sbatch
# with sbatch --wait, on its own sweep and on a batch file with comments and configurations over
# several lines; each joined result must equal the same input run in one process. Skipped
# without root (the daemons run as root here) or without Debian's slurm-wlm and munge.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
script=$(realpath "$(dirname "$0")/../../examples/varredura.sbatch")
for t in sbatch slurmctld slurmd munged sinfo jq; do
  command -v "$t" >/dev/null || { echo "sem $t (slurm-wlm, munge): pulado"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "os daemons rodam como root: pulado"; exit 77; }
dir=$(mktemp -d)
chmod 700 "$dir"
pids=()
pare() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap pare EXIT
cd "$dir" || exit 1

# munge: a key of its own, its socket here.
mkdir -p munge && chmod 700 munge
dd if=/dev/urandom of=munge/munge.key bs=1024 count=1 status=none && chmod 400 munge/munge.key
munged -f -F --key-file="$dir/munge/munge.key" --socket="$dir/munge/sock" \
  --pid-file="$dir/munge/pid" --log-file="$dir/munge/log" --seed-file="$dir/munge/seed" \
  >munged.out 2>&1 &
pids+=($!)

# Free ports for the two daemons.
porta() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
mkdir -p estado spool trabalho
cat >slurm.conf <<CONF
ClusterName=areia
SlurmctldHost=localhost
SlurmctldPort=$(porta)
SlurmdPort=$(porta)
AuthType=auth/munge
AuthInfo=socket=$dir/munge/sock
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$dir/estado
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=localhost NodeAddr=127.0.0.1 CPUs=2 State=UNKNOWN
PartitionName=teste Nodes=localhost Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF=$dir/slurm.conf
for k in $(seq 50); do [ -S munge/sock ] && break; sleep 0.1; done
slurmctld -D -i >slurmctld.out 2>&1 &
pids+=($!)
slurmd -D -N localhost >slurmd.out 2>&1 &
pids+=($!)
pronto=0
for k in $(seq 100); do
  if sinfo -h -o '%t' 2>/dev/null | grep -qE '^(idle|mix|alloc)'; then pronto=1; break; fi
  sleep 0.2
done
confira "o cluster de um no ficou pronto" [ "$pronto" = 1 ] || { tail -n 5 ./*.out; termine; exit; }

# The recipe: an array of 4 tasks over N = 1 .. 300, then the join by n.
(cd trabalho && AREIA=$bin TOTAL=300 timeout 120 sbatch --wait --array=0-3 --quiet "$script")
confira "sbatch --wait: status 0" [ $? = 0 ]
LC_ALL=C sort -m -t: -k2,2n trabalho/resultados/parte-*.jsonl >juntos.jsonl
seq 1 300 | awk '{ print "9 9 4 4", $1, "-1" }' | "$bin" --lote -j >um_processo.jsonl
confira "4 partes" [ "$(ls trabalho/resultados | wc -l)" = 4 ]
confira "juntas, iguais a um processo so (n incluido)" cmp -s juntos.jsonl um_processo.jsonl
confira "300 linhas" [ "$(wc -l <juntos.jsonl)" = 300 ]

# A batch file with comments and configurations over several lines (a one-cell board between
# them), shared among 3 tasks: every n once, each its place in the whole input.
{
  echo '# a varredura, uma configuracao em varias linhas'
  for k in $(seq 1 40); do
    printf '# N = %d\n9 9\n4 4\n%d # o centro\n-1\n' "$k" "$k"
    [ $((k % 13)) = 0 ] && printf '1 1 0 0 7\n-1\n'
  done
} >"$dir/entrada.txt"
(cd trabalho && AREIA=$bin ENTRADA=$dir/entrada.txt SAIDA=comentada timeout 120 \
  sbatch --wait --array=0-2 --quiet "$script")
confira "ENTRADA comentada: status 0" [ $? = 0 ]
LC_ALL=C sort -m -t: -k2,2n trabalho/comentada/parte-*.jsonl >comentada.jsonl
confira "ENTRADA comentada: 43 linhas, n de 1 a 43 em ordem" \
  [ "$(jq -r .n comentada.jsonl | tr '\n' ' ')" = "$(seq 1 43 | tr '\n' ' ')" ]
confira "ENTRADA comentada: igual a um processo so" \
  cmp -s comentada.jsonl <("$bin" --lote -j "$dir/entrada.txt")
termine
