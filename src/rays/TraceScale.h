#pragma once
// How much of its picture a traced place traces, from the frame pacing: cut quickly when frames are missed or
// late, then, after a wait, grown back slowly, more slowly still near the level of the last cut. And the
// sub-pixel offset each frame is traced at, so that the stretch, which blends frames, sees spread positions.
#include <cstdint>

namespace lum {

struct TraceScale {
  double lowBound = 0;
  double highBound = 1;
  double aimedValue = 1;
  double smoothedValue = 1;
  double cutCeiling = 1;
  double heldSeconds = 0;
  double sinceCutSeconds = 1e9;
  double growthWait = 0;
  std::uint64_t missedCuts = 0;
  std::uint64_t lateCuts = 0;
  std::uint64_t missedFrames = 0;
  std::uint64_t lateFrames = 0;

  void reset(double low, double high, double start);
  // Keeps the value still for at least `seconds` from now.
  void hold(double seconds);
  // Once a frame: the frames missed and late since the last update, and the frame's duration.
  void update(int missedCount, int lateCount, double seconds);
};

// The digits of k in `base` mirrored behind the point: the k-th point of a van der Corput sequence, in [0, 1).
float radicalInverse(std::uint64_t k, std::uint64_t base);

// The offset, in traced pixels within [-0.5, 0.5), to trace frame `frameIndex` at; `scale` is the full width
// over the traced width. A Halton sequence of bases 2 and 3 over a period of max(8, ceil(8 scale^2)) frames.
void traceJitter(std::uint64_t frameIndex, float scale, float& x, float& y);

}  // namespace lum
