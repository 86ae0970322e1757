#!/usr/bin/env bash
# Compiles one shader through a folder of modules compiled before, so that a fresh clone, a second build tree
# (the sanitizer's) or a rebuild after switching branches compiles only the shaders whose text changed.
# A shader's first compile records the files it included (from its depfile) under a key of the compiler, its
# options and the shader's own text; the module is kept under a key that adds the text of each of those files.
# Paths inside the source folder are kept relative to it, so that clones in other folders share entries; the
# modules themselves hold no path.
#   cached-glslang.sh CACHE-FOLDER SOURCE-FOLDER COMPILER-VERSION COMPILER ARGUMENT...
# The ARGUMENTs are the compiler's own: they name the output (-o FILE) and the depfile (--depfile FILE), and
# end with the shader's source.
set -euo pipefail
cache=$1 root=$2 version=$3 compiler=$4
shift 4
args=("$@")
source=${args[-1]}
output='' depfile='' keyed=("$version")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -o) output=${args[i + 1]}; i=$((i + 1)) ;;
    --depfile) depfile=${args[i + 1]}; i=$((i + 1)) ;;
    *) keyed+=("${args[i]//"$root"/@SRC@}") ;;
  esac
done
# The output's and the depfile's folders are made here rather than by a step of their own: a process less a shader.
folders=("$cache")
for file in "$output" "$depfile"; do
  if [[ $file == */* ]]; then folders+=("${file%/*}"); fi
done
[ -n "$output" ] && [ -n "$depfile" ] && mkdir -p "${folders[@]}" 2>/dev/null || exec "$compiler" "${args[@]}"

# The first 40 digits of the SHA-256 of what it reads.
digest() {
  local sum
  sum=$(sha256sum)
  printf '%s' "${sum:0:40}"
}
# The path as a sed pattern.
pattern() { printf '%s' "$1" | sed 's/[][\.*^$|/]/\\&/g'; }
# The files a shader included, named relative to the source folder (`listed`) and as paths here (`files`).
read_included() {
  mapfile -t listed <"$1"
  files=("${listed[@]/#@SRC@/$root}")
}
# The key of a module: the shader's key and the text of every file it included. Fails when one of them is gone.
module_key() {
  local file
  for file in "${files[@]}"; do [ -f "$file" ] || return 1; done
  { printf '%s\n' "$shader_key" "${listed[@]}"; [ ${#files[@]} -eq 0 ] || sha256sum "${files[@]}" | cut -c1-64; } |
    digest
}

shader_key=$({ printf '%s\n' "${keyed[@]}"; cat "$source"; } | digest)
includes="$cache/${shader_key:0:2}/$shader_key.includes"
if [ -f "$includes" ]; then
  read_included "$includes"
  if key=$(module_key) && [ -f "$cache/${key:0:2}/$key.spv" ]; then
    entry="$cache/${key:0:2}/$key"
    cp "$entry.spv" "$output.new" && mv "$output.new" "$output"
    printf '%s: %s %s\n' "$output" "$source" "${files[*]}" >"$depfile"
    touch "$entry.spv" "$includes"
    exit 0
  fi
fi

"$compiler" "${args[@]}"
# The depfile names the output, the shader and then what it included.
mkdir -p "${includes%/*}"
sed 's/^[^:]*: *//' "$depfile" | tr ' ' '\n' | sed '/^$/d' | tail -n +2 | sed "s|^$(pattern "$root")|@SRC@|" \
  >"$includes.$$"
mv "$includes.$$" "$includes"
read_included "$includes"
key=$(module_key)
entry="$cache/${key:0:2}/$key"
mkdir -p "${entry%/*}"
cp "$output" "$entry.spv.$$"
mv "$entry.spv.$$" "$entry.spv"

# Once a day at most, entries no build has used for a month leave.
marker="$cache/last-pruned"
if [ ! -e "$marker" ] || [ -n "$(find "$marker" -mtime +0 2>/dev/null)" ]; then
  touch "$marker"
  find "$cache" -mindepth 2 -type f -mtime +30 -delete 2>/dev/null || true
fi
