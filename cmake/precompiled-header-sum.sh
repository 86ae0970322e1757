#!/usr/bin/env bash
# Runs a compile (through the compiler cache) and, when it made a precompiled header, writes beside it the
# checksum the cache keys the files compiled over that header by (HEADER.sum, read with pch_external_checksum).
# The header itself names the build folder it was made in, so two folders make two different files of one
# text; the checksum is of what the header was made from instead: the compile's arguments, with the build and
# source folders' paths taken out, and the contents of every file the compile read (its depfile's list). A
# second build folder, or a clone elsewhere, then finds the cached objects of the first.
#   precompiled-header-sum.sh SOURCE-FOLDER BUILD-FOLDER COMMAND...
set -euo pipefail
root=$1 build=$2
shift 2
"$@"
args=("$@") output='' depfile='' making=false keyed=()
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -o) output=${args[i + 1]}; i=$((i + 1)) ;;
    -MF) depfile=${args[i + 1]}; i=$((i + 1)) ;;
    -MT) i=$((i + 1)) ;;
    -emit-pch) making=true; keyed+=("${args[i]}") ;;
    *) argument=${args[i]//"$build"/@BUILD@}; keyed+=("${argument//"$root"/@SRC@}") ;;
  esac
done
$making || exit 0
if [ -z "$output" ] || [ ! -f "$depfile" ]; then
  echo "precompiled-header-sum: the header's compile names no output or depfile: $*" >&2
  exit 1
fi
# The depfile lists the target, then every file read, separated by spaces and escaped line ends.
mapfile -t read_files < <(sed -e 's/\\$//' -e 's/^[^:]*://' "$depfile" | tr ' ' '\n' | grep -v '^$')
{ printf '%s\n' "${keyed[@]}"; sha256sum "${read_files[@]}" | cut -c1-64; } | sha256sum | cut -c1-64 >"$output.sum.new"
mv "$output.sum.new" "$output.sum"
