/*
 * Eases a few drawing values toward the melody each frame: a centre note that follows the tune
 * with an eight-second time constant, the newest note's height against it, a colour vector on the
 * circle of fifths, and a presence level that rises linearly and fades exponentially when no
 * usable note arrives.
 */
#include "places/vol4/MelodyFollower.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

constexpr double kCentreSeconds = 8;
constexpr double kColourSeconds = 4;
constexpr double kFadeSeconds = 1.2;
constexpr double kRisePerSecond = 4;

}  // namespace

int pitchClassOf(float note) {
  const long whole = std::lround(note);
  // Adding 12 before the second modulo keeps negative notes in range, e.g. -1 gives (-1 + 12) % 12
  // = 11.
  return static_cast<int>(((whole % 12) + 12) % 12);
}

void MelodyFollower::update(bool voiced, float note, double dt) {
  dt = dt > 0 ? dt : 0;  // a negative or not-a-number step counts as none
  if (!voiced || !std::isfinite(note)) {
    level = static_cast<float>(level * std::exp(-dt / kFadeSeconds));
    return;
  }
  if (!started) {
    started = true;
    centre = note;
  }
  const float apart = centre - note;
  centre = static_cast<float>(note + apart * std::exp(-dt / kCentreSeconds));
  // Twelve semitones above the centre gives 12 / 24 + 0.5 = 1.
  height = static_cast<float>(std::clamp((double(note) - centre) / 24 + 0.5, 0.0, 1.0));
  // Steps along the circle of fifths, so that related keys sit side by side.
  const double angle = ((pitchClassOf(note) * 7) % 12) * 2 * std::numbers::pi / 12;
  const double keep = std::exp(-dt / kColourSeconds);
  colourX = static_cast<float>(std::cos(angle) + (colourX - std::cos(angle)) * keep);
  colourY = static_cast<float>(std::sin(angle) + (colourY - std::sin(angle)) * keep);
  // At 4 a second, silence to full presence takes 0.25 s.
  level = static_cast<float>(std::min(level + kRisePerSecond * dt, 1.0));
}

}  // namespace lum
