/*
 * Runs the sparrow flock's flights. decide counts only grounded seconds and starts a flight once
 * 25 have passed in a non-zero section; sinceFlight starts at 17, so the first flight can come
 * after 8 s. launch scatters the birds around a start 149 m out and 9.5 m up, drawing each bird's
 * burst, sway, wing rate and delay from the caller's random state in a fixed order. step moves the
 * flight clock and places every bird in closed form from its start. The flight ends once every
 * bird has left the view, and pack writes the birds, their bounding sphere and the drift into the
 * block.
 */
#include "places/vol8/CranberryFlock.h"

#include <algorithm>
#include <cmath>

#include "places/vol8/CranberryMath.h"

namespace lum {
namespace {

using cranberry::draw;

// The drift speeds, in m/s, that the birds approach once b's slope nears 1: 12.7 sideways (signed
// by direction), 3 up, and 5 toward the viewer along z.
constexpr float kDriftSideways = 12.7f;
constexpr float kDriftUp = 3.0f;
constexpr float kDriftToward = -5.0f;
// The slope of the top of the view above an eye 0.8 m over the water.
constexpr float kTopSlope = 0.2611559f;
constexpr float kEyeHeight = 0.8f;

}  // namespace

// span is 0.8 of the view's half-slope at the start depth: viewHalf 0.5 gives ±59.6 m. A start
// within a quarter span of the last one is pushed half a span further on and kept inside. With
// last 10 and x 20, x becomes min(49.8, 59.6) = 49.8.
void CranberryFlock::decide(double dt, std::int32_t section, float viewHalf, std::uint32_t& random) {
  if (aloft) return;
  sinceFlight += dt;
  if (section == 0 || sinceFlight < 25) return;
  sinceFlight = 0;
  const float span = viewHalf * 0.8f * 149.0f;
  float x = span * (2.0f * draw(random) - 1.0f);
  if (flocks > 0 && std::fabs(x - lastStartX) < 0.25f * span) {
    x = x > lastStartX ? std::min(x + 0.5f * span, span) : std::max(x - 0.5f * span, -span);
  }
  launch(x, draw(random) < 0.5f ? 1.0f : -1.0f, random);
}

// place(0) gives every bird a valid position in the same frame, before any step.
void CranberryFlock::launch(float x, float flightDirection, std::uint32_t& random) {
  aloft = true;
  flightTime = 0;
  startX = x;
  startY = 9.5f;
  startZ = 149.0f;
  direction = flightDirection;
  ++flocks;
  lastStartX = x;
  const std::array<float, 3> origin{startX, startY, startZ};
  for (CranberrySparrow& bird : sparrows) {
    bird.start = {startX + 5.0f * (2.0f * draw(random) - 1.0f), startY + 2.5f * (2.0f * draw(random) - 1.0f),
                  startZ + 1.5f * (2.0f * draw(random) - 1.0f)};
    bird.burst = burstOf(bird.start, origin, 4.0f + 4.0f * draw(random));
    bird.sway = 0.8f + 1.4f * draw(random);
    bird.swayPhase = static_cast<float>(cranberry::kTwoPi) * draw(random);
    bird.wingPhase = static_cast<float>(cranberry::kTwoPi) * draw(random);
    bird.wingRate = 3.0f + draw(random);
    bird.delay = 0.35f * draw(random);
  }
  place(0);
}

// With the 2 m lift, an offset of (3, 0, 0) becomes (3, 2, 0), of length 3.606; at speed 6 the
// burst is (4.99, 3.33, 0).
std::array<float, 3> CranberryFlock::burstOf(const std::array<float, 3>& start, const std::array<float, 3>& origin,
                                             float speed) {
  std::array<float, 3> out{start[0] - origin[0], start[1] - origin[1] + 2.0f, start[2] - origin[2]};
  const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  if (length < 0.000001f) return {0, speed, 0};
  return {speed * out[0] / length, speed * out[1] / length, speed * out[2] / length};
}

// a rises from 0 toward 1 with a 0.5 s time constant, so each bird moves at most by its burst
// vector, taken as metres. b starts at 0 with zero slope and tends to tau − 0.8, so the drift
// eases in over about 0.8 s. Each bird's clock starts only after its own delay.
void CranberryFlock::place(double t) {
  for (CranberrySparrow& bird : sparrows) {
    const auto tau = static_cast<float>(std::max(0.0, t - bird.delay));
    const float a = 1.0f - std::exp(-2.0f * tau);
    const float b = tau - 0.8f * (1.0f - std::exp(-tau / 0.8f));
    bird.position[0] = bird.start[0] + a * bird.burst[0] + b * kDriftSideways * direction;
    bird.position[1] = bird.start[1] + a * bird.burst[1] + kDriftUp * b + bird.sway * std::sin(bird.swayPhase + 1.7f * tau);
    bird.position[2] = bird.start[2] + a * bird.burst[2] + kDriftToward * b +
                       0.6f * bird.sway * std::sin(bird.swayPhase + 1.1f * tau);
  }
}

void CranberryFlock::step(double dt, float viewHalf) {
  if (!aloft) return;
  flightTime += dt;
  for (CranberrySparrow& bird : sparrows) {
    bird.wingPhase += static_cast<float>(cranberry::kTwoPi * bird.wingRate * dt);
  }
  place(flightTime);
  const bool allGone = std::all_of(sparrows.begin(), sparrows.end(), [&](const CranberrySparrow& bird) {
    const auto& p = bird.position;
    // A bird is gone when it is wider than 1.05 × viewHalf × its depth to either side, or above
    // the view's top slope seen from the eye.
    return std::fabs(p[0]) > 1.05f * viewHalf * p[2] || (p[1] - kEyeHeight) / p[2] > kTopSlope;
  });
  if (allGone) aloft = false;
}

// Each bird takes four floats, its position and the sine of its wing phase: 96 in all. The 8
// floats after them are the box centre, a radius (half the box diagonal plus 0.5 while aloft,
// otherwise 0), the three drift speeds and a zero.
void CranberryFlock::pack(float* block) const {
  std::array<float, 3> low = sparrows[0].position, high = sparrows[0].position;
  for (const CranberrySparrow& bird : sparrows) {
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], bird.position[k]);
      high[k] = std::max(high[k], bird.position[k]);
    }
    *block++ = bird.position[0];
    *block++ = bird.position[1];
    *block++ = bird.position[2];
    *block++ = std::sin(bird.wingPhase);
  }
  float squared = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    *block++ = 0.5f * (low[k] + high[k]);
    squared += 0.25f * (high[k] - low[k]) * (high[k] - low[k]);
  }
  *block++ = aloft ? std::sqrt(squared) + 0.5f : 0.0f;
  *block++ = direction * kDriftSideways;
  *block++ = kDriftUp;
  *block++ = kDriftToward;
  *block = 0;
}

}  // namespace lum
