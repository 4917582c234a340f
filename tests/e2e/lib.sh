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
