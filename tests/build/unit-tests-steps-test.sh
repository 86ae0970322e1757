#!/usr/bin/env bash
# A tree that reads another tree's test data builds its unit tests without a shader step: none of its commands
# writes a module of the Shaders folder or the shader keys (the program's built-in modules, compiled into its
# Vulkan backend, are its own sources, not test data).
#   unit-tests-steps-test.sh NINJA BUILD-FOLDER
set -euo pipefail
ninja=$1 build=$2
commands=$("$ninja" -C "$build" -t commands lum_unit_tests)
fail() { echo "FAILED: $*" >&2; exit 1; }

grep -q -- '-c [^ ]*_test\.cpp' <<<"$commands" || fail "the unit tests' commands compile no test file"
shader_steps=$(grep -E '/Shaders/[^ ]*\.spv|WriteShaderKeys' <<<"$commands" || true)
[ -z "$shader_steps" ] ||
  fail "the unit tests run $(wc -l <<<"$shader_steps") shader steps, the first: $(head -n 1 <<<"$shader_steps")"
echo "unit tests' steps: no shader step in $(wc -l <<<"$commands") commands"
