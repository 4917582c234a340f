#!/usr/bin/env bash
# The README's picture recipes, run as written on the 377 frames of the 128 x 128 example with
# -a 10 -e graos, within the tools' default limits: an animated GIF with ImageMagick, a video with ffmpeg
# (the numbers of thinned frames have gaps: frames piped in the order of ls -v, not a sequence),
# a scaled-up still with netpbm; then the same on the frames of a run past instant 1,000,000,
# whose seven-digit names a glob would put out of order. Skipped when a tool is missing (.ci/run
# installs them).
set -u
# shellcheck source=lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bin=$1
exemplo=$2
command -v pnmtopng >/dev/null && command -v pamscale >/dev/null || { echo "sem netpbm: pulado"; exit 77; }
convert -version 2>/dev/null | grep -q ImageMagick || { echo "sem ImageMagick: pulado"; exit 77; }
command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null || { echo "sem ffmpeg: pulado"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$bin" -r -a 10 -e graos "$exemplo" >/dev/null || exit 1
quadros=$(ls -v img*.pgm | wc -l)
confira "ha centenas de quadros" [ "$quadros" -ge 300 ]
# On the media scale the pile is a white disc; the grains scale shows its structure.
cinzas=$(tail -n +4 "$(ls -v img*.pgm | tail -n 1)" | tr ' ' '\n' | grep -v '^$' | sort -u | tr '\n' ' ')
confira "o ultimo quadro mostra 0, 1, 2 e 3 graos ($cinzas)" [ "$cinzas" = "0 170 255 85 " ]

convert -delay 4 -loop 0 $(ls -v img*.pgm) -scale 200% run.gif
confira "ImageMagick: status 0" [ $? = 0 ]
confira "ImageMagick: $quadros quadros de 256 x 256" [ "$(identify run.gif | grep -c ' GIF 256x256 ')" = "$quadros" ]

cat $(ls -v img*.pgm) | ffmpeg -loglevel error -framerate 25 -f image2pipe -c:v pgm -i - \
  -vf scale=iw*4:ih*4:flags=neighbor -pix_fmt yuv420p run.mp4
confira "ffmpeg: status 0" [ $? = 0 ]
contados=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width \
  -of csv=p=0 run.mp4)
confira "ffmpeg: $quadros quadros de 512 de largura ($contados)" [ "$contados" = "512,$quadros" ]

pamscale 4 $(ls -v img*.pgm | tail -n 1) | pnmtopng >still.png
confira "netpbm: PNG 512x512" bash -c "identify still.png | grep -q 'PNG 512x512'"
confira "netpbm: o ultimo quadro" [ "$(ls -v img*.pgm | tail -n 1)" = img003758.pgm ]

# Past instant 999,999: 4,000,004 grains on one open cell lose 4 an instant for 1,000,001
# instants; every 100,000th frame, img000000.pgm to img900000.pgm, then img1000000.pgm and the
# last, img1000002.pgm, each darker than the one before on instant 0's scale. The recipes as
# written give them in the order of their instants.
mkdir longo && cd longo || exit 1
echo '1 1 0 0 4000004 -1' | "$bin" -b aberta -r -a 100000 >/dev/null
confira "longo: seis digitos ate 999999, sete depois" \
  [ "$(ls -v img*.pgm | tr '\n' ' ')" = "$(printf 'img%06d.pgm ' 0 100000 200000 300000 400000 500000 600000 700000 800000 900000 1000000 1000002)" ]
esperados="127 114 102 89 76 63 51 38 25 12 0 0"
convert -delay 4 -loop 0 $(ls -v img*.pgm) -scale 200% run.gif
confira "longo: ImageMagick, os quadros em ordem" [ "$(identify -format '%[fx:round(255*mean)] ' run.gif)" = "$esperados " ]
cat $(ls -v img*.pgm) | ffmpeg -loglevel error -framerate 25 -f image2pipe -c:v pgm -i - \
  -vf scale=iw*4:ih*4:flags=neighbor -pix_fmt yuv420p run.mp4
lidos=$(ffmpeg -loglevel error -i run.mp4 -f rawvideo -pix_fmt gray - | od -v -An -tu1 -w16 | awk '{ print $1 }' | tr '\n' ' ')
# The video is lossy: each frame within 3 of its gray.
confira "longo: ffmpeg, os quadros em ordem ($lidos)" \
  awk -v a="$esperados" -v b="$lidos" 'BEGIN { n = split(a, x); if (split(b, y) != n) exit 1
    for (k = 1; k <= n; k++) if (x[k] - y[k] > 3 || y[k] - x[k] > 3) exit 1 }'
confira "longo: netpbm, o ultimo quadro" [ "$(ls -v img*.pgm | tail -n 1)" = img1000002.pgm ]
termine
