#!/usr/bin/env bash
# Draws the application icon (a light cloud on a dark rounded square) once at
# 512 px and scales it to every size the shell and the interface use.
# Needs ImageMagick 6 (`convert`). Run from anywhere; writes beside itself.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
master=$(mktemp --suffix=.png)
trap 'rm -f "$master"' EXIT

convert -size 512x512 xc:none \
  -fill '#1f1d1a' -draw 'roundrectangle 8,8 503,503 104,104' \
  -fill '#f3efe6' \
  -draw 'circle 196,292 196,204' \
  -draw 'circle 292,244 292,130' \
  -draw 'circle 366,304 366,230' \
  -draw 'roundrectangle 112,292 436,376 42,42' \
  -fill '#e0a800' -draw 'circle 150,150 150,118' \
  "PNG32:$master"

for size in 16 32 128; do
  convert "$master" -filter Lanczos -resize ${size}x${size} -strip "PNG32:$here/${size}x${size}.png"
done
convert "$master" -filter Lanczos -resize 256x256 -strip "PNG32:$here/128x128@2x.png"
convert "$master" -filter Lanczos -resize 48x48 -strip "PNG32:$here/../ui/static/favicon.png"
