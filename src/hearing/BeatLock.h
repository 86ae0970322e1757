#pragma once
// The beat grid a place locks onto the tracker's reports: it takes a period once five reports come at steady
// intervals, predicts the next beat, pulls its phase and period toward reports near the prediction, changes
// period when more recent beats agree with another, places up to eight missing beats itself, then gives up.
#include <array>
#include <cstdint>

namespace lum {

class BeatLock {
 public:
  // A ring of the last five times for the steady test.
  struct SteadyRing {
    std::array<double, 5> times{};
    std::uint64_t count = 0;
  };
  struct Answer {
    bool ok = false;
    double value = 0;
  };

  // One frame at time t; true when the grid has a beat in it.
  bool step(double t, bool newBeat, double beatTime);

  // Appends the time to the ring; ok with the mean of the two middle intervals when five steady times are in.
  static Answer steadyRun(SteadyRing& ring, double beatTime);
  // Another period more of the recent reports agree with.
  Answer betterPeriod() const;

  double period = 0;  // seconds a beat; 0 = not locked
  double next = 0;
  double lastBeat = -1000000000.0;
  std::array<double, 12> history{};
  std::uint64_t historyCount = 0;
  SteadyRing steadyA;
  SteadyRing steadyB;
  std::int32_t misses = 0;
  std::uint64_t beatCount = 0;

 private:
  bool report(double t, double beatTime);
  void relock(double t, double beatTime, double candidate, bool& gridBeat);
  double firstAfter(double from, double step, double t) const;
  void resetKeepingCount();
};

// The last three plausible intervals between the tracker's reports, from which the beat target is steered.
struct BeatIntervals {
  std::array<double, 3> interval{};
  std::uint64_t intervalCount = 0;
  std::uint64_t streamBeats = 0;
  std::uint64_t totalBeats = 0;
  double lastBeatTime = 0;

  // A reported beat at time b; its interval to the last one is kept when it lies between 55 and 215 beats a
  // minute.
  void add(double b);
  // A new stream: the intervals start over, the count of all beats stays.
  void restart();
};

}  // namespace lum
