/*
 * Picks a level from measured frame costs: start sets the levels and the budget, step is then
 * called once a frame with that frame's GPU milliseconds and the seconds elapsed, and toys() reads
 * the count to allow. Each level remembers its own smoothed cost and when it was measured, so
 * estimate can judge a level from its own recent figure or by scaling another level's figure by
 * the ratio of nominal costs. settleWait_ stops measuring after a start or a change of toy count.
 * penalties_ mark levels that ran over and lengthen the calm needed to return to them, fading to
 * zero over 120 s.
 */
#include "places/vol8/ToysGovernor.h"

#include <algorithm>
#include <cmath>

namespace lum {

void ToysGovernor::start(std::vector<ToysLevel> levels, double budget, int startLevel) {
  // With no levels given, one level of 9 toys at nominal cost 14 is used, so current_ always
  // indexes a real entry.
  levels_ = levels.empty() ? std::vector<ToysLevel>{{9, 14.0}} : std::move(levels);
  budget_ = std::isfinite(budget) && budget > 0 ? budget : 1.0;
  // startLevel is clamped into 0 .. levels - 1; a negative value gives level 0.
  current_ = std::min(levels_.size() - 1, static_cast<std::size_t>(std::max(0, startLevel)));
  measured_.assign(levels_.size(), 0.0);
  measuredAt_.assign(levels_.size(), -1e9);
  penalties_.assign(levels_.size(), 0.0);
  time_ = smoothed_ = calm_ = slowPeak_ = 0;
  stepsUp_ = stepsDown_ = 0;
  framesAtLevel_ = framesOver_ = 0;
  smoothedValid_ = false;
  sinceChange_ = 1e9;
  changeHold_ = 0;
  settleWait_ = 0.5;
}

void ToysGovernor::release() {
  // Swapping with empty vectors frees their storage; afterwards toys() returns 0 and step returns
  // at once until start is called again.
  std::vector<ToysLevel>().swap(levels_);
  std::vector<double>().swap(measured_);
  std::vector<double>().swap(measuredAt_);
  std::vector<double>().swap(penalties_);
  current_ = 0;
}

// Only lengthens a pending wait, never shortens it.
void ToysGovernor::waitAtLeast(double seconds) { settleWait_ = std::max(seconds, settleWait_); }

std::int32_t ToysGovernor::toys() const { return levels_.empty() ? 0 : levels_[current_].toys; }

bool ToysGovernor::fresh(std::size_t k) const { return measured_[k] > 0 && time_ - measuredAt_[k] <= 30; }

// A level not measured in the last 30 s is scaled from another: with the current level measured at
// 10 ms for nominal cost 14, a level of cost 21 is estimated at 10 / 14 × 21 = 15 ms. With no
// measurement anywhere the estimate is 0.
double ToysGovernor::estimate(std::size_t k) const {
  if (fresh(k)) return measured_[k];
  const auto scaled = [this, k](std::size_t from) {
    return measured_[from] / std::max(1e-9, levels_[from].cost) * levels_[k].cost;
  };
  if (smoothedValid_ && measured_[current_] > 0) return scaled(current_);
  std::size_t latest = levels_.size();
  for (std::size_t j = 0; j < levels_.size(); ++j) {
    if (measured_[j] > 0 && (latest == levels_.size() || measuredAt_[j] > measuredAt_[latest])) latest = j;
  }
  return latest == levels_.size() ? 0.0 : scaled(latest);
}

void ToysGovernor::change(std::size_t k) {
  const bool up = k > current_;
  const bool otherToys = levels_[k].toys != levels_[current_].toys;
  current_ = k;
  smoothedValid_ = fresh(k);
  smoothed_ = smoothedValid_ ? measured_[k] : 0.0;
  framesAtLevel_ = framesOver_ = 0;
  calm_ = slowPeak_ = sinceChange_ = 0;
  changeHold_ = 8;
  // A change that keeps the same toy count skips the settle wait.
  if (otherToys) settleWait_ = std::max(0.5, settleWait_);
  ++(up ? stepsUp_ : stepsDown_);
}

void ToysGovernor::stepUp() {
  for (std::size_t k = current_ + 1; k < levels_.size(); ++k) {
    // A penalty of 1 raises the calm needed from 8 s to 40 s; such a level is skipped and higher
    // ones are still tried.
    if (calm_ < 8 * (1 + 4 * penalties_[k])) continue;
    if (estimate(k) <= 0.95 * budget_) return change(k);
  }
}

void ToysGovernor::stepDown(double ms) {
  penalties_[current_] = 1;
  // After 30 or more frames in a row over budget, the level's remembered cost becomes the worse of
  // this frame (capped at twice the budget) and the smoothed figure, so estimate does not pick it
  // again soon.
  if (framesOver_ > 29) measured_[current_] = std::max(std::min(2 * budget_, ms), smoothed_);
  framesOver_ = 0;
  std::size_t found = 0;
  // Searches downward from the level below for the highest one estimated within 95 % of budget; if
  // none is, found stays 0, the lowest level.
  for (std::size_t k = current_; k-- > 0;) {
    if (estimate(k) <= 0.95 * budget_) {
      found = k;
      break;
    }
  }
  if (current_ == 0) {
    calm_ = slowPeak_ = 0;
  } else if (found != current_) {
    change(found);
  }
}

void ToysGovernor::step(double ms, double dt) {
  if (levels_.empty()) return;
  // Steps longer than 0.1 s count as 0.1; a bad dt counts as 0 and advances no clock.
  const double h = std::isfinite(dt) && dt > 0 ? std::min(dt, 0.1) : 0.0;
  time_ += h;
  for (double& p : penalties_) p = std::max(0.0, p - h / 120);
  sinceChange_ += h;
  // Returns before the cost is read, so frames just after a start or a change of toy count are not
  // measured.
  if (settleWait_ > 0) {
    settleWait_ -= h;
    return;
  }
  if (!(std::isfinite(ms) && ms > 0)) return;
  const double sample = std::min(2 * budget_, ms);
  if (smoothedValid_) {
    // At 60 frames a second each frame closes about 1.65 % of the gap, a time constant near one
    // second; long frames close at most 3.3 %.
    smoothed_ += (sample - smoothed_) * (1 - std::exp(-std::min(h, 1.0 / 30)));
  } else {
    smoothed_ = sample, smoothedValid_ = true;
  }
  measured_[current_] = smoothed_, measuredAt_[current_] = time_;
  framesOver_ = ms > budget_ ? framesOver_ + 1 : 0;
  framesAtLevel_ = std::min(30, framesAtLevel_ + 1);
  // After a change, 30 measured frames pass before any decision.
  if (framesAtLevel_ < 30) return;
  // With a 16 ms budget: a smoothed cost above 16 steps down, 13.6 to 16 holds and clears the
  // calm, below 13.6 builds calm.
  if (framesOver_ >= 30 || smoothed_ > budget_) return stepDown(ms);
  if (smoothed_ >= 0.85 * budget_) {
    calm_ = slowPeak_ = 0;
    return;
  }
  calm_ += h;
  slowPeak_ = std::max(slowPeak_ - (slowPeak_ - smoothed_) * (1 - std::exp(-h / 60)), smoothed_);
  // Climbs only after 8 s of calm and once the hold set by the last change has passed.
  if (calm_ >= 8 && sinceChange_ >= changeHold_) stepUp();
}

}  // namespace lum
