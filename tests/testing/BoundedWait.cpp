/*
 * Provides bounded polling, plus a hard stop that records a test failure and aborts.
 */
#include "testing/BoundedWait.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace lum::testing {

bool waitUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit) {
  const auto giveUpAt = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // `done` is asked before the deadline is checked, so even a zero limit checks it once.
    if (std::chrono::steady_clock::now() > giveUpAt) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void endStuck(const std::string& what) {
  ADD_FAILURE() << what;
  // Flushed by hand because abort does not flush stdio buffers.
  std::fflush(stdout);
  std::abort();
}

}  // namespace lum::testing
