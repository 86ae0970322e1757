/*
 * Runs the Catch game in fixed steps. advance smooths the audio levels that feed left, keeps the
 * beat clock, and runs whole 1/120 s steps; the leftover time carries to the next frame. Each step
 * decays the glows, moves the bass spring and the rotor, moves every gem, resolves each pair of
 * live gems, keeps fallers inside the sides, removes gone gems, turns the step's hits into glows,
 * and drops fallers at new bars. Gems come from newGem then keep, with positions drawn from a
 * xorshift state seeded in the constructor, so a seed fixes the layout. feed's cues act on the
 * next step only, because countHits resets them to -1.
 */
#include "places/vol2/CatchWorld.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "os/Random.h"

namespace lum {
namespace {

// As viewHalfHeight uses them, kEye is the eye's position along z and kTangent scales the distance
// from the eye into a half height.
constexpr float kEye = 7.27375f;
constexpr float kTangent = 0.36397f;
constexpr float kSlant = 1.0641778f;  // 1 / cos 20°
constexpr float kOuter = 1.06f;       // a gem's outer radius over its radius
constexpr float kTurn = 6.2831854820251465f;
// Peaks at or below this count toward silence_.
constexpr float kSilent = 0.004f;

// Turns NaN and infinity into 0, so one bad cue cannot poison the followers and glows.
float finiteOr0(float value) { return std::isfinite(value) ? value : 0.0f; }
float positive(float value) { return std::max(0.0f, finiteOr0(value)); }

// Moves `value` toward `target` by the share a first-order follower of time constant `tau` covers in `dt`.
void follow(float& value, float target, float dt, float tau) { value += (target - value) * (1 - std::exp(-dt / tau)); }

// The beat on which a recoil that starts at `beat` ends: the next whole beat at least half a beat away.
double recoilLength(double beat) {
  // Example: a recoil at beat 3.7 would end at 4, only 0.3 beats away, so it runs to 5 and lasts
  // 1.3 beats. At beat 3.2 it ends at 4 and lasts 0.8 beats.
  double end = std::floor(beat) + 1;
  if (end - beat < 0.5) end += 1;
  return std::max(0.05, end - beat);
}

}  // namespace

// The distance from the eye is held to at least 0.05, so a depth at or past the eye never gives a
// zero or negative height. At kDepth it is 0.36397 × 8.17375 ≈ 2.975.
float CatchWorld::viewHalfHeight(float z) { return kTangent * std::max(0.05f, kEye - z); }

float CatchWorld::boxWidth(float r, float z) const {
  // Uses 88 % of the half width at depth z, less the outer radius widened by sqrt(1 +
  // (kTangent·aspect)²) for the slanted side edge. At 16:9 that factor is about 1.19.
  return 0.88f * aspect_ * viewHalfHeight(z) - kOuter * r * std::sqrt(1 + (kTangent * aspect_) * (kTangent * aspect_));
}

// The top and bottom margin scales the outer radius by kSlant instead.
float CatchWorld::boxHeight(float r, float z) const { return 0.88f * viewHalfHeight(z) - kOuter * kSlant * r; }

// A zero seed is replaced because a xorshift state of 0 stays 0. Three dark gems are made first,
// then three travellers, so they take ids 0 to 5.
CatchWorld::CatchWorld(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {
  gems_.reserve(kMostGems);
  shards_.reserve(kMostShards);
  cells_.resize(kCells);
  for (int lane = 0; lane < 3; ++lane) addDarkGem(lane);
  for (int lane = 0; lane < 3; ++lane) addTraveller(lane);
}

// Takes the low 24 bits of the next state over 2^24, which gives a value in [0, 1) that a float
// holds exactly.
float CatchWorld::draw() { return float(xorshift32(state_) & 0xFFFFFFu) / 16777216.0f; }

float CatchWorld::laneOffset(int lane, float u) const {
  // The lane centres are −2/3, 0 and 2/3 for lanes 0, 1 and 2, moved by up to ±1/12 as u runs from
  // 0 to 1.
  return float(2 * lane + 1) / 3.0f - 1.0f + (2 * u - 1) * 0.25f / 3.0f;
}

// A gem at the fixed depth; the first draw of every add decides nothing.
CatchGem CatchWorld::newGem(CatchGem::Kind kind) {
  draw();
  CatchGem gem;
  gem.kind = kind;
  gem.z = kDepth;
  return gem;
}

// Past 32 gems a gem is not kept: only its draws were taken.
void CatchWorld::keep(CatchGem gem) {
  // The id is given only to a gem that is kept, so ids run without gaps over the kept gems.
  if (gems_.size() >= kMostGems) return;
  gem.id = nextId_++;
  // Spreads the throb phases by id, so neighbouring gems do not pulse together.
  gem.throbPhase = std::fmod(float(gem.id) * 2.39996323f, kTurn);
  // A walker starts with a leg from its own spot to its own spot, so the leg holds it still until
  // walk sets a real one.
  if (gem.walker()) {
    const float at[3] = {gem.x, gem.y, gem.z};
    std::copy(at, at + 3, gem.leg.from);
    std::copy(at, at + 3, gem.leg.to);
  }
  gems_.push_back(gem);
}

void CatchWorld::addDarkGem(int lane) {
  CatchGem gem = newGem(CatchGem::DarkGem);
  const float u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw();
  gem.radius = 0.32f * (0.9f + 0.25f * u1);
  // Dark gems stand at 0.8 of their lane's offset and sit on the box floor.
  gem.x = boxWidth(gem.radius, kDepth) * laneOffset(lane, u2) * 0.8f;
  gem.y = -boxHeight(gem.radius, kDepth);
  gem.spinRate = -(0.97f + 0.2f * u3);
  gem.spinAngle = kTurn * u4;
  gem.gait = CatchGem::Pause;
  gem.throbRate = 2.6f;
  keep(gem);
}

void CatchWorld::addTraveller(int lane) {
  CatchGem gem = newGem(CatchGem::Traveller);
  const float u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw(), u5 = draw();
  gem.radius = 0.26f * (0.85f + 0.3f * u1);
  gem.x = boxWidth(gem.radius, kDepth) * laneOffset(lane, u2);
  // Travellers start within 45 % of the box's half height, above or below the middle.
  gem.y = boxHeight(gem.radius, kDepth) * 0.45f * (2 * u3 - 1);
  gem.spinRate = 0.22f + 0.3f * u4;
  gem.spinAngle = kTurn * u5;
  gem.gait = CatchGem::Creep;
  keep(gem);
}

void CatchWorld::addFaller(float lift) {
  CatchGem gem = newGem(CatchGem::Faller);
  const float u1 = draw(), u2 = draw(), u3 = draw(), u4 = draw(), u5 = draw();
  gem.radius = 0.2f * (0.85f + 0.3f * u1);
  gem.x = boxWidth(gem.radius, kDepth) * (2 * u2 - 1);
  // Half height plus the slanted outer radius puts the faller just above the view. dropAtBars
  // passes lifts of 0, 2.5 and 5 radii, so fallers dropped in the same bar come in one above
  // another.
  gem.y = viewHalfHeight(kDepth) + kOuter * kSlant * gem.radius + gem.radius * std::max(0.0f, lift);
  gem.vy = -(0.1f + 0.1f * u3);
  gem.mass = 0.22f;
  gem.spinRate = 0.52f * (0.9f + 0.4f * u4);
  gem.spinAngle = kTurn * u5;
  keep(gem);
}

void CatchWorld::setAspect(float aspect) {
  // An aspect that is not finite or lies outside (0.05, 20) is ignored, and the previous one
  // stays.
  if (std::isfinite(aspect) && aspect > 0.05f && aspect < 20) aspect_ = aspect;
}

void CatchWorld::feed(const CatchHeard& heard) {
  // Cues are kept as the largest seen since the last step, starting from -1. A kick also counts as
  // a hit, and any cue raises its value to at least 0, which countHits reads as "heard".
  if (heard.kick) kick_ = std::max(kick_, positive(heard.kickStrength));
  if (heard.onset || heard.kick) hit_ = std::max({hit_, positive(heard.onsetStrength), positive(heard.kickStrength)});
  if (heard.hat) hat_ = std::max(hat_, positive(heard.hatStrength));
  // The continuous levels are simply replaced by each call; only peak may be negative.
  peak_ = finiteOr0(heard.peak);
  rms_ = positive(heard.rms);
  low_ = positive(heard.low);
  mid_ = positive(heard.mid);
  high_ = positive(heard.high);
}

void CatchWorld::resetLoudest() {
  // Restarts the loudness reference and the band peaks from the present smoothed levels.
  loudest_ = loudness_;
  std::copy(fast_, fast_ + 3, peakBand_);
}

void CatchWorld::advance(float dt, double beats, double rate) {
  // A zero, negative or NaN dt changes nothing.
  if (!(dt > 0)) return;
  const float d = std::min(dt, 0.25f);
  silence_ = peak_ > kSilent ? 0.0f : silence_ + d;
  follow(loudness_, rms_, d, 1.5f);
  // The loudest level fades with a 120 s time constant but never below the present loudness, so
  // share and dB-under compare against a recent top.
  loudest_ = std::max(loudest_ * std::exp(-d / 120.0f), loudness_);
  const float bands[3] = {low_, mid_, high_};
  for (int b = 0; b < 3; ++b) {
    follow(fast_[b], bands[b], d, 0.06f);
    follow(slow_[b], bands[b], d, 1.2f);
    peakBand_[b] = std::max(peakBand_[b] * std::exp(-d / 120.0f), fast_[b]);
  }
  // A rate outside (0.5, 6) is ignored and the previous one kept.
  if (std::isfinite(rate) && rate > 0.5 && rate < 6) rate_ = rate;
  if (!std::isfinite(beats)) beats = lastBeat_;
  if (!beatClockStarted_) {
    lastBeat_ = beats;
    beatClockStarted_ = true;
  } else if (lastBeat_ > beats) {
    const double back = beats - lastBeat_;
    for (CatchGem& gem : gems_) {
      gem.leg.start += back;
      gem.pauseWindow[0] += back;
      gem.pauseWindow[1] += back;
    }
    bar_ = std::floor(beats / 4);
    lastBeat_ = beats;
  }
  stepTime_ += d;
  // Example: 0.02 s stored gives n = 2, and 0.00333 s carries over. With n = 0 no step runs this
  // frame.
  const int n = int(std::floor(stepTime_ / kStep));
  // Each step gets a beat interpolated from the last one, and the final step lands exactly on
  // beats.
  for (int i = 1; i <= n; ++i) step(kStep, lastBeat_ + (beats - lastBeat_) * i / n);
  // The floor at 0 absorbs float rounding in the subtraction.
  stepTime_ = std::max(0.0f, stepTime_ - float(n) * kStep);
  lastBeat_ = beats;
  // Contacts are traced once per frame with the clamped frame time, not once per step.
  traceContacts(d);
}

void CatchWorld::step(float dt, double beat) {
  worldTime_ += dt;
  ++steps_;
  decay(dt);
  spring(dt);
  // A second of silence forces the rotor slow, whatever the bar count says.
  if (silence_ >= 1 && rotorFast_) {
    rotorFast_ = false;
    if (trace_) logErr("CATCH ROTOR slow at %.1f s: silence\n", worldTime_);
  }
  if (trace_) traceLoudness(dt);
  turnRotor(dt);
  for (CatchGem& gem : gems_) moveGem(gem, dt, beat);
  if (gems_.size() >= 2) {
    // The recoil length is computed once per step and shared by every pair.
    const double length = recoilLength(beat);
    for (std::size_t i = 0; i < gems_.size(); ++i)
      for (std::size_t j = i + 1; j < gems_.size(); ++j)
        if (!gems_[i].gone && !gems_[j].gone) resolve(i, j, beat, length);
  }
  holdFallersInside();
  removeGone();
  countHits();
  dropAtBars(beat);
  moveShards(dt);
}

void CatchWorld::decay(float dt) {
  flash_ *= std::exp(-dt / 0.12f);
  hitGlow_ *= std::exp(-2 * dt);
  hatGlow_ *= std::exp(-dt / 0.4f);
  // The followers trail the glows with a 0.05 s time constant.
  const float k = 1 - std::exp(-dt / 0.05f);
  hitGlowFollower_ += k * (hitGlow_ - hitGlowFollower_);
  hatGlowFollower_ += k * (hatGlow_ - hatGlowFollower_);
}

// A critically damped spring following how far the bass stands above its own recent top.
void CatchWorld::spring(float dt) {
  // The floor of 0.015 keeps the divisor in the next line above zero.
  bassTop_ = std::max({low_, 0.015f, bassTop_ * std::exp(-dt * 0.6931472f / 6)});
  // Maps low/bassTop from 0.45..1 onto 0..1, and the next line eases it. Example: s = 0.5 gives
  // 0.125 × (10 − 7.5 + 1.5) = 0.5.
  const float s = std::clamp((low_ / bassTop_ - 0.45f) / 0.55f, 0.0f, 1.0f);
  const float target = s * s * s * (10 - 15 * s + 6 * s * s);
  // A stiffness of 324 with damping 36 (18² and 2·18) gives critical damping. Speed is updated
  // first and position then uses the new speed.
  bassSpeed_ += dt * (324 * (target - bassSwell_) - 36 * bassSpeed_);
  bassSwell_ += dt * bassSpeed_;
}

void CatchWorld::turnRotor(float dt) {
  const float target = rotorFast_ ? 5.5f : 0.75f;
  // The rotor speeds up with a 0.35 s time constant and slows with 1 s.
  const float tau = rotorSpeed_ < target ? 0.35f : 1.0f;
  follow(rotorSpeed_, target, dt, tau);
}

void CatchWorld::moveGem(CatchGem& gem, float dt, double beat) {
  // Only fallers have their spin scaled by the rotor speed.
  gem.spinAngle += dt * gem.spinRate * (gem.kind == CatchGem::Faller ? rotorSpeed_ : 1.0f);
  if (gem.kind == CatchGem::Faller) {
    // Gravity of 0.55 a second, then a drag of the same rate on all three axes.
    gem.vy -= 0.55f * dt;
    const float g = std::exp(-0.55f * dt);
    gem.vx *= g;
    gem.vy *= g;
    gem.vz *= g;
    gem.x += dt * gem.vx;
    gem.y += dt * gem.vy;
    gem.z += dt * gem.vz;
    // Fallers are pinned to kDepth, and any depth velocity is reversed at 0.4.
    if (gem.z != kDepth) {
      gem.z = kDepth;
      gem.vz = -0.4f * gem.vz;
    }
    return;
  }
  walk(gem, beat, dt);
  // Walkers lean toward their velocity, clamped, and only when the velocity is finite.
  if (std::isfinite(gem.vx) && std::isfinite(gem.vy)) {
    const float k = 1 - std::exp(-dt / 0.12f);
    gem.tiltX += (std::clamp(0.06f * gem.vx, -0.21f, 0.21f) - gem.tiltX) * k;
    gem.tiltY += (std::clamp(-0.03f * gem.vy, -0.105f, 0.105f) - gem.tiltY) * k;
  }
}

void CatchWorld::holdFallersInside() {
  const float reach = std::sqrt(1 + (kTangent * aspect_) * (kTangent * aspect_));
  for (CatchGem& gem : gems_) {
    if (gem.kind != CatchGem::Faller || gem.gone) continue;
    // Uses the full half width with no 0.88 margin, so fallers can reach the view's edge. Held at
    // 0 or more.
    const float w = std::max(0.0f, aspect_ * viewHalfHeight(gem.z) - kOuter * gem.radius * reach);
    if (gem.x > w) {
      gem.x = w;
      // Fallers bounce off a side wall at a quarter of their speed, and only when moving outward.
      if (gem.vx > 0) gem.vx *= -0.25f;
    } else if (gem.x < -w) {
      gem.x = -w;
      if (gem.vx < 0) gem.vx *= -0.25f;
    }
  }
}

void CatchWorld::removeGone() {
  const float reach = std::sqrt(1 + (kTangent * aspect_) * (kTangent * aspect_));
  for (std::size_t i = 0; i < gems_.size();) {
    const CatchGem& gem = gems_[i];
    const float h = viewHalfHeight(gem.z);
    // A faller leaves once it is wholly below the bottom of the view or wholly past a side.
    const bool out = gem.kind == CatchGem::Faller && (gem.y < -(kSlant * kOuter * gem.radius) - h ||
                                                      std::fabs(gem.x) > aspect_ * h + kOuter * gem.radius * reach);
    if (gem.gone || out) {
      // Swap-and-pop removal does not keep the order of gems_. i is not advanced, so the gem moved
      // in gets checked too.
      gems_[i] = gems_.back();
      gems_.pop_back();
    } else {
      ++i;
    }
  }
}

void CatchWorld::countHits() {
  // h is half the hit strength, with a floor of 0.25 for the flash and 0.35 for the glow. Example:
  // a strength of 1 gives 0.5 to both.
  if (hit_ >= 0) {
    const float h = 0.5f * hit_;
    flash_ = std::max(flash_, std::clamp(h, 0.25f, 1.0f));
    hitGlow_ = std::max(hitGlow_, std::clamp(h, 0.35f, 1.0f));
    ++hits_;
    barHit_ = true;
  }
  // barKick_ keeps the bar's strongest kick for dropAtBars.
  if (kick_ >= 0) barKick_ = std::max(barKick_, kick_);
  if (hat_ >= 0) hatGlow_ = std::max(hatGlow_, std::clamp(0.5f * hat_, 0.35f, 1.0f));
  // Cues are consumed here, so the later steps of the same frame see no hit.
  kick_ = hit_ = hat_ = -1;
}

// At each new bar of four beats while music plays: the rotor turns over every eighth bar, and one to three
// fallers drop after the bar's strongest kick, fewer when the music is quieter than its loudest.
void CatchWorld::dropAtBars(double beat) {
  const double c = std::floor(beat / 4);
  if (c == bar_) return;
  // The first bar change after construction only sets counting_, and nothing drops then. Nothing
  // happens either while silent for a second or more.
  if (counting_ && silence_ < 1) {
    // The rotor toggles at bars 0, 8, 16 and so on.
    if (std::fmod(c, 8.0) == 0) {
      rotorFast_ = !rotorFast_;
      if (trace_) logErr("CATCH ROTOR %s at %.1f s, bar %.0f\n", rotorFast_ ? "fast" : "slow", worldTime_, c);
    }
    int n = 0;
    if (barKick_ >= 0) {
      // Example: a bar kick of 1.5 drops 2 fallers and 2.5 drops 3. With no kick but an onset, 1
      // drops.
      n = 1 + (barKick_ >= 1.2f ? 1 : 0) + (barKick_ >= 2.4f ? 1 : 0);
    } else if (barHit_) {
      n = 1;
    }
    const float share =
        loudest_ <= 0 ? 0.0f : std::clamp(1 + 20 * std::log10(std::max(1e-6f, loudness_) / loudest_) / 9, 0.0f, 1.0f);
    // The cap runs from 2 to 6 fallers on screen. Example: a share of 0.33 gives round(1.33) + 2 =
    // 3.
    const int cap = int(std::round(4 * share)) + 2;
    const int held = int(
        std::count_if(gems_.begin(), gems_.end(), [](const CatchGem& gem) { return gem.kind == CatchGem::Faller; }));
    // Drops stop once the fallers held plus the new ones reach the cap. Example: 2 held with a cap
    // of 3 and n = 3 drops only the first.
    for (int i = 1; i <= n && held + i - 1 < cap; ++i) addFaller(2.5f * float(i - 1));
  }
  // bar_ is recorded even in silence, so a bar that passed quietly does not drop fallers later.
  bar_ = c;
  counting_ = true;
  barKick_ = -1;
  barHit_ = false;
}

}  // namespace lum
