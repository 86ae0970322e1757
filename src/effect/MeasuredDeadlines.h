#pragma once
// The live place's frame budget: the shortest frame interval of each two-second window becomes the budget, and
// each finished frame's GPU time is weighed against the budget that stood when the frame was ticked.
#include <cstdint>
#include <array>
#include <cstddef>
#include <mutex>

#include "effect/FrameDeadlines.h"

namespace lum {

class MeasuredDeadlines final : public FrameDeadlines {
 public:
  static constexpr double kWindowSeconds = 2.0;
  static constexpr std::size_t kMostPending = 16;
  static constexpr double kLeastBudget = 1.0 / 240.0;
  static constexpr double kMostBudget = 1.0 / 24.0;
  // A frame over this share of its budget counts as a near miss.
  static constexpr double kNearShare = 0.75;

  DeadlineTally tick(double seconds) override;
  void excuseLast() override;
  double windowSeconds() const override { return kWindowSeconds; }
  DeadlineReport report() const override;

  // One finished frame's GPU seconds, weighed against the oldest frame still pending; any thread.
  void noteGpu(double seconds);

  double budget() const;
  std::size_t pendingCount() const;

 private:
  struct Pending {
    double budget = 0;
    bool counted = true;
  };

  mutable std::mutex lock_;
  double budget_ = 1.0 / 60.0;
  double shortest_ = 1.0;
  double windowTotal_ = 0;
  // A ring of the frames ticked but not yet timed, oldest at `first_`.
  std::array<Pending, kMostPending> pending_{};
  std::size_t first_ = 0;
  std::size_t pendingCount_ = 0;
  std::uint32_t overruns_ = 0;
  std::uint32_t nearMisses_ = 0;
};

}  // namespace lum
