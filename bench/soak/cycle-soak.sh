#!/usr/bin/env bash
# An hour (or MINUTES) of cycling through every place in the running program, as a person pressing Right would:
# each press waits for its answer (the next place's first picture, or its failure), the place is watched for
# HOLD seconds, and Right is pressed again, until MINUTES have passed or PRESSES presses were made (0, the
# default, for no such end). A lap ends when the place it started on shows again. After every tenth press and at
# each lap's end the program's resident memory, open files, threads and child processes are written down. A tune
# plays throughout, into the sound server the caller gives (a null sink will do), in a 1280x720 window on the
# caller's display (Xvfb will do).
#
#   bench/soak/cycle-soak.sh BUILD MINUTES [HOLD [PRESSES]]
#   LUM_ANY_GRAPHICS=1 DISPLAY=:1 bench/soak/cycle-soak.sh build 60 4
#   LUM_ANY_GRAPHICS=1 DISPLAY=:1 bench/soak/cycle-soak.sh build 120 2 202
#
# One line at the start, every ten presses ("places 10") and at each lap's end ("lap 1"):
#   mark  minutes  presses  unanswered  resident-MiB  peak-MiB  open-files  threads  children
# and at the end whether the last lap's memory and open files are within 10 % of the first lap's, every press
# was answered and the program ended cleanly on SIGTERM. Exits 1 when any of these fails, and at once, naming the
# window pressed, when none of the first presses is answered: the keys do not reach the program.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD MINUTES [HOLD [PRESSES]]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
minutes=$2
hold=${3:-4}
most_presses=${4:-0}
case "$most_presses" in '' | *[!0-9]*) echo "PRESSES must be a whole number, not '$most_presses'." >&2; exit 2 ;; esac
source "$(dirname "$0")/../support/running-program.sh"
require_running_program "$build"
command -v xdotool >/dev/null || { echo "xdotool is needed to press the keys." >&2; exit 1; }

work=$(mktemp -d)
player=
running=
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  [ -n "$running" ] && kill -TERM "$running" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/lum-sounds" "$work/tune.wav" song 120 30 >/dev/null
(while true; do paplay "$work/tune.wav" || break; done) >/dev/null 2>&1 &
player=$!

home="$work/home"
mkdir -p "$home/Sonorelume"
printf 'window=0,0,1280,720@96\n' >"$home/Sonorelume/settings.txt"
log="$home/Sonorelume/log.txt"
XDG_DATA_HOME="$home" "$program" >"$work/out.txt" 2>&1 &
running=$!

# The answers in the log so far: a place's first picture, or a place that could not be shown; 0 until the program
# has made its log.
answers() {
  local count
  count=$(grep -cE "first picture shown|could not be shown" "$log" 2>/dev/null) || true
  echo "${count:-0}"
}
# The place named by the newest answer.
newest_place() {
  grep -E "first picture shown|could not be shown" "$log" | tail -n 1 | sed -E 's/.*place: ([^ ]+)( first picture|'"'"'s| could).*/\1/'
}
# Waits up to `limit` seconds for more than `seen` answers; false when none came or the program ended.
wait_answer() {
  local seen=$1 limit=$2 started=$SECONDS
  while [ "$(answers)" -le "$seen" ]; do
    kill -0 "$running" 2>/dev/null || return 1
    [ $((SECONDS - started)) -ge "$limit" ] && return 1
    sleep 0.2
  done
}

# The window the keys are pressed on, found by its class, which only the program's own window has: the caption's
# windows (named "sonorelume", as xdotool matches names without regard to case) stand outside the window manager,
# so under one they come before the framed program window in a search by name.
program_window() {
  timeout 60 xdotool search --sync --onlyvisible --class '^SonorelumeWindow$' 2>/dev/null | head -n 1
}
# The window's id, class and name, as said when the keys pressed on it go unanswered.
window_words() {
  local class name
  class=$(xprop -id "$1" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS[^=]*= //p')
  name=$(xprop -id "$1" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME[^=]*= //p')
  printf '0x%x (class %s, name %s)\n' "$1" "${class:-none}" "${name:-none}"
}

status_kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$running/status"; }
# One line of what the program holds now, marked `mark`.
mark_line() {
  local mark=$1 presses=$2 unanswered=$3
  local resident peak files threads children
  resident=$(( $(status_kib VmRSS) / 1024 ))
  peak=$(( $(status_kib VmHWM) / 1024 ))
  files=$(find "/proc/$running/fd" -mindepth 1 -maxdepth 1 | wc -l)
  threads=$(find "/proc/$running/task" -mindepth 1 -maxdepth 1 | wc -l)
  children=$( (pgrep -P "$running" || true) | wc -l)
  printf '%-10s %7.1f %7d %10d %12d %8d %10d %7d %8d\n' "$mark" \
    "$(echo "$SECONDS $began" | awk '{ print ($1 - $2) / 60 }')" \
    "$presses" "$unanswered" "$resident" "$peak" "$files" "$threads" "$children"
  last_mark="$resident $files"
}

if ! wait_answer 0 300; then
  echo "The program showed no first picture within five minutes: $(tail -n 5 "$log" 2>/dev/null)" >&2
  exit 1
fi
start=$(newest_place)
window=$(program_window)
[ -n "$window" ] || { echo "The program's window (class SonorelumeWindow) was not shown within a minute." >&2; exit 1; }
began=$SECONDS
stop_after=
if [ "$most_presses" -gt 0 ]; then stop_after=" or $most_presses presses"; fi
echo "# cycling from $start, $hold s a place, for $minutes minutes$stop_after (1280x720, a tune playing)"
echo "# mark     minutes presses unanswered resident-MiB peak-MiB open-files threads children"
lap=0 presses=0 unanswered=0
# Until a press has been answered, each waits first_limit seconds; none of the first first_presses answered says
# the keys do not reach the program, and the run ends there rather than waiting 120 s a press.
first_presses=3 first_limit=30 answered_any=0
if [ "$most_presses" -gt 0 ] && [ "$most_presses" -lt "$first_presses" ]; then first_presses=$most_presses; fi
mark_line start 0 0
echo "$last_mark" >>"$work/laps"
while [ $((SECONDS - began)) -lt $((minutes * 60)) ] && { [ "$most_presses" -eq 0 ] || [ "$presses" -lt "$most_presses" ]; }; do
  sleep "$hold"
  seen=$(answers)
  xdotool windowfocus "$window" key Right 2>/dev/null || true
  presses=$((presses + 1))
  limit=120
  [ "$answered_any" -eq 1 ] || limit=$first_limit
  if ! wait_answer "$seen" "$limit"; then
    kill -0 "$running" 2>/dev/null || { echo "The program ended during lap $((lap + 1))." >&2; exit 1; }
    unanswered=$((unanswered + 1))
    if [ "$answered_any" -eq 0 ] && [ "$presses" -ge "$first_presses" ]; then
      echo "The program did not answer the key presses: none of the first $presses presses of Right was answered" \
        "within $first_limit s. The window pressed was $(window_words "$window")." >&2
      exit 1
    fi
  else
    answered_any=1
    if [ "$(newest_place)" = "$start" ]; then
      lap=$((lap + 1))
      mark_line "lap $lap" "$presses" "$unanswered"
      echo "$last_mark" >>"$work/laps"
    fi
  fi
  if [ $((presses % 10)) -eq 0 ]; then mark_line "places $presses" "$presses" "$unanswered"; fi
done

verdict=0
if [ "$lap" -ge 2 ]; then
  read -r first_resident first_files < <(sed -n 2p "$work/laps")
  read -r last_resident last_files < <(tail -n 1 "$work/laps")
  awk -v a="$first_resident" -v b="$last_resident" 'BEGIN { exit !(b <= a * 1.1) }' ||
    { echo "Resident memory grew from $first_resident to $last_resident MiB between the first lap and the last."; verdict=1; }
  awk -v a="$first_files" -v b="$last_files" 'BEGIN { exit !(b <= a * 1.1) }' ||
    { echo "Open files grew from $first_files to $last_files between the first lap and the last."; verdict=1; }
else
  echo "Fewer than two laps ran: nothing to compare."
  verdict=1
fi
[ "$unanswered" -eq 0 ] || { echo "$unanswered of $presses presses were not answered in time."; verdict=1; }
kill -TERM "$running"
ended=$SECONDS
wait "$running" && code=0 || code=$?
running=
echo "# SIGTERM ended the program in $((SECONDS - ended)) s with exit status $code"
[ "$code" -eq 0 ] || verdict=1
grep -q "left behind" "$log" && { echo "An opening was left behind:"; grep "left behind" "$log"; verdict=1; }
exit "$verdict"
