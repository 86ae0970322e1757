#!/usr/bin/env bash
# The folder of compiled shaders: a clone in another folder holding the same text takes the module up again
# (with a depfile naming its own files) and no shader takes up another's that includes the same files, a change to
# a file the shader includes or to the compiler's version compiles it anew, and a shader the compiler refuses fails
# the build and leaves nothing behind; entries unused for a month leave.
#   shader-cache-test.sh SHADER-CACHE-TOOL GLSLANG
set -euo pipefail
cached=$1 glslang=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The compiler, counting its runs.
cat >"$work/counting-glslang" <<SCRIPT
#!/usr/bin/env bash
echo run >>"$work/runs"
exec "$glslang" "\$@" >/dev/null
SCRIPT
chmod +x "$work/counting-glslang"
runs() { [ -f "$work/runs" ] && wc -l <"$work/runs" || echo 0; }

# tree FOLDER TINT [COLOUR]: a shader that writes COLOUR (tint() unless given), including a file that makes TINT.
tree() {
  mkdir -p "$1/include"
  printf '#version 450\n#extension GL_GOOGLE_include_directive : require\n#include "tint.glsl"\n%s\n' \
    "layout(location = 0) out vec4 colour; void main() { colour = ${3:-tint()}; }" >"$1/shade.frag"
  printf 'vec4 tint() { return vec4(%s); }\n' "$2" >"$1/include/tint.glsl"
}
# compile FOLDER [COMPILER-VERSION]
compile() {
  "$cached" "$work/cache" "$1" "${2:-version-1}" "$work/counting-glslang" -V -S frag -e shade --source-entrypoint main \
    -I"$1/include" --depfile "$1/shade.d" -o "$1/shade.spv" "$1/shade.frag"
}
fail() { echo "FAILED: $*" >&2; exit 1; }

tree "$work/first" '1.0, 0.5, 0.25, 1.0'
compile "$work/first"
[ "$(runs)" = 1 ] || fail "the first compile ran the compiler $(runs) times"
grep -q "include/tint.glsl" "$work/first/shade.d" || fail "the depfile names no included file"

tree "$work/second" '1.0, 0.5, 0.25, 1.0'
compile "$work/second"
[ "$(runs)" = 1 ] || fail "the same text in another folder was compiled again"
cmp -s "$work/first/shade.spv" "$work/second/shade.spv" || fail "the kept module differs from the compiled one"
grep -q "^$work/second/shade.spv: $work/second/shade.frag $work/second/include/tint.glsl" "$work/second/shade.d" ||
  fail "the kept depfile does not name the second folder's files: $(cat "$work/second/shade.d")"

tree "$work/other" '1.0, 0.5, 0.25, 1.0' 'tint().bgra'
compile "$work/other"
[ "$(runs)" = 2 ] || fail "a shader of other text that includes the same files was not compiled"
cmp -s "$work/first/shade.spv" "$work/other/shade.spv" && fail "the two shaders' modules are alike"
tree "$work/again" '1.0, 0.5, 0.25, 1.0'
compile "$work/again"
[ "$(runs)" = 2 ] || fail "the first text was compiled again"
cmp -s "$work/first/shade.spv" "$work/again/shade.spv" ||
  fail "a shader took up the module of another shader that includes the same files"

tree "$work/second" '0.0, 0.5, 0.25, 1.0'
compile "$work/second"
[ "$(runs)" = 3 ] || fail "a changed included file did not compile the shader anew"
cmp -s "$work/first/shade.spv" "$work/second/shade.spv" && fail "the changed shader kept the old module"

# A newer compiler installed at the same path may make other modules of the same text.
compile "$work/first" version-2
[ "$(runs)" = 4 ] || fail "a compiler of another version at the same path took up the old one's module"

# Once a day at most, a compile sends away the entries no build has used for a month, and keeps the rest.
mkdir -p "$work/cache/00"
touch -d '40 days ago' "$work/cache/00/unused.spv"
touch -d '2 days ago' "$work/cache/last-pruned"
tree "$work/third" '0.25, 0.5, 0.25, 1.0'
compile "$work/third"
[ ! -e "$work/cache/00/unused.spv" ] || fail "an entry unused for a month was kept"
tree "$work/fourth" '1.0, 0.5, 0.25, 1.0'
compile "$work/fourth"
[ "$(runs)" = 5 ] || fail "pruning sent away entries in use"

tree "$work/broken" 'oops'
for attempt in 1 2; do
  compile "$work/broken" 2>/dev/null && fail "a shader the compiler refuses was taken ($attempt)"
done
[ "$(runs)" = 7 ] || fail "a refused shader was kept"
echo "shader cache: all cases passed"
