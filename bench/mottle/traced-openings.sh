#!/usr/bin/env bash
# The first frames of traced places, drawn in silence as on a new computer (an empty data folder, fixed seeds and
# clock, one software-graphics thread), each measured by lum-bench-mottle: one line a place with its peak and
# settled mottle and the frames whose look changed. The grabs are kept under GRABS/SLUG-WxH/, with a strip of
# every frame (ten a row) beside them as GRABS/SLUG-WxH.png when ffmpeg is there.
#
#   bench/mottle/traced-openings.sh BUILD WxH FRAMES GRABS SLUG...
#   bench/mottle/traced-openings.sh build 640x360 60 /tmp/grabs coach departure flightdeck skating station terminal wheel
set -euo pipefail

if [ $# -lt 5 ]; then
  echo "usage: $0 BUILD WxH FRAMES GRABS SLUG..." >&2
  exit 2
fi
build=$(cd "$1" && pwd)
size=$2
frames=$3
grabs=$4
shift 4
mkdir -p "$grabs"

for slug in "$@"; do
  folder="$grabs/$slug-$size"
  rm -rf "$folder"
  mkdir -p "$folder/data" "$folder/kept"
  if ! env XDG_DATA_HOME="$folder/data" LUM_PAINTING_KEPT_FOLDER="$folder/kept" LUM_FIXED_SEEDS=1 \
      LUM_FIXED_CLOCK=1781697600 LUM_DEPARTURE_PINNED=1 LP_NUM_THREADS=1 TZ=UTC LC_ALL=C.UTF-8 \
      "$build/tools/lum-place" "$slug" --silence --size "$size" --frames "$frames" --png "$folder/frame.png" \
      --every 1 >"$folder/lum-place.log" 2>&1; then
    echo "$slug $size: lum-place failed, see $folder/lum-place.log"
    continue
  fi
  rm -rf "$folder/data" "$folder/kept"
  echo "$slug $size: $("$build/bench/lum-bench-mottle" "$folder"/frame-*.png)"
  if command -v ffmpeg >/dev/null; then
    ffmpeg -loglevel error -y -framerate 1 -i "$folder/frame-%04d.png" \
      -vf "scale=192:-2,drawtext=text='%{frame_num}':start_number=1:x=4:y=4:fontcolor=yellow:fontsize=14,tile=10x$(( (frames + 9) / 10 ))" \
      -frames:v 1 "$grabs/$slug-$size.png" || true
  fi
done
