#!/usr/bin/env bash
# Fuzzes every reader of a file the program takes from disk for a bounded time each (seconds, 20 by default),
# starting from the seeds beside this script (and, for the SPIR-V reader, from the compiled shaders).
#   tests/fuzz/run-fuzzers.sh [seconds-each]
# Builds with clang (clang-14) in build-fuzz beside the sources; a crash leaves its input in
# build-fuzz/fuzz/<reader>/crashes and fails the run. Ends with one line a reader: how many inputs it ran.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
build="$top/build-fuzz"
seeds="$top/tests/fuzz/seeds"
readers=(spirv settings pipelines-list pipeline-cache beat-weights wav backdrop pack-texts pack-zip picture-header
         kept-bake choice-lists opening-note)
clang=$(command -v clang++-14 || command -v clang++)
if [ ! -f "$build/build.ninja" ]; then
  CC="${clang/++/}" CXX="$clang" cmake -S "$top" -B "$build" -G Ninja -DLUM_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target lum_test_shaders lum_builtin_modules "${readers[@]/#/lum-fuzz-}"

# One reader's run in its own folder; its summary line goes to summary.txt there.
fuzz_reader() {
  local reader=$1 work="$build/fuzz/$1" runs
  rm -f "$work/summary.txt"
  mkdir -p "$work/corpus" "$work/crashes"
  if [ "$reader" = spirv ]; then
    cp "$build"/Shaders/*.spv "$build"/shaders/builtin/*.spv "$work/corpus"/
  else
    cp "$seeds/$reader"/* "$work/corpus"/
  fi
  "$build/tests/lum-fuzz-$reader" "$work/corpus" -max_total_time="$seconds" -max_len=65536 \
    -artifact_prefix="$work/crashes/" -print_final_stats=1 2>"$work/log.txt" || return 1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log.txt")
  echo "fuzzing: $reader: ${runs:-?} inputs in ${seconds} s, nothing found" >"$work/summary.txt"
}

# The readers run side by side, as many at once as there are cores, each for its full time.
cores=$(nproc)
for reader in "${readers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do wait -n || true; done
  fuzz_reader "$reader" &
done
wait

failed=0
for reader in "${readers[@]}"; do
  work="$build/fuzz/$reader"
  if [ -f "$work/summary.txt" ]; then
    cat "$work/summary.txt"
  else
    tail -n 40 "$work/log.txt"
    echo "fuzzing: the $reader reader failed; its input is in $work/crashes" >&2
    failed=1
  fi
done
exit "$failed"
