/*
 * Runs the raker as a beat-timed state machine. step's first call only records the beat clock.
 * After that, each frame moves by at most 0.25 beats and does nothing on a still clock, apart from
 * taking the boom's values. A raise (sections 1 and 2) outranks a walk asked for in sections 3 and
 * 4, and the walk outranks walkState's stages of raking, turning, walking and settling. Each stage
 * is timed by phaseStart and a beat count from beatsFor, which picks 1, 2, 4 or 8 beats from the
 * tracked beat length. Every move goes through keptOnStretch, and later draws come from his own
 * random word.
 */
#include "places/vol8/CranberryRaker.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/CranberryMath.h"

namespace lum {
namespace {

using cranberry::clamp01;
using cranberry::draw;
using cranberry::smooth;

// The stretch of x, in metres at depth 62, that he works along.
constexpr float kLeftEnd = -24.0f;
constexpr float kRightEnd = -4.0f;

float keptOnStretch(float x) { return std::clamp(x, kLeftEnd, kRightEnd); }

}  // namespace

CranberryRaker::CranberryRaker(std::uint32_t& state) {
  // He starts in [−20, −8), facing either way, with a random stroke side.
  position = -20.0f + 12.0f * draw(state);
  heading = draw(state) >= 0.5f ? cranberry::kPi : 0.0f;
  side = draw(state) < 0.5f;
  random = state;
}

std::int32_t CranberryRaker::beatsFor(float seconds) const {
  return static_cast<std::int32_t>(cranberry::beatsLasting(secondsPerBeat, seconds));
}

// With no boom the gap is 10000, so nearness is 0. The boom's depth bulges up to 1.6 × its reach
// straight ahead: reach 50 and k = 0 give 80, a gap of 18 m.
float CranberryRaker::boomGap() const {
  if (boomReach <= 0) return 10000.0f;
  const float k = (position / kDepth) / std::max(boomHalfWidth, 0.0001f);
  return boomReach * (1.0f + 0.6f * std::max(0.0f, 1.0f - k * k)) - kDepth;
}

float CranberryRaker::boomNearness() const {
  // 1 within 1.3 m of the boom, falling smoothly to 0 at 2.6 m.
  return 1.0f - smooth(clamp01((std::fabs(boomGap()) - 1.3f) / 1.3f));
}

float CranberryRaker::strokeDirection() const {
  // The sign of the heading's cosine, flipped when side is false.
  const float s = std::cos(heading) >= 0 ? 1.0f : -1.0f;
  return side ? s : -s;
}

float CranberryRaker::roomAhead() const {
  return strokeDirection() > 0 ? kRightEnd - position : position - kLeftEnd;
}

// Returns true only from a stroke reaching its half-way point while the boom is not near (below
// 0.3). The boom values are taken even on a still clock, so the figure still reacts to the boom. A
// walk request sets walkAsked, which the stroke honours when it ends.
bool CranberryRaker::step(const RakerInput& input) {
  const double b = input.beats;
  if (!started) {
    started = true;
    lastBeats = b;
    walkState = 0;
    strokeActive = false;
    phaseStart = std::ceil(b);
    progress = 0;
    strokesSinceWalk = 0;
    return false;
  }
  const double beatStep = std::clamp(b - lastBeats, 0.0, 0.25);
  lastBeats = b;
  boomReach = input.boomReach;
  boomHalfWidth = input.boomHalfWidth;
  if (beatStep <= 0) return false;
  cranberry::trackBeat(secondsPerBeat, input.dt, beatStep);
  stir = clamp01(input.stir);
  if (raiseState == 0 && (input.section == 1 || input.section == 2)) {
    beginRaise(b);
    return false;
  }
  if (raiseState != 0) {
    raiseStep(b);
    return false;
  }
  if ((input.section == 3 || input.section == 4) && walkState == 0 && strokesSinceWalk >= 4) {
    walkAsked = true;
    return strokeStep(b) && boomNearness() < 0.3f;
  }
  switch (walkState) {
    case 0:
      return strokeStep(b) && boomNearness() < 0.3f;
    case 1:
      turnStep(b);
      return false;
    case 2:
      walkStep(b);
      return false;
    default:
      settleStep(b);
      return false;
  }
}

// With stir 1 and 10 m of room, the reach is min(10, 0.22) = 0.22, and a far boom leaves the
// length at 0.22. The length shrinks to 0 within 1.3 m of the boom. At 0.5 s per beat a stroke
// lasts beatsFor(0.8) = 2 beats.
void CranberryRaker::startStroke(double b) {
  strokeActive = true;
  phaseStart = b;
  progress = 0;
  beatsPerStroke = beatsFor(0.8f);
  effort = 0.45f + 0.55f * stir;
  from = position;
  const float reach = std::clamp(std::min(roomAhead(), 0.22f * effort), 0.0f, 0.22f);
  length = reach * smooth(clamp01((std::fabs(boomGap()) - 1.3f) / 1.3f));
}

// The first stroke waits for phaseStart, a whole beat. The first half of each stroke leaves his
// position alone, and the second half pulls him by length. n counts strokes before this one, so a
// walk begins after the 8th stroke (n = 7) unless one was asked for sooner. progress carries the
// beat overshoot into the next stage for this frame.
bool CranberryRaker::strokeStep(double b) {
  if (!strokeActive) {
    if (b < phaseStart) return false;
    startStroke(b);
  }
  const double p = (b - phaseStart) / beatsPerStroke;
  const bool crossed = progress < 0.5 && p >= 0.5;
  progress = p;
  if (p >= 0.5) {
    const float pull = smooth(clamp01(2.0f * (static_cast<float>(std::min(1.0, p)) - 0.5f)));
    position = keptOnStretch(from + strokeDirection() * length * pull);
  }
  if (p >= 1) {
    ++strokes;
    const std::int32_t n = strokesSinceWalk++;
    const double over = b - (phaseStart + beatsPerStroke);
    if (n > 6 || walkAsked) {
      beginWalk(b);
      progress = std::max(0.0, over / beatsPerStep);
    } else {
      startStroke(b);
      progress = over / beatsPerStroke;
    }
  }
  return crossed;
}

// He heads for the end with more room, and turns the other way 30% of the time when both ends are
// at least 6 m off. From −20 (4 m left, 16 m right) he goes right, for min(15.5, 6 to 12) m.
void CranberryRaker::beginWalk(double b) {
  strokeActive = false;
  walkAsked = false;
  ++walks;
  const float toRight = kRightEnd - position;
  const float toLeft = position - kLeftEnd;
  float direction = toLeft <= toRight ? 1.0f : -1.0f;
  if (toRight >= 6 && toLeft >= 6 && draw(random) < 0.3f) direction = -direction;
  const float distance = direction > 0 ? toRight : toLeft;
  walkRemaining = std::min(distance - 0.5f, 6.0f + 6.0f * draw(random));
  walkDirection = direction;
  turnFrom = heading;
  turnTo = direction > 0 ? 0.0f : cranberry::kPi;
  walkState = 1;
  phaseStart = b;
  beatsPerStep = beatsFor(0.6f);
  progress = 0;
}

void CranberryRaker::turnStep(double b) {
  const double p = std::max(0.0, (b - phaseStart) / beatsPerStep);
  progress = p;
  // After one turning step he walks. phaseStart moves by whole steps, so the walk stays on the
  // beat grid.
  if (p < 1) return;
  heading = turnTo;
  walkState = 2;
  stepFoot = true;
  phaseStart += beatsPerStep;
  beatsPerStep = beatsFor(0.45f);
  length = std::clamp(walkRemaining, 0.0f, 0.5f);
  from = position;
  progress = 0;
}

void CranberryRaker::walkStep(double b) {
  const double p = clamp01((b - phaseStart) / beatsPerStep);
  progress = p;
  const auto pf = static_cast<float>(p);
  // The move eases in, 0.5 × (smooth(p) + p) of a step of up to 0.5 m, and ends at exactly the
  // step's length when p = 1. The feet alternate each step.
  position = keptOnStretch(from + length * walkDirection * 0.5f * (smooth(pf) + pf));
  if (p < 1) return;
  walkRemaining -= length;
  stepFoot = !stepFoot;
  const double next = phaseStart + beatsPerStep;
  phaseStart = next;
  if (walkRemaining <= 0.001f) {
    walkState = 3;
    beatsPerStep = beatsFor(0.6f);
  } else {
    beatsPerStep = beatsFor(0.45f);
    length = std::min(walkRemaining, 0.5f);
    from = position;
  }
  progress = std::max(0.0, (b - next) / beatsPerStep);
}

// Raking resumes at the next whole beat, on a freshly drawn side and with the stroke count reset.
void CranberryRaker::settleStep(double b) {
  const double p = std::max(0.0, (b - phaseStart) / beatsPerStep);
  progress = p;
  if (p < 1) return;
  side = draw(random) < 0.5f;
  walkState = 0;
  strokeActive = false;
  phaseStart = std::ceil(b);
  progress = 0;
  strokesSinceWalk = 0;
}

// The pose is saved for blending out of. A settling walk ends at once, and a turn completes at
// once, so lowering the rake resumes either raking or walking.
void CranberryRaker::beginRaise(double b) {
  savedPose = pose();
  shake = raised % 2 == 0;
  shakeOffset = 0;
  raiseState = 1;
  raiseStart = b;
  raiseBeats = beatsFor(0.4f);
  raiseProgress = 0;
  ++raised;
  if (walkState == 3) {
    side = draw(random) < 0.5f;
    walkState = 0;
  } else if (walkState == 1) {
    heading = turnTo;
    walkState = 2;
    stepFoot = true;
  }
}

// The held stage lasts at least 4 beats when shaking and 2 otherwise. The shake is one sine cycle
// per beat, 0.32 rad at full, faded in and out over the first and last quarters. Lowering sets the
// next stroke or step to start afresh at the whole beat after the lowering ends. The progress is
// recomputed at the end, so a new stage is correct in its first frame.
void CranberryRaker::raiseStep(double b) {
  raiseProgress = static_cast<float>((b - raiseStart) / raiseBeats);
  shakeOffset = 0;
  if (raiseState == 2 && shake) {
    shakeOffset = static_cast<float>(std::sin(cranberry::kTwoPi * (b - raiseStart))) * 0.32f *
                  smooth(clamp01(4.0f * raiseProgress)) * smooth(clamp01(4.0f * (1.0f - raiseProgress)));
  }
  if (raiseProgress < 1) return;
  if (raiseState == 1) {
    raiseState = 2;
    raiseStart += raiseBeats;
    raiseBeats = std::max(beatsFor(0.8f), shake ? 4 : 2);
  } else if (raiseState == 2) {
    raiseState = 3;
    raiseStart += raiseBeats;
    raiseBeats = beatsFor(0.4f);
    phaseStart = std::ceil(raiseStart + raiseBeats);
    if (walkState == 0) {
      strokeActive = false;
    } else if (walkState == 2) {
      beatsPerStep = beatsFor(0.45f);
      length = std::clamp(walkRemaining, 0.0f, 0.5f);
      from = position;
    }
    progress = 0;
  } else {
    raiseState = 0;
    return;
  }
  raiseProgress = static_cast<float>((b - raiseStart) / raiseBeats);
}

}  // namespace lum
