#!/usr/bin/env bash
# The memory a large run needs, checked before anything is allocated against what the machine
# says it has: /proc/meminfo and the control group's files, read here from a root of the test's
# own (AREIA_RAIZ_DO_SISTEMA), and the AREIA_MEMORIA that overrides them.
set -uo pipefail
bin=$1
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# A machine root: MemAvailable and SwapFree in kB, then the /proc/self/cgroup lines.
raiz() { # name, available kB, swap kB, cgroup lines...
  local r=$dir/$1
  mkdir -p "$r/proc/self" "$r/sys/fs/cgroup/memory"
  printf 'MemTotal:       99999999 kB\nMemFree:  1 kB\nMemAvailable:   %s kB\nSwapTotal: 0 kB\nSwapFree:       %s kB\n' "$2" "$3" >"$r/proc/meminfo"
  shift 3
  printf '%s\n' "${@:-0::/}" >"$r/proc/self/cgroup"
}
grupo() { # root, directory under sys/fs/cgroup, limit file, limit, usage file, usage
  mkdir -p "$dir/$1/sys/fs/cgroup/$2"
  echo "$4" >"$dir/$1/sys/fs/cgroup/$2/$3"
  echo "$6" >"$dir/$1/sys/fs/cgroup/$2/$5"
}

# Refused: status 1 at once, one line naming the board, the bytes needed and those available,
# nothing but the banner on standard output. Else the run goes on.
recusa() { # root, available bytes expected, input, options...
  local r=$1 tem=$2 entrada=$3
  shift 3
  local err
  err=$(printf '%b' "$entrada" | AREIA_RAIZ_DO_SISTEMA=$dir/$r timeout 10 "$bin" -r -s "$@" 2>&1 >"$dir/out")
  local status=$?
  [[ $status -eq 1 && $(grep -c . <<<"$err") -eq 1 &&
    $err =~ ^"areia: "(.*": ")?"memoria insuficiente para um tabuleiro de 3000 x 2000: a execucao precisa de "[0-9]+" bytes e a maquina tem $tem disponiveis"$ ]] ||
    { echo "  $r: status $status: $err"; return 1; }
  [ "$(cat "$dir/out")" = "Simulador de monte de areia" ] || [ ! -s "$dir/out" ]
}
roda() { # root, input, options...
  local r=$1 entrada=$2
  shift 2
  printf '%b' "$entrada" | AREIA_RAIZ_DO_SISTEMA=$dir/$r "$bin" -r -s -l 1 "$@" >/dev/null 2>"$dir/err" &&
    [ ! -s "$dir/err" ] || { echo "  $r: $(cat "$dir/err")"; return 1; }
}

grande='3000 2000\n5 5 9\n-1\n'
raiz pouca 1000 0
raiz com_troca 1000 4000000
raiz v2 90000000 0 '0::/a/b'
grupo v2 a memory.max 40000000 memory.current 10000000
grupo v2 a/b memory.max max memory.current 5000000
raiz v1 90000000 0 '4:memory:/x' '3:cpu,cpuacct:/y'
grupo v1 memory/x memory.limit_in_bytes 20480000 memory.usage_in_bytes 20000
raiz v1_sem_limite 90000000 0 '5:blkio:/' '4:memory:/'
grupo v1_sem_limite memory memory.limit_in_bytes 9223372036854771712 memory.usage_in_bytes 5000
raiz v1_e_v2 90000000 0 '4:cpuset,memory:/' '0::/'
grupo v1_e_v2 memory memory.limit_in_bytes 30000000 memory.usage_in_bytes 1000000
grupo v1_e_v2 . memory.max 40000000 memory.current 0
mkdir -p "$dir/sem_proc"

confira "MemAvailable sem troca" recusa pouca 1024000 "$grande"
confira "a troca livre conta" roda com_troca "$grande"
confira "cgroup v2: o limite do pai, menos o uso" recusa v2 30000000 "$grande"
confira "cgroup v1: limit_in_bytes menos usage_in_bytes" recusa v1 20460000 "$grande"
confira "cgroup v1 sem limite" roda v1_sem_limite "$grande"
confira "v1 e v2: o menor" recusa v1_e_v2 29000000 "$grande"
confira "sem /proc/meminfo nada se verifica" roda sem_proc "$grande"
confira "tabuleiros pequenos nao leem nada" roda pouca '128 128\n5 5 9\n-1\n'
confira "--identidade" recusa pouca 1024000 '3000 2000 -1\n' --identidade
confira "um lote" recusa pouca 1024000 '3000 2000\n5 5 9\n-1\n' --lote
com_memoria() { # AREIA_MEMORIA, command...
  local -x AREIA_MEMORIA=$1
  shift
  "$@"
}
confira "AREIA_MEMORIA passa por cima" com_memoria 1G roda pouca "$grande"
confira "AREIA_MEMORIA recusa" com_memoria 2M recusa com_troca 2097152 "$grande"

# A bad AREIA_MEMORIA is told, status 1.
for v in "" x 12Q 1.5G -3 99999999999999999999 ' 5'; do
  err=$(printf '%b' "$grande" | AREIA_MEMORIA=$v "$bin" -r -s 2>&1 >/dev/null)
  status=$?
  confira "AREIA_MEMORIA=\"$v\"" test $status -eq 1 -a "$err" = "areia: AREIA_MEMORIA=\"$v\" nao e um tamanho: esperava bytes, ou K, M, G ou T deles"
done
termine
