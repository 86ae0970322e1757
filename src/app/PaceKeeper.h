#pragma once
// The main loop's pace, as far as time is concerned: the pace chosen for the monitor, the own clock's wait, the
// frame time and the pace watch, the display wait's outcome, whether a pass draws a new picture and with what
// nominal step, and the statistics of shown frames with the fps text. The loop calls the presenter itself and
// hands over its numbers; every step here runs on the main thread and allocates nothing in the common case.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/Clock.h"
#include "app/FramePace.h"
#include "app/FrameStats.h"
#include "app/OwnClock.h"
#include "app/PaceWatch.h"
#include "app/ReducedRate.h"
#include "app/TickClock.h"

namespace lum::win {

// What the presenter's wait for the display answered.
struct DisplayWait {
  bool presentWaitInUse = false;
  bool shown = false;
  double seconds = 0;
};

// The start of a drawing pass: the seconds the own clock slept and the pass's time.
struct PassStart {
  double waited = 0;
  double time = 0;
};

// What decides a pass's new picture.
struct PictureAsk {
  bool sizeChanged = false;        // the window's picture size differs from the last drawn picture's
  double pausedSeconds = 0;        // the total time the person kept the picture paused
  std::uint8_t backdropState = 0;  // the live wallpaper's drawing state (BackdropState)
  std::uint32_t divisor = 1;       // every divisor-th pass draws while it is slow on battery
  bool placeHasPicture = true;
};

struct PictureStep {
  bool newPicture = false;
  std::uint32_t ticks = 0;  // the nominal step in sixtieths of a second, steps of skipped passes included
  double seconds() const { return ticks * kSixtieth; }
};

// What the presenter reported of one present.
struct Presented {
  bool shown = false;
  double work = 0;       // from having a screen image to handing the frame over
  double imageWait = 0;  // from entering present until a screen image was in hand
};

class PaceKeeper {
 public:
  explicit PaceKeeper(const PaceClock& clock = steadyPaceClock());

  // Chooses the pace for the monitor's rate (again) and makes that rate the process-wide display refresh rate
  // (60 when it is not a finite positive number, as the own clock then keeps sixty); answers the "pace: " line.
  // Clears the own clock's deadline and the refresh counter.
  std::string choose(double hz, bool presentWaitInUse);

  // Waits for the own clock's deadline (our own clock only) and fixes the pass's time; `timeAfterPump` is the
  // time the loop noted after its pump.
  PassStart beginPass(double timeAfterPump);
  // The frame time the watch judges by: the GPU time when the device keeps it, else the loop's own time since
  // the previous drawing pass less `outsideDrawing` (the pump and the waits for input since then).
  double frameTime(bool keepsGpuTime, double gpuSeconds, double outsideDrawing) const;
  // Feeds the pace watch; answers its line when frames stop or start waiting for the display.
  std::optional<std::string> watch(double frameTime);
  bool waitsForDisplay() const { return watch_.waitsForDisplay(); }
  // The kept-up flag handed to the presenter's wait for the display.
  bool keptUp(double frameTime) const;
  // Takes what the wait for the display answered (nothing waited when frames do not wait); answers the pass's
  // time, read again when present wait was in use.
  double afterDisplayWait(const DisplayWait& wait);
  // Whether this pass draws a new picture, and its nominal step.
  PictureStep nextPicture(const PictureAsk& ask);
  // A newly opened place restarts the reduced rate's count.
  void placeOpened() { reduced_.placeOpened(); }
  // After present: adds a shown frame to the statistics; about once a second sums them up into the fps text
  // (`scaleLabel` empty when drawn whole) and, while the frame-times switch is on, answers the "frames: " line
  // on every tenth summary.
  std::optional<std::string> presented(const Presented& present, std::string_view scaleLabel, bool frameTimesOn);

  const FramePace& pace() const { return pace_; }
  double pictureInterval() const { return pictureInterval_; }
  double passTime() const { return time_; }
  double displayWaited() const { return displayWait_; }
  const std::string& fpsText() const { return fpsText_; }
  const FrameStats& stats() const { return stats_; }

 private:
  void holdThresholds(bool presentWaitInUse);

  const PaceClock& clock_;
  FramePace pace_;
  double refreshInterval_ = kSixtieth;
  double pictureInterval_ = kSixtieth;
  OwnClock ownClock_;
  TickClock tickClock_;
  ReducedRate reduced_;
  PaceWatch watch_;
  FrameStats stats_;
  std::uint64_t refreshCounter_ = 0;
  bool hasThresholds_ = false;
  bool thresholdsWaitFlag_ = false;

  bool hasPass_ = false;
  bool hasPrevious_ = false;
  double start_ = 0;            // this pass's time before the display wait
  double time_ = 0;             // this pass's time after the waits
  double slept_ = 0;            // the own clock's sleep in this pass
  double displayWait_ = 0;      // this pass's wait for the display
  double imageWait_ = 0;        // this pass's wait for a screen image
  double previousStart_ = 0;
  double previousWaits_ = 0;    // the previous pass's display and screen-image waits
  std::uint64_t summaries_ = 0;
  std::string fpsText_;
};

}  // namespace lum::win
