#pragma once
// A pace clock that tests drive by hand: sleeping moves its time on by exactly the milliseconds asked.
#include <vector>

#include "app/Clock.h"

namespace lum::win::testing {

class FakePaceClock final : public PaceClock {
 public:
  explicit FakePaceClock(double start = 100.0) : time(start) {}
  double now() const override { return time; }
  void sleepMilliseconds(int milliseconds) const override {
    sleeps.push_back(milliseconds);
    time += milliseconds / 1000.0;
  }

  mutable double time;
  mutable std::vector<int> sleeps;
};

}  // namespace lum::win::testing
