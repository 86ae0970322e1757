/*
 * Each frame a horse moves by the beats elapsed since its last frame, and on each new whole beat
 * it rerolls its gait targets from a hash of its beat counter and the loudest level heard since
 * the last beat. It then eases toward those targets with time-based smoothing. The pair drives two
 * horses through walking in, waiting, four beats of dancing and leaving. It sets their stop and
 * dance values before stepping them, and pose() folds those values into what the stroke builder
 * reads.
 */
#include "places/vol3/cave/CaveHorses.h"

#include <algorithm>
#include <cmath>

#include "places/vol3/cave/CaveDraws.h"

namespace lum {
namespace {

constexpr double kPi = 3.141592653589793;

double fraction(double value) { return value - std::floor(value); }

void approach(double& value, double target, double k) { value += (target - value) * k; }

}  // namespace

void CaveHorse::start(double atX, double facing, double drawnSize, double pace) {
  *this = CaveHorse{};
  active = true;
  x = atX;
  dir = facing;
  size = drawnSize;
  speed = pace;
}

void CaveHorse::step(const HorseFrame& frame) {
  if (!active) return;
  double b = 0;
  bool newBeat = false;
  // The first step only records the beat, so a new horse does not move on that frame. Later
  // advances are clamped to 0 to 0.5 beats, so a backward or large jump in beats cannot throw the
  // horse far.
  if (lastWholeBeat < 0) {
    lastWholeBeat = std::floor(frame.beats);
  } else {
    b = std::clamp(frame.beats - lastBeats, 0.0, 0.5);
    newBeat = lastWholeBeat < std::floor(frame.beats);
    if (newBeat) lastWholeBeat = std::floor(frame.beats);
  }
  lastBeats = frame.beats;
  loudPeak_ = std::max(loudPeak_, frame.loudRatio);
  if (frame.accentNow) rearPending_ = true;
  if (newBeat) onBeat(frame);
  if (frame.voiced) tiltTarget_ = 0.16 * std::clamp((frame.note - 62) / 12, -1.0, 1.0);
  follow(frame.dt);
  if (rearTime >= 0) {
    rearTime += b;
    // The rear follows a sine arc over one beat, peaking at 1 after half a beat.
    rearLift = rearTime < 1 ? std::sin(kPi * rearTime) : 0;
    if (rearTime >= 1) rearTime = -1;
  }
  // At full gait and stride a horse covers 2·speed units per beat, and a stop of 1 holds it still.
  x += b * 2 * dir * speed * gait_ * stride_ * (1 - stop);
  gaitPhase_ = fraction(gaitPhase_ + 2 * b);
  phase_ = fraction(fraction(frame.beats) + 0.27);
  // The horse deactivates once its body is past the far edge. At size 1.55 that happens when dir·x
  // exceeds halfWidth + 2.2475.
  if (dir * x - 1.45 * size > frame.halfWidth) active = false;
}

void CaveHorse::onBeat(const HorseFrame& frame) {
  const std::uint32_t c = beatCounter++;
  // A loudness peak of 0.6 or less gives a gait of 0.42, rising linearly to 1.0 at a peak of 1.3.
  gaitTarget_ = std::clamp(0.42 + (loudPeak_ - 0.6) * 0.58 / 0.7, 0.42, 1.0);
  // The peak restarts from the current loudness on each beat.
  loudPeak_ = frame.loudRatio;
  strideTarget_ = 1 + 0.22 * (2 * caveHash01(c, kSaltGait) - 1);
  for (std::uint32_t leg = 0; leg < 4; ++leg) {
    legAmpTarget_[leg] = 1 + 0.24 * (2 * caveHash01(c, kSaltGait + 1 + leg) - 1);
    legOffTarget_[leg] = 0.07 * (2 * caveHash01(c, kSaltGait + 5 + leg) - 1);
  }
  if (rearPending_) {
    rearPending_ = false;
    rearTime = 0;
  }
}

void CaveHorse::follow(double dt) {
  if (dt <= 0) return;
  // The smoothing factor depends on dt, so easing is the same at any frame rate. For example, at
  // dt = 1/60, k ≈ 0.13 of the gap per frame.
  const double k = 1 - std::exp(-dt / 0.12);
  approach(gait_, gaitTarget_, k);
  approach(stride_, strideTarget_, k);
  for (int leg = 0; leg < 4; ++leg) {
    approach(legAmp_[leg], legAmpTarget_[leg], k);
    approach(legOff_[leg], legOffTarget_[leg], k);
  }
  approach(tilt_, tiltTarget_, 1 - std::exp(-dt / 0.3));
}

HorsePose CaveHorse::pose() const {
  HorsePose pose;
  pose.x = x;
  pose.size = size;
  pose.dir = dir;
  pose.gait = gait_ * (1 - stop);
  pose.phase = phase_;
  pose.legAmp = legAmp_;
  pose.legOff = legOff_;
  pose.tilt = tilt_ * (1 - stop) - 0.22 * dance;
  pose.rear = rearLift * (1 - stop);
  pose.dance = dance;
  pose.gaitPhase = gaitPhase_;
  return pose;
}

double CaveHorsePair::scaleFor(double halfWidth) {
  // For example, a half-width of 1.95 gives (1.95 − 0.31)/3.1486 ≈ 0.52. Half-widths below about
  // 1.727 fall under 0.45.
  return std::clamp((halfWidth - 0.01 - 0.3) / 3.1486, 0.45, 1.0);
}

bool CaveHorsePair::tooNarrow(double halfWidth) { return (halfWidth - 0.01 - 0.3) / 3.1486 < 0.45; }

void CaveHorsePair::start(std::array<CaveHorse, 2>& horses, double halfWidth) {
  state = State::walkingIn;
  danceBeats = -1;
  level = 0;
  scale = scaleFor(halfWidth);
  const double size = 1.3 * scale;
  // The two horses start beyond opposite edges, facing inward, and walk at a pace equal to the
  // scale.
  horses[0].start(-(1.12 * size + halfWidth), 1, size, scale);
  horses[1].start(1.12 * size + halfWidth, -1, size, scale);
}

void CaveHorsePair::step(std::array<CaveHorse, 2>& horses, const HorseFrame& frame) {
  const CaveHorse& lead = horses[0];
  // The beat advance is read from the lead before the horses step, so it matches the advance they
  // apply this frame.
  const double f = lead.lastWholeBeat >= 0 ? std::clamp(frame.beats - lead.lastBeats, 0.0, 0.5) : 0.0;
  if (state == State::walkingIn) {
    bool bothStopped = true;
    for (CaveHorse& horse : horses) {
      // The two stop marks sit at ±1.95·scale, both shifted 0.3 left. Stop ramps up over the last
      // 1.6 units, capped at 0.94 so the horse keeps creeping until it is within 0.02, where it
      // snaps onto the mark.
      const double mark = -1.95 * scale * horse.dir - 0.3;
      const double d = horse.dir * (mark - horse.x);
      horse.stop = d <= 0 ? 1 : std::clamp(1 - d / 1.6, 0.0, 0.94);
      if (d <= 0.02) {
        horse.x = mark;
        horse.stop = 1;
      }
      bothStopped = bothStopped && horse.stop >= 1;
    }
    if (bothStopped) state = State::waiting;
  }
  // The dance begins at the next whole-beat crossing. The check runs before the steps update
  // lastWholeBeat, so the crossing is still visible here.
  if (state == State::waiting && lead.lastWholeBeat >= 0 && std::floor(frame.beats) > lead.lastWholeBeat) {
    state = State::dancing;
    danceBeats = 0;
  }
  if (state == State::dancing) {
    danceBeats += f;
    // The dance rises over the first beat, holds through beat 3 and falls away by beat 4.
    const double dance = danceBeats < 1 ? caveSmoothstep(danceBeats)
                         : danceBeats <= 3 ? 1.0
                                           : 1 - caveSmoothstep(danceBeats - 3);
    // The level rises over 0.6 beats, then decays over the remaining 3.4.
    level = danceBeats < 0.6 ? caveSmoothstep(danceBeats / 0.6) : 1 - caveSmoothstep((danceBeats - 0.6) / 3.4);
    for (CaveHorse& horse : horses) horse.dance = dance;
    if (danceBeats >= 4) {
      state = State::leaving;
      danceBeats = -1;
      level = 0;
      // Clearing stop lets both horses walk on in the direction they were facing.
      for (CaveHorse& horse : horses) horse.stop = horse.dance = 0;
    }
  }
  // The horses step after the state update, so this frame's stop and dance values apply at once.
  for (CaveHorse& horse : horses) horse.step(frame);
  if (state == State::leaving && !horses[0].active && !horses[1].active) {
    state = State::idle;
    danceBeats = -1;
    scale = 1;
  }
}

}  // namespace lum
