#!/usr/bin/env bash
# The shuffled run of the unit programs: every program of the build folder's tests/*_unit runs once, shuffled by
# the one seed the run prints (random unless given, from 1 to 99999), in an empty folder of its own; a program
# whose every case skipped passes; a program that fails, crashes or outlives its time fails the run, named with
# the seed and what it printed for the case that failed (the end of its output when no case failed); a program
# that is not a unit program is not run.
#   unit-shuffled-test.sh RUN-UNIT-SHUFFLED-SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# program NAME BODY: a stand-in unit program that notes its arguments and folder, then runs BODY.
program() {
  printf '#!/usr/bin/env bash\necho "$PWD $*" >>%q\n%s\n' "$work/asked.$1" "$2" >"$work/build/tests/$1"
  chmod +x "$work/build/tests/$1"
}
mkdir -p "$work/build/tests"
program a_unit 'exit 0'
program b_unit 'exit 77'
program c_gpu 'exit 1'
program d_unit '[ "$2" = --gtest_random_seed=4242 ] || exit 0
echo "[ RUN      ] Planted.Order"; echo "planted finding"; echo "[  FAILED  ] Planted.Order (0 ms)"
echo "[ RUN      ] Planted.Fine"; echo "[       OK ] Planted.Fine (0 ms)"; exit 1'

output=$("$script" "$work/build" 17) || fail "a run where every program passed or skipped failed: $output"
for name in a_unit b_unit d_unit; do
  [ "$(wc -l <"$work/asked.$name")" = 1 ] || fail "$name ran $(wc -l <"$work/asked.$name") times"
  read -r folder arguments <"$work/asked.$name"
  [ "$arguments" = "--gtest_shuffle --gtest_random_seed=17" ] || fail "$name was run with '$arguments'"
  [ "$(basename "$folder")" = "$name" ] && [ "${folder#"$work/build"}" = "$folder" ] ||
    fail "$name ran in $folder, not in a folder of its own"
done
[ ! -e "$work/asked.c_gpu" ] || fail "a program that is not a unit program ran"
grep -q 'seed 17' <<<"$output" || fail "the seed is not printed: $output"

rm -f "$work"/asked.*
if output=$("$script" "$work/build" 4242 2>&1); then fail "a failed program passed the run"; fi
grep -q "FAILED: d_unit shuffled with seed 4242" <<<"$output" || fail "the failed program and seed are not named: $output"
grep -q "planted finding" <<<"$output" || fail "what the failed case printed is not shown: $output"
! grep -q "Planted.Fine" <<<"$output" || fail "a case that passed is shown: $output"
! grep -q "FAILED: a_unit" <<<"$output" || fail "a program that passed is named: $output"

program a_unit 'echo "planted last words"; sleep 30'
if output=$(LUM_SHUFFLED_SECONDS=1 "$script" "$work/build" 5 2>&1); then fail "a program out of time passed the run"; fi
grep -q "FAILED: a_unit shuffled with seed 5 (exit status 124, not ended within 1 s)" <<<"$output" ||
  fail "a program out of time is not named so: $output"
grep -q "planted last words" <<<"$output" || fail "the end of what a program out of time printed is not shown: $output"

program a_unit 'exit 0'
output=$("$script" "$work/build") || fail "a run with a seed of its own failed: $output"
seed=$(sed -n 's/^Unit programs shuffled with seed \([0-9]*\):.*/\1/p' <<<"$output")
[ -n "$seed" ] && [ "$seed" -ge 1 ] && [ "$seed" -le 99999 ] || fail "the seed printed is not from 1 to 99999: $output"
grep -q -- "--gtest_random_seed=$seed\$" "$work/asked.a_unit" || fail "the programs were not shuffled by the seed printed"
echo "unit programs shuffled: each once by the seed printed, failures named with it"
