#!/usr/bin/env bash
# Where headers are precompiled. The plain tree compiles every file whole, so that a file using a header it does
# not include fails there. The sanitizer tree compiles each of its unit tests' files over a precompiled header,
# but those built for every x86-64 processor (a header made for this tree's processor would not load there);
# it makes each header without its time of making inside and with a checksum of what it was made from, and
# tells the compiler cache to look past the header's definitions and time macros and to key the compiles over
# it by that checksum (the header's own contents name its build folder), so that they are cached at all and
# found again from a second build folder.
#   precompiled-headers-test.sh NINJA BUILD-FOLDER plain|sanitizer
set -euo pipefail
ninja=$1 build=$2 tree=$3
fail() { echo "FAILED: $*" >&2; exit 1; }

if [ "$tree" = plain ]; then
  commands=$("$ninja" -C "$build" -t commands)
  grep -q -- ' -c ' <<<"$commands" || fail "the tree's commands compile nothing"
  taking=$(grep -E 'cmake_pch|-include-pch|-emit-pch' <<<"$commands" || true)
  [ -z "$taking" ] || fail "$(wc -l <<<"$taking") commands of the plain tree use a precompiled header, the first: $(head -n 1 <<<"$taking")"
  echo "plain tree: no precompiled header in $(wc -l <<<"$commands") commands"
  exit 0
fi

commands=$("$ninja" -C "$build" -t commands lum_unit_tests)
compiles=$(grep -- ' -c ' <<<"$commands" | grep -v -- '-emit-pch' || true)
makes=$(grep -- '-emit-pch' <<<"$commands" || true)
[ -n "$makes" ] || fail "no precompiled header is made for the unit tests"
# The last -march of a command is the one the compiler builds for.
for_every_processor() { grep -E -- '-march=x86-64( |$)' <<<"$compiles" | grep -v -E -- '-march=x86-64 .*-march=x86-64-v3' || true; }
baseline=$(for_every_processor)
[ -n "$baseline" ] || fail "no file is compiled for every x86-64 processor"
this_processor=$(grep -v -F -x -f <(echo "$baseline") <<<"$compiles" | grep -E -- '\.(c|cpp|cxx)( |$)' || true)
[ -n "$this_processor" ] || fail "the unit tests' commands compile no file for this tree's processor"
bare=$(grep -v -E -- '-include [^ ]*cmake_pch\.hxx' <<<"$this_processor" || true)
[ -z "$bare" ] || fail "$(wc -l <<<"$bare") files compile without a precompiled header, the first: $(head -n 1 <<<"$bare")"
taking_baseline=$(grep -E -- 'cmake_pch' <<<"$baseline" || true)
[ -z "$taking_baseline" ] || fail "a file built for every x86-64 processor takes a precompiled header: $(head -n 1 <<<"$taking_baseline")"
stamped=$(grep -v -- '-Xclang -fno-pch-timestamp' <<<"$makes" || true)
[ -z "$stamped" ] || fail "a precompiled header is made with its time inside: $(head -n 1 <<<"$stamped")"
cached=$(printf '%s\n%s\n' "$compiles" "$makes" | grep ccache || true)
if [ -n "$cached" ]; then
  unslopped=$( (grep -v -E 'CCACHE_SLOPPINESS=[^ ]*pch_defines' <<<"$cached"
                grep -v -E 'CCACHE_SLOPPINESS=[^ ]*time_macros' <<<"$cached") || true)
  [ -z "$unslopped" ] ||
    fail "the compiler cache is not told to look past a precompiled header's definitions and times: $(head -n 1 <<<"$unslopped")"
  unsummed=$(grep -v 'CCACHE_PCH_EXTSUM=true' <<<"$cached" || true)
  [ -z "$unsummed" ] || fail "the compiler cache hashes a precompiled header's contents: $(head -n 1 <<<"$unsummed")"
  sumless=$(grep -v 'precompiled-header-sum\.sh' <<<"$makes" || true)
  [ -z "$sumless" ] || fail "a precompiled header is made without its checksum: $(head -n 1 <<<"$sumless")"
fi
echo "sanitizer tree: $(wc -l <<<"$this_processor") files over $(wc -l <<<"$makes") precompiled headers," \
  "$(wc -l <<<"$baseline") built for every processor without"
