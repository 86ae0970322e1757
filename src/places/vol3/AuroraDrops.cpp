/*
 * Simulates rain's drops and a wandering focus point on the processor. The constructor seeds the
 * twister, fills the four control points and gives every drop a place, size, pace, part and
 * colour. Each frame, setInput stores the cleaned music. step turns that input into eight part
 * levels, moves the focus along the curve and moves the drops. fill copies the drops into
 * instances, so setInput must come before step and fill.
 */
#include "places/vol3/AuroraDrops.h"

#include <algorithm>
#include <cmath>

#include "places/common/OklabColour.h"

namespace lum {
namespace {

constexpr float kTau = 6.28318530718f;
constexpr float kLargest = 65536.0f;
constexpr float kLightness = 0.74f;

// A non-finite value becomes the quiet value, and anything above 65536 is cut to 65536; negative
// values pass unchanged.
float clean(float value, float quiet) {
  if (!std::isfinite(value)) return quiet;
  return std::min(value, kLargest);
}

float clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Three quarters of the way from the grey of the drop's lightness to the most chromatic colour of its hue, mixed
// in OKLab, so that every drop is soft but still clearly its own colour.
LinearRgb softColour(float hue) {
  const std::array<float, 3> vivid = linearSrgbToOklab(mostChromatic(kLightness, hue));
  const std::array<float, 3> grey = linearSrgbToOklab(oklabToLinearSrgb(kLightness, 0, 0));
  float mix[3];
  for (int i = 0; i < 3; ++i) mix[i] = grey[i] + 0.75f * (vivid[i] - grey[i]);
  return oklabToLinearSrgb(mix[0], mix[1], mix[2]);
}

}  // namespace

// Shifting by 1 lets floor find the period of width 2. For example, c = 1.2 gives 2.2 − 2·1 − 1 =
// −0.8, and c = −1 stays −1.
float wrapCoordinate(float c) { return c + 1.0f - 2.0f * std::floor((c + 1.0f) / 2.0f) - 1.0f; }

AuroraDrops::AuroraDrops(std::uint32_t seed) : twister_(seed) {
  // Four shifts fill every control point, the first ones measured against the zero-initialised
  // points. With t_ at 0, placeFocus then puts the focus on the second point.
  for (int i = 0; i < 4; ++i) newControlPoint();
  placeFocus();
  for (AuroraDrop& drop : drops_) {
    drop.position[0] = 2 * draw() - 1;
    drop.position[1] = 1 - 2 * draw();
    drop.size = 0.5f + draw();
    drop.pace = 0.6f + 0.8f * draw();
    // draw stays below 1, so the truncation already gives 0 to 7, and the min holds that bound.
    drop.part = static_cast<std::uint8_t>(std::min(7.0f, std::trunc(8 * draw())));
    const LinearRgb colour = softColour(kTau * draw());
    drop.color[0] = colour.red;
    drop.color[1] = colour.green;
    drop.color[2] = colour.blue;
  }
}

// A single-precision number in [0, 1) from one output of the twister: its top 24 bits.
float AuroraDrops::draw() { return static_cast<float>(twister_() >> 8) * 0x1p-24f; }

// The points shift down by one and the new last one is drawn again, up to eight draws in all, while it lies
// closer than 0.5 to the one before it, so that the focus keeps travelling.
void AuroraDrops::newControlPoint() {
  for (int i = 0; i < 3; ++i) {
    controls_[i][0] = controls_[i + 1][0];
    controls_[i][1] = controls_[i + 1][1];
  }
  float* last = controls_[3];
  const float* before = controls_[2];
  for (int drawn = 0; drawn < 8; ++drawn) {
    last[0] = 1.6f * draw() - 0.8f;
    last[1] = 1.6f * draw() - 0.8f;
    if (std::hypot(last[0] - before[0], last[1] - before[1]) >= 0.5f) break;
  }
}

void AuroraDrops::placeFocus() {
  // The curve runs between the middle two points: t = 0 gives controls_[1] and t = 1 gives
  // controls_[2]. After step shifts the points, the curve carries on from where it ended.
  const float t = t_, t2 = t * t, t3 = t2 * t;
  for (int c = 0; c < 2; ++c) {
    const float p0 = controls_[0][c], p1 = controls_[1][c], p2 = controls_[2][c], p3 = controls_[3][c];
    focus_[c] = 0.5f * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
  }
}

void AuroraDrops::setInput(const AuroraInput& given) {
  input_ = given;
  input_.level = clean(given.level, 0);
  input_.onsetStrength = clean(given.onsetStrength, 0);
  input_.centroid = clean(given.centroid, 0.5f);
  input_.low = clean(given.low, 0.5f);
  input_.middle = clean(given.middle, 0.5f);
  input_.high = clean(given.high, 0.5f);
  input_.kickStrength = clean(given.kickStrength, 0);
  input_.hatStrength = clean(given.hatStrength, 0);
}

float AuroraDrops::partInput(std::size_t part) const {
  switch (part) {
    case 0: return input_.kick ? 1.0f : 0.0f;
    case 1: return input_.kickStrength;
    case 2: return input_.hatStrength;
    // A detected onset lifts this part to at least 0.6, even when its strength is weak.
    case 3: return input_.onset ? std::max(0.6f, input_.onsetStrength) : input_.onsetStrength;
    case 4: return input_.level;
    case 5: return input_.low;
    case 6: return input_.middle;
    default: return input_.high;
  }
}

float AuroraDrops::loudness() const { return clamp01(input_.level); }

void AuroraDrops::step(float dt) {
  // This also rejects NaN, which fails the comparison.
  if (!(dt > 0)) return;
  const float h = std::min(dt, kLongestStep);
  clock_ += h;
  for (std::size_t part = 0; part < kParts; ++part) {
    const float m = std::max(partInput(part), 0.0f);
    // The level is the input against a slowly decaying peak with a floor of 0.05, capped at 1; for
    // example, input 1 under a peak of 2 gives 0.5. The level jumps up at once and falls with a
    // 0.22 s time constant.
    peaks_[part] = std::max(peaks_[part] * std::exp(-0.35f * h), m);
    const float n = std::min(1.0f, m / std::max(0.05f, peaks_[part]));
    levels_[part] = std::max(levels_[part] * std::exp(-h / 0.22f), n);
  }
  // One segment takes 7.8 s in silence and about 4.2 s at full loudness. Since h is at most 0.05,
  // t_ gains under 0.012 a step, so the loop runs at most once.
  t_ += h * (1 + 0.85f * loudness()) / 7.8f;
  while (t_ >= 1) {
    t_ -= 1;
    newControlPoint();
  }
  placeFocus();
  // At pace 1, drops cover 0.36 units a second in silence and 1.17 at full loudness, along a
  // direction the constructor leaves at its default.
  const float travel = h * (0.4f + 0.9f * loudness()) * 0.9f;
  for (AuroraDrop& drop : drops_) {
    for (int c = 0; c < 2; ++c) drop.position[c] = wrapCoordinate(drop.position[c] + travel * drop.pace * drop.direction[c]);
  }
}

unsigned AuroraDrops::fill(AuroraInstance* out, std::size_t capacity, float aspect) const {
  const float stretch = aspect > 0 ? aspect : 1.0f;
  const float brightness = 0.35f + 0.45f * clamp01(input_.centroid);
  const std::size_t count = std::min(capacity, drops_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const AuroraDrop& drop = drops_[i];
    // A part level of 1 draws a drop 5.4 times its resting size: size 1 gives 0.03 at rest and
    // 0.162 at full level.
    out[i] = {drop.position[0] * stretch, drop.position[1], 0.03f * drop.size * (1 + 4.4f * levels_[drop.part]),
              brightness, drop.color[0], drop.color[1], drop.color[2], 0};
  }
  return static_cast<unsigned>(count);
}

}  // namespace lum
