#pragma once
// Times the analysis pump's deliveries by the samples' own count rather than by when the pump got to them. The
// stream's sample number is turned into sound-clock seconds from an anchor (a sample number and its time), so
// that a capture or pump that runs late on a busy processor does not carry its lag into the times of the hops,
// and a lag that grows over a song does not stretch the intervals between its beats.
//
// The anchor follows the least lag seen: a sample can't be heard after it reaches the pump, so a stamp later
// than now moves the anchor back to now. Sample numbers that fall well behind the sound clock (a pause, a stall
// the capture did not make up in full, a slow sound card) or a new sample rate set the anchor again at now.
#include <cstdint>

namespace lum {

class SampleClock {
 public:
  // Seconds behind the sound clock that the sample count may fall before it is anchored again.
  static constexpr double mostLag = 0.5;

  // Sound-clock seconds of sample number `end` (counted from the start of the run) at `sampleRate`, seen at the
  // sound clock's `now`.
  double stamp(uint64_t end, double sampleRate, double now);

 private:
  void anchor(uint64_t end, double sampleRate, double now);

  bool anchored_ = false;
  uint64_t anchorSample_ = 0;
  double anchorTime_ = 0;
  double rate_ = 0;
};

}  // namespace lum
