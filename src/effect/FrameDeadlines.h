#pragma once
// The frame budget a place is given at `create`: how long a frame may take on the graphics, and how many of the
// place's frames went over it. A place that scales its work to the budget asks once a frame in `hear`.
#include <cstdint>
#include <memory>

namespace lum {

// Frames that took the graphics longer than their budget, or nearly as long, since the last `tick`.
struct DeadlineTally {
  std::uint32_t overruns = 0;
  std::uint32_t nearMisses = 0;
  std::shared_ptr<void> token;  // always empty here; a place may hold it for its frame
};

// What the deadlines know of the budget.
struct DeadlineReport {
  double budget = 0;  // seconds a frame may take
};

class FrameDeadlines {
 public:
  virtual ~FrameDeadlines() = default;

  // Once a frame with the frame's interval in seconds: the counts since the last call, which start again at 0.
  virtual DeadlineTally tick(double seconds) = 0;
  // The place drew nothing this frame, so its GPU time does not count against the budget.
  virtual void excuseLast() = 0;
  // The seconds over which the budget is measured, and for which a place should hold still after a change.
  virtual double windowSeconds() const = 0;
  virtual DeadlineReport report() const = 0;
};

}  // namespace lum
