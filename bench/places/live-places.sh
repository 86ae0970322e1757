#!/usr/bin/env bash
# The running program's pictures a second, place by place: each place is opened in the program itself, in a
# 1280x720 window on the display and sound server the caller gives it (a virtual screen and a null sink will do),
# while a tune plays into that server. The program logs a line every 10 s of drawing ("hearing: the last 10 s:
# … N pictures"); the first 10 s after the place's first picture are left out, then the lines of the next
# SECONDS are read. One line a place:
#   slug  first-picture-seconds  fewest  median  most  slow-frames
# (pictures in a 10 s line; slow-frames counts the log's "more than 30 seconds" lines). A place that never shows
# its first picture prints "-" for each figure.
#
#   bench/places/live-places.sh BUILD SECONDS SLUG...
#   DISPLAY=:1 bench/places/live-places.sh build 40 sun orchard cousins
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 BUILD SECONDS SLUG..." >&2
  exit 2
fi
build=$(cd "$1" && pwd)
seconds=$2
shift 2
source "$(dirname "$0")/../support/running-program.sh"
require_running_program "$build"

work=$(mktemp -d)
player=
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/lum-sounds" "$work/tune.wav" song 120 30 >/dev/null
(while true; do paplay "$work/tune.wav" || break; done) >/dev/null 2>&1 &
player=$!

# Pictures in each 10 s line logged after the first picture's line plus `settle` seconds.
pictures_lines() {
  awk -v settle=10 '
    /first picture shown/ { shown = 1; next }
    shown && /hearing: the last/ && ++seen > settle / 10 {
      for (i = 1; i <= NF; ++i) if ($(i + 1) == "pictures") print $i
    }' "$1"
}

measure() {
  local slug=$1 home="$work/home-$1" log
  mkdir -p "$home/Sonorelume"
  printf 'place=%s\nwindow=0,0,1280,720@96\n' "$slug" >"$home/Sonorelume/settings.txt"
  # The compiled pipelines of earlier places are kept, as they would be for a user who has run the program.
  [ -f "$work/pipelines.bin" ] && cp "$work/pipelines.bin" "$home/Sonorelume/"
  local started=$SECONDS
  XDG_DATA_HOME="$home" LUM_VERBOSE=1 "$program" >/dev/null 2>&1 &
  local running=$!
  log="$home/Sonorelume/log.txt"
  # Up to five minutes to open, then the settling lines and the measured ones.
  while kill -0 "$running" 2>/dev/null && ! grep -q "first picture shown" "$log" 2>/dev/null; do
    [ $((SECONDS - started)) -gt 300 ] && break
    sleep 1
  done
  grep -q "first picture shown" "$log" 2>/dev/null && sleep $((10 + seconds + 2))
  kill -TERM "$running" 2>/dev/null || true
  wait "$running" 2>/dev/null || true
  cp "$home/Sonorelume/pipelines.bin" "$work/" 2>/dev/null || true
  local first counts slow
  first=$(sed -n 's/.*first picture shown \([0-9.]*\) seconds.*/\1/p' "$log" | head -n 1)
  counts=$(pictures_lines "$log" | sort -n | tr '\n' ' ')
  slow=$(grep -c "more than 30 seconds" "$log" || true)
  if [ -z "$first" ] || [ -z "$counts" ]; then
    echo "$slug - - - - $slow"
    return
  fi
  read -r -a sorted <<<"$counts"
  local n=${#sorted[@]}
  echo "$slug $first ${sorted[0]} ${sorted[$((n / 2))]} ${sorted[$((n - 1))]} $slow"
}

echo "# slug first-picture-s fewest median most slow-frames (pictures in 10 s, 1280x720, a tune playing)"
for slug in "$@"; do
  measure "$slug"
done
