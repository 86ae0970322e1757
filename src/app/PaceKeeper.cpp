/*
 * Keeps the main loop's timing, one drawing pass at a time. choose sets the pace, both intervals
 * and the held thresholds for a monitor rate. Within a pass the loop calls beginPass, frameTime
 * and watch, keptUp, afterDisplayWait, nextPicture and presented in that order, each reading what
 * the one before stored: the previous pass's start and waits, the pass's time, and the image wait.
 * The own clock, tick clock, reduced rate, pace watch and statistics are each fed only from these
 * calls.
 */
#include "app/PaceKeeper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/Rightsizer.h"

namespace lum::win {
namespace {

// frameTime answers 0 for a computed time of a second or more, so a long stall is never judged as
// drawing time.
constexpr double kLongestFrameTime = 1;
// Only every tenth one-second summary becomes a "frames: " line.
constexpr std::uint64_t kSummariesALine = 10;
constexpr double kSummaryWindow = 1;

// Rejects NaN, infinities, zero and negatives alike.
bool positive(double seconds) { return std::isfinite(seconds) && seconds > 0; }

}  // namespace

PaceKeeper::PaceKeeper(const PaceClock& clock) : clock_(clock) {
  stats_.overLimit = kSixtieth;
  stats_.intervals.reserve(512);
  stats_.work.reserve(512);
  stats_.displayWait.reserve(512);
  fpsText_.reserve(64);
}

std::string PaceKeeper::choose(double hz, bool presentWaitInUse) {
  pace_ = choosePace(hz);
  refreshInterval_ = refreshInterval(pace_);
  // The places that size their pictures by what the machine affords budget against the rate the loop keeps, and
  // measure no size above their picture. An unknown monitor rate is paced at sixty by our own clock, so sixty is
  // the rate they are told then too.
  lum::setDisplayRefreshHz(1 / refreshInterval_);
  pictureInterval_ = lum::win::pictureInterval(pace_);
  // With no deadline and a zero counter, the first pass under the new pace neither sleeps on an
  // old deadline nor skips: 0 % n is 0, so it draws.
  ownClock_.clear();
  refreshCounter_ = 0;
  holdThresholds(presentWaitInUse);
  return "pace: " + paceText(pace_);
}

// Writes the thresholds into the statistics only when the wait flag or either value differs; the
// first call always writes, since hasThresholds_ starts false.
void PaceKeeper::holdThresholds(bool presentWaitInUse) {
  const HeldThresholds held = heldThresholds(refreshInterval_, pictureInterval_, presentWaitInUse);
  const bool same = hasThresholds_ && thresholdsWaitFlag_ == presentWaitInUse && stats_.heldAfter == held.heldAfter &&
                    stats_.pairHeldAfter == held.pairHeldAfter;
  if (same) return;
  hasThresholds_ = true;
  thresholdsWaitFlag_ = presentWaitInUse;
  stats_.heldAfter = held.heldAfter;
  stats_.pairHeldAfter = held.pairHeldAfter;
}

PassStart PaceKeeper::beginPass(double timeAfterPump) {
  // The pass that just ended becomes the previous one, whose start and waits frameTime subtracts;
  // on the very first pass hasPrevious_ stays false and frameTime answers 0.
  if (hasPass_) {
    hasPrevious_ = true;
    previousStart_ = start_;
    previousWaits_ = displayWait_ + imageWait_;
  }
  hasPass_ = true;
  displayWait_ = 0;
  imageWait_ = 0;
  slept_ = 0;
  if (pace_.mode == kPaceOwnClock) {
    slept_ = ownClock_.wait(ownClockPeriod(pace_), clock_);
    // Read after the sleep, so the pass starts when the deadline was met, not when the pump ended.
    start_ = clock_.now();
  } else {
    start_ = timeAfterPump;
  }
  time_ = start_;
  return {slept_, start_};
}

double PaceKeeper::frameTime(bool keepsGpuTime, double gpuSeconds, double outsideDrawing) const {
  if (keepsGpuTime) return gpuSeconds;
  if (!hasPrevious_ || !std::isfinite(start_)) return 0;
  const double outside = (std::isfinite(outsideDrawing) ? outsideDrawing : 0.0) + slept_ + previousWaits_;
  // For example, a previous start of 10.000 s, this start 10.030 s, 0.005 s outside drawing, no
  // sleep and 0.010 s of earlier waits give 0.015 s.
  const double own = std::max(0.0, start_ - previousStart_ - outside);
  return own < kLongestFrameTime ? own : 0.0;
}

std::optional<std::string> PaceKeeper::watch(double frameTime) { return watch_.watch(frameTime, pictureInterval_); }

bool PaceKeeper::keptUp(double frameTime) const {
  return positive(frameTime) && std::isfinite(pictureInterval_) && pictureInterval_ > frameTime;
}

double PaceKeeper::afterDisplayWait(const DisplayWait& wait) {
  const bool waited = waitsForDisplay();
  const bool presentWaitInUse = waited && wait.presentWaitInUse;
  if (presentWaitInUse) time_ = clock_.now();
  // Counts only a wait that happened and showed a frame, so the next frameTime subtracts no time
  // not spent waiting.
  displayWait_ = waited && wait.shown && positive(wait.seconds) ? wait.seconds : 0.0;
  holdThresholds(presentWaitInUse);
  return time_;
}

PictureStep PaceKeeper::nextPicture(const PictureAsk& ask) {
  std::uint32_t ticks = 1;
  if (pace_.mode == kPaceEveryNthRefresh) {
    if (ask.sizeChanged) refreshCounter_ = 0;
    // With refreshes 2, passes 0, 2, 4 draw and 1, 3 answer no picture with no ticks; a size
    // change restarts the count so the resized picture draws at once, and the max keeps the modulo
    // from dividing by zero.
    const bool due = refreshCounter_ % std::max<std::uint32_t>(pace_.refreshes, 1) == 0;
    ++refreshCounter_;
    if (!due) return {};
  } else {
    // Paused seconds are taken off the time, so a pause adds no step.
    ticks = tickClock_.step(time_ - ask.pausedSeconds, pace_.mode == kPaceEveryRefresh);
  }
  const std::uint32_t drawn = reduced_.pass(ticks, ask.backdropState, ask.divisor, ask.placeHasPicture);
  return {drawn > 0, drawn};
}

std::optional<std::string> PaceKeeper::presented(const Presented& present, std::string_view scaleLabel,
                                                 bool frameTimesOn) {
  // Stored before the shown check, so the next frameTime subtracts it even for a frame that was
  // not shown.
  imageWait_ = positive(present.imageWait) ? present.imageWait : 0.0;
  if (!present.shown) return std::nullopt;
  stats_.add(time_, present.work, imageWait_ + displayWait_);
  if (!(stats_.hasLast && stats_.last - stats_.first >= kSummaryWindow)) return std::nullopt;
  const FrameSummary summary = stats_.summary(true);
  char text[96];
  if (scaleLabel.empty()) {
    std::snprintf(text, sizeof text, "%.1f fps", summary.fps);
  } else {
    std::snprintf(text, sizeof text, "%.1f fps, drawn at %.*s", summary.fps, static_cast<int>(scaleLabel.size()),
                  scaleLabel.data());
  }
  fpsText_.assign(text);
  // With the switch off the counter is not advanced, so the first line after turning it on comes
  // only on the tenth summary made while it is on.
  if (!frameTimesOn || ++summaries_ % kSummariesALine != 0) return std::nullopt;
  return "frames: " + framesText(summary, kSixtieth);
}

}  // namespace lum::win
