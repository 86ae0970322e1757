#!/usr/bin/env bash
# Runs every unit test program of a build folder (BUILD/tests/*_unit) once whole, its cases in an order shuffled
# by one seed, the programs side by side on the cores the run may use: a case that passes or fails by what ran
# before it in its process fails here, where CTest, running a suite a process, never sees it. The seed is
# printed, random unless given, so that a failed order can be run again:
#   BUILD/tests/PROGRAM --gtest_shuffle --gtest_random_seed=SEED
#   tests/run-unit-shuffled.sh BUILD [SEED]    (SEED from 1 to 99999)
# Each program runs in an empty folder of its own, for at most LUM_SHUFFLED_SECONDS (600 by default); a run
# whose every case skipped (77) passes.
set -euo pipefail
build=$(cd "$1" && pwd)
seed=${2:-$(shuf -i 1-99999 -n 1)}
limit=${LUM_SHUFFLED_SECONDS:-600}
programs=("$build"/tests/*_unit)
[ -x "${programs[0]}" ] || { echo "No unit test program in $build/tests." >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One program's shuffled run, its output in its folder; a failed run leaves its exit status in failed.PROGRAM.
run_one() {
  local program=$1 name status=0
  name=$(basename "$program")
  mkdir -p "$work/$name"
  (cd "$work/$name" && timeout --kill-after=10 "$limit" "$program" --gtest_shuffle --gtest_random_seed="$seed" \
    >"$work/$name/output.txt" 2>&1) || status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || echo "$status" >"$work/failed.$name"
}
export -f run_one
export work seed limit

echo "Unit programs shuffled with seed $seed: ${#programs[@]} programs, $(nproc) at once."
printf '%s\0' "${programs[@]}" | xargs -0 -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {}

# What a failed run printed for each case that failed, from its start to its end; the end of the output when no
# case failed (the program crashed or ran out of time).
failed_cases() {
  local output=$1
  if grep -q '^\[  FAILED  \] [^ ]*\.' "$output"; then
    awk '/^\[ RUN      \]/ { told = $0 "\n"; next }
         { told = told $0 "\n" }
         /^\[  FAILED  \] .*\([0-9]+ ms\)$/ { printf "%s", told; told = "" }' "$output" | sed 's/^/  /'
  else
    tail -n 40 "$output" | sed 's/^/  /'
  fi
}

failures=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  [ -f "$work/failed.$name" ] || continue
  failures=$((failures + 1))
  status=$(cat "$work/failed.$name")
  echo "FAILED: $name shuffled with seed $seed (exit status $status$([ "$status" -eq 124 ] &&
    echo ", not ended within $limit s")); again: $program --gtest_shuffle --gtest_random_seed=$seed"
  failed_cases "$work/$name/output.txt"
done
[ "$failures" -eq 0 ] || exit 1
echo "All ${#programs[@]} unit programs passed shuffled with seed $seed."
