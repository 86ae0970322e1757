/*
 * Simulates the figures of a ring troupe on the processor: the ring's place count, each figure's
 * place, its hops and its fade, and the ring centre's drift and turn. step is the only public
 * driver. It runs drift once a frame, reshuffles the ring when an event countdown runs out, then
 * advances each live figure through figureStep, which may start a hop. Every random choice comes
 * from draw, so the order of calls fixes which numbers each choice gets. placePosition and
 * newJitters share the per-slot jitter and radius tables that reshuffle renews.
 */
#include "places/vol1/BatCatTroupe.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kTwoPi = 6.28318530718f;

float smoothstep(float s) { return s * s * (3 - 2 * s); }

// The shorter way from `from` to `to`, in −π to π.
float shorterWay(float from, float to) {
  // fmod keeps the sign of its first argument, so the result lies in −2π to 2π; the two folds
  // bring it to −π to π. From 0.1 to 6.2, 6.1 becomes −0.18.
  float way = std::fmod(to - from, kTwoPi);
  if (way > kTwoPi / 2) way -= kTwoPi;
  if (way < -kTwoPi / 2) way += kTwoPi;
  return way;
}

float wrapTurn(float angle) {
  angle = std::fmod(angle, kTwoPi);
  // Keeps angles in 0 to 2π, so heading stays bounded however many turns it makes.
  return angle < 0 ? angle + kTwoPi : angle;
}

}  // namespace

double BatCatTroupe::hopSeconds(float tempo) {
  // At 120 beats a minute a beat is 0.5 s and a hop 0.275 s; at 60 the 0.55 s is clamped to 0.45.
  const double beat = tempo > 0 ? 60.0 / tempo : 0.5;
  return std::clamp(0.55 * beat, 0.09, 0.45);
}

float BatCatTroupe::draw() {
  random_ ^= random_ >> 12;
  random_ ^= random_ << 25;
  random_ ^= random_ >> 27;
  // The top 24 bits of the scrambled state, scaled by 2^−24, give a value in [0, 1).
  const std::uint64_t output = (random_ * 0x2545F4914F6CDD1Dull) >> 40;
  return static_cast<float>(output) * 0x1p-24f;
}

std::array<float, 2> BatCatTroupe::placePosition(std::size_t k) const {
  const std::size_t slot = k % kFigures;
  // Place k sits at k/sides of a full turn plus the ring's base angle, moved by slot k mod 5's
  // jitter; max keeps a zero place count from dividing by zero.
  const float angle = static_cast<float>(k) * kTwoPi / static_cast<float>(std::max<std::uint64_t>(sides_, 1)) +
                      baseAngle_ + jitter_[slot];
  const float radius = kRingRadius * radiusFactor_[slot];
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

void BatCatTroupe::newJitters() {
  for (std::size_t k = 0; k < kFigures; ++k) {
    // Jitter stays within ±12% of one place's spacing: with 4 places, about ±0.19 rad. Radii range
    // from 0.91 to 1.09 of the ring.
    jitter_[k] = (2 * draw() - 1) * 0.12f * kTwoPi / static_cast<float>(sides_);
    radiusFactor_[k] = 1 + 0.09f * (2 * draw() - 1);
  }
}

void BatCatTroupe::step(double now, double dt, const BatCatEvents& events) {
  // The first step sets up two places and two figures fading in. The place count is set before
  // newJitters, which divides by it.
  if (sides_ == 0) {
    sides_ = 2;
    baseAngle_ = 0;
    newJitters();
    for (std::size_t k = 0; k < 2; ++k) {
      BatCatFigure& figure = figures_[k];
      figure.active = true;
      figure.place = k;
      figure.position = placePosition(k);
      figure.fade = 0;
      figure.fadeGoal = 1;
    }
    countdown_ = 10;
  }
  // Only a normal frame gap moves the troupe and lets events act.
  if (dt > 0 && dt < 1) {
    lastStep_ = now;
    drift(dt);
    const double beat = events.tempo > 0 ? 60.0 / events.tempo : 0.5;
    const bool event = events.onset || events.kick;
    // The countdown counts events; it reshuffles when the count before the decrement is 1 or less,
    // so a countdown of 10 reshuffles on the 10th event.
    if (event && countdown_-- <= 1) reshuffle();
    for (BatCatFigure& figure : figures_) {
      if (figure.active || figure.fade > 0) figureStep(figure, now, beat, dt, event);
    }
    return;
  }
  // A stall, a jump of the clock or a first frame: hops in progress wait out the gap.
  if (lastStep_ > 0 && now > lastStep_) {
    for (BatCatFigure& figure : figures_) {
      // Shifting each hop's start by the gap keeps its progress where it was, so a hop doesn't
      // finish in one jump after a stall.
      if (figure.hopStart >= 0) figure.hopStart += now - lastStep_;
    }
  }
  lastStep_ = now;
  // A gap of exactly 1 s still drifts the centre. Any other odd gap leaves the ring's turn for
  // this frame at zero.
  if (dt == 1) {
    drift(dt);
  } else {
    frameTurn_ = 0;
  }
}

void BatCatTroupe::drift(double dt) {
  goalTimer_ -= dt;
  if (goalTimer_ <= 0) {
    const float angle = kTwoPi * draw();
    const float radius = 0.12f * std::sqrt(draw());
    centreGoal_ = {radius * std::cos(angle), radius * std::sin(angle)};
    goalTimer_ = 4 + 7 * draw();
  }
  // Eases the centre towards its goal frame-rate independently: about 0.75% of the way per 60 fps
  // frame.
  const auto pull = static_cast<float>(1 - std::exp(-0.45 * dt));
  for (std::size_t i = 0; i < 2; ++i) centre_[i] += (centreGoal_[i] - centre_[i]) * pull;
  const auto step = static_cast<float>(dt);
  // The turn rate decays towards zero and gets noise scaled by √dt, so its wander doesn't depend
  // on frame rate. It is held within ±0.9 rad/s.
  turnRate_ = std::clamp(turnRate_ - 0.32f * turnRate_ * step + 0.28f * (2 * draw() - 1) * std::sqrt(step), -0.9f,
                         0.9f);
  frameTurn_ = turnRate_ * step;
  turn_ = std::fmod(turn_ + frameTurn_ + kTwoPi, kTwoPi);
  turnCosine_ = std::cos(turn_);
  turnSine_ = std::sin(turn_);
}

void BatCatTroupe::reshuffle() {
  std::uint64_t sides = sides_;
  while (sides == sides_) sides = 2 + static_cast<std::uint64_t>(4 * draw());
  sides_ = sides;
  baseAngle_ = kTwoPi * draw();
  newJitters();
  std::uint64_t nextPlace = 0;
  // Active figures, including any still fading out, take places 0, 1, … in order and fade in.
  // Those left over once every place is taken fade out.
  for (BatCatFigure& figure : figures_) {
    if (!figure.active) continue;
    if (nextPlace < sides_) {
      figure.place = nextPlace++;
      figure.fadeGoal = 1;
    } else {
      figure.fadeGoal = 0;
    }
  }
  for (BatCatFigure& figure : figures_) {
    // Inactive figures fill the remaining places, each reset and set on its spot with no hop
    // pending.
    if (figure.active || nextPlace >= sides_) continue;
    figure = BatCatFigure{};
    figure.active = true;
    figure.place = nextPlace++;
    figure.position = placePosition(figure.place);
    figure.hopFrom = figure.hopControl = figure.hopTo = figure.position;
    figure.fade = 0;
    figure.fadeGoal = 1;
  }
  // The next reshuffle comes after 10 to 27 events.
  countdown_ = 10 + static_cast<std::int32_t>(18 * draw());
}

void BatCatTroupe::figureStep(BatCatFigure& figure, double now, double beatSeconds, double dt, bool event) {
  // A figure acts on 78% of events. A jump on the spot has chance 0.25·e^−n after n jumps in a row
  // (0.25, then 0.092). Otherwise it hops to another place.
  if (event && draw() >= 0.22f) {
    const float eager = std::exp(-static_cast<float>(figure.hopsInRow));
    std::uint64_t place = figure.place;
    if (0.25f * eager > draw()) {
      ++figure.hopsInRow;
    } else {
      figure.hopsInRow = 0;
      if (sides_ > 1) {
        // An offset of 1 to sides − 1 never lands on the same place: with 3 places, 1 or 2 on.
        place = (place + 1 + static_cast<std::uint64_t>(draw() * static_cast<float>(sides_ - 1))) % sides_;
      }
    }
    hop(figure, now, place, 0.55 * beatSeconds);
  }
  if (figure.hopStart >= 0 && figure.hopSeconds > 0) {
    const double s = (now - figure.hopStart) / figure.hopSeconds;
    if (s >= 1) {
      figure.position = figure.hopTo;
    } else {
      // A quadratic Bézier from hopFrom through hopControl to hopTo, timed by smoothstep so the
      // hop starts and ends slowly.
      const float e = smoothstep(static_cast<float>(std::clamp(s, 0.0, 1.0)));
      for (std::size_t i = 0; i < 2; ++i) {
        figure.position[i] = (1 - e) * (1 - e) * figure.hopFrom[i] + 2 * e * (1 - e) * figure.hopControl[i] +
                             e * e * figure.hopTo[i];
      }
    }
  }
  const auto frames = static_cast<float>(dt * 60);
  // The heading turns away from the ring centre only when both coordinates are clear of zero;
  // otherwise the old heading stays. It closes 12% of the shorter way per 60 fps frame.
  if (std::fabs(figure.position[0]) > 0.00001f && std::fabs(figure.position[1]) > 0.00001f) {
    const float facing = std::atan2(figure.position[1], figure.position[0]);
    if (!figure.hasHeading) {
      figure.heading = facing;
      figure.hasHeading = true;
    } else {
      figure.heading = wrapTurn(figure.heading +
                                shorterWay(figure.heading, facing) * (1 - std::pow(0.88f, frames)));
    }
  }
  // Fade closes 3.5% of its gap per 60 fps frame. A figure fading out is set inactive once below
  // 0.01.
  figure.fade += (figure.fadeGoal - figure.fade) * (1 - std::pow(0.965f, frames));
  if (figure.fadeGoal <= 0 && figure.fade < 0.01f) {
    figure.fade = 0;
    figure.active = false;
  }
}

void BatCatTroupe::hop(BatCatFigure& figure, double now, std::uint64_t place, double seconds) {
  const std::array<float, 2> spot = placePosition(place);
  // The landing spot moves up to ±0.044 on each axis; one hop in eight moves up to ±0.132 more.
  std::array<float, 2> offset{0.044f * (2 * draw() - 1), 0.044f * (2 * draw() - 1)};
  if (draw() < 0.125f) {
    offset[0] += 0.132f * (2 * draw() - 1);
    offset[1] += 0.132f * (2 * draw() - 1);
  }
  figure.hopFrom = figure.position;
  for (std::size_t i = 0; i < 2; ++i) figure.hopTo[i] = std::clamp(spot[i] + offset[i], -1.0f, 1.0f);
  const float bow = 0.35f + 0.4f * draw();
  const float side = draw() < 0.5f ? -1.0f : 1.0f;
  const float dx = figure.hopTo[0] - figure.hopFrom[0];
  const float dy = figure.hopTo[1] - figure.hopFrom[1];
  // (−dy, dx) is as long as the hop, so the control point bulges bow (0.35 to 0.75) hop lengths
  // off the midpoint, to a random side.
  if (std::hypot(dx, dy) > 0.0001f) {
    figure.hopControl = {(figure.hopFrom[0] + figure.hopTo[0]) / 2 - side * bow * dy,
                         (figure.hopFrom[1] + figure.hopTo[1]) / 2 + side * bow * dx};
  } else {
    // A jump on the spot arcs 0.484 straight out or in from the ring centre, or along x when at
    // the centre.
    const float away = std::hypot(figure.hopFrom[0], figure.hopFrom[1]);
    if (away > 0.0001f) {
      figure.hopControl = {figure.hopFrom[0] + side * 0.484f * figure.hopFrom[0] / away,
                           figure.hopFrom[1] + side * 0.484f * figure.hopFrom[1] / away};
    } else {
      figure.hopControl = {figure.hopFrom[0] + side * 0.484f, figure.hopFrom[1]};
    }
  }
  figure.hopStart = now;
  figure.hopSeconds = std::clamp(seconds, 0.09, 0.45);
  figure.place = place;
}

}  // namespace lum
