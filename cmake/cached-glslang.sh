#!/usr/bin/env bash
# Compiles one shader through a folder of modules compiled before, so that a fresh clone, a second build tree
# (the sanitizer's) or a rebuild after switching branches compiles only the shaders whose text changed. An
# entry's key is the compiler's version, its options and the shader's preprocessed text (which holds every file
# it includes), with the source folder's path taken out so that clones in other folders share entries; the
# modules themselves hold no path.
#   cached-glslang.sh CACHE-FOLDER SOURCE-FOLDER COMPILER ARGUMENT...
# The ARGUMENTs are the compiler's own: they name the output (-o FILE), may name a depfile (--depfile FILE),
# and end with the shader's source.
set -euo pipefail
cache=$1 root=$2 compiler=$3
shift 3
args=("$@")
source=${args[-1]}
output='' depfile='' stage='' preprocessing=() keyed=()
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -o) output=${args[i + 1]}; i=$((i + 1)) ;;
    --depfile) depfile=${args[i + 1]}; i=$((i + 1)) ;;
    -S) stage=${args[i + 1]}; keyed+=(-S "$stage"); i=$((i + 1)) ;;
    -I*) preprocessing+=("${args[i]}") ;;
    -D*) preprocessing+=("${args[i]}"); keyed+=("${args[i]}") ;;
    *) keyed+=("${args[i]//"$root"/@SRC@}") ;;
  esac
done

compile() { exec "$compiler" "${args[@]}"; }
[ -n "$output" ] && [ -n "$stage" ] && mkdir -p "$cache" 2>/dev/null || compile

# The path as a sed pattern, and as a sed replacement.
literal() { printf '%s' "$1" | sed 's/[][\.*^$|/]/\\&/g'; }
replacement() { printf '%s' "$1" | sed 's/[\\&|]/\\&/g'; }
root_pattern=$(literal "$root")
# The preprocessor cannot take -V, so it is given the macros -V defines. A shader it refuses goes to the
# compiler, which says why.
preprocessed=$("$compiler" -E -S "$stage" -DVULKAN=100 -DGL_SPIRV=100 "${preprocessing[@]}" "$source" 2>/dev/null) ||
  compile
key=$({
  "$compiler" --version
  printf '%s\n' "${keyed[@]}"
  printf '%s' "$preprocessed" | sed "s|$root_pattern|@SRC@|g"
} | sha256sum | cut -c1-40)
entry="$cache/${key:0:2}/$key"

if [ -f "$entry.spv" ] && { [ -z "$depfile" ] || [ -f "$entry.d" ]; }; then
  cp "$entry.spv" "$output.new" && mv "$output.new" "$output"
  if [ -n "$depfile" ]; then
    sed "s|@OUT@|$(replacement "$output")|; s|@SRC@|$(replacement "$root")|g" "$entry.d" >"$depfile"
    touch "$entry.d"
  fi
  touch "$entry.spv"
  exit 0
fi

"$compiler" "${args[@]}"
mkdir -p "${entry%/*}"
cp "$output" "$entry.spv.$$"
if [ -n "$depfile" ]; then
  sed "s|^$(literal "$output"):|@OUT@:|; s|$root_pattern|@SRC@|g" "$depfile" >"$entry.d.$$"
  mv "$entry.d.$$" "$entry.d"
fi
mv "$entry.spv.$$" "$entry.spv"

# Once a day at most, entries no build has used for a month leave.
marker="$cache/last-pruned"
if [ ! -e "$marker" ] || [ -n "$(find "$marker" -mtime +0 2>/dev/null)" ]; then
  touch "$marker"
  find "$cache" -mindepth 2 -type f -mtime +30 -delete 2>/dev/null || true
fi
