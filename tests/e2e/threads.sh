#!/usr/bin/env bash
# The frame writers side by side on the PNG and GIF paths, written whole and failing midway
# (a file-size limit, a frame that cannot take its name). Run by every build; under the tsan
# preset (label tsan) ThreadSanitizer reports any race and the run then fails with status 66.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
exemplo=$(realpath "$(dirname "$0")/../../examples/pilha_128x128.txt")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:exitcode=66}"

# name | expected status | limit of file size (blocks, or -) | options
casos=(
  "png|0|-|-a 1 -f png -d png"
  "gif|0|-|-a 1 -d gif -g gif/run.gif"
  "png e gif|0|-|-a 1 -f png -d pg -g pg/run.gif"
  "gif sem quadros|0|-|-a 1 -s -g so.gif"
  "gif ampliado|0|-|-a 1 -z 2 -d z -g z/run.gif"
  "gif, limite de tamanho|1|300|-a 1 -d gl -g gl/run.gif"
  "png, limite de tamanho|1|1|-a 1 -f png -z 4 -d pl"
  "png e gif, quadro falho|1|-|-a 1 -f png -d pf -g pf/run.gif"
)
mkdir -p pf/img000005.png # a frame that cannot take its name
for caso in "${casos[@]}"; do
  IFS='|' read -r nome esperado limite opcoes <<<"$caso"
  # shellcheck disable=SC2086 # the options are words
  (if [ "$limite" != - ]; then ulimit -f "$limite"; fi
    exec "$bin" -r $opcoes "$exemplo" >/dev/null 2>err)
  rc=$?
  confira "$nome: status $esperado ($rc)" [ "$rc" = "$esperado" ]
  confira "$nome: sem corrida" bash -c "! grep -q ThreadSanitizer err"
  confira "$nome: so mensagens do programa" bash -c "! grep -qv '^areia: ' err"
done
confira "gif: um GIF inteiro" bash -c '[ "$(head -c 6 gif/run.gif)" = GIF89a ] && [ "$(tail -c 1 gif/run.gif)" = ";" ]'
confira "gif, limite de tamanho: nada publicado" [ ! -e gl/run.gif ]

termine
