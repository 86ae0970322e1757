/*
 * Turns a frame's wave into a loudness and keeps the wind that loudness drives. Each step lets the
 * smoothed level follow the new level, then moves the active gusts left, then places a new gust on
 * an onset. carpWindAt adds each active gust's bell-shaped bump around its position to the base
 * wind that baseWind derives from the smoothed level.
 */
#include "painting/CarpWind.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kGustSpeed = 1.1f;
// A gust right of this has hardly come into the picture, so a new sound now would pile onto it.
constexpr float kGustStillEntering = 1.5999999f;

}  // namespace

float carpWindAt(float x, float base, const std::array<CarpGust, 4>& gusts) {
  float wind = base;
  for (const CarpGust& g : gusts) {
    if (g.active == 0) continue;
    // The bump's width is 0.45: at 0.45 from a gust's centre its share is strength times e^-1,
    // about 0.37 of its strength.
    const float u = (x - g.position) / 0.45f;
    wind += g.strength * std::exp(-u * u);
  }
  return wind;
}

double carpLevel(std::span<const float> wave) {
  if (wave.empty()) return 0.0;
  double sum = 0.0;
  for (float v : wave) sum += static_cast<double>(v) * v;
  if (!std::isfinite(sum)) return 0.0;
  // Example: a steady wave of 0.2 has a root mean square of 0.2, giving a level of 0.6; any root
  // mean square of about 0.333 or more clamps to 1.
  return std::clamp(std::sqrt(sum / static_cast<double>(wave.size())) * 3.0, 0.0, 1.0);
}

void CarpWind::step(double level, bool onset, double dt) {
  follow(level, dt);
  if (dt > 0) moveGusts(dt);
  if (onset) sendGust(level);
}

float CarpWind::baseWind() const {
  const double level = std::isfinite(smoothedLevel) ? std::clamp(smoothedLevel, 0.0, 1.0) : 0.0;
  return static_cast<float>(0.22 + 0.78 * level);
}

void CarpWind::follow(double level, double dt) {
  if (level >= smoothedLevel) {
    smoothedLevel = level;
  } else if (dt > 0) {
    // A falling level decays toward the new one with a 1.6 second time constant: dropping from 1
    // to 0, it is about 0.37 after 1.6 seconds.
    smoothedLevel = level + (smoothedLevel - level) * std::exp(-dt / 1.6);
  }
}

void CarpWind::moveGusts(double dt) {
  for (CarpGust& g : gusts) {
    if (g.active == 0) continue;
    g.position -= kGustSpeed * static_cast<float>(dt);
    // Resetting to a default gust marks the slot inactive, so sendGust can reuse it.
    if (g.position < kGustLeaves) g = CarpGust{};
  }
}

void CarpWind::sendGust(double level) {
  const bool entering = std::any_of(gusts.begin(), gusts.end(), [](const CarpGust& g) {
    return g.active != 0 && g.position > kGustStillEntering;
  });
  if (entering) {
    ++heldBack;
    return;
  }
  auto slot = std::find_if(gusts.begin(), gusts.end(), [](const CarpGust& g) { return g.active == 0; });
  // With all four slots active, the weakest gust is replaced.
  if (slot == gusts.end()) {
    slot = std::min_element(gusts.begin(), gusts.end(),
                            [](const CarpGust& a, const CarpGust& b) { return a.strength < b.strength; });
  }
  const float loud = static_cast<float>(std::min(level, 1.0));
  *slot = CarpGust{kGustEnters, 0.45f * (0.35f + 0.65f * loud), 1};
  ++gustsSent;
}

}  // namespace lum
