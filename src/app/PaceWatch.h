#pragma once
// The pace watch: whether frames wait for the display. When the smoothed frame time passes 0.85 of the picture
// interval the graphics cannot keep up and frames stop waiting; they wait again only once it falls below 0.75,
// so that a time near the limit does not flip the choice every frame.
#include <optional>
#include <string>

namespace lum::win {

class PaceWatch {
 public:
  // Feeds one drawing pass's frame time (seconds) against the picture interval; answers the "pace: " line
  // when frames stop or start waiting for the display.
  std::optional<std::string> watch(double frameTime, double pictureInterval);

  bool waitsForDisplay() const { return waits_; }
  double smoothedSeconds() const { return smoothed_; }

 private:
  double smoothed_ = 0;
  bool hasSample_ = false;
  bool waits_ = true;
  bool applied_ = true;
};

}  // namespace lum::win
