#!/usr/bin/env bash
# The checksum written beside a precompiled header: the same for the same header made in two build folders of
# two clones, another when a file the header was made from changes, none for a compile that makes no header,
# and a failed compile fails with no checksum.
#   precompiled-header-sum-test.sh SUM-SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A compiler that "makes" the header: its output names the build folder (as a real one does), its depfile lists
# the header it read.
cat >"$work/compiler" <<'SCRIPT'
#!/usr/bin/env bash
output='' depfile='' header=''
while [ $# -gt 0 ]; do
  case $1 in -o) output=$2; shift ;; -MF) depfile=$2; shift ;; -include) header=$2; shift ;; -fail) exit 3 ;; esac
  shift
done
echo "made in $PWD" >"$output"
printf '%s: %s \\\n %s\n' "$output" "$header" "$(dirname "$header")/common.h" >"$depfile"
SCRIPT
chmod +x "$work/compiler"

# make CLONE BUILD [ARGUMENT...]: the header's compile in a build folder of a clone; prints the checksum.
make() {
  local root=$work/$1 build=$work/$1/$2
  shift 2
  mkdir -p "$build" "$root/src"
  [ -f "$root/src/common.h" ] || echo "int common;" >"$root/src/common.h"
  [ -f "$root/src/all.hxx" ] || echo '#include "common.h"' >"$root/src/all.hxx"
  (cd "$build" && "$script" "$root" "$build" "$work/compiler" -Xclang -emit-pch -include "$root/src/all.hxx" \
     -I"$root/src" -MD -MT all.pch -MF all.pch.d -o "$build/all.pch" "$@" -c "$build/all.cxx")
  [ -f "$build/all.pch.sum" ] || fail "no checksum is written beside the header"
  cat "$build/all.pch.sum"
}

first=$(make one build)
[ "$(make one other-build)" = "$first" ] || fail "a second build folder makes another checksum"
[ "$(make two build)" = "$first" ] || fail "a clone elsewhere makes another checksum"
[ "$(make one build -DMORE)" != "$first" ] || fail "an argument more leaves the checksum as it was"
echo "int common2;" >>"$work/one/src/common.h"
[ "$(make one build)" != "$first" ] || fail "a change to a header read leaves the checksum as it was"

(cd "$work/one/build" && "$script" "$work/one" "$work/one/build" "$work/compiler" -o plain.o -MF plain.o.d -c x.cpp)
[ ! -e "$work/one/build/plain.o.sum" ] || fail "a compile that makes no header wrote a checksum"

rm -f "$work/one/build/all.pch.sum"
if (make one build -fail) >/dev/null 2>&1; then fail "a failed compile succeeded"; fi
[ ! -e "$work/one/build/all.pch.sum" ] || fail "a failed compile wrote a checksum"
echo "precompiled header checksums: one for one header wherever it is made"
