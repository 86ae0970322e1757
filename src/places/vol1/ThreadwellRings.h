#pragma once
// The processor's share of Threadwell: eight ring slots, the decision when a strong sound event launches a ring
// and how it looks, and the uniform block the shader reads each frame (the frame's uniforms with the ring
// fields, the run's time offset and the feedback switch laid over them).
#include <array>
#include <cstdint>

#include "hearing/Hearing.h"

namespace lum {

struct ThreadwellRing {
  double start = -1000;  // seconds on the hearing's clock
  float scale = 1;
  float strength = 0;
  float filaments = 7;
  float turn = 0;  // radians
};

class ThreadwellRings {
 public:
  static constexpr std::size_t kRingCount = 8;
  static constexpr double kRingLife = 3.8;  // seconds a ring is drawn
  static constexpr double kRingGap = 0.62;  // seconds at least between two rings
  static constexpr float kLaunchStrength = 0.18f;

  // From a seed word c: one xorshift step gives the time offset (0 to 600 s) and the ring counter; with fixed
  // seeds both stay 0.
  void seed(std::uint32_t c, bool fixed);

  // The frame's uniforms with the time offset added to its time.
  void copyFrame(const FrameUniforms& frame);
  // Launches a ring when the frame is not paused, has an onset of strength `s` of at least 0.18, and the last
  // ring is at least 0.62 s old. True when one was launched.
  bool listen(const Hearing& hearing, float s);
  // Writes each ring's age (−1 outside 0 to 3.8 s), scale, strength, filaments and turn at `seconds`, and
  // whether a previous picture exists to feed back on.
  void writeRings(double seconds, bool hasPrevious);

  const FrameUniforms& block() const { return block_; }
  const std::array<ThreadwellRing, kRingCount>& rings() const { return rings_; }
  double timeOffset() const { return timeOffset_; }

 private:
  FrameUniforms block_{};
  std::array<ThreadwellRing, kRingCount> rings_{};
  double lastRing_ = -1000;
  double timeOffset_ = 0;
  std::uint32_t counter_ = 0;
};

}  // namespace lum
