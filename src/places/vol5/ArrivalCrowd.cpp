/*
 * Builds a deterministic crowd and turns band levels into raised arms. fill() places people row by
 * row. Each person's traits come from unit(code, stream), where code starts at kGolden and grows
 * by kGolden per person, and each trait uses its own stream constant. listen() runs once per frame
 * after fill(): it smooths each row's band group into a level in [0, 1]. Each person then raises
 * or lowers their lift according to that level, their own eagerness and the beat count.
 */
#include "places/vol5/ArrivalCrowd.h"

#include <algorithm>
#include <cmath>

#include "places/vol5/ArrivalVectors.h"

namespace lum {

namespace {

constexpr std::uint32_t kGolden = 0x9e3779b1u;
constexpr int kRows = 8;
constexpr float kSpacing = 0.64f;

// Floors and caps at top, so a scaled unit value lands in 0..top; unit stays below 1, and the cap
// guards rounding.
int floorIndex(float value, int top) { return std::min(int(std::floor(value)), top); }

// Every trait hashes the same code with a different stream, so traits vary independently. About
// 36% are women; a woman's height spans 1.5 to about 1.66, while a man's starts at 1.54 and is
// capped at 1.76.
void drawPerson(ArrivalFigure& f, std::uint32_t c) {
  auto unit = [c](std::uint32_t stream) { return ArrivalCrowd::unit(c, stream); };
  f.woman = unit(0x91c35f41u) < 0.36f;
  f.height = std::min(1.76f, 1.5f + 0.26f * unit(0x17af29acu) * (f.woman ? 0.62f : 1.0f) + (f.woman ? 0 : 0.04f));
  f.turn = 0.22f * (2 * unit(0x9d9af417u) - 1);
  const float g = unit(0x2386be82u);
  if (f.woman) {
    // Women: g below 0.7 gives kind 3, below 0.85 gives 2, otherwise 4.
    f.hatKind = g < 0.7f ? 3 : g < 0.85f ? 2 : 4;
    f.bodyShade = f.secondShade = 8 + floorIndex(4 * unit(0xa97288edu), 3);
    f.headVariant = 1;
    // Hair (kind 3) takes shades 17 to 19; other hats take 0 to 7.
    f.hatShade = g < 0.7f ? 17 + floorIndex(3 * unit(0x2f5e5358u), 2) : floorIndex(8 * unit(0x2f5e5358u), 7);
  } else {
    static constexpr std::int32_t kSecond[] = {0, 1, 3, 4};
    f.hatKind = g < 0.45f ? 0 : g < 0.7f ? 1 : g < 0.9f ? 2 : 4;
    f.bodyShade = floorIndex(8 * unit(0xa97288edu), 7);
    f.secondShade = kSecond[floorIndex(4 * unit(0xe4a8711bu), 3)];
    f.headVariant = unit(0x5ebca6b0u) < 0.22f ? 2 : 0;
    f.hatShade = floorIndex(8 * unit(0x2f5e5358u), 7);
  }
  f.headShade = 12 + floorIndex(4 * unit(0xb54a1dc3u), 3);
  f.leftArm = unit(0x3b35e82eu) < 0.22f;
  f.eagerness = 0.12f + 0.8f * unit(0xc121b299u);
  f.phase = 0.25f * unit(0x470d7d04u);
  f.girth = 0.92f + 0.19999999f * unit(0xccf9476fu);
  f.headTurn = 0.38f * (2 * unit(0x52e511dau) - 1);
  f.headTilt = 0.1f * unit(0xd8d0dc45u);
  f.tone = floorIndex(3 * unit(0x6a943b86u), 2);
  f.ownSleeves = !f.woman && unit(0xf08005f1u) < 0.2f;
  // Ranges from -0.014 to 0.035, so most people lean the positive way.
  f.lean = 0.035f * (1.4f * unit(0x766bd05cu) - 0.4f);
  f.sway = 0.035f * (2 * unit(0xfc579ac7u) - 1);
  f.lift = 0;
}

// The mean of a band group's finite positive levels over every level it covers.
float groupMean(std::span<const float> bands, int j) {
  const std::size_t n = bands.size();
  const std::size_t start = n * std::size_t(j) / kRows;
  const std::size_t end = std::min(n, std::max(start + 1, n * std::size_t(j + 1) / kRows));
  if (start >= end) return 0;
  float sum = 0;
  for (std::size_t i = start; i < end; ++i)
    if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
  return sum / float(end - start);
}

// Exponential easing with time constant rising or falling, picked by direction. For example, dt
// 0.05 and t 0.05 move 63% of the way; dt 0 leaves value unchanged.
float approach(float value, float target, double dt, double rising, double falling) {
  const double t = target > value ? rising : falling;
  return value + (target - value) * float(1 - std::exp(-dt / t));
}

}  // namespace

// Mixes code and stream with shifts and multiplies. The top 24 bits are then scaled into [0, 1),
// so the result never reaches 1.
float ArrivalCrowd::unit(std::uint32_t c, std::uint32_t s) {
  std::uint32_t x = c ^ s;
  x ^= x >> 15;
  x *= 0x2c1b3c6du;
  x ^= x >> 12;
  x *= 0x297a2d39u;
  x ^= x >> 15;
  return float(x >> 8) * (1.0f / 16777216.0f);
}

int ArrivalCrowd::fill() {
  *this = ArrivalCrowd{};
  std::uint32_t code = kGolden;
  for (int i = 0; i < kRows && count < kSlots; ++i) {
    const float depth = 0.95f + 0.8f * float(i);
    const float halfWidth = 0.74666667f * depth + 0.45f;
    // Rows widen with depth, and odd rows get one extra person. Row 0 has depth 0.95 and
    // half-width about 1.159, giving floor(3.62) + 1 = 4 people; row 1 gets floor(5.49) + 2 = 7.
    // Placement also stops at kSlots.
    const int n = int(std::floor(2 * halfWidth / kSpacing)) + (i % 2) + 1;
    for (int j = 0; j < n && count < kSlots; ++j) {
      ArrivalFigure& f = figures[std::size_t(count++)];
      f.x = (float(j) - float(n - 1) / 2) * kSpacing + 0.09f * (2 * unit(code, 0x85ebca6bu) - 1);
      f.z = depth + 0.09f * (2 * unit(code, 0x0bd794d6u) - 1);
      f.row = i;
      drawPerson(f, code);
      code += kGolden;
    }
  }
  return count;
}

void ArrivalCrowd::listen(std::span<const float> bands, double beats, double dt) {
  // A non-finite dt becomes 0. dt is capped at 0.1 so a long stall cannot jump levels or lifts.
  dt = std::isfinite(dt) ? std::clamp(dt, 0.0, 0.1) : 0.0;
  for (int j = 0; j < kGroups; ++j) {
    const float m = groupMean(bands, j);
    // The peak decays with an 8-second time constant but never falls below the current mean.
    peak[std::size_t(j)] = std::max(peak[std::size_t(j)] * float(std::exp(-dt / 8)), m);
    float drive = 0;
    if (m > 0.02f) {
      const float q = std::max(0.02f, peak[std::size_t(j)]);
      // Drive is 0 when the mean is at 30% of the peak and 1 at 90%. For example, peak 0.5 and
      // mean 0.4 give (0.4 - 0.15) / 0.3 ≈ 0.83. A mean at or below 0.02 gives no drive.
      drive = std::clamp((m - 0.3f * q) / (0.6f * q), 0.0f, 1.0f);
    }
    // Levels rise quickly (0.05 s) and fall slowly (0.5 s).
    level[std::size_t(j)] = approach(level[std::size_t(j)], drive, dt, 0.05, 0.5);
  }
  // Levels and peaks are still updated before this return; only the per-person raise is skipped.
  if (!std::isfinite(beats) || dt == 0 || count <= 0) return;
  for (int k = 0; k < count; ++k) {
    ArrivalFigure& f = figures[std::size_t(k)];
    // e climbs as the row's level passes the person's eagerness less 0.08, over a span of 0.16.
    const float e =
        arrival::smooth((level[std::size_t(std::clamp(f.row, 0, kGroups - 1))] - (f.eagerness - 0.08f)) / 0.16f);
    // If beats went backwards, raisedAt is moved to two beats back, so the two-beat wait below is
    // already met.
    if (f.raisedAt > beats) f.raisedAt = beats - 2;
    // A new raise needs e above 0.3 and at least two beats since the last raise began.
    if (!f.raised && e > 0.3f && beats - f.raisedAt >= 2) {
      f.raised = 1;
      f.raisedAt = beats;
      f.raisePeak = 0;
      ++raisesBegun;
    }
    float target = 0;
    if (f.raised) {
      f.raisePeak = std::max(f.raisePeak, e);
      // For the first beat, the person aims for the highest e seen since the raise began, then
      // follows e.
      target = beats - f.raisedAt < 1 ? f.raisePeak : e;
    }
    f.lift = std::clamp(approach(f.lift, target, dt, 0.24, 0.8), 0.0f, 1.0f);
    // Lowering waits at least one beat, until both e and lift have fallen under 0.1.
    if (f.raised && beats - f.raisedAt >= 1 && e < 0.1f && f.lift < 0.1f) f.raised = 0;
  }
}

}  // namespace lum
