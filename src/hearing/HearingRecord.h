#pragma once
// The per-place state that composes each frame's hearing record and uniform block from the listener's snapshot,
// the place hearing's result and the frame's time.
#include <cstdint>

#include "hearing/Hearing.h"

namespace lum {

struct PlaceHeard;

// What the place's descriptor asks of the hearing.
struct HearingWants {
  bool wantsBeats = false;
  bool beatUniformsTracked = false;  // the uniform beat position follows the tracker once it has locked
  bool wantsMelody = false;
};

class PlaceFrame {
 public:
  struct Setup {
    HearingWants wants;
    std::uint32_t launch = 0;
    double beatOffset = 0;      // beats added to every beat position handed to the effect
    double seedTimeOffset = 0;  // seconds added to the place's time
    bool ownClock = false;      // the clock follows the place's own time, not the wall clock
  };

  explicit PlaceFrame(const Setup& setup);

  // Fills `out` and this place's uniform block; fixes the time origin and the own clock on first use.
  Hearing& compose(Hearing& out, const FrameTime& time, const Heard& heard, const PlaceHeard& placeHeard,
                   std::uint32_t width, std::uint32_t height, bool paused);

  // Counted by the live place for every frame of this place that was shown.
  void countShown() { ++shown_; }
  const FrameUniforms& uniforms() const { return uniforms_; }
  std::uint32_t launch() const { return launch_; }
  double start() const { return start_; }

 private:
  void composeUniforms(const FrameTime& time, const Heard& heard, const PlaceHeard& placeHeard, double seconds,
                       std::uint32_t width, std::uint32_t height);

  HearingWants wants_;
  std::uint32_t launch_;
  double beatOffset_;
  bool ownClock_;
  double start_ = -1;
  double timeOffset_;
  double ownClockOffset_ = -1;
  std::uint64_t shown_ = 0;
  FrameUniforms uniforms_{};
};

// Wall-clock seconds since 1970-01-01 UTC, to 100 nanoseconds; the seconds LUM_FIXED_CLOCK names, when it is set.
double wallClockSeconds();

}  // namespace lum
