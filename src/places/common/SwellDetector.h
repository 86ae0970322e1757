#pragma once
// Notices the music swelling: the mean power of the last half second standing at least 4 dB over the mean power
// of up to eight seconds before it. It reports a swell once and re-arms only after the rise has fallen back under
// 3 dB, and only counts a rise over earlier seconds that held at least 6.4 s of audible sound (above -40 dB), so
// that music starting after silence is not a swell. A value member of its place, fed once a frame.
#include <deque>

namespace lum {

class SwellDetector {
 public:
  struct Sample {
    double time = 0;    // seconds
    double level = 0;   // a power: a mean of squared values
    double weight = 0;  // how much the sample counts; callers pass the frame's time step in seconds
  };

  // True when a swell is reported on this call. `time` must not go backwards from call to call.
  bool add(double time, double level, double weight);

  bool armed() const { return armed_; }
  // The two levels of the last evaluation, in dB, for the place's log line after a report.
  double recentDb() const { return recentDb_; }
  double beforeDb() const { return beforeDb_; }

 private:
  std::deque<Sample> samples_;
  bool armed_ = true;
  double recentDb_ = -120;
  double beforeDb_ = -120;
};

}  // namespace lum
