/*
 * Runs a school of goldfish that wander until music plays, then swim home, pose and perform tricks
 * on the beat. step is the per-frame entry point. It smooths the sound level, decides with
 * hysteresis whether music is playing, detects four- and eight-beat lines, may start a dart while
 * it is quiet, ends and starts tricks, then moves each fish. moveFish steers a fish, blends it
 * into its home pose, derives its turn rate, bend and tail beat from the result, and rebuilds its
 * spine, body and fins in that order. The draws shown here come from school and per-fish states
 * seeded from the constructor's seed.
 */
#include "places/vol1/aquarium/GoldfishSchool.h"

#include <algorithm>
#include <cmath>

#include "places/vol1/aquarium/GoldfishBody.h"
#include "places/vol1/aquarium/GoldfishFins.h"
#include "places/vol1/aquarium/GoldfishPose.h"

namespace lum {
namespace {

// The colours are copied into look. trickKind picks the trick family: 0 nod, 1 roll, 2 loop, 3
// circle, 4 spin, and 5 no trick but the pose's rock.
struct FishRow {
  std::array<float, 20> colours;
  float length, tail, hump, speed;
  TankVec home;
  int trickKind;
};

// Each fish's colours (red, green, blue, amount; an unused colour is all zero), size, hump, speed and home.
constexpr FishRow kFishRows[kGoldfishCount] = {
    {{0.9f, 0.2f, 0.015f, 0.55f, 0, 0, 0, 0, 0, 0, 0, 0, 0.95f, 0.3f, 0.03f, 0.55f, 0, 0, 0, 0},
     0.08f, 0.062f, 0.15f, 0.075f, {-0.16f, 0.21f, -0.3f}, 2},
    {{0.8f, 0.78f, 0.74f, 0.6f, 0.75f, 0.06f, 0.02f, 0.5f, 0, 0, 0, 0, 0.85f, 0.8f, 0.75f, 0.35f, 0, 0, 0, 0},
     0.086f, 0.072f, 0.85f, 0.065f, {-0.25f, 0.33f, -0.44f}, 0},
    {{0.52f, 0.6f, 0.72f, 0.15f, 0.85f, 0.28f, 0.03f, 0.35f, 0.015f, 0.015f, 0.02f, 0.25f, 0.66f, 0.7f, 0.76f, 0.4f,
      0, 0, 0, 0},
     0.074f, 0.06f, 0.2f, 0.08f, {-0.085f, 0.31f, -0.44f}, 1},
    {{0.115f, 0.082f, 0.055f, 0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0.105f, 0.08f, 0.06f, 0.8f, 0, 0, 0, 0},
     0.078f, 0.064f, 0.3f, 0.06f, {0, 0.22f, -0.3f}, 5},
    {{0.95f, 0.6f, 0.07f, 0.6f, 0, 0, 0, 0, 0, 0, 0, 0, 0.95f, 0.7f, 0.2f, 0.5f, 0, 0, 0, 0},
     0.07f, 0.054f, 0.1f, 0.085f, {0.085f, 0.31f, -0.44f}, 4},
    {{0.82f, 0.8f, 0.76f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0.88f, 0.86f, 0.82f, 0.3f, 0.85f, 0.08f, 0.02f, 1},
     0.09f, 0.07f, 0.3f, 0.06f, {0.25f, 0.33f, -0.44f}, 3},
    {{0.8f, 0.07f, 0.01f, 0.55f, 0.85f, 0.83f, 0.8f, 0.18f, 0, 0, 0, 0, 0.9f, 0.62f, 0.48f, 0.45f, 0, 0, 0, 0},
     0.088f, 0.078f, 0.9f, 0.065f, {0.16f, 0.21f, -0.3f}, 0},
};

// Keeps every random state non-zero by mapping 0 to 1.
std::uint32_t nonZero(std::uint32_t h) { return h == 0 ? 1u : h; }

// An exponential approach with separate time constants for rising and falling: with dt 1/60 and
// tau 0.3, the value moves about 5.4% of the remaining way.
void follow(float& value, float target, float rise, float fall, float dt) {
  const float tau = value < target ? rise : fall;
  value += (target - value) * (1.0f - std::exp(-dt / tau));
}

// The randomly drawn sign sets the direction of rolls, circles and spins.
void startTrick(Goldfish& fish, int trick, float beatsLong, double beats) {
  fish.trick = trick;
  fish.trickStart = beats;
  fish.trickLength = beatsLong;
  fish.trickSign = tankDraw(fish.random) < 0.5f ? -1.0f : 1.0f;
}

// Nods may start again over a running nod once it is most of the way through.
void startKindTrick(Goldfish& fish, const TankMusic& music, double beats, float loudness, bool four, bool eight) {
  // An onset without a kick, so that rolls and spins do not fire on kicks.
  const bool plainOnset = music.onset && !music.kick;
  switch (fish.trickKind) {
    case 0: {
      // A nod may restart once 60% of the running nod has passed. Only kind 0 reaches here during
      // a trick, because startTricks skips other busy fish.
      const bool nodLate = fish.trick == 1 && (beats - fish.trickStart) >= 0.6 * fish.trickLength;
      if ((fish.trick == 0 || nodLate) && music.kick && music.kickStrength >= 1) startTrick(fish, 1, 0.5f, beats);
      return;
    }
    case 1:
      // Rolls also wait at least one beat after any trick ended.
      if (plainOnset && music.onsetStrength >= 1.2f && beats - fish.lastTrickEnd >= 1) startTrick(fish, 2, 1, beats);
      return;
    case 2:
      if ((music.onset && music.onsetStrength >= 2) || (eight && loudness >= 0.5f)) startTrick(fish, 3, 2, beats);
      return;
    case 3:
      if (four && loudness >= 0.35f) startTrick(fish, 4, 4, beats);
      return;
    case 4:
      // Kind 4 performs trick 5; each kind k here starts trick k + 1.
      if (eight || (plainOnset && music.onsetStrength >= 1.8f)) startTrick(fish, 5, 2, beats);
      return;
    default:
      return;
  }
}

// The wrap of an angle to -pi..pi.
float wrapped(float a) { return std::remainder(a, kTankTwoPi); }

}  // namespace

GoldfishSchool::GoldfishSchool(std::uint32_t seed) : sandSeed_(seed) {
  // Seeds the school's state and each fish's state; each fish mixes its index into its seed.
  random_ = nonZero(seed * 0x9E3779B1u + 0x51ED270Bu);
  for (std::size_t i = 0; i < fish_.size(); ++i) {
    fish_[i].random = nonZero(((seed + 1) * 0x9E3779B9u) ^ ((static_cast<std::uint32_t>(i) + 1) * 0x85EBCA6Bu));
    setUp(fish_[i], i);
  }
}

std::span<const std::uint32_t> GoldfishSchool::bodyIndices() { return goldfishBodyIndices(); }
std::span<const std::uint32_t> GoldfishSchool::finIndices() { return goldfishFinIndices(); }

// The draws happen in a fixed order, so changing their order or number changes every fish for a
// given seed. The rays are built before the spine because they size the fin lists, and the spine
// before the body and fins. The fins are then settled at rest, and the transform is copied so that
// the first frame shows no motion.
void GoldfishSchool::setUp(Goldfish& fish, std::size_t index) {
  const FishRow& row = kFishRows[index];
  fish.length = row.length;
  fish.tailLength = row.tail;
  fish.hump = row.hump;
  fish.cruisingSpeed = 0.6f * row.speed;
  std::copy(row.colours.begin(), row.colours.end(), fish.look.begin());
  fish.look[20] = 97.0f * tankDraw(fish.random);
  fish.look[21] = row.length;
  // For draws from 0 to 1, x starts in -0.8..0.8, y in 0.16..0.36 and z in -0.48..-0.2.
  fish.position.x = 1.6f * tankDraw(fish.random) - 0.8f;
  fish.position.y = 0.2f * tankDraw(fish.random) + 0.16f;
  fish.position.z = 0.28f * tankDraw(fish.random) - 0.48f;
  const float sign = tankDraw(fish.random) < 0.5f ? 1.0f : -1.0f;
  const float tilt = tankDraw(fish.random);
  fish.tailPhase = kTankTwoPi * tankDraw(fish.random);
  fish.home = row.home;
  // The fish faces horizontally towards a point just behind the middle, at z -0.02, then turns
  // 0.95 rad with opposite signs in the two halves of the tank, so the two sides mirror each
  // other.
  const TankVec toMiddle = normalisedOr({-row.home.x, 0, -0.02f - row.home.z}, {0, 0, 1});
  fish.facing = turnedAboutVertical(toMiddle, row.home.x > 0 ? -0.95f : 0.95f);
  fish.flutterPhase = kTankTwoPi * tankDraw(fish.random);
  fish.forward = normalisedOr({sign, 0, (tilt - 0.5f) / 4.0f}, {1, 0, 0});
  fish.up = {0, 1, 0};
  fish.commandedSpeed = fish.measuredSpeed = 0.8f * fish.cruisingSpeed;
  fish.trickKind = row.trickKind;
  fish.kind5Blend = row.trickKind == 5 ? 1.0f : 0.0f;
  newTarget(fish);
  goldfishFinRays(fish);
  goldfishSpine(fish);
  goldfishBody(fish);
  goldfishFins(fish, 0, true);
  goldfishFinVertices(fish);
  fish.transformBefore = fish.transformNow;
}

void GoldfishSchool::hearLoudness(float dt, float samplePeak) {
  // The peak is cleaned before the dt test; with a zero or NaN dt nothing changes.
  const float peak = std::isfinite(samplePeak) ? std::clamp(samplePeak, 0.0f, 1.0f) : 0.0f;
  if (!(dt > 0)) return;
  // Loudness reaches 1 at a peak of 0.6, rising with a 0.3 s time constant and falling with a 1.5
  // s one.
  follow(loudness_, std::min(1.0f, peak / 0.6f), 0.3f, 1.5f, dt);
  follow(smoothedPeak_, peak, 0.3f, 0.5f, dt);
}

void GoldfishSchool::followPlaying(float dt) {
  if (smoothedPeak_ >= 0.002f) {
    soundTime_ += dt;
    silenceTime_ = 0;
  } else if (smoothedPeak_ <= 0.0005f) {
    silenceTime_ += dt;
    soundTime_ = 0;
  }
  if (soundTime_ >= 1.0f) playing_ = true;
  if (silenceTime_ >= 3.0f) playing_ = false;
}

GoldfishSchool::Lines GoldfishSchool::crossLines(double beats) {
  Lines lines;
  if (lastBeatsSet_) {
    // True when a multiple of 4 (or of 8) beats was crossed since the last call: going from 7.9 to
    // 8.05 sets both. The first call sets neither.
    lines.four = std::floor(lastBeats_ / 4) < std::floor(beats / 4);
    lines.eight = std::floor(lastBeats_ / 8) < std::floor(beats / 8);
  }
  lastBeats_ = beats;
  lastBeatsSet_ = true;
  return lines;
}

void GoldfishSchool::dartOnSound(const TankMusic& music) {
  // Darts happen only while music is not playing, on an onset of strength 1 or more, and at most
  // once a second across the school.
  if (playing_ || !music.onset || music.onsetStrength < 1 || sinceDart_ < 1) return;
  Goldfish* chosen = nullptr;
  for (Goldfish& fish : fish_) {
    // An eligible fish is not darting, last darted at least 4 s ago and is not posed at all.
    if (fish.dartTimer >= 0 || fish.sinceDart < 4 || fish.poseBlend > 0) continue;
    if (chosen == nullptr) {
      chosen = &fish;
      continue;
    }
    const bool middle = std::fabs(fish.position.x) < 0.42f, chosenMiddle = std::fabs(chosen->position.x) < 0.42f;
    // Fish near the middle (|x| below 0.42) win over the others. Among equals, the fish that has
    // waited longer since its last dart wins, and ties keep the earlier fish.
    if (middle != chosenMiddle ? middle : fish.sinceDart > chosen->sinceDart) chosen = &fish;
  }
  if (chosen == nullptr) return;
  startDart(*chosen);
  sinceDart_ = 0;
}

void GoldfishSchool::endTricks(double beats) {
  for (Goldfish& fish : fish_)
    if (fish.trick != 0 && beats - fish.trickStart >= fish.trickLength) {
      fish.trick = 0;
      fish.lastTrickEnd = beats;
    }
}

void GoldfishSchool::startTricks(const TankMusic& music, double beats, Lines lines) {
  // A very strong onset, at most once per 16 beats, makes every fully posed idle fish roll
  // together.
  if (music.onset && music.onsetStrength >= 3 && beats - lastChorus_ >= 16) {
    lastChorus_ = beats;
    for (Goldfish& fish : fish_)
      if (fish.trick == 0 && fish.poseBlend >= 1) startTrick(fish, 2, 1, beats);
  }
  for (Goldfish& fish : fish_) {
    // Only fully posed fish of kinds 0 to 4 take part, and a fish mid-trick is skipped unless it
    // is of kind 0.
    if (fish.poseBlend < 1 || fish.trickKind < 0 || fish.trickKind > 4) continue;
    if (fish.trick != 0 && fish.trickKind != 0) continue;
    startKindTrick(fish, music, beats, loudness_, lines.four, lines.eight);
  }
  shuffleTricks(beats);
}

void GoldfishSchool::shuffleTricks(double beats) {
  // Zero means no shuffle is scheduled; the next one falls 8 + floor(8 × draw) beats after the
  // next whole beat.
  if (nextShuffle_ == 0) {
    nextShuffle_ = std::ceil(beats) + 8 + std::floor(8.0f * tankDraw(random_));
    return;
  }
  if (beats < nextShuffle_) return;
  std::array<Goldfish*, 8> posed{};
  int count = 0;
  for (Goldfish& fish : fish_)
    if (count < 8 && fish.poseBlend >= 1 && fish.trick == 0) posed[static_cast<std::size_t>(count++)] = &fish;
  // With fewer than two posed idle fish, it tries again at the next whole beat.
  if (count < 2) {
    nextShuffle_ = std::floor(beats) + 1;
    return;
  }
  const float u1 = tankDraw(random_), u2 = tankDraw(random_);
  const int a = std::min(count - 1, static_cast<int>(std::floor(u1 * static_cast<float>(count))));
  // b is drawn from one slot fewer and moved past a, so the two always differ: with count 5, u1
  // 0.5 and u2 0.6 give a 2 and b 3.
  int b = std::min(count - 2, static_cast<int>(std::floor(u2 * static_cast<float>(count - 1))));
  if (b >= a) ++b;
  // Swapping trick kinds can move kind 5 between fish, and moveFish then eases kind5Blend towards
  // each fish's new goal.
  std::swap(posed[static_cast<std::size_t>(a)]->trickKind, posed[static_cast<std::size_t>(b)]->trickKind);
  nextShuffle_ = std::ceil(beats) + 8 + std::floor(8.0f * tankDraw(random_));
}

void GoldfishSchool::step(float dt, const TankMusic& music, std::span<const TankObstacle> obstacles) {
  // A large, zero, negative or NaN step makes the fins snap to rest instead of simulating.
  const bool settle = !(dt > 0 && dt <= 0.1f);
  dt = heldStep(dt);
  hearLoudness(dt, music.samplePeak);
  followPlaying(dt);
  // A NaN or infinite beat count reuses the last one, which moveFish also reads.
  const double beats = std::isfinite(music.beats) ? music.beats : lastBeats_;
  const Lines lines = crossLines(beats);
  const float tempo = std::isfinite(music.tempo) ? music.tempo : 120.0f;
  // Beats per second stay between 1 and about 3.33.
  const float beatsPerSecond = std::clamp(tempo, 60.0f, 200.0f) / 60.0f;
  sinceDart_ += dt;
  dartOnSound(music);
  endTricks(beats);
  // Clearing the schedule makes shuffleTricks schedule afresh once music resumes.
  if (playing_) startTricks(music, beats, lines);
  else nextShuffle_ = 0;
  for (Goldfish& fish : fish_) moveFish(fish, dt, settle, obstacles, beatsPerSecond);
}

void GoldfishSchool::moveFish(Goldfish& fish, float dt, bool settle, std::span<const TankObstacle> obstacles,
                              float beatsPerSecond) {
  // crossLines set lastBeats_ earlier in this step, so this is the current beat count.
  const double beats = lastBeats_;
  fish.transformBefore = fish.transformNow;
  if (fish.dartTimer >= 0) {
    fish.dartTimer += dt;
    // A dart lasts 0.7 s, and -1 marks that none is running.
    if (fish.dartTimer > 0.7f) fish.dartTimer = -1;
  }
  fish.sinceDart += dt;
  const float kindGoal = fish.trickKind == 5 ? 1.0f : 0.0f;
  // Moves linearly, taking 1.5 s for a full change.
  fish.kind5Blend += std::clamp(kindGoal - fish.kind5Blend, -dt / 1.5f, dt / 1.5f);
  const float cruising = fish.cruisingSpeed;
  // While music plays or the fish is posed, it heads for home at 2.5 times its cruising speed; the
  // speed is restored right after steering.
  if (playing_ || fish.poseBlend > 0) {
    fish.target = fish.home;
    fish.targetTimer = 12;
    fish.cruisingSpeed *= 2.5f;
  }
  const TankVec forwardBefore = fish.forward, positionBefore = fish.position;
  steer(fish, dt, loudness_, obstacles);
  fish.cruisingSpeed = cruising;
  if (playing_) {
    // The pose starts blending in only once the fish is within 0.05 of home, then reaches 1 in 1.5
    // s. When the music stops, it fades over 1.5 s, and newTarget is called when it reaches zero.
    if (fish.poseBlend > 0 || length(fish.position - fish.home) < 0.05f)
      fish.poseBlend = std::min(1.0f, fish.poseBlend + dt / 1.5f);
  } else if (fish.poseBlend > 0) {
    fish.poseBlend = std::max(0.0f, fish.poseBlend - dt / 1.5f);
    if (fish.poseBlend == 0) newTarget(fish);
  }
  const float k = smootherstep(fish.poseBlend);
  if (k > 0) {
    const GoldfishStance now{fish.position, fish.forward, fish.up};
    const GoldfishStance blended = blendedStance(now, goldfishPose(fish, beats), k);
    fish.position = blended.position;
    fish.forward = blended.forward;
    fish.up = blended.up;
    // The floor of 0.018 keeps some speed while the fish is posed.
    fish.commandedSpeed = std::max(0.018f, (1.0f - k) * fish.commandedSpeed);
  }
  if (dt > 0) {
    // The sideways part of the change in forward, divided by dt, is the turn rate, smoothed with a
    // 0.15 s time constant; a vertical forward gives a zero side and therefore no turn.
    const TankVec side = normalisedOr({-forwardBefore.z, 0, forwardBefore.x}, {0, 0, 0});
    const float r = dot(fish.forward - forwardBefore, side);
    fish.turnRate += (r / dt - fish.turnRate) * std::min(1.0f, dt / 0.15f);
    const float moved = length(fish.position - positionBefore) / dt;
    // Speed is measured from the actual movement, including the pose blend; a non-finite result
    // falls back to the commanded speed.
    fish.measuredSpeed = std::isfinite(moved) ? moved : fish.commandedSpeed;
  }
  // Bend is the turn's curvature in body lengths, with speed floored at 0.08; it is clamped to
  // ±0.9 and approached at a rate of 4 per second.
  const float b = std::clamp(fish.length * fish.turnRate / std::max(0.08f, fish.measuredSpeed), -0.9f, 0.9f);
  fish.bend += (b - fish.bend) * std::min(1.0f, 4.0f * dt);
  // Tail beats per second start at 0.7 and grow with speed in body lengths, capped at 5.
  float tailBeats = std::min(5.0f, fish.measuredSpeed / (0.55f * fish.length) + 0.7f);
  if (k > 0) {
    const auto beatPhase = static_cast<float>(kTankTwoPi * (beats - std::floor(beats)));
    tailBeats += (beatsPerSecond - tailBeats) * k;
    // While posed, the rate moves towards the music's beats per second and adds a correction
    // towards the beat's phase: an error of π/2 at k 1 adds one beat per second.
    tailBeats += k * 4.0f * wrapped(beatPhase - fish.tailPhase) / kTankTwoPi;
  }
  // tailBeats is clamped to non-negative values so the phase never runs backwards, and fmod keeps
  // it within one turn.
  fish.tailPhase = std::fmod(fish.tailPhase + kTankTwoPi * std::max(tailBeats, 0.0f) * dt, kTankTwoPi);
  // 13.194689 rad/s is 2.1 cycles per second.
  fish.flutterPhase = std::fmod(fish.flutterPhase + 13.194689f * dt, kTankTwoPi);
  goldfishSpine(fish);
  goldfishBody(fish);
  // On the first frame the fins are settled at rest rather than springing from their setup
  // positions.
  goldfishFins(fish, dt, settle || fish.firstFrame);
  goldfishFinVertices(fish);
  // On the first frame the previous transform is set equal to the current one.
  if (fish.firstFrame) fish.transformBefore = fish.transformNow;
  fish.firstFrame = false;
}

}  // namespace lum
