/*
 * Supplies the CPU side of the meadow's procedural functions: the colour chart table, integer
 * hashes, value noise, detail levels and flower placement. checkmeadKey chains the integer mixers
 * over a cell, a slot or clump, and a tag; checkmeadUnit turns a key and a property index into a
 * float in [0, 1). checkmeadFlowerHead and checkmeadFlowerExists build on these with the uniform
 * block's eye, wind, sun and falloff, so their results depend only on cell, slot, block and time.
 */
#include "places/vol2/CheckmeadMeadow.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Stays in [0, 1) for negative input as well: -0.25 gives 0.75.
float fraction(float x) { return x - std::floor(x); }

// 6t⁵ − 15t⁴ + 10t³, whose first and second derivatives vanish at 0 and 1, so the noise has no
// creases at lattice lines; fade(0.5) = 0.5.
float fade(float t) { return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f); }

// The 3-to-1 hash without sine of a lattice corner.
float cornerHash(float x, float y, float z) {
  float qx = fraction(x * 0.1031f), qy = fraction(y * 0.1030f), qz = fraction(z * 0.0973f);
  const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
  qx += d;
  qy += d;
  qz += d;
  return fraction((qx + qy) * qz);
}

float mixed(float a, float b, float t) { return a + (b - a) * t; }

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

const std::array<CheckmeadChartPatch, 24>& checkmeadColourChart() {
  // A function-local static, built on the first call and returned by reference afterwards.
  static const std::array<CheckmeadChartPatch, 24> chart = {{
      {"Dark skin", 115, 82, 68},      {"Light skin", 194, 150, 130},   {"Blue sky", 98, 122, 157},
      {"Foliage", 87, 108, 67},        {"Blue flower", 133, 128, 177},  {"Bluish green", 103, 189, 170},
      {"Orange", 214, 126, 44},        {"Purplish blue", 80, 91, 166},  {"Moderate red", 193, 90, 99},
      {"Purple", 94, 60, 108},         {"Yellow green", 157, 188, 64},  {"Orange yellow", 224, 163, 46},
      {"Blue", 56, 61, 150},           {"Green", 70, 148, 73},          {"Red", 175, 54, 60},
      {"Yellow", 231, 199, 31},        {"Magenta", 187, 86, 149},       {"Cyan", 8, 133, 161},
      {"White", 243, 243, 243},        {"Neutral 8", 200, 200, 200},    {"Neutral 6.5", 160, 160, 160},
      {"Neutral 5", 122, 122, 122},    {"Neutral 3.5", 85, 85, 85},     {"Black", 52, 52, 52},
  }};
  return chart;
}

float srgbToLinear(float x) {
  // NaN and infinities are tested first, because they would slip past the comparisons that follow.
  if (!std::isfinite(x) || x <= 0.0f) return 0.0f;
  if (x >= 1.0f) return 1.0f;
  // This is the standard sRGB decoding; for example, 0.5 decodes to about 0.214.
  if (x <= 0.04045f) return x / 12.92f;
  return std::pow((x + 0.055f) / 1.055f, 2.4f);
}

std::uint32_t checkmeadMix(std::uint32_t x) {
  // Multiplications wrap modulo 2^32, as unsigned arithmetic does.
  x *= 0x7feb352du;
  x ^= x >> 15;
  return x * 0x846ca68bu;
}

std::uint32_t checkmeadPre(std::uint32_t x) { return x ^ (x >> 16); }

std::uint32_t checkmeadLowbias(std::uint32_t x) { return checkmeadPre(checkmeadMix(checkmeadPre(x))); }

std::uint32_t checkmeadKey(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t tag) {
  // The tag enters first, then b, then c, so swapping the arguments gives a different key.
  return checkmeadMix(checkmeadPre(checkmeadLowbias(checkmeadLowbias(a ^ tag) ^ b) ^ c));
}

float checkmeadUnit(std::uint32_t key, std::uint32_t k) {
  // Keeps the top 24 bits and scales by 2^-24, so every result is exact in a float and the largest
  // is (2^24 − 1) / 2^24.
  return float(checkmeadPre(checkmeadMix(key ^ k)) >> 8) * (1.0f / 16777216.0f);
}

float checkmeadValueNoise(float x, float y, float z) {
  // Trilinear blend of the hashes at the eight corners of the cell that contains the point,
  // weighted by the faded offsets.
  const float ix = std::floor(x), iy = std::floor(y), iz = std::floor(z);
  const float fx = fade(x - ix), fy = fade(y - iy), fz = fade(z - iz);
  float layer[2];
  for (int dz = 0; dz < 2; ++dz) {
    const float c = iz + float(dz);
    const float low = mixed(cornerHash(ix, iy, c), cornerHash(ix + 1, iy, c), fx);
    const float high = mixed(cornerHash(ix, iy + 1, c), cornerHash(ix + 1, iy + 1, c), fx);
    layer[dz] = mixed(low, high, fy);
  }
  // The min keeps the result below 1, since float rounding in the blend could reach it.
  return std::min(mixed(layer[0], layer[1], fz), 0.99999994f);
}

float checkmeadLevel(float distance, float falloff) {
  const float scaled = distance / falloff;
  // The two ramps add up. With falloff 8, a distance of 6 m scales to 0.75 and gives level 0.375,
  // while 14 m scales to 1.75 and gives 1 + 0.5 = 1.5.
  return clamp01(scaled - 0.375f) + clamp01(scaled - 1.25f);
}

CheckmeadFlowerHead checkmeadFlowerHead(std::int32_t a, std::int32_t b, std::uint32_t slot,
                                        const CheckmeadUniforms& block, float t) {
  const std::uint32_t o = checkmeadKey(std::uint32_t(a), std::uint32_t(b), slot, kCheckmeadFlowerTag);
  auto u = [o](std::uint32_t k) { return checkmeadUnit(o, k); };
  // The low three bits of the slot pick the column of an 8 by 8 grid in the cell and the high bits
  // pick the row, each offset by 0.1 to 0.9 of a sub-cell; slot 9 is column 1, row 1.
  const float px = float(a) + (float(slot & 7u) + 0.1f + 0.8f * u(1)) / 8.0f;
  const float pz = float(b) + (float(slot >> 3) + 0.1f + 0.8f * u(2)) / 8.0f;
  const float stem = 0.22f + 0.4f * u(3);
  const float phase = u(7);
  const float azimuth = 6.2831853f * u(9);
  const float lean = u(10) * 0.2f * stem;
  const float cw = block.wind[0], sw = block.wind[1], speed = block.gustSpeed;
  // The noise is sampled at a position shifted against the wind over time, so gusts travel across
  // the meadow at gustSpeed.
  const float n = checkmeadValueNoise((px - cw * speed * t) * 0.12f, (pz - sw * speed * t) * 0.12f, 0.05f * t);
  const float sway = std::sin(1.3f * t * (phase + 1.0f) + 6.2831853f * phase);
  const float flutter = 0.04f * std::sin(4.1f * t * (0.8f + 0.4f * phase) + 17.0f * phase);
  // The bend adds a gust from the noise to a steady push that the per-flower sway varies between
  // 0.65 and 1 of steady.
  const float bend = block.gust * n + block.steady * (0.65f + 0.35f * sway);
  const float m = 0.55f * stem;
  const float dx = m * (cw * bend - sw * flutter) + lean * std::cos(azimuth);
  const float dz = m * (sw * bend + cw * flutter) + lean * std::sin(azimuth);
  // The head sinks as its sideways shift grows, by at most 45% of the stem. For example, stem 0.4
  // and shift² 0.04 give 0.5 × 0.04 / 0.16 = 0.125, so y = 0.35.
  const float y = stem * (1.0f - std::min(0.45f, 0.5f * (dx * dx + dz * dz) / std::max(stem * stem, 1e-8f)));
  CheckmeadFlowerHead head;
  head.position[0] = px + dx;
  head.position[1] = y;
  head.position[2] = pz + dz;
  // The facing starts from twice the sideways bend plus the height; the tiny addition keeps an
  // upright flower with y = 0 from giving a zero vector.
  float v[3] = {2.0f * dx, y + 1e-6f, 2.0f * dz};
  // Normalised, tilted toward the sun in x and z, then normalised again; a zero or NaN length
  // returns with the facing still zero.
  for (int pass = 0; pass < 2; ++pass) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(length > 0.0f)) return head;
    for (float& c : v) c /= length;
    if (pass == 0) {
      v[0] += 0.35f * block.sun[0];
      v[2] += 0.35f * block.sun[2];
    }
  }
  for (int i = 0; i < 3; ++i) head.facing[i] = v[i];
  return head;
}

bool checkmeadFlowerExists(std::int32_t a, std::int32_t b, std::uint32_t slot, const CheckmeadUniforms& block) {
  // Bits 1–2 and 4–5 of the slot select one of sixteen quarter-metre clumps, so neighbouring slots
  // share a clump.
  const std::uint32_t qx = (slot >> 1) & 3u, qz = slot >> 4;
  const std::uint32_t clump = qx | (qz << 2);
  const float cx = float(a) + 0.25f * (float(qx) + 0.5f), cz = float(b) + 0.25f * (float(qz) + 0.5f);
  const float ex = cx - block.eye[0], ez = cz - block.eye[2], ey = block.eye[1];
  // The level uses the distance from the eye to the clump's centre on the ground, so every flower
  // in a clump gets the same level.
  const float level = checkmeadLevel(std::sqrt(ex * ex + ez * ez + ey * ey), block.detailFalloff);
  const float own = checkmeadUnit(checkmeadKey(std::uint32_t(a), std::uint32_t(b), slot, kCheckmeadFlowerTag), 14);
  const float together = checkmeadUnit(checkmeadKey(std::uint32_t(a), std::uint32_t(b), clump, kCheckmeadClumpTag), 14);
  // At level 0 every flower exists, and from level 1 none do. In between, a flower stays when its
  // own unit value is below 1 − level; at level 0.375 that is below 0.625.
  return level + own < 1.0f && level + together < 2.0f;
}

}  // namespace lum
