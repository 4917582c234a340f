#!/usr/bin/env bash
# PNG frames, the colour scale, zoom, the last instant alone and the animated GIF, decoded by
# Pillow and compared pixel by pixel with the PGM frames or the tables of the same run; bad
# values and unwritable targets; a kill while the GIF is written.
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$(realpath "$1")
confere=$(realpath "$(dirname "$0")/check_images.py")
py=""
for p in python3 /usr/bin/python3; do
  if "$p" -c 'import PIL' 2>/dev/null; then py=$p; break; fi
done
[ -n "$py" ] || { echo "sem Pillow (python3-pil): pulado"; exit 77; }
gif=1
"$bin" -s -g /dev/null/x.gif </dev/null 2>&1 | grep -q 'compilada sem GIF' && gif=0
dir=$(mktemp -d)
chmod 755 "$dir"
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
# A pile with a sink below 0, so that every class of the colour scale shows.
echo '12 16 5 7 300 2 2 -6 9 13 -1 -1' >pilha.in

# The gray scales: PNG and zoomed PGM and PNG frames against the plain PGM frames.
for escala in media graos; do
  "$bin" -a 3 -e "$escala" -d "pgm_$escala" pilha.in >"pgm_$escala.out"
  for z in 1 3; do
    "$bin" -a 3 -e "$escala" -f png -z "$z" -d "png_${escala}_$z" pilha.in >"png_${escala}_$z.out"
    confira "png $escala z$z: status 0" [ $? = 0 ]
    confira "png $escala z$z: a mesma saida" cmp -s "pgm_$escala.out" "png_${escala}_$z.out"
    confira "png $escala z$z: pixels" "$py" "$confere" png "pgm_$escala" "png_${escala}_$z" "$z"
  done
  "$bin" -a 3 -e "$escala" -z 4 -d "pgmz_$escala" pilha.in >/dev/null
  confira "pgm $escala z4: pixels" "$py" "$confere" pgm "pgm_$escala" "pgmz_$escala" 4
done

# The colour scale against the values of the tables.
for z in 1 2; do
  "$bin" -a 5 -e cores -f png -z "$z" -d "cores_$z" pilha.in >"cores_$z.out"
  confira "cores z$z: status 0" [ $? = 0 ]
  confira "cores z$z: pixels" "$py" "$confere" cores "cores_$z.out" "cores_$z" "$z"
done
confira "cores: as cinco cores aparecem" "$py" -c "
from PIL import Image; import glob
cores = set()
for f in glob.glob('cores_1/*.png'): cores |= set(Image.open(f).getdata())
assert cores == {0, 1, 2, 3, 4}, cores"

# The defaults of the formats that are ours: PNG frames and the GIF in colour, zoomed to the
# least K with K x max(rows, columns) >= 512 (at most 32); PGM frames keep media at zoom 1.
# Each default run is compared byte for byte with the same run given -e and -z.
while read -r m n k; do
  cfg="$m $n $((m / 2)) $((n / 2)) 40 0 0 -2 -1"
  rm -rf padrao explicito && mkdir padrao explicito
  (cd padrao && echo "$cfg" | "$bin" -r -a 2 -f png >/dev/null)
  (cd explicito && echo "$cfg" | "$bin" -r -a 2 -f png -e cores -z "$k" >/dev/null)
  confira "png padrao ${m}x$n: cores e ampliacao $k" diff -r padrao explicito
  rm -rf padrao explicito && mkdir padrao explicito
  (cd padrao && echo "$cfg" | "$bin" -r -a 2 -f png -e graos >/dev/null)
  (cd explicito && echo "$cfg" | "$bin" -r -a 2 -f png -e graos -z "$k" >/dev/null)
  confira "png -e graos ${m}x$n: ampliacao $k" diff -r padrao explicito
  confira "png -z 2 ${m}x$n: ainda em cores" bash -c "echo '$cfg' | '$bin' -r -l 0 -f png -z 2 -d z2 >/dev/null &&
    '$py' -c \"from PIL import Image; i = Image.open('z2/img000000.png'); assert i.mode == 'P' and i.size == ($n * 2, $m * 2), (i.mode, i.size)\""
  rm -rf padrao explicito z2
  if [ "$gif" = 1 ]; then
    mkdir padrao explicito
    (cd padrao && echo "$cfg" | "$bin" -r -a 2 -g a.gif >/dev/null)
    (cd explicito && echo "$cfg" | "$bin" -r -s -a 2 -e cores -z "$k" -g a.gif >/dev/null &&
      echo "$cfg" | "$bin" -r -a 2 -d pgm >/dev/null && mv pgm/img* . && rmdir pgm)
    confira "gif padrao ${m}x$n: cores e ampliacao $k, quadros PGM de sempre" diff -r padrao explicito
    rm -rf padrao explicito
  fi
done <<'TAMANHOS'
128 128 4
5 5 32
12 16 32
100 3 6
7 128 4
17 1 31
TAMANHOS

# The legend of the README and the manual, made again by the command beside it: the same
# picture (size, palette, every pixel), and the five classes left to right.
docs=$(realpath "$(dirname "$0")/../../docs")
comando='-r -l 0 -f png -e cores -z 32 -d docs/legenda docs/legenda.txt'
confira "legenda: o README mostra o comando" grep -qF -- "areia $comando" "$docs/../README.md"
mkdir -p legenda/docs && cp "$docs/legenda.txt" legenda/docs/
# shellcheck disable=SC2086
(cd legenda && "$bin" $comando >/dev/null)
confira "legenda: a mesma imagem" "$py" -c "
from PIL import Image
a, b = Image.open('$docs/legenda/img000000.png'), Image.open('legenda/docs/legenda/img000000.png')
assert (a.mode, a.size, a.getpalette()[:15]) == (b.mode, b.size, b.getpalette()[:15])
assert list(a.getdata()) == list(b.getdata())
assert a.size == (160, 32) and [a.getpixel((32 * k + 16, 16)) for k in range(5)] == [0, 1, 2, 3, 4]"

# -a 0: the last instant alone, its table and its frame, then the summary.
"$bin" -d ultimo -a 0 pilha.in >ultimo.out
fim=$(sed -n 's/^Simulacao encerrada no instante \([0-9]*\)\.$/\1/p' ultimo.out)
confira "-a 0: so o ultimo quadro" [ "$(ls ultimo)" = "$(printf 'img%06d.pgm' "$fim")" ]
confira "-a 0: uma tabela, a do ultimo" [ "$(grep -c '^Instante ' ultimo.out)" = 1 ] && grep -qx "Instante $fim:" ultimo.out
"$bin" -a 1 pilha.in -s | sed -n "/^Instante $fim:\$/,\$p" >todas.fim
confira "-a 0: a tabela e o resumo de sempre" cmp -s <(sed -n "/^Instante $fim:\$/,\$p" ultimo.out) todas.fim
confira "-a 0: o quadro de sempre" cmp -s "ultimo/$(printf 'img%06d.pgm' "$fim")" "pgm_media/$(printf 'img%06d.pgm' "$fim")"
echo '2 2 0 0 9 -1' | "$bin" -a 0 -l 0 -d zero >zero.out
confira "-a 0 -l 0: o instante 0" [ "$(ls zero)" = img000000.pgm ] && grep -qx 'Instante 0:' zero.out

if [ "$gif" = 1 ]; then
  # One GIF frame per instant shown, in order, with the delay asked, on the frames' scale.
  "$bin" -a 3 -e graos -z 2 -g graos.gif --atraso=7 -s pilha.in >/dev/null
  confira "gif graos z2: status 0" [ $? = 0 ]
  confira "gif graos z2: quadros" "$py" "$confere" gif pgm_graos graos.gif 2 7
  "$bin" -a 3 -e media -z 1 -g media.gif -d media pilha.in >/dev/null
  confira "gif media: quadros" "$py" "$confere" gif pgm_media media.gif 1 4
  confira "gif media: e os quadros PGM de sempre" diff -r media pgm_media
  "$bin" -a 5 -e cores -z 3 -g cores.gif -s pilha.in >cores_gif.out
  confira "gif cores z3: quadros" "$py" "$confere" gifcores cores_gif.out cores.gif 3 4
  "$bin" -a 0 -e cores -g ultimo.gif -s pilha.in >/dev/null
  confira "gif -a 0: um quadro" "$py" -c "from PIL import Image; assert Image.open('ultimo.gif').n_frames == 1"

  # The README's opening GIF, made again by the command the README shows, starts on a frame
  # where the pile is more than a dot.
  linha=$(grep -o 'areia -r -s -a 10 --desde [0-9]* -z 3 -g docs/pilha_128x128.gif examples/pilha_128x128.txt' "$docs/../README.md")
  confira "gif do README: o comando esta no README" [ -n "$linha" ]
  mkdir -p readme/docs readme/examples && cp "$docs/../examples/pilha_128x128.txt" readme/examples/
  # shellcheck disable=SC2086
  (cd readme && "$bin" ${linha#areia } >/dev/null)
  confira "gif do README: o mesmo arquivo" cmp -s readme/docs/pilha_128x128.gif "$docs/pilha_128x128.gif"
  confira "gif do README: o primeiro quadro mostra a pilha" "$py" -c "
from PIL import Image
g = Image.open('$docs/pilha_128x128.gif').convert('RGB')
assert sum(p != (0x44, 0x01, 0x54) for p in g.getdata()) >= 50 * 9"
  rm -rf readme

  # A GIF frame of more than 16 million pixels is told, with its size, before the run starts;
  # the run goes on.
  while read -r m n z largura altura; do
    echo "$m $n -1" | "$bin" -r -s -l 0 -z "$z" -g grande.gif >/dev/null 2>grande.err
    confira "gif ${m}x$n -z $z: status 0" [ $? = 0 ]
    if [ "$largura" = - ]; then
      confira "gif ${m}x$n -z $z: sem aviso" [ ! -s grande.err ]
    else
      confira "gif ${m}x$n -z $z: aviso" grep -qxF "areia: aviso: cada quadro de grande.gif tera $largura x $altura pixels ($((largura * altura)), acima de 16 milhoes): o GIF pode levar minutos e ocupar centenas de MB" grande.err
    fi
  done <<'GRANDES'
122 128 32 - -
123 128 32 4096 3936
128 128 32 4096 4096
128 128 31 - -
128 128 4 - -
GRANDES
  echo '128 128 64 64 5000 -1' >w.in
  timeout -s KILL 2 "$bin" -r -s -z 32 -g w.gif w.in >/dev/null 2>w.err
  confira "gif grande: avisado antes, nos primeiros 2 s de minutos" grep -q 'tera 4096 x 4096 pixels' w.err
  # One frame (-a 0: the last alone) of that size takes about a second and a few MB: no warning.
  "$bin" -r -s -a 0 -z 32 -g w.gif w.in >/dev/null 2>w0.err
  confira "gif grande de um quadro (-a 0): sem aviso" [ ! -s w0.err ]
  confira "gif grande de um quadro (-a 0): feito" bash -c "file w.gif | grep -q 'GIF image data.*4096 x 4096'"
  rm -f grande.gif w.gif .areia-*

  # A kill while the GIF is written leaves nothing under its name, and nothing cut short.
  echo '128 128 64 64 2147483647 127 127 -2147483648 -1' >grande.in
  for espera in 0.2 0.5; do
    rm -rf morto && mkdir morto
    "$bin" -s -z 2 -g morto/run.gif grande.in >/dev/null 2>&1 &
    pid=$!
    sleep "$espera"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    confira "kill -9 no GIF ($espera s): nada com o nome" [ ! -e morto/run.gif ]
    confira "kill -9 no GIF ($espera s): nenhum temporario" [ -z "$(ls -A morto)" ]
  done
fi

# Unwritable targets: one line naming the file and the reason, status 1, nothing under the name.
mkdir -p alvo/img000001.png eh_dir.gif
falha() { # name, expected message, arguments...
  local nome=$1 msg=$2
  shift 2
  "$bin" "$@" pilha.in >/dev/null 2>falha.err
  local rc=$?
  confira "$nome: status 1" [ "$rc" = 1 ]
  confira "$nome: mensagem" grep -qxF "areia: $msg" falha.err
}
falha "png sobre um diretorio" "nao foi possivel gravar alvo/img000001.png: Is a directory" -f png -d alvo
if [ "$gif" = 1 ]; then
  falha "gif em diretorio ausente" "nao foi possivel gravar nada/x.gif: No such file or directory" -s -g nada/x.gif
  falha "gif sobre um diretorio" "nao foi possivel gravar eh_dir.gif: Is a directory" -s -g eh_dir.gif
  falha "gif com nome de diretorio" "nao foi possivel gravar alvo/: Is a directory" -s -g alvo/
  (ulimit -f 2 && exec "$bin" -s -z 8 -g grande.gif pilha.in >/dev/null 2>falha.err)
  confira "gif acima do limite de tamanho: status 1" [ $? = 1 ]
  confira "gif acima do limite de tamanho: mensagem" grep -qx 'areia: nao foi possivel gravar grande.gif: File too large' falha.err
  confira "gif acima do limite de tamanho: nada com o nome" [ ! -e grande.gif ]
  confira "gif acima do limite de tamanho: nenhum temporario" [ -z "$(compgen -G '.areia-*')" ]
else
  "$bin" -s -g x.gif pilha.in >/dev/null 2>semgif.err
  confira "sem giflib: status 2" [ $? = 2 ]
  confira "sem giflib: diz como ter" grep -q 'libgif-dev' semgif.err
fi

termine
