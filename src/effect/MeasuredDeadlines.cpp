/*
 * Each tick returns and clears the tallies gathered since the last one, folds the interval into
 * the two-second window, and queues the frame with its budget. noteGpu takes queued frames oldest
 * first, so GPU times must arrive in tick order. All state is under one mutex.
 */
#include "effect/MeasuredDeadlines.h"

#include <algorithm>

namespace lum {

DeadlineTally MeasuredDeadlines::tick(double seconds) {
  const std::lock_guard<std::mutex> hold(lock_);
  DeadlineTally tally{overruns_, nearMisses_, {}};
  overruns_ = 0;
  nearMisses_ = 0;
  if (seconds > 0.0) {
    shortest_ = std::min(shortest_, seconds);
    windowTotal_ += seconds;
    if (windowTotal_ >= kWindowSeconds) {
      // With shortest_ reset to 1.0, a 1/144 s interval becomes a 1/144 s budget, clamped to
      // 1/240..1/24.
      budget_ = std::clamp(shortest_, kLeastBudget, kMostBudget);
      shortest_ = 1.0;
      windowTotal_ = 0.0;
    }
  }
  // When the ring is full, the oldest untimed frame is dropped, so the next GPU time pairs with
  // the one after it.
  if (pendingCount_ == kMostPending) {
    first_ = (first_ + 1) % kMostPending;
    --pendingCount_;
  }
  pending_[(first_ + pendingCount_) % kMostPending] = Pending{budget_, true};
  ++pendingCount_;
  return tally;
}

void MeasuredDeadlines::excuseLast() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (pendingCount_ > 0) pending_[(first_ + pendingCount_ - 1) % kMostPending].counted = false;
}

DeadlineReport MeasuredDeadlines::report() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return DeadlineReport{budget_};
}

void MeasuredDeadlines::noteGpu(double seconds) {
  const std::lock_guard<std::mutex> hold(lock_);
  if (pendingCount_ == 0) return;
  const Pending frame = pending_[first_];
  first_ = (first_ + 1) % kMostPending;
  --pendingCount_;
  // Excused frames and times outside 0..1 s still use up their entry, but count nothing.
  if (!frame.counted || !(seconds > 0.0 && seconds < 1.0)) return;
  if (seconds > frame.budget) {
    ++overruns_;
  } else if (seconds > kNearShare * frame.budget) {
    ++nearMisses_;
  }
}

double MeasuredDeadlines::budget() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return budget_;
}

std::size_t MeasuredDeadlines::pendingCount() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return pendingCount_;
}

}  // namespace lum
