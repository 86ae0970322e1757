#pragma once
// The sound a place hears in lum-place: a sound file (or silence) written into the sound rings a frame's worth
// at a time, as the capture thread would, and carried by the real analysis pump to the shared listener. Time is
// sound time: a delivery is stamped with the seconds of sound written so far, and each step waits until the
// pump has delivered what it wrote, so that two runs over the same sound hear exactly the same.
#include <cstdint>
#include <memory>
#include <vector>

#include "hearing/AnalysisPump.h"
#include "hearing/Listener.h"
#include "hearing/SoundRings.h"

namespace lum::place {

class SoundFeed {
 public:
  static constexpr double framesPerSecond = 60.0;

  // `mono` at `sampleRate`; after its end, silence. Starts the analysis thread.
  SoundFeed(std::vector<float> mono, double sampleRate);
  SoundFeed(const SoundFeed&) = delete;
  SoundFeed& operator=(const SoundFeed&) = delete;
  // Stops and joins the analysis thread.
  ~SoundFeed();

  // Writes the sound up to the end of frame `frame` (frames count from 1) and waits for the pump to deliver
  // it; false when the pump did not within ten seconds.
  bool step(std::uint64_t frame);

  // Sound time of the newest sample written.
  double seconds() const;
  Listener& listener() { return *listener_; }
  float openPeak() const { return rings_.openPeak(); }

 private:
  bool waitForDelivery() const;

  std::vector<float> mono_;
  double sampleRate_;
  std::uint64_t written_ = 0;
  SoundRings rings_;
  std::shared_ptr<Listener> listener_;
  std::unique_ptr<AnalysisPump> pump_;
};

}  // namespace lum::place
