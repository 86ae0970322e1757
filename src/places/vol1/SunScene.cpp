/*
 * Runs the star simulation: `start` wipes the scene and seeds one xorshift stream, and `step`
 * advances time, the audio followers, the star's spin, the planets, the spots, the visitor and the
 * bursts, then reacts to kicks and onsets. Every random draw comes from `uniform()`, so for a
 * given seed the order of draws fixes the whole scene. Spots and bursts keep their positions in
 * the star's body frame, and `toScene` and `toBody` convert them using `rotation_` and the fixed
 * tilt. `writeUniforms` copies the clocks and levels as floats into fixed byte offsets of the
 * frame's uniform block.
 */
#include "places/vol1/SunScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "os/Random.h"
#include "places/vol1/BurbleFlight.h"
#include "places/vol1/SunGeometry.h"

namespace lum {

using namespace sun;

namespace {

// One sixtieth of a second as the ring history's float clock counts it.
constexpr double kHistoryStep = 0.01666666753590107;
// Scales the life ranges in `kSpotKinds` into seconds; a kind-1 life of 7 becomes about 62.2 s.
constexpr double kDay = 8.88888888888889;
constexpr double kRotationSpeed = 0.03141592653589793;  // one turn in 200 s
// The angle, in radians, by which `limbAxes` turns its two axes within their own plane.
constexpr double kLimbTurn = 0.09;

// Ranges (minimum, maximum) from which `spawnSpot` draws a spot's size in star radii and its life
// before scaling by `kDay`.
struct SpotKind {
  double size[2];
  double life[2];
};
// `spawnSpot` picks these kinds with odds 0.45, 0.40 and 0.15, and only kind 2 is placed behind
// the limb.
constexpr SpotKind kSpotKinds[3] = {
    {{0.015, 0.028}, {0.3, 2.0}}, {{0.035, 0.065}, {7, 14}}, {{0.065, 0.095}, {32, 80}}};

double smoothstep(double s) {
  s = std::clamp(s, 0.0, 1.0);
  return s * s * (3 - 2 * s);
}

// Rounds halves away from zero, so a spot target of 6 × 0.25 = 1.5 becomes 2.
double nearest(double x) { return std::round(x); }

// Moves the follower toward `target` through `followSpring`, with `timeConstant` in seconds.
void follow(SunFollower& follower, double target, double timeConstant, double dt) {
  followSpring(follower.position, follower.velocity, target, timeConstant, dt);
}

// The peak decays with time constant `decay` but jumps to any louder value and never drops below
// `floor`; the floor keeps the divisions in `stepFollowers` away from zero. Example: peak 1 with
// dt 1/60 and decay 12 becomes 0.99861.
void followPeak(SunPeak& peak, double value, double dt) {
  peak.peak = std::max(peak.floor, std::max(peak.peak * std::exp(-dt / peak.decay), value));
}

// Narrows to float and copies the 4 bytes to `offset`, which must leave room inside the block.
void put(FrameUniforms& block, std::size_t offset, double value) {
  const auto word = static_cast<float>(value);
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &word, sizeof word);
}

// The height of a burst's spike, e^(−q t_p)(3p/(3p + q))³ at its peak time t_p.
double spikePeak(double rise, double decay) {
  // Peak time of (1 − e^(−pt))³e^(−qt), where the derivative vanishes and 1 − e^(−p t_p) equals
  // 3p/(3p + q). Example: rise 0.02 and decay 0.2 give p = 50, q = 5, t_p ≈ 0.0687 s and a peak of
  // about 0.643.
  const double p = 1 / rise, q = 1 / decay;
  const double peakTime = std::log((3 * p + q) / q) / p;
  return std::pow(3 * p / (3 * p + q), 3) * std::exp(-q * peakTime);
}

// The limb's two axes seen from `camera`, turned by the star's slight lean out of the orbit plane.
std::array<SunVector, 2> limbAxes(const SunVector& camera) {
  // e1 is square to both the orbit normal and the camera, so it lies along the limb within the
  // orbit plane; e2 completes the pair square to the camera.
  const SunVector e1 = normalize(cross(kOrbitNormal, camera));
  const SunVector e2 = cross(camera, e1);
  return {std::cos(kLimbTurn) * e1 - std::sin(kLimbTurn) * e2, std::sin(kLimbTurn) * e1 + std::cos(kLimbTurn) * e2};
}

}  // namespace

SunVector SunScene::cameraDirection(double time) {
  // One turn every 1200 s of scene time; at time 300, theta is π/2 and the in-plane part points
  // along `kOrbitV`.
  const double theta = std::fmod(kTau * time / 1200, kTau);
  const SunVector lift{-0.016070809501414433, 0.17808215806785113, 0.008947749487927328};
  return 0.9838436927881214 * (std::cos(theta) * kOrbitU + std::sin(theta) * kOrbitV) + lift;
}

// Uses the same formula as `cameraDirection`, so the block receives the camera's current angle.
double SunScene::orbit() const { return std::fmod(kTau * time_ / 1200, kTau); }

// Keeps the low 24 bits of the next xorshift32 value, which gives 0 up to 1 − 2⁻²⁴ and never 1.
double SunScene::uniform() { return static_cast<double>(xorshift32(random_) & 0xFFFFFFu) * 0x1p-24; }

// Spins about the body's Y axis by `rotation_`, then tilts about Z; `toBody` undoes the tilt and
// then the spin, making it the exact inverse.
SunVector SunScene::toScene(const SunVector& p) const {
  const double c = std::cos(rotation_), s = std::sin(rotation_);
  const SunVector turned{p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c};
  return {turned[0] * kTiltCos - turned[1] * kTiltSin, turned[0] * kTiltSin + turned[1] * kTiltCos, turned[2]};
}

SunVector SunScene::toBody(const SunVector& g) const {
  const double a = g[0] * kTiltCos + g[1] * kTiltSin;
  const double y = -g[0] * kTiltSin + g[1] * kTiltCos;
  const double b = g[2];
  const double c = std::cos(rotation_), s = std::sin(rotation_);
  return {a * c - b * s, y, a * s + b * c};
}

// Latitude sways by ±`wobble` with a period of about 125.7 s; longitude runs from body X toward Z,
// matching the `atan2` in `spawnSpot`.
SunVector SunScene::spotBodyPoint(const SunSpot& spot) const {
  const double latitude = spot.latitude + spot.wobble * std::sin(0.05 * time_ + spot.wobblePhase);
  return {std::cos(latitude) * std::cos(spot.longitude), std::sin(latitude),
          std::cos(latitude) * std::sin(spot.longitude)};
}

// Eases 0→1 over `rise`, holds, then eases 1→0 over `decay`; at age rise/2 this gives 0.5 × 1 =
// 0.5.
double SunScene::spotBrightness(const SunSpot& spot) const {
  return smootherstep(spot.age / spot.rise) * (1 - smootherstep((spot.age - spot.rise - spot.hold) / spot.decay));
}

double SunScene::spikeBrightness(const SunBurst& burst) {
  // A zero, negative or NaN parameter fails the test, so the divisions and logarithms below never
  // see it.
  if (!(burst.rise > 0 && burst.decay > 0 && burst.age > 0)) return 0;
  const double p = 1 / burst.rise, q = 1 / burst.decay;
  // Dividing by `spikePeak` makes the highest point exactly 1.
  double brightness = std::pow(1 - std::exp(-p * burst.age), 3) * std::exp(-q * burst.age) /
                      spikePeak(burst.rise, burst.decay);
  // Reaches 0 exactly when `stepBursts` frees the dismissed burst.
  if (burst.dismissedAt >= 0) brightness *= 1 - smootherstep((burst.age - burst.dismissedAt) / 0.4);
  return brightness;
}

void SunScene::start(std::uint32_t seed) {
  *this = SunScene{};
  // Setting the low bit keeps the xorshift state nonzero, because a zero state would stay zero
  // forever.
  random_ = seed | 1;
  // These match the floors `stepFollowers` targets: 0.15 for activity and the base churn rate of
  // 0.12.
  activity_.position = 0.15;
  churnRate_.position = 0.12;
  // Draw order: visitor countdown, three planet phases, then the two spots; reordering changes
  // every seeded scene.
  visitor_.countdown = 150 + 180 * uniform();
  for (double& phase : planets_) phase = kTau * uniform();
  for (int slot = 0; slot < 2; ++slot) {
    spawnSpot(slot);
    // Both opening spots start past their rise at some point in their hold, so the star begins
    // with visible spots.
    spots_[slot].age = spots_[slot].rise + spots_[slot].hold * uniform();
  }
}

void SunScene::step(const SunHeard& heard, double dt) {
  // NaN fails both comparisons too, so it is rejected along with negative and overlong steps.
  if (!(dt > 0 && dt < 1)) return;
  time_ += dt;
  // Followers update first so that `churnRate_` and `activity_` are current for the rest of this
  // step.
  stepFollowers(heard, dt);
  rotation_ = std::fmod(rotation_ + kRotationSpeed * dt, kTau);
  churnClock_ += churnRate_.position * dt;
  for (std::size_t k = 0; k < planets_.size(); ++k) planets_[k] = std::fmod(planets_[k] + kPlanetSpeed[k] * dt, kTau);
  stepSpots(dt);
  stepVisitor(dt);
  stepBursts(dt);
  sinceFlare_ += dt;
  sinceArch_ += dt;
  // Events come last, so a burst launched now starts at age 0 and this dt does not age it.
  hearEvents(heard);
}

void SunScene::stepFollowers(const SunHeard& heard, double dt) {
  followPeak(lowPeak_, heard.low, dt);
  followPeak(middlePeak_, heard.middle, dt);
  followPeak(highPeak_, heard.high, dt);
  // Each band is measured against its own running peak; the exponents lift a middle of 0.5 to 0.66
  // and lower a high of 0.5 to 0.35.
  const double middle = std::pow(std::clamp(heard.middle / middlePeak_.peak, 0.0, 1.0), 0.6);
  const double bass = std::clamp(heard.low / lowPeak_.peak, 0.0, 1.0);
  const double high = std::pow(std::clamp(heard.high / highPeak_.peak, 0.0, 1.0), 1.5);

  const double loudness = (static_cast<double>(heard.low) + heard.middle + heard.high) / 3;
  if (longLoudness_.position < 0.004 && loudness >= 0.004) {
    // The first sound after a silence registers at once rather than over the long follower's minute.
    shortLoudness_ = {loudness, 0};
    longLoudness_ = {loudness, 0};
  }
  follow(shortLoudness_, loudness, 4, dt);
  follow(longLoudness_, loudness, 60, dt);
  // Compares recent loudness with the minute-long average: 0 at a ratio of 0.7 or below, 1 at 1.25
  // or above, and about 0.57 at a ratio of 1.
  const double excitement = longLoudness_.position >= 0.004
                                ? smoothstep((shortLoudness_.position / longLoudness_.position - 0.7) / 0.55)
                                : 0;
  follow(bass_, bass, 0.2, dt);
  follow(treble_, high, 0.08, dt);
  follow(activity_, std::max(excitement, 0.15), 3, dt);
  // Churn runs from 0.12 to 0.42 as the middle band rises; `step` integrates it into
  // `churnClock_`.
  follow(churnRate_, 0.12 + 0.3 * middle, 0.6, dt);
  stepRing(bass, dt);
}

void SunScene::stepRing(double bass, double dt) {
  // Only bass above 0.45 kicks the ring, scaled so that 0.725 gives 0.5 and 1 gives 1; between
  // kicks the impulse decays with a 0.1 s time constant.
  ringImpulse_ = std::max(ringImpulse_ * std::exp(-dt / 0.1), std::max(0.0, (bass - 0.45) / 0.55));
  follow(ring_, ringImpulse_, 0.02, dt);
  historyClock_ += dt;
  // One sample per 1/60 s of accumulated time, so a long dt writes several copies; the leftover
  // clock stays below one step.
  while (historyClock_ >= kHistoryStep) {
    // The index moves before the write, so `historyIndex_` always names the newest sample.
    historyIndex_ = (historyIndex_ + 1) % static_cast<std::int32_t>(kHistory);
    history_[historyIndex_] = static_cast<float>(std::clamp(ring_.position, 0.0, 1.0));
    historyClock_ -= kHistoryStep;
  }
}

void SunScene::stepSpots(double dt) {
  int alive = 0;
  for (SunSpot& spot : spots_) {
    if (!spot.active) continue;
    spot.age += dt;
    if (spot.age >= spot.rise + spot.hold + spot.decay) {
      spot.active = false;
      continue;
    }
    // Differential rotation: spots at higher latitudes lag behind the equator.
    const double s = std::sin(spot.latitude);
    // Both latitude terms are non-negative, so every spot drifts backward more as its latitude
    // rises; at the equator only the ±0.004 sway remains.
    const double drift = -0.12566370614359174 * (0.163 * s * s + 0.121 * s * s * s * s) +
                         0.004 * std::sin(0.07 * time_ + 1.7 * spot.wobblePhase);
    spot.longitude = std::fmod(spot.longitude + dt * drift, kTau);
    ++alive;
  }
  spotCountdown_ -= dt;
  const double activity = std::clamp(activity_.position, 0.0, 1.0);
  // Target count is round(6·activity) + 2: 3 spots at the 0.15 floor and 8 (all slots) at 1. At
  // most one spawn happens, then a 4 to 12 s wait.
  if (alive >= nearest(6 * activity) + 2 || spotCountdown_ > 0) return;
  for (std::size_t slot = 0; slot < kSpots; ++slot) {
    if (spots_[slot].active) continue;
    spawnSpot(static_cast<int>(slot));
    spotCountdown_ = 4 + 8 * uniform();
    return;
  }
}

void SunScene::stepBursts(double dt) {
  const auto age = [dt](SunBurst& burst) {
    if (!burst.active) return;
    burst.age += dt;
    const bool faded = burst.dismissedAt >= 0 && burst.age - burst.dismissedAt >= 0.4;
    // Uses the same 0.4 s as the fade in `spikeBrightness`.
    if (burst.age > burst.life || faded) burst.active = false;
  };
  std::for_each(flares_.begin(), flares_.end(), age);
  std::for_each(arches_.begin(), arches_.end(), age);
}

void SunScene::hearEvents(const SunHeard& heard) {
  if (heard.kick && sinceFlare_ >= 0.2) {
    // Flares are spaced at least 0.2 s apart, and a kick strength of 1.5 or more gives full
    // strength.
    launchFlare(std::clamp(heard.kickStrength / 1.5f, 0.25f, 1.0f));
    sinceFlare_ = 0;
  }
  if (!heard.onset || heard.onsetStrength < 0.8f) return;
  // Counts every strong onset, including those too soon after an arch to launch one.
  ++strongOnsets_;
  if (sinceArch_ < 1) return;
  // At activity 0.15 the limit is 0, so any arch still in view is dismissed first; at activity 1
  // up to three may remain. One dismissal per onset can still leave the count above the limit.
  const double limit = nearest(3 * std::clamp(activity_.position, 0.0, 1.0));
  if (archesInView() > limit) {
    dismissFaintestArch();
    ++archesDismissed_;
  }
  launchArch(std::clamp(heard.onsetStrength / 1.5f, 0.3f, 1.0f), heard.onsetStrength >= 2);
  ++archesLaunched_;
  sinceArch_ = 0;
}

void SunScene::writeUniforms(FrameUniforms& block) const {
  put(block, 2136, rotation_);
  put(block, 2140, churnClock_);
  // The fraction of the way from the newest history sample toward the next, between 0 and 1.
  put(block, 2144, historyClock_ / kHistoryStep);
  put(block, 2148, std::clamp(treble_.position, 0.0, 1.0));
  put(block, 2152, std::clamp(activity_.position, 0.0, 1.0));
  put(block, 2168, orbit());
  put(block, 2172, 0.18);
  for (std::size_t k = 0; k < planets_.size(); ++k) put(block, 2176 + 4 * k, planets_[k]);
  put(block, 2188, 0);
}

int SunScene::spotsAlive() const {
  return static_cast<int>(std::count_if(spots_.begin(), spots_.end(), [](const SunSpot& s) { return s.active; }));
}

int SunScene::flaresAlive() const {
  return static_cast<int>(std::count_if(flares_.begin(), flares_.end(), [](const SunBurst& b) { return b.active; }));
}

int SunScene::archesAlive() const {
  return static_cast<int>(std::count_if(arches_.begin(), arches_.end(), [](const SunBurst& b) { return b.active; }));
}

int SunScene::archesInView() const {
  return static_cast<int>(std::count_if(arches_.begin(), arches_.end(), [](const SunBurst& b) {
    // In view means neither dismissed nor past `inView`, the age after which its brightness is
    // under 0.03.
    return b.active && b.dismissedAt < 0 && b.age < b.inView;
  }));
}

bool SunScene::spotFacesCamera(int index) const {
  // This also covers `flareSpot_` at -1, which means no spot is chosen.
  if (index < 0 || index >= static_cast<int>(kSpots)) return false;
  const SunSpot& spot = spots_[index];
  if (!spot.active || spotBrightness(spot) <= 0.01) return false;
  return dot(toScene(spotBodyPoint(spot)), cameraDirection(time_)) >= 0.5;
}

void SunScene::spawnSpot(int slot) {
  const double pick = uniform();
  // The kind odds come from splitting one draw at 0.45 and 0.85.
  const int kind = pick < 0.45 ? 0 : (pick < 0.85 ? 1 : 2);
  const SpotKind& table = kSpotKinds[kind];
  SunSpot& spot = spots_[slot];
  // Kind 1 with a draw of 0.5: 10.5 × 8.89 ≈ 93.3 s of life, split into a 9.3 s rise, a 65.3 s
  // hold and an 18.7 s decay.
  const double life = (table.life[0] + uniform() * (table.life[1] - table.life[0])) * kDay;
  spot.rise = 0.1 * life;
  spot.decay = 0.2 * life;
  spot.hold = life - spot.rise - spot.decay;
  const bool south = uniform() < 0.5;
  // Latitude magnitude lies between 0.09 and 0.61 radians, in either hemisphere.
  const double latitude = 0.09 + 0.52 * uniform();
  spot.latitude = south ? -latitude : latitude;
  spot.wobble = 0.01 + 0.025 * uniform();
  spot.wobblePhase = kTau * uniform();
  spot.size = static_cast<float>(table.size[0] + uniform() * (table.size[1] - table.size[0]));
  spot.random = static_cast<float>(uniform());
  spot.active = true;
  spot.age = 0;
  if (kind < 2) {
    spot.longitude = kTau * uniform();
    return;
  }
  // The largest spots are born just behind the limb the rotation is bringing into view.
  const SunVector camera = cameraDirection(time_);
  const SunVector limb = limbAxes(camera)[0];
  const double behind = 0.08 + 0.52 * uniform();
  // A point rotated 0.08 to 0.6 radians past the limb axis, away from the camera.
  const SunVector far = -std::cos(behind) * limb - std::sin(behind) * camera;
  const SunVector body = toBody(far);
  // Only longitude is taken from this point; the spot keeps its drawn latitude.
  spot.longitude = std::atan2(body[2], body[0]);
}

int SunScene::chooseFlareSpot() {
  double weight = 0;
  for (int i = 0; i < static_cast<int>(kSpots); ++i) {
    if (spotFacesCamera(i)) weight += spotBrightness(spots_[i]);
  }
  if (!(weight > 0)) return -1;
  // Picks by brightness: with weights 0.2 and 0.6 and a draw of 0.5, the target 0.4 falls past the
  // first spot and lands on the second. If rounding leaves the weight positive, the last facing
  // spot wins.
  weight *= uniform();
  int chosen = -1;
  for (int i = 0; i < static_cast<int>(kSpots); ++i) {
    if (!spotFacesCamera(i)) continue;
    chosen = i;
    weight -= spotBrightness(spots_[i]);
    if (weight <= 0) break;
  }
  return chosen;
}

void SunScene::launchFlare(float strength) {
  std::size_t slot = 0;
  // A free slot if there is one, otherwise the flare with the greatest age is replaced.
  const auto free = std::find_if(flares_.begin(), flares_.end(), [](const SunBurst& b) { return !b.active; });
  if (free != flares_.end()) {
    slot = static_cast<std::size_t>(free - flares_.begin());
  } else {
    for (std::size_t i = 1; i < kFlares; ++i) {
      if (flares_[i].age > flares_[slot].age) slot = i;
    }
  }
  const SunVector camera = cameraDirection(time_);
  // A flare spot is reused for up to 8 flares in a row while it stays bright and facing; otherwise
  // a new one is picked.
  if (!(spotFacesCamera(flareSpot_) && flaresInRow_ < 8)) {
    flareSpot_ = chooseFlareSpot();
    flaresInRow_ = 0;
  }
  if (flareSpot_ >= 0) ++flaresInRow_;

  SunVector direction;
  if (flareSpot_ >= 0) {
    const SunSpot& spot = spots_[flareSpot_];
    const SunVector s = spotBodyPoint(spot);
    const SunVector t1 = firstTangent(s), t2 = cross(s, t1);
    const double angle = kTau * uniform();
    // Offsets the outburst 1.6 to 2.6 spot sizes across the surface, then projects back onto the
    // unit sphere.
    const double reach = (uniform() + 1.6) * spot.size;
    direction = normalize(s + reach * (std::cos(angle) * t1 + std::sin(angle) * t2));
  } else {
    // With no spot, up to 24 random unit points are tried, keeping the first whose dot with the
    // camera is at least 0.5; failing that, the camera direction is used.
    SunVector found = camera;
    for (int attempt = 0; attempt < 24; ++attempt) {
      const double z = 2 * uniform() - 1;
      const double azimuth = kTau * uniform();
      const double ring = std::sqrt(std::max(0.0, 1 - z * z));
      const SunVector point{ring * std::cos(azimuth), ring * std::sin(azimuth), z};
      if (dot(point, camera) >= 0.5) {
        found = point;
        break;
      }
    }
    direction = toBody(found);
  }
  const SunVector t1 = firstTangent(direction), t2 = cross(direction, t1);
  const double turn = kTau * uniform();

  SunBurst& flare = flares_[slot];
  flare = SunBurst{};
  flare.active = true;
  flare.strength = strength;
  flare.rise = 0.02;
  flare.decay = 0.12 + 0.2 * strength;
  // Life lasts until the decay tail, divided by the peak, falls to 0.004; strength 0.4 gives decay
  // 0.2, a peak of 0.643 and a life of about 1.19 s.
  flare.life = flare.decay * -std::log(0.004 * spikePeak(flare.rise, flare.decay));
  flare.direction = narrow(direction);
  flare.second = narrow(std::cos(turn) * t1 + std::sin(turn) * t2);
  flare.size = 0.05f + 0.05f * strength;
  flare.random = static_cast<float>(uniform());
}

void SunScene::launchArch(float strength, bool tall) {
  // `kArches` marks that no free slot was found; with all slots full, the dimmest arch is
  // replaced.
  std::size_t slot = kArches;
  for (std::size_t i = 0; i < kArches && slot == kArches; ++i) {
    if (!arches_[i].active) slot = i;
  }
  if (slot == kArches) {
    slot = 0;
    for (std::size_t i = 1; i < kArches; ++i) {
      if (spikeBrightness(arches_[i]) < spikeBrightness(arches_[slot])) slot = i;
    }
  }
  const SunVector camera = cameraDirection(time_);
  const std::array<SunVector, 2> axes = limbAxes(camera);
  const double around = kTau * uniform();
  const double behind = 0.25 * uniform() - 0.05;
  const double turn = 0.6 * (2 * uniform() - 1);
  // On the limb seen from the camera, from 0.05 radians in front of it to 0.2 behind.
  const SunVector centre =
      normalize(std::cos(behind) * (std::cos(around) * axes[0] + std::sin(around) * axes[1]) -
                std::sin(behind) * camera);
  // `along` follows the limb circle at `centre`, and `base` tilts it by ±0.6 radians about
  // `centre`.
  const SunVector along = normalize(cross(camera, centre));
  const SunVector base = std::cos(turn) * along + std::sin(turn) * cross(centre, along);

  SunBurst& arch = arches_[slot];
  arch = SunBurst{};
  arch.active = true;
  arch.strength = strength;
  arch.rise = 0.25;
  // Tall arches get a fixed decay of 1.4 s; others get 1.6 to 2.8 s as strength rises.
  arch.decay = tall ? 1.4 : 1.6 + 1.2 * strength;
  const double peak = spikePeak(arch.rise, arch.decay);
  arch.life = arch.decay * -std::log(0.004 * peak);
  arch.inView = arch.decay * -std::log(0.03 * peak);
  // Stored in the body frame, so the arch turns with the star.
  arch.direction = narrow(toBody(centre));
  arch.second = narrow(toBody(base));
  arch.size = 0.12f + 0.16f * strength;
  arch.random = static_cast<float>(uniform());
  arch.tall = tall;
  arch.height = static_cast<float>(0.7 + 1.2 * uniform());
  arch.asymmetry = static_cast<float>(0.7 * (2 * uniform() - 1));
  arch.lean = static_cast<float>(0.7 * (2 * uniform() - 1));
}

// Uses the same candidates as `archesInView`; the dimmest gets `dismissedAt` set to its age, which
// starts its 0.4 s fade, and nothing happens when there is no candidate.
void SunScene::dismissFaintestArch() {
  SunBurst* faintest = nullptr;
  for (SunBurst& arch : arches_) {
    if (!arch.active || arch.dismissedAt >= 0 || arch.age >= arch.inView) continue;
    if (!faintest || spikeBrightness(arch) < spikeBrightness(*faintest)) faintest = &arch;
  }
  if (faintest) faintest->dismissedAt = faintest->age;
}

}  // namespace lum
