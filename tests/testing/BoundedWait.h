#pragma once
// The tests' waits for what another thread or process does, each with an end: a fault that keeps the awaited
// thing from coming fails the test within a minute, naming what was awaited, rather than holding the run until
// CTest's limit ends it without a word.
#include <chrono>
#include <functional>
#include <string>

namespace lum::testing {

// Long enough for what takes milliseconds even on two cores loaded by a whole test run, under the sanitizers too.
inline constexpr std::chrono::seconds waitLimit{30};

// Looks at `done` every millisecond until it holds or `limit` has passed; answers whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit = waitLimit);

// For a thread that waits for something that never came and cannot be let go, so that it can never be joined:
// the test fails naming `what`, and its program ends here (printing every thread's stack when the run asks for
// that) instead of waiting for ever.
[[noreturn]] void endStuck(const std::string& what);

}  // namespace lum::testing
