/*
 * Supplies the steady clock in seconds, and one shared PaceClock that reads it and sleeps the
 * calling thread.
 */
#include "app/Clock.h"

#include <chrono>
#include <thread>

namespace lum::win {

double secondsNow() {
  const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceEpoch).count();
}

namespace {

class SteadyPaceClock final : public PaceClock {
 public:
  double now() const override { return secondsNow(); }
  void sleepMilliseconds(int milliseconds) const override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

}  // namespace

const PaceClock& steadyPaceClock() {
  // A function-local static, built on the first call and then shared by every caller.
  static const SteadyPaceClock clock;
  return clock;
}

}  // namespace lum::win
