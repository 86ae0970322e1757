# Sourced by the scripts that measure the running program. Sets `program` to BUILD's program and ends the
# script with a clear line when the program, the caller's display or its sound server is missing.
#   require_running_program BUILD
require_running_program() {
  program="$(cd "$1" && pwd)/sonorelume"
  [ -x "$program" ] || { echo "No program at $program: build it first." >&2; exit 1; }
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1 || { echo "No display: set DISPLAY (Xvfb will do)." >&2; exit 1; }
  pactl info >/dev/null 2>&1 || { echo "No sound server answers: start one (a null sink will do)." >&2; exit 1; }
}
