// A painting's step before each frame is encoded: the eye's swing from the stereo balance, the camera shown, the
// frame step, the lamp groups' weights, what the painted thing shows and the path budget; and which bake is
// traced after the last.
#include <algorithm>
#include <cmath>
#include <span>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "painting/LiveRowValues.h"
#include "painting/PaintingEffect.h"
#include "painting/SettledFilms.h"

namespace lum {

void PaintingEffect::hear(const Hearing& hearing) {
  paused_ = hearing.paused;
  swingEye(hearing);
  chooseCamera(hearing);
  clock_ = hearing.clock;
  if (poll_.refused && firstClock_ < 0) firstClock_ = clock_;
  dt_ = hearing.paused || !std::isfinite(hearing.dt) ? 0.0 : std::clamp(hearing.dt, 0.0, 0.25);
  if (paused_ || bakes_.empty()) return;
  const std::span<const float> bands(hearing.bands, hearing.bands != nullptr ? hearing.bandCount : 0);
  // A moving thing may move once its gatherings have caught up with their groups: until then it is shown still.
  levels_.step(&lampRow_, bands, dt_, {things_[0].caughtUp, things_[1].caughtUp, things_[2].caughtUp}, framing_);
  if (levels_.sail >= 0) levels_.roundTurn = levels_.sail;
  stepLiveRows(liveValues_, liveRows_, {things_[3].caughtUp, things_[4].caughtUp}, hearing, framing_);
  const LiveThingRow* firstRow = liveRows_[0];
  levels_.takeRowValues(lampRow_,
                        {firstRow != nullptr ? &liveValues_.values[0] : nullptr,
                         firstRow != nullptr ? firstRow->valueCount : 0, things_[3].caughtUp},
                        {things_[0].caughtUp, things_[1].caughtUp, things_[2].caughtUp});
  for (PaintingCloth& cloth : cloths_) blowPaintingCloth(cloth, bands, static_cast<float>(dt_), framing_);
  painted_.step(photos_, videos_, dt_);
  const auto traced = static_cast<std::size_t>(std::clamp(currentGroup_, 0, static_cast<int>(bakes_.size()) - 1));
  budget_.step(hearing.gpuSeconds, dt_, groupCount_, bakes_[traced]->progress.seconds);
}

double PaintingEffect::swingDegrees() const {
  return settings_.swingFixed ? settings_.swingDegrees : eyeSwing_.swing;
}

// The heard samples are the sound's one channel mixed down, so the balance of a heard frame is 0 and the eye
// turns only where a setting turns it.
void PaintingEffect::swingEye(const Hearing& hearing) {
  if (!description_.swings || bakes_.empty()) return;
  if (hearing.heard != nullptr) {
    const std::span<const float> samples = hearing.heard->samples;
    eyeSwing_.step(samples, samples, hearing.dt);
  }
  const double degrees = swingDegrees();
  frameBlock_ = swungBlock(blocks_[static_cast<std::size_t>(groupCount_)], degrees);
  // The stop nearest the turn is shown once each of its groups has a picture; the middle stop until then.
  const int nearest = swingStopShown(degrees);
  currentStop_ = stopPictured(nearest) ? nearest : 1;
}

bool PaintingEffect::stopPictured(int stop) const {
  for (int g = 0; g < groupCount_; ++g) {
    if (groupPicture(*bakes_[static_cast<std::size_t>(stop * groupCount_ + g)]) == nullptr) return false;
  }
  return true;
}

// A camera a setting names is the one traced first.
void PaintingEffect::startAtStopShown() {
  if (cameras_.count < 1 || settings_.camera < 1) return;
  cameras_.camera = std::min(settings_.camera, cameras_.count) - 1;
  currentStop_ = cameras_.camera;
  currentGroup_ = nextGroup_ = currentStop_ * groupCount_;
  frameBlock_ = blocks_[bakeOf(0)];
}

void PaintingEffect::chooseCamera(const Hearing& hearing) {
  if (cameras_.count < 1) return;
  const SettleRule limits{settleSeconds_, description_.raysAtMost};
  const auto ready = [this, &limits](int camera) {
    for (int g = 0; g < groupCount_; ++g) {
      if (!bakeSettled(bakes_[static_cast<std::size_t>(camera * groupCount_ + g)]->progress, limits)) return false;
    }
    return true;
  };
  cameras_.step(settings_.camera, hearing.beats, hearing.section, ready);
  currentStop_ = cameras_.camera;
  frameBlock_ = blocks_[bakeOf(0)];
}

// The bake after `traced`: the camera shown first, or the stops around the eye's turn.
int PaintingEffect::bakeAfter(int traced) {
  const auto settledBake = [this](int b) { return settled(static_cast<std::size_t>(b)); };
  const int shown = description_.swings ? swingBetween(swingDegrees()).lower : currentStop_;
  return stepping_.next(traced, shown, shown == 0, settledBake);
}

}  // namespace lum
