/*
 * Turns sound onsets into coloured drops placed ahead of the camera, keeps up to 64 of them per
 * audio stream, and from their expanding rings works out how finely each water patch is
 * tessellated. step ages out or resets the drop list and may add one drop made by dropFor.
 * factorAt sums every live drop's ring at a point into a curvature and turns it into a factor;
 * tessellationFactors samples that at each patch edge and centre and packs the results as half
 * floats.
 */
#include "places/vol1/BurbleTank.h"

#include <algorithm>
#include <cmath>

#include "places/common/OklabColour.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr double kLateralBase = 0.35;
constexpr double kLateralGrowth = 0.46;
constexpr double kNearest = 5.5;
constexpr double kFarthest = 15;
constexpr double kLowest = 40;
constexpr double kHighest = 2000;
constexpr double kShortest = 0.09;
constexpr double kLongest = 1.1;
constexpr float kStrengthScale = 0.16f;
constexpr float kLightness = 0.62f;
constexpr float kChroma = 0.095f;
constexpr double kTwoPi = 6.283185307179586;

constexpr int kSide = static_cast<int>(BurbleTank::kPatches);
constexpr int kHalf = kSide / 2;

// Edge factors shared by the patches on either side of each edge: rows of edges along x, and along z.
thread_local std::array<float, BurbleTank::kPatches*(BurbleTank::kPatches + 1)> edgesAcross;
// Both arrays hold 48 × 49 factors; each interior edge is computed once and read by the two
// patches that share it, so both cut it alike.
thread_local std::array<float, BurbleTank::kPatches*(BurbleTank::kPatches + 1)> edgesAlong;

double unitFrom(double value, double low, double high) {
  // Log position of value between low and high, clamped to 0..1; with 40 and 2000 Hz, about 283 Hz
  // gives 0.5.
  return std::clamp(std::log(value / low) / std::log(high / low), 0.0, 1.0);
}

}  // namespace

float burbleHue(double frequency) {
  // Frequencies map to hues from 0.02 to 0.84 turns; an unknown frequency (0) takes the middle,
  // 0.43.
  const double f = frequency > 0 ? unitFrom(frequency, kLowest, kHighest) : 0.5;
  return static_cast<float>(0.02 + 0.82 * f);
}

BurbleDrop BurbleTank::dropFor(double now, const BurbleSound& sound, const BurbleEye& eye) {
  const double f = sound.frequency > 0 ? unitFrom(sound.frequency, kLowest, kHighest) : 0.5;
  const double h = sound.interval > 0 ? unitFrom(sound.interval, kShortest, kLongest) : 0.5;
  // The onset interval sets the distance ahead, 5.5 for 0.09 s or less up to 15 for 1.1 s or more;
  // frequency sets the side offset from −1 to +1 times a width that grows with distance, about
  // 0.46·5.5 + 0.35 ≈ 2.88 at the nearest.
  const double ahead = kNearest + h * (kFarthest - kNearest);
  const double aside = (2 * f - 1) * (kLateralGrowth * ahead + kLateralBase);
  const double a = eye.heading;
  BurbleDrop drop;
  // Forward is (sin a, cos a) and right is (cos a, −sin a), so at heading 0 ahead lies along +z
  // and aside along +x.
  drop.x = static_cast<float>(eye.x + ahead * std::sin(a) + aside * std::cos(a));
  drop.z = static_cast<float>(eye.z + ahead * std::cos(a) - aside * std::sin(a));
  // Strength rises smoothly with level and saturates: level 0 gives 0.16·0.18 ≈ 0.029, a loud
  // level approaches 0.16·0.73 ≈ 0.117.
  drop.strength = kStrengthScale * (0.18f + 0.55f * std::tanh(sound.level * 1.15f / 0.55f));
  drop.time = static_cast<float>(now);
  const float hue = static_cast<float>(kTwoPi) * burbleHue(sound.frequency);
  const LinearRgb colour = oklabToLinearSrgb(kLightness, kChroma * std::cos(hue), kChroma * std::sin(hue));
  drop.red = colour.red;
  drop.green = colour.green;
  drop.blue = colour.blue;
  return drop;
}

void BurbleTank::step(double now, const BurbleSound& sound, const BurbleEye& eye) {
  // A new stream or the first call empties the tank and zeroes the count instead of ageing drops;
  // the last drop, hue and frequency keep their old values.
  if (initialised_ && sound.stream == stream_) {
    removeOld(now);
  } else {
    live_ = 0;
    made_ = 0;
    stream_ = sound.stream;
    initialised_ = true;
  }
  if (!sound.onset) return;
  const BurbleDrop drop = dropFor(now, sound, eye);
  add(drop);
  ++made_;
  last_ = drop;
  lastHue_ = burbleHue(sound.frequency);
  lastFrequency_ = sound.frequency;
}

void BurbleTank::removeOld(double now) {
  for (std::size_t i = 0; i < live_;) {
    if (now - drops_[i].time > kLifetime) {
      // Moves the last live drop into the hole without advancing i, so the moved drop is tested
      // too; the order of drops is not kept.
      drops_[i] = drops_[--live_];
    } else {
      ++i;
    }
  }
}

void BurbleTank::add(const BurbleDrop& drop) {
  if (live_ < kCapacity) {
    drops_[live_++] = drop;
    return;
  }
  // A full tank overwrites the drop with the earliest time; on a tie the first such slot is taken.
  std::size_t oldest = 0;
  for (std::size_t i = 1; i < kCapacity; ++i) {
    if (drops_[i].time < drops_[oldest].time) oldest = i;
  }
  drops_[oldest] = drop;
}

float BurbleTank::factorAt(float x, float z, float centreX, float centreZ, double now, float height) const {
  double curvature = 1.0 / 95;
  for (std::size_t i = 0; i < live_; ++i) {
    const BurbleDrop& drop = drops_[i];
    // Age is in 2.5 s units, so 8 is the 20 s lifetime; the ring's radius grows by 1.8 per unit
    // and its width is 0.35 + 0.16 per unit.
    const double age = (now - drop.time) / 2.5;
    if (age < 0 || age > 8) continue;
    const double dx = x + centreX - drop.x, dz = z + centreZ - drop.z;
    // The 0.0256 keeps r at least 0.16, so the 1/sqrt(r) falloff stays finite at the drop's
    // centre.
    const double r = std::sqrt(0.0256 + dx * dx + dz * dz);
    const double tau = (r - 1.8 * age) / (0.35 + 0.16 * age);
    // Beyond three widths exp(−tau²) is below 1.3e-4, so the ring is skipped.
    if (std::abs(tau) > 3) continue;
    curvature += 81 * drop.strength * std::exp(-tau * tau) / std::sqrt(r) * std::exp(-0.42 * age);
  }
  // Distance from the grid's centre, floored to avoid dividing by zero. With no drops, a
  // 1080-pixel picture and distance 10: 1080 / (10·0.65) ≈ 166, times 1/95 and 0.25 gives 0.44,
  // whose root 0.66 is raised to the floor of 1.
  const double distance = std::max(std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z), 0.001);
  const double s = curvature * height / (distance * 2 * std::tan(kFieldOfView / 2.0)) * 0.25;
  return static_cast<float>(std::clamp(std::sqrt(s), 1.0, static_cast<double>(largestFactor_)));
}

void BurbleTank::tessellationFactors(double now, float centreX, float centreZ, float height,
                                     std::vector<std::uint16_t>& records) const {
  const auto at = [&](float x, float z) { return factorAt(x, z, centreX, centreZ, now, height); };
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j <= kSide; ++j) {
      const auto edge = static_cast<std::size_t>(i * (kSide + 1) + j);
      // Row i of edgesAcross holds the edges at x = j − 24 through the middle of patch row i; row
      // i of edgesAlong holds those at z = j − 24 through the middle of column i.
      edgesAcross[edge] = at(static_cast<float>(j - kHalf), static_cast<float>(i) + 0.5f - kHalf);
      edgesAlong[edge] = at(static_cast<float>(i) + 0.5f - kHalf, static_cast<float>(j - kHalf));
    }
  }
  records.resize(std::size_t{kPatches} * kPatches * 6);
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      const float left = edgesAcross[static_cast<std::size_t>(i * (kSide + 1) + j)];
      const float near = edgesAlong[static_cast<std::size_t>(j * (kSide + 1) + i)];
      const float right = edgesAcross[static_cast<std::size_t>(i * (kSide + 1) + j + 1)];
      const float far = edgesAlong[static_cast<std::size_t>(j * (kSide + 1) + i + 1)];
      // The inside factor is the largest of the four edges and the patch centre, so the interior
      // is never coarser than any of its edges.
      const float inside = std::max({left, near, right, far,
                                     at(static_cast<float>(j) + 0.5f - kHalf, static_cast<float>(i) + 0.5f - kHalf)});
      std::uint16_t* record = records.data() + static_cast<std::size_t>(i * kSide + j) * 6;
      // Each record is six half floats (12 bytes): left, near, right, far, then the inside factor
      // twice.
      for (const float factor : {left, near, right, far, inside, inside}) *record++ = toHalf(factor);
    }
  }
}

}  // namespace lum
