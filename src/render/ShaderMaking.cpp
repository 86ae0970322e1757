/*
 * Keeps per-thread pointers to the current accounting context and to a make clock, and adds each
 * make's duration to atomics that several threads booking to one context may update at once. The
 * slots are a fixed table of start times, claimed and released without locks.
 */
#include "render/ShaderMaking.h"

#include <algorithm>
#include <chrono>

namespace lum::render {

namespace {
thread_local ShaderMaking* threadContext = nullptr;
thread_local std::int64_t threadMark = 0;
}  // namespace

std::int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

ShaderMaking::ShaderMaking(std::int64_t startNanoseconds) : start_(startNanoseconds) {}

ShaderMaking* ShaderMaking::current() { return threadContext; }
void ShaderMaking::install(ShaderMaking* context) { threadContext = context; }
std::int64_t& ShaderMaking::mark() { return threadMark; }

int ShaderMaking::claimSlot(std::int64_t startNanoseconds) {
  // A start time of 0 would read as a free slot, so it is stored as 1.
  const std::int64_t stored = std::max<std::int64_t>(startNanoseconds, 1);
  for (int slot = 0; slot < kSlots; ++slot) {
    std::int64_t free = 0;
    // The compare-and-swap from 0 ensures two threads never claim the same slot.
    if (slots_[slot].compare_exchange_strong(free, stored)) return slot;
  }
  return -1;
}

void ShaderMaking::clearSlot(int slot) {
  // Indexes out of range, such as the -1 of a failed claim, are ignored.
  if (slot >= 0 && slot < kSlots) slots_[slot].store(0);
}

void ShaderMaking::book(std::int64_t elapsedNanoseconds) {
  const std::int64_t now = steadyNanoseconds();
  makes_.fetch_add(1);
  last_.store(elapsedNanoseconds);
  total_.fetch_add(elapsedNanoseconds);
  std::int64_t longest = longest_.load();
  // The weak exchange reloads `longest` on failure, so the loop ends once any thread has stored a
  // duration at least as long.
  while (elapsedNanoseconds > longest && !longest_.compare_exchange_weak(longest, elapsedNanoseconds)) {
  }
  std::int64_t noDelay = -1;
  // Only the first booking changes this from -1, to the time from the context's start to the end
  // of that make.
  firstDelay_.compare_exchange_strong(noDelay, now - start_);
  // The mark belongs to the booking thread, not to the context.
  threadMark = now;
}

}  // namespace lum::render
