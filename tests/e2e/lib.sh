# Shared by the end-to-end scripts: a check that counts, and the closing line and status.
passou=0
falhou=0

confira() { # name, command...
  local nome=$1
  shift
  if "$@"; then passou=$((passou + 1)); else echo "FALHA: $nome"; falhou=$((falhou + 1)); fi
}

termine() {
  echo "$passou passed, $falhou failed"
  [ "$falhou" = 0 ]
}

# Waits (up to a minute) until process PID catches signal SIG (a number): before that a signal
# takes its default action, and a test that sends one by the clock is flaky under load.
espere_captura() { # pid, signal number
  local mascara bit=$((1 << ($2 - 1)))
  for _ in $(seq 600); do
    mascara=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -n "$mascara" ] && [ $((16#$mascara & bit)) != 0 ] && return 0
    sleep 0.1
  done
  return 1
}
