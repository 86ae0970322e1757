/*
 * Computes, from the framing, the band of picture the cloister's painted part covers and how much
 * cloud dims the sun. cloisterPaintedBox samples the roof ridge around the court through the
 * camera. cloisterSunShade turns the light's angles into a sun direction and asks
 * cloisterCloudCover, which sets sixteen clouds on a repeating ring, finds where the sun's ray
 * meets each, and combines their cloudPuff densities. cloudPuff joins a lobed outline, value noise
 * and a wavy base. All randomness comes from hashed seeds, so the same inputs always give the same
 * results.
 */
#include "painting/scenes/CloisterScene.h"

#include <algorithm>
#include <cmath>

#include "os/Random.h"
#include "painting/Framing.h"
#include "painting/ThingPlace.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSixth = kPi / 3.0f;
constexpr float kRadians = 0.017453292f;
constexpr std::uint32_t kCourt = 0;

// The top 24 bits of the hash, divided by 2^24, give a value in [0, 1).
float unitOf(std::uint32_t v) { return static_cast<float>(lowbias32(v) >> 8) / 16777216.0f; }

// A clamped cubic ease: 0 at or below 0, 1 at or above 1.
float smoothstepUnit(float t) { return t <= 0.0f ? 0.0f : (t >= 1.0f ? 1.0f : t * t * (3.0f - 2.0f * t)); }

// The court's sides, its wall's height, its place and turn; the default court where thing 0 is not shown.
struct Court {
  float width = 14.63f, depth = 14.63f, wall = 4.88f;
  ThingPlace place{0, 0, 0, 0, 1};
};
Court courtOf(const Framing& framing) {
  Court court;
  const ThingPlace place = thingPlace(framing, kCourt);
  if (place.shown != 1) return court;
  const FramingThing& t = framing.things[kCourt];
  court.width = t.width, court.depth = t.depth, court.wall = t.height, court.place = place;
  return court;
}

// The arch radius of the arcade along a side.
float archRadius(float side) {
  // The bay count is the side divided by the nominal bay pitch, rounded to the nearest whole
  // number and kept between 1 and 64. For example, a 14.63 side gives 9 bays.
  const int bays = std::clamp(static_cast<int>(std::floor(side / 1.6255555f + 0.5f)), 1, 64);
  const float pitch = side / static_cast<float>(bays);
  const float pier = std::min(0.20555556f, pitch / 2);
  // For example, a pitch of 1.6256 less a pier of 0.2056, halved, gives a radius of 0.71.
  return (pitch - pier) / 2;
}

float ridgeHeight(const Court& court) {
  // Heights scale with the wall against its default of 4.88, while the arch radii come from the
  // sides alone.
  const float scale = court.wall / 4.88f;
  const float crown = 1.98f * scale + std::max(archRadius(court.width), archRadius(court.depth)) + 0.05499995f;
  const float wallTop = 1.47f * scale + std::max(crown, 2.8f * scale) + 0.30500007f;
  // The ridge always stands at least as high as the wall itself.
  return std::max(court.wall, wallTop) + 1.4924f;
}

float lobesShape(const SkyCloud& cloud, float x, float y) {
  const float e = cloud.width, t = cloud.thickness;
  const float gx = x / (0.5f * e), gy = y / (0.55f * t);
  // Starts from an ellipse filling the cloud's width and just over half its thickness. Each of the
  // five lobes can only raise the value.
  float shape = 1.0f - std::sqrt(gx * gx + gy * gy);
  std::uint32_t q = cloud.seed + 1640531534u;
  for (int j = 0; j < 5; ++j, q += 1640531527u) {
    // Lobe centres spread evenly across about ±0.27 of the width, each jittered by up to ±0.05.
    const float centre = (static_cast<float>(j - 2) / 2.5f) * 0.34f + (unitOf(q - 2) - 0.5f) * 0.1f;
    const float across = (0.15f + 0.13f * unitOf(q - 1)) * e;
    const float upward = t / (0.5f * e) * across * 0.85f;
    // Lobes near the middle stand higher, and the factor is floored at 0.2 for the outer ones.
    const float height = std::max(1.0f - 2.6f * centre * centre, 0.2f) * (t - upward) * (0.55f + 0.45f * unitOf(q));
    const float dx = (x - centre * e) / across, dy = (y - height) / upward;
    shape = std::max(shape, 1.0f - std::sqrt(dx * dx + dy * dy));
  }
  return shape;
}

// The cloud's wavy flat bottom: two layers of cell values blended across.
float bottomWave(const SkyCloud& cloud, float x) {
  // Cells are 5% of the width wide, and smoothstep of the fraction blends each cell's value into
  // the next.
  const float r = x / (0.05f * cloud.width), cell = std::floor(r), f = smoothstepUnit(r - cell);
  const auto layer = [&cloud](float k, std::uint32_t salt) {
    // Going through int32 keeps negative cells distinct after the cast to unsigned.
    const auto whole = static_cast<std::uint32_t>(static_cast<std::int32_t>(k));
    return unitOf((whole * 0x8DA6B343u ^ (cloud.seed + 9u)) ^ salt);
  };
  const float first = layer(cell, 0x6058E104u) + (layer(cell + 1, 0x6058E104u) - layer(cell, 0x6058E104u)) * f;
  const float second = layer(cell, 0x8842A8C3u) + (layer(cell + 1, 0x8842A8C3u) - layer(cell, 0x8842A8C3u)) * f;
  // The weights sum to 1, so the wave stays in [0, 1).
  return 0.784f * first + 0.216f * second;
}

}  // namespace

ScreenBox cloisterPaintedBox(const Framing& framing, float aspect, float pad) {
  const Court court = courtOf(framing);
  const float a = std::max(aspect, 0.1f);
  const float ridge = court.place.y + ridgeHeight(court);
  const float hx = court.width / 2 + 4.1f, hz = court.depth / 2 + 4.1f;
  const double turn = static_cast<double>(court.place.turn) * static_cast<double>(kRadians);
  const auto c = static_cast<float>(std::cos(turn)), s = static_cast<float>(std::sin(turn));
  float lowest = -1e9f;
  for (int side = 0; side < 4; ++side) {
    for (int k = 0; k <= 96; ++k) {
      // 97 samples per side, with t running from -1 to 1, cover each edge including its corners.
      const float t = -1.0f + 2.0f * static_cast<float>(k) / 96.0f;
      const float x = side == 0 ? hx : side == 1 ? -hx : t * hx;
      // Sides 0 and 1 are the x edges and sides 2 and 3 the z edges of a rectangle reaching 4.1
      // beyond the court on every side.
      const float z = side == 0 || side == 1 ? t * hz : side == 2 ? hz : -hz;
      const SeenPoint p = seenPoint(framing, {court.place.x + x * c - z * s, ridge, court.place.z + x * s + z * c}, a);
      // Only points in front of the eye and within 5% of the picture's sides count. The lowest
      // ridge point on the picture is the one with the largest y.
      if (p.depth > 0.0f && p.x >= -0.05f && p.x <= 1.05f) lowest = std::max(lowest, p.y);
    }
  }
  // No counted sample, or a ridge at or above the top, gives no painted box. A NaN fails this test
  // too.
  if (!(lowest > 0.0f)) return {};
  // The box spans the full width, from the top down to the lowest ridge plus the pad, and stops at
  // the picture's bottom.
  return {1, 0.0f, 0.0f, 1.0f, std::min(1.0f, lowest + std::max(pad, 0.0f))};
}

float cloisterSunShade(const Framing& framing, float phase) {
  // light holds azimuth and elevation in degrees, and azimuth 0 points toward -z.
  const float az = framing.light[0] * kRadians, el = framing.light[1] * kRadians;
  const std::array<float, 3> sun{std::cos(el) * std::sin(az), std::sin(el), -std::cos(el) * std::cos(az)};
  // A non-finite phase counts as 0, and two noise octaves are used.
  const float cover = cloisterCloudCover(sun, std::isfinite(phase) ? phase : 0.0f, 2);
  // Full cover dims the sun to 0.65.
  return 1.0f - 0.35f * std::clamp(cover, 0.0f, 1.0f);
}

float cloisterCloudCover(const std::array<float, 3>& sun, float phase, int octaves) {
  const float level = std::hypot(sun[0], sun[2]);
  // A sun at or below the horizon, or straight overhead, gives no cover. The negated tests also
  // reject NaN.
  if (!(sun[1] > 0.001f) || !(level > 0.00001f)) return 0.0f;
  const float alpha = std::atan2(sun[0], -sun[2]);
  // Only the phase's fraction matters. It drifts the ring through one period of kSixth, the
  // spacing at which beta below repeats.
  const float drift = (phase - std::floor(phase)) * kSixth;
  float cover = 0.0f;
  for (std::uint32_t i = 0; i < 16; ++i) {
    const std::uint32_t r = lowbias32(374761393u + i * 668265261u);
    // The strata 7i mod 16 visit each of 0 to 15 exactly once, spreading the clouds over distance
    // bands.
    const float stratum = static_cast<float>((7 * i) % 16);
    // Squared distances are spread evenly by stratum, so distances run from 1500 to 12000.
    const float distance = std::sqrt((unitOf(r + 2) + stratum) / 16.0f * 1.4175e8f + 2.25e6f);
    const float offset = (0.7f * unitOf(r + 1) + static_cast<float>(i) + 0.15f) * kSixth / 16.0f;
    float beta = alpha - (drift + offset);
    // beta is wrapped to the nearest repeat, within ±π/6.
    beta -= kSixth * std::floor(beta / kSixth + 0.5f);
    SkyCloud cloud{r, 550.0f + 950.0f * unitOf(r + 3), 0.0f};
    // A cloud lying too far sideways along its ring to reach the sun's line is skipped before any
    // shape work.
    if (distance * std::abs(beta) > 0.88f * cloud.width + 50.0f) continue;
    const float facing = alpha - beta;
    const float pull = sun[0] * std::sin(facing) - sun[2] * std::cos(facing);
    // Clouds that the sun's horizontal direction does not point toward are skipped.
    if (pull <= 0.0001f) continue;
    const float meet = distance / pull;
    const float across = meet * (sun[2] * std::sin(facing) + sun[0] * std::cos(facing));
    // meet scales the sun direction until it reaches the cloud's distance. across and up are then
    // the hit point in the cloud's plane, with up measured from a base at 1300.
    const float up = meet * sun[1] - 1300.0f;
    cloud.thickness = (0.42f + 0.3f * unitOf(r + 4)) * cloud.width;
    const float density = cloudPuff(cloud, across, up, octaves);
    if (density <= 0.0001f) continue;
    // Covers combine as 1 minus the product of (1 - density), so the cover stays at most 1 and the
    // order of clouds does not matter.
    cover += density * (1.0f - cover);
  }
  return cover;
}

float cloudPuff(const SkyCloud& cloud, float x, float y, int octaves) {
  const float e = cloud.width, t = cloud.thickness;
  // Outside a padded bounding box the cloud is empty, which skips the lobe and noise work.
  if (y < -0.05f * t || y > 1.35f * t || std::abs(x) > 0.8f * e) return 0.0f;
  const float shape = lobesShape(cloud, x, y);
  const float n = cloudNoise(x / (0.16f * e), y / (0.16f * e), cloud.seed, octaves);
  // Noise shifts the shape by up to ±0.3, and the division sharpens the edge into a ramp 0.22
  // wide.
  const float body = ((n - 0.5f) * 0.6f + shape) / 0.22f;
  // The base fades in over 5% of the thickness, shifted by the wave by up to ±1.5% of it.
  const float bottom = (y + 0.03f * t * (bottomWave(cloud, x) - 0.5f)) / (0.05f * t);
  return smoothstepUnit(body) * smoothstepUnit(bottom);
}

float cloudNoise(float x, float y, std::uint32_t seed, int octaves) {
  // Each octave has half the weight of the one before, starting at 0.5. Dividing by the total
  // weight keeps the result in [0, 1).
  float sum = 0.0f, weights = 0.0f, weight = 0.5f;
  for (int o = 0; o < octaves; ++o) {
    const float fx = std::floor(x), fy = std::floor(y);
    const auto corner = [seed](float cx, float cy) {
      const auto ix = static_cast<std::uint32_t>(static_cast<std::int32_t>(cx));
      const auto iy = static_cast<std::uint32_t>(static_cast<std::int32_t>(cy));
      return unitOf((ix * 0x8DA6B343u) ^ seed ^ (iy * 0xD8163841u));
    };
    const float u = smoothstepUnit(x - fx), v = smoothstepUnit(y - fy);
    const float low = corner(fx, fy) + (corner(fx + 1, fy) - corner(fx, fy)) * u;
    const float high = corner(fx, fy + 1) + (corner(fx + 1, fy + 1) - corner(fx, fy + 1)) * u;
    sum += weight * (low + (high - low) * v);
    weights += weight;
    weight *= 0.5f;
    // Scaling by 2.03 with offsets, and changing the seed, keeps the octaves' lattices from lining
    // up.
    x = 2.03f * x + 17.1f, y = 2.03f * y - 5.3f;
    seed -= 1640531527u;
  }
  // With no octaves the noise is 0.5.
  return weights > 0.0f ? sum / weights : 0.5f;
}

}  // namespace lum
