#!/usr/bin/env bash
# Fuzzes the SPIR-V reader for a bounded time (seconds, 60 by default), starting from the compiled shaders.
#   tests/render/fuzz-spirv.sh [seconds]
# Builds with clang (clang-14) in build-fuzz beside the sources; a crash leaves its input in build-fuzz/fuzz-spirv.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build="$top/build-fuzz"
clang=$(command -v clang++-14 || command -v clang++)
if [ ! -f "$build/build.ninja" ]; then
  CC="${clang/++/}" CXX="$clang" cmake -S "$top" -B "$build" -G Ninja -DLUM_FUZZ=ON >/dev/null
fi
cmake --build "$build" --target lum-fuzz-spirv lum_test_shaders lum_builtin_modules
corpus="$build/fuzz-spirv/corpus"
mkdir -p "$corpus" "$build/fuzz-spirv/crashes"
cp "$build"/Shaders/*.spv "$build"/shaders/builtin/*.spv "$corpus"/
"$build/tests/lum-fuzz-spirv" "$corpus" -max_total_time="$seconds" -max_len=65536 \
  -artifact_prefix="$build/fuzz-spirv/crashes/" -print_final_stats=1
