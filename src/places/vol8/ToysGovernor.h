#pragma once
// How many of the toy shop's clockwork toys may move at once, from the GPU time its frames take: an ordered list
// of levels, each a number of toys with a nominal cost; the measured cost is smoothed and remembered per level,
// the governor steps down at once when frames run over the budget and up only after a calm spell, more slowly
// for a level that failed recently. Costs in milliseconds of GPU time a frame, times in seconds.
#include <cstdint>
#include <vector>

namespace lum {

struct ToysLevel {
  std::int32_t toys = 0;
  double cost = 0;
};

class ToysGovernor {
 public:
  void start(std::vector<ToysLevel> levels, double budget, int startLevel);
  void step(double ms, double dt);
  // Waits at least `seconds` before the next measurement.
  void waitAtLeast(double seconds);
  void release();

  std::int32_t toys() const;
  int level() const { return current_; }
  double smoothedCost() const { return smoothed_; }
  double settleWait() const { return settleWait_; }
  double penalty(int level) const { return penalties_[static_cast<std::size_t>(level)]; }
  std::uint32_t stepsUp() const { return stepsUp_; }
  std::uint32_t stepsDown() const { return stepsDown_; }

 private:
  bool fresh(std::size_t k) const;
  double estimate(std::size_t k) const;
  void change(std::size_t k);
  void stepUp();
  void stepDown(double ms);

  std::vector<ToysLevel> levels_;
  std::vector<double> measured_, measuredAt_, penalties_;
  std::size_t current_ = 0;
  double budget_ = 1, time_ = 0;
  double smoothed_ = 0;
  bool smoothedValid_ = false;
  std::int32_t framesAtLevel_ = 0, framesOver_ = 0;
  double calm_ = 0, slowPeak_ = 0, sinceChange_ = 1e9, changeHold_ = 0, settleWait_ = 0.5;
  std::uint32_t stepsUp_ = 0, stepsDown_ = 0;
};

}  // namespace lum
