#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Random.h"
#include "places/vol1/cousins/HairHead.h"

namespace lum {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kWarpSteps = 4096;

// One step of the styles' number stream, answering its draw in [0, 1].
double styleDraw(std::uint32_t& x) {
  x = x * 1664525u + 1013904223u;
  x ^= x >> 11;
  return static_cast<double>(x & 0xFFFFu) / 65535.0;
}

// The five drawn fields of a style, in their order, from the stream started at `x`.
void drawStyleFields(HairStyle& style, std::uint32_t x) {
  style.nodAmount = static_cast<float>((1 + 0.35 * (2 * styleDraw(x) - 1)) * 0.133);
  style.warp = (1 + 0.4 * (2 * styleDraw(x) - 1)) * 0.35;
  style.turnAmount = static_cast<float>((1 + 0.5 * (2 * styleDraw(x) - 1)) * 0.34);
  style.phase = (2 * styleDraw(x) - 1) * 0.06;
  style.strength = static_cast<float>(1 + 0.3 * (2 * styleDraw(x) - 1));
}

// A rate other than `current`, drawn by `r` in [0, 1) over the others' weights.
double otherRate(double current, double r) {
  struct Weighted {
    double rate;
    double weight;
  };
  constexpr Weighted kRates[] = {{0.25, 0.34}, {0.5, 0.33}, {1.0, 0.33}};
  double total = 0;
  for (const Weighted& w : kRates)
    if (w.rate != current) total += w.weight;
  double left = r * total;
  double chosen = current;
  for (const Weighted& w : kRates) {
    if (w.rate == current) continue;
    chosen = w.rate;
    if (left < w.weight) break;
    left -= w.weight;
  }
  return chosen;
}

std::uint32_t reverseBits(std::uint32_t v) {
  std::uint32_t r = 0;
  for (int b = 0; b < 32; ++b) {
    r = (r << 1) | (v & 1u);
    v >>= 1;
  }
  return r;
}

struct Vec3 {
  double x;
  double y;
  double z;
};

// The direction a strand grows on from a point whose outward unit vector is `u`: down the sphere's meridian,
// combed sideways away from the parting and lifted outwards near the crown; straight down at and below the
// equator.
Vec3 growDirection(const Vec3& u, double comb) {
  if (u.y <= 0) return {0, -1, 0};
  const double s = std::sqrt(std::max(1e-12, 1 - u.y * u.y));
  Vec3 t{u.x * u.y / s, (u.y * u.y - 1) / s, u.z * u.y / s};
  const double h = std::sqrt(u.x * u.x + u.z * u.z);
  if (h > 0.00001) {
    t.x += u.y * comb * (-u.z / h);
    t.z += u.y * comb * (u.x / h);
  }
  const Vec3 d{t.x + 0.18 * u.y * u.x, t.y + 0.18 * u.y * u.y, t.z + 0.18 * u.y * u.z};
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  return {d.x / length, d.y / length, d.z / length};
}

// How far a root is combed sideways: strongest on the parting line (its azimuth 0.42), fading to none 0.55 away,
// towards either side of it.
double combOf(const HairPoint& root) {
  const double g = std::atan2(root.x, -root.z);
  const double away = std::abs(g - 0.42);
  if (away >= 0.55) return 0;
  const double part = 1 - away / 0.55;
  return 0.85 * (g > 0.42 ? part : -part);
}

}  // namespace

double hairHash(std::uint32_t x) { return unit24(lowbias32(x)); }

HairStyle hairStyleFromSeed(std::uint32_t seed) {
  HairStyle style;
  const std::uint32_t b = seed * 1274126177u + 0x9E3779B1u;
  const double x = static_cast<double>((b ^ (b >> 12)) & 0xFFFFu) / 65536.0;
  style.rate = x < 0.34 ? 0.25 : (x < 0.67 ? 0.5 : 1.0);
  drawStyleFields(style, seed);
  style.seed = seed;
  return style;
}

HairStyle HairStyle::next(std::uint32_t quarterNumber) const {
  std::uint32_t a = (quarterNumber * 0x9E3779B9u + 0x85EBCA6Bu) ^ seed;
  a ^= a >> 15;
  a *= 0x2C1B3C6Du;
  a ^= a >> 12;
  HairStyle style = *this;
  drawStyleFields(style, a);
  style.rate = otherRate(rate, hairHash(a * 0x27D4EB2Fu + 0x165667B1u));
  return style;
}

void HairHead::buildWarp() {
  // A negative or unreadable warp counts as none; past 0.95 the phase would all but stop in one half.
  const double w = style.warp > 0 ? std::min(style.warp, 0.95) : 0.0;
  std::vector<double> cumulative(kWarpSteps + 1, 0.0);
  for (int k = 0; k < kWarpSteps; ++k)
    cumulative[k + 1] = cumulative[k] + 1 / (kWarpSteps * (1 - w * std::sin(kTwoPi * (k + 0.5) / kWarpSteps)));
  const double total = cumulative[kWarpSteps];
  for (double& c : cumulative) c /= total;
  warpTable.assign(kWarpSize, 0.0);
  int j = 0;
  for (int i = 0; i < kWarpSize - 1; ++i) {
    const double d = i / 256.0;
    while (j < kWarpSteps - 1 && cumulative[j + 1] < d) ++j;
    const double span = cumulative[j + 1] - cumulative[j];
    const double fraction = span > 0 ? (d - cumulative[j]) / span : 0.0;
    warpTable[i] = (j + fraction) / kWarpSteps;
  }
  warpTable[kWarpSize - 1] = 1;
}

void HairHead::grow() {
  buildWarp();
  roots.assign(kStrands, HairPoint{});
  points.assign(kPoints, HairPoint{});
  previousPoints.assign(kPoints, HairPoint{});
  restPoints.assign(kPoints, HairPoint{});
  segmentLengths.assign(kStrands, 0.0f);
  for (int i = 0; i < kStrands; ++i) {
    const double y = 1 - 1.34 * (i + 0.5) / kStrands;
    const double rho = std::sqrt(std::max(0.0, 1 - y * y));
    const double phi = kTwoPi * reverseBits(static_cast<std::uint32_t>(i)) * 0x1.0p-32;
    const HairPoint root{static_cast<float>(rho * std::cos(phi)), static_cast<float>(y),
                         static_cast<float>(rho * std::sin(phi)), 0};
    roots[i] = root;
    const double length = (0.94 + 0.12 * hairHash(static_cast<std::uint32_t>(i) * 0x9E3779B1u)) * 6 / kSegments;
    segmentLengths[i] = static_cast<float>(length);
    const double comb = combOf(root);
    const int first = i * kPointsPerStrand;
    HairPoint p = root;
    for (int k = 0; k <= kSegments; ++k) {
      if (k > 0) {
        const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
        const Vec3 d = growDirection({p.x / r, p.y / r, p.z / r}, comb);
        p = {static_cast<float>(p.x + length * d.x), static_cast<float>(p.y + length * d.y),
             static_cast<float>(p.z + length * d.z), static_cast<float>(k) / kSegments};
      }
      points[first + k] = p;
      previousPoints[first + k] = p;
      restPoints[first + k] = p;
    }
  }
  nodAngle = 0;
  turnAngle = 0;
  const HairPose still{};
  placeHead(still);
  const HairLevels settling{1, 1, 0};
  for (int s = 0; s < 30; ++s) step(1.0 / 60, 0, settling, still);
}

}  // namespace lum
