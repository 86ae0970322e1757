// The shape sorter's cycle: dropping, bouncing, opening, climbing out, dancing and walking home.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"
#include "places/vol7/ShapeSorterState.h"

namespace lum {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float unitClamp(double x) { return static_cast<float>(std::clamp(x, 0.0, 1.0)); }

// Eases with zero slope at both ends: 0 gives 0, 0.5 gives 0.5, 1 gives 1.
float smoothstep(float u) { return u * u * (3 - 2 * u); }

SorterPoint between(SorterPoint from, SorterPoint to, float t) {
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
}

float distanceSquared(SorterPoint a, SorterPoint b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

}  // namespace

std::uint32_t ShapeSorterState::draw() { return xorshift32(rng_); }

SorterPoint ShapeSorterState::bobPlace(int k) const {
  const SorterFriend& f = friends_[k];
  // Phase advances π/2 per beat, a full bob every 4 beats, offset 0.9 radians per friend so they
  // don't bob together; level_[0] scales it and sectionGlow2_ lifts all four.
  const double bob = 0.035 * level_[0] * std::sin(std::numbers::pi / 2 * beatTotal_ + 0.9 * k);
  return {f.home.x, f.home.y + static_cast<float>(bob) + 0.1f * sectionGlow2_};
}

SorterPoint ShapeSorterState::dancePlace(int k, double time) const {
  // hop = 0.5(1 − cos t) touches zero at even times and peaks at odd ones; w goes once round every
  // 8 time units.
  const auto t = static_cast<float>(std::numbers::pi * time);
  const auto w = static_cast<float>(2 * std::numbers::pi * time / 8);
  const float hop = (0.03f + 0.06f * level_[k]) * 0.5f * (1 - std::cos(t));
  // Formation 0: all four share one ellipse centred at (0, 0.36), a quarter turn apart.
  if (formation_ == 0) {
    constexpr float offsets[4] = {5 * kPi / 4, 3 * kPi / 4, kPi / 4, 7 * kPi / 4};
    const float angle = w + offsets[k];
    return {0.7f * std::cos(angle), 0.36f + 0.265f * std::sin(angle) + hop};
  }
  // Formation 1: a line at fixed x with a wave running along it, each friend a quarter period
  // behind the one before.
  if (formation_ == 1) {
    constexpr float rows[4] = {-0.93f, -0.31f, 0.31f, 0.93f};
    const auto wave = static_cast<float>(std::sin(std::numbers::pi / 2 * time - k * std::numbers::pi / 2));
    return {rows[k] + 0.08f * std::sin(t / 4), 0.36f + 0.5f * hop + 0.12f * (0.5f + 0.5f * level_[k]) * wave};
  }
  // Any other formation: two circles at x = ±0.62, friends 0 and 1 on the left and 2 and 3 on the
  // right, half a turn apart in each.
  constexpr float offsets[4] = {kPi, 0, 3 * kPi / 2, kPi / 2};
  const float centre = k < 2 ? -0.62f : 0.62f;
  const float angle = w + offsets[k];
  return {centre + 0.3f * std::cos(angle), 0.36f + 0.27f * std::sin(angle) + hop};
}

void ShapeSorterState::stepCycle(bool trigger, bool newBeat) {
  switch (phase_) {
    case Dropping:
      stepDropping(trigger);
      break;
    case Bouncing:
      // Acts only on beat boundaries: with bounces_ at 0..3 it kicks the spring, and on the fifth
      // beat (bounces_ 4) the lid starts opening.
      if (!newBeat) break;
      if (bounces_ > 3) {
        phase_ = Opening;
        phaseStart_ = beatTotal_;
      } else {
        springSpeed_ = 6;
        dropPulse_ = 1;
      }
      bounces_ += 1;
      break;
    case Opening:
      openBox();
      break;
    case ClimbingOut:
      climbOut();
      break;
    case Dancing:
      dance();
      break;
    default:
      walkHome();
      break;
  }
}

void ShapeSorterState::stepDropping(bool trigger) {
  if (trigger) {
    // Only the waiting friend with the smallest home x starts hopping; on a tie the earlier friend
    // wins, and the others wait for later triggers.
    SorterFriend* leftmost = nullptr;
    for (SorterFriend& f : friends_) {
      if (f.mode == SorterFriend::Waiting && (!leftmost || f.home.x < leftmost->home.x)) leftmost = &f;
    }
    if (leftmost) {
      leftmost->mode = SorterFriend::Hopping;
      leftmost->start = leftmost->pos;
      leftmost->startTurn = leftmost->turn;
      leftmost->since = beatTotal_;
    }
  }
  int inside = 0;
  for (int k = 0; k < 4; ++k) {
    SorterFriend& f = friends_[k];
    const float hole = holeX(k);
    if (f.mode == SorterFriend::Waiting) {
      f.pos = bobPlace(k);
      f.turn = f.homeTurn;
      f.size = kAboveSize;
    } else if (f.mode == SorterFriend::Hopping) {
      // A hop lasts 6 beats.
      const auto along = static_cast<float>((beatTotal_ - f.since) / 6);
      if (along >= 1) {
        f.mode = SorterFriend::Dropping;
        f.since = beatTotal_;
        f.pos = {hole, kMouthY};
        f.turn = 0;
        f.drop = 0;
        f.size = kHoleSize;
        f.landed = false;
        continue;
      }
      // Half way, a pause for the loop, then the rest.
      float moved = 0.5f;
      // Travel eases 0→0.5 over along 0..0.3 and 0.5→1 over 0.7..1, while loop runs 0→2π over
      // 0.2..0.8, tracing a circle of radius 0.16 that starts and ends at the paused point.
      if (along < 0.3f) moved = 0.5f * smoothstep(along / 0.3f);
      if (along >= 0.7f) moved = 0.5f + 0.5f * smoothstep((along - 0.7f) / 0.3f);
      const float loop = 2 * kPi * smoothstep(unitClamp((along - 0.2) / 0.6));
      // side turns the loop and the full 2π spin toward the hole.
      const float side = hole >= f.start.x ? 1.0f : -1.0f;
      const float u = smoothstep(unitClamp(along));
      f.pos.x = f.start.x + (hole - f.start.x) * moved + side * 0.16f * std::sin(loop);
      f.pos.y = f.start.y + (kMouthY - f.start.y) * moved + 0.16f * (1 - std::cos(loop));
      f.turn = (1 - u) * f.startTurn + u * side * 2 * kPi;
      f.size = kAboveSize - 0.1225f * moved;
    } else if (f.mode == SorterFriend::Dropping) {
      // A drop lasts 2 beats: the fall completes in the first beat, the landing at along 0.5 kicks
      // the spring once, and at along 1 the friend rests at kBottomY.
      const auto along = static_cast<float>((beatTotal_ - f.since) / 2);
      f.drop = along;
      f.pos = {hole, kMouthY - 0.221f * smoothstep(unitClamp(2 * along))};
      if (along >= 0.5f && !f.landed) {
        f.landed = true;
        springSpeed_ = 8;
        dropPulse_ = 1;
      }
      if (along >= 1) {
        f.mode = SorterFriend::Inside;
        f.pos = {hole, kBottomY};
      }
    }
    if (f.mode == SorterFriend::Inside) ++inside;
  }
  // Bouncing starts only once all four are inside.
  if (inside == 4) {
    phase_ = Bouncing;
    bounces_ = 0;
  }
}

void ShapeSorterState::openBox() {
  const double along = (beatTotal_ - phaseStart_) / 2;
  open_ = smoothstep(unitClamp(along));
  if (along < 1) return;
  phase_ = ClimbingOut;
  phaseStart_ = beatTotal_;
  for (int k = 0; k < 4; ++k) {
    SorterFriend& f = friends_[k];
    f.mode = SorterFriend::Out;
    f.start = f.pos = {holeX(k), -0.457f};
    f.size = kHoleSize;
    // Top 24 bits scaled by 2^-24 give 0..1; the result is a tilt in −0.4..0.4.
    const std::uint32_t r = draw() >> 8;
    f.startTurn = f.turn = (static_cast<float>(r) * 0x1.0p-24f - 0.5f) * 0.8f;
  }
}

void ShapeSorterState::climbOut() {
  constexpr SorterPoint targets[4] = {{-0.93f, 0.4f}, {-0.31f, 0.4f}, {0.31f, 0.4f}, {0.93f, 0.4f}};
  // Climbing takes 3 beats, each friend easing to its own slot in a row.
  const double along = (beatTotal_ - phaseStart_) / 3;
  const float d = smoothstep(unitClamp(along));
  for (int k = 0; k < 4; ++k) {
    SorterFriend& f = friends_[k];
    f.pos = between(f.start, targets[k], d);
    f.size = kHoleSize + 0.1225f * d;
  }
  if (along < 1) return;
  phase_ = Dancing;
  phaseStart_ = beatTotal_;
  // Positions at the end of the climb become the starting points the dance blends from.
  for (SorterFriend& f : friends_) {
    f.start = f.pos;
    f.startTurn = f.turn;
  }
}

void ShapeSorterState::dance() {
  const double h = beatTotal_ - phaseStart_;
  const float l = smoothstep(unitClamp(h / 2));
  open_ = 1 - l;
  // Dance time eases in as h²/4 until h = 2, then runs as h − 1; both give 1 with slope 1 there,
  // so the dance speeds up without a jump.
  const double time = h < 2 ? h * h / 4 : h - 1;
  for (int k = 0; k < 4; ++k) {
    SorterFriend& f = friends_[k];
    f.pos = between(f.start, dancePlace(k, time), l);
    const auto turn = static_cast<float>(0.3 * std::sin(std::numbers::pi * time / 4 + k));
    f.turn = (1 - l) * f.startTurn + l * turn;
  }
  // After 8 beats the reached dance time is kept, so walking home continues the dance from there.
  if (h < 8) return;
  open_ = 0;
  phase_ = WalkingHome;
  danceTime_ = static_cast<float>(time);
  phaseStart_ = beatTotal_;
  chooseHomes();
}

void ShapeSorterState::chooseHomes() {
  SorterPoint places[7] = {{-1.02f, 0.18f}, {-0.36f, 0.18f}, {0.36f, 0.18f}, {1.02f, 0.18f},
                           {-0.68f, 0.62f}, {0, 0.62f},      {0.68f, 0.62f}};
  // Shuffles the seven spots; only the first four are then assigned, so the shuffle picks which
  // spots are used.
  for (std::uint32_t last = 6; last >= 1; --last) std::swap(places[last], places[draw() % (last + 1)]);
  int order[4] = {0, 1, 2, 3};
  int best[4] = {0, 1, 2, 3};
  float bestCost = -1;
  // Tries all 24 assignments and keeps the one with the least total squared distance from current
  // positions; the first of equal costs wins.
  do {
    float cost = 0;
    for (int k = 0; k < 4; ++k) cost += distanceSquared(friends_[k].pos, places[order[k]]);
    if (bestCost < 0 || cost < bestCost) {
      bestCost = cost;
      std::copy(order, order + 4, best);
    }
  } while (std::next_permutation(order, order + 4));
  for (int k = 0; k < 4; ++k) {
    SorterFriend& f = friends_[k];
    f.home = places[best[k]];
    const bool positive = (draw() & 1u) != 0;
    // Tilt size in 0.18..0.38, its sign from a separate draw.
    const float size = 0.18f + 0.2f * static_cast<float>(draw() >> 8) * 0x1.0p-24f;
    f.homeTurn = positive ? size : -size;
  }
}

void ShapeSorterState::walkHome() {
  const double c = (beatTotal_ - phaseStart_) / 4;
  const double d = std::min(1.0, c);
  // d − d²/2 slows the dance from 1 time unit per beat to 0 over 4 beats, adding 2 units in all.
  const double time = danceTime_ + 4 * (d - d * d / 2);
  const float h = smoothstep(unitClamp(c));
  for (int k = 0; k < 4; ++k) {
    SorterFriend& f = friends_[k];
    f.pos = between(dancePlace(k, time), bobPlace(k), h);
    const auto dancing = static_cast<float>(0.3 * std::sin(std::numbers::pi * time / 4 + k));
    f.turn = (1 - h) * dancing + h * f.homeTurn;
  }
  if (c < 1) return;
  phase_ = Dropping;
  // Steps ahead by 1 or 2 modulo 3, so the next formation always differs from this one.
  formation_ = (formation_ + 1 + draw() % 2) % 3;
  for (int k = 0; k < 4; ++k) {
    SorterFriend& f = friends_[k];
    f.mode = SorterFriend::Waiting;
    f.pos = bobPlace(k);
    f.turn = f.homeTurn;
    f.size = kAboveSize;
  }
}

}  // namespace lum
