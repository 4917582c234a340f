#!/usr/bin/env bash
# The README's picture recipes, run as written on the 377 frames of the 128 x 128 example with
# -a 10 -e graos, within the tools' default limits: an animated GIF with ImageMagick, a video with ffmpeg
# (the numbers of thinned frames have gaps: a glob, not a sequence), a scaled-up still with
# netpbm. Skipped when a tool is missing (.ci/run installs them).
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
quadros=$(ls img*.pgm | wc -l)
confira "ha centenas de quadros" [ "$quadros" -ge 300 ]
# On the media scale the pile is a white disc; the grains scale shows its structure.
cinzas=$(tail -n +4 "$(ls img*.pgm | tail -n 1)" | tr ' ' '\n' | grep -v '^$' | sort -u | tr '\n' ' ')
confira "o ultimo quadro mostra 0, 1, 2 e 3 graos ($cinzas)" [ "$cinzas" = "0 170 255 85 " ]

convert -delay 4 -loop 0 img*.pgm -scale 200% run.gif
confira "ImageMagick: status 0" [ $? = 0 ]
confira "ImageMagick: $quadros quadros de 256 x 256" [ "$(identify run.gif | grep -c ' GIF 256x256 ')" = "$quadros" ]

ffmpeg -loglevel error -framerate 25 -pattern_type glob -i 'img*.pgm' \
  -vf scale=iw*4:ih*4:flags=neighbor -pix_fmt yuv420p run.mp4
confira "ffmpeg: status 0" [ $? = 0 ]
contados=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width \
  -of csv=p=0 run.mp4)
confira "ffmpeg: $quadros quadros de 512 de largura ($contados)" [ "$contados" = "512,$quadros" ]

ultimo=$(ls img*.pgm | tail -n 1)
pamscale 4 "$ultimo" | pnmtopng >still.png
confira "netpbm: PNG 512x512" bash -c "identify still.png | grep -q 'PNG 512x512'"
termine
