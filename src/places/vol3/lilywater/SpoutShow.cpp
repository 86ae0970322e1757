/*
 * Advances the fountain show one frame at a time, and fillState then copies that frame's decisions
 * into the shader block, so fillState should follow step. In step, the frame time is clamped and
 * the music's energy is followed. A beat starts a water burst and, once enough beats have passed,
 * changes the shot. The nozzles are aimed, the frame's droplets are counted into a ring of slots,
 * and the camera circles the pond. All of this state lives in the object between frames.
 */
#include "places/vol3/lilywater/SpoutShow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol3/lilywater/SpoutRipples.h"

namespace lum {
namespace {

// Seconds without a beat before the show turns quiet and the camera's orbit slows to half speed.
constexpr double kQuietAfter = 5.0;
constexpr double kTwoPi = 2 * std::numbers::pi;

std::array<float, 3> normalised(std::array<float, 3> v) {
  // The floor keeps a zero vector from dividing by zero; it comes back near zero rather than NaN.
  const float length = std::max(0.0001f, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
  return {v[0] / length, v[1] / length, v[2] / length};
}

std::array<float, 3> cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

}  // namespace

const char* SpoutShow::mode() const {
  if (!haveBeat_) return "waiting for a beat";
  return quiet_ ? "quiet: the pond alone" : "spouting to the beat";
}

void SpoutShow::step(const SpoutHeard& heard, double dropletRate) {
  // A pause or a negative dt gives 0, so time stands still and launch skips its work, because it
  // needs dt_ > 0.
  dt_ = heard.paused ? 0.0 : std::max(heard.dt, 0.0);
  time_ += dt_;
  change_ = {};
  follow(heard);
  // The burst's length in beats: a thirty-second of a beat when the high band passes 0.0125,
  // otherwise a sixteenth.
  note_ = heard.high > 0.0125f ? 0.03125 : 0.0625;
  if (heard.beat) onBeat(heard);
  active_ = aimSpoutNozzles({burstRemaining_, burstLength_, burstTotal_, shot_, bursts_, pondSeed_, drive_,
                             beatsSinceChange_},
                            aimed_);
  launch(dropletRate);
  if (heard.beat) lastBeat_ = time_;
  // quiet_ stays false until a first beat has come, which is when mode() reports waiting.
  quiet_ = haveBeat_ && time_ - lastBeat_ > kQuietAfter;
  orbit_ += quiet_ ? dt_ * 0.5 : dt_;
  circle();
}

void SpoutShow::follow(const SpoutHeard& heard) {
  const float peak = heard.low + heard.mid + heard.high;
  // This is an exponential mean with weight dt/8, capped at 1. At dt = 1/60 each frame moves the
  // mean about 0.2% of the way towards the peak.
  mean_ += float(std::min(1.0, dt_ * 0.125)) * (peak - mean_);
  // A surge needs an onset, a peak 35% above the running mean, and a peak above 0.045.
  surge_ = peak > 1.35f * mean_ && peak > 0.045f && heard.onset;
  surgeSeen_ = surgeSeen_ || surge_;
}

void SpoutShow::onBeat(const SpoutHeard& heard) {
  // Two beats a second is used when neither a rate nor a tempo is known; for example, a tempo of
  // 120 also gives 2.
  double rate = 2;
  if (heard.rate > 0.001) {
    rate = heard.rate;
  } else if (heard.tempo > 1) {
    rate = heard.tempo / 60;
  }
  // For example, a note of 0.0625 at 2 beats a second gives 0.03125 s, clamped into [0.02, 1.2].
  burstLength_ = std::clamp(note_ / rate, 0.02, 1.2);
  // A cascade runs for eight burst lengths, so burstProgress stays at 0 until its last one.
  burstTotal_ = shot_ == std::uint32_t(SpoutShot::cascade) ? burstLength_ * 8 : burstLength_;
  burstRemaining_ = burstTotal_;
  ++bursts_;
  haveBeat_ = true;
  // drive_ runs from 1 up to 1.9: a low band of 1/9 or more adds 0.55, and a kick adds 0.35.
  drive_ = 1 + 0.55f * std::clamp(9 * heard.low, 0.0f, 1.0f) + (heard.kick ? 0.35f : 0.0f);
  ++beatsSinceChange_;
  // A change needs at least 8 beats, and then either a surge seen since the last change or 24
  // beats.
  if (beatsSinceChange_ >= 8 && (beatsSinceChange_ >= 24 || surgeSeen_)) changeShot();
}

void SpoutShow::changeShot() {
  // onSurge is recorded before surgeSeen_ is cleared on the next lines.
  change_ = {true, "", surgeSeen_};
  beatsSinceChange_ = 0;
  surgeSeen_ = false;
  const SpoutShotList list = spoutShotList(mean_);
  change_.list = list.name;
  shot_ = pickSpoutShot(list, shot_, bursts_, pondSeed_);
}

void SpoutShow::launch(double dropletRate) {
  launchFirst_ = cursor_;
  launchCount_ = 0;
  if (dt_ > 0 && burstRemaining_ > 0 && active_.count > 0) {
    const double rate = dropletRate > 0 ? dropletRate : kDefaultRate;
    // For example, dt 1/60, a rate of 12000 and 4 active nozzles give 800 droplets plus the
    // carried fraction.
    const double amount = std::min(dt_, burstRemaining_) * rate * active_.count + carry_;
    launchCount_ = std::uint32_t(std::min(double(kSpoutDroplets), std::floor(amount)));
    // Only the fraction of a droplet is carried: what a full pool had no room for is not launched later.
    carry_ = amount - std::floor(amount);
    burstRemaining_ -= dt_;
    // At the burst's end the fraction is dropped, so every burst starts from whole droplets.
    if (burstRemaining_ <= 0) burstRemaining_ = carry_ = 0;
  }
  launched_ += launchCount_;
  // The cursor wraps around the ring; launchFirst_ keeps the slot where this frame's launches
  // began.
  cursor_ = (cursor_ + launchCount_) % kSpoutDroplets;
}

void SpoutShow::circle() {
  // The angle a turns once every 1/0.0021 orbit seconds, about 476, while b bobs the eye between
  // heights 1.92 and 3.12.
  const double a = orbit_ * 0.0021 * kTwoPi, b = orbit_ * 0.009 * kTwoPi;
  camera_.eye = {float(12 * std::cos(a)), float(1.92 + 0.6 * (1 + std::sin(b))), float(12 * std::sin(a))};
  // The camera looks at the point (0, 1.1, 0) above the pond's centre.
  camera_.forward = normalised({-camera_.eye[0], 1.1f - camera_.eye[1], -camera_.eye[2]});
  // Right is horizontal, perpendicular to forward in the xz plane.
  camera_.right = normalised({-camera_.forward[2], 0, camera_.forward[0]});
  camera_.up = cross(camera_.right, camera_.forward);
}

void SpoutShow::fillState(SpoutState& state) const {
  state.eye = camera_.eye;
  state.right = camera_.right;
  state.up = camera_.up;
  state.forward = camera_.forward;
  state.focal = kSpoutFocal;
  state.time = float(time_);
  state.dt = float(dt_);
  // Progress is 1 before any beat, since burstLength_ is 0 then.
  state.burstProgress = burstLength_ > 0 ? float(std::clamp(1 - burstRemaining_ / burstLength_, 0.0, 1.0)) : 1.0f;
  state.launchFirst = launchFirst_;
  state.launchCount = launchCount_;
  state.frameSeed = (std::uint32_t(std::llround(time_ * 1000)) + pondSeed_) * 0x9E3779B1u + 1u;
  state.nozzleCount = aimed_.nozzleCount;
  state.nozzles = aimed_.nozzles;
  state.gridOrigin = spoutGridOrigin(camera_.eye[0], camera_.eye[2]);
}

}  // namespace lum
