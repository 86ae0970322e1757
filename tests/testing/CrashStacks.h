#pragma once
// A test process that aborts or crashes, with LUM_CRASH_STACKS set to "1", prints the stack of each of its
// threads before it ends: a fault seen once in a long run then names its thread and where it was.

namespace lum::testing {

// Installs the handlers when LUM_CRASH_STACKS is "1" and gdb can be found; otherwise does nothing.
void printStacksOnCrashWhenAsked();

}  // namespace lum::testing
