/*
 * Builds a goldfish's 644-vertex body mesh each frame from its spine. goldfishSpine lays out 65
 * points from the bend, any dart and a travelling wave, then re-walks them at a fixed spacing so
 * the spine keeps its length; sampleSpine interpolates that spine at any fraction t. goldfishBody
 * reads only the spine, so goldfishSpine must run first. It places the snout vertex, 26
 * superelliptic rings sized by the profile functions, a tail-tip vertex and two eye spheres, then
 * fills the ring normals once every ring position exists. The triangle list depends only on this
 * fixed vertex layout and is built once.
 */
#include "places/vol1/aquarium/GoldfishBody.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace lum {
namespace {

constexpr int kRings = 26;
constexpr int kRingPoints = 20;
// Vertex layout: 0 is the snout, ring k's point m is 1 + 20k + m (1 to 520), 521 is the tail tip,
// then two eyes of 61 vertices start at 522 and 583, giving 644 in all.
constexpr std::uint32_t kTailTip = 521;
constexpr std::uint32_t kFirstEye = 522;
// One pole vertex plus six latitude rings of ten points.
constexpr std::uint32_t kEyeVertices = 61;
// Makes 64 × t exactly 8.32, so sampleSpine puts the eyes 0.32 of the way from spine point 8 to
// point 9.
constexpr float kEyeT = 8.32f / 64.0f;
// 0.86956525 is 2/2.3; raising the cosine and sine of the ring angle to this power, sign kept,
// puts the points on |x|^2.3 + |y|^2.3 = 1.
constexpr float kSectionPower = 0.86956525f;  // the superellipse of exponent 2.3

float signedPower(float a) { return std::copysign(std::pow(std::fabs(a), kSectionPower), a); }

RayVertex vertexAt(TankVec p, TankVec n, float u, float v) { return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, u, v}; }

TankVec positionOf(const RayVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// 0.35 at a standstill, 1.0 when measuredSpeed equals cruisingSpeed, and capped at 1.2; a cruising
// speed that is zero, negative or NaN gives 0.35.
float swayStrength(const Goldfish& fish) {
  if (!(fish.cruisingSpeed > 0)) return 0.35f;
  return std::clamp(0.35f + 0.65f * fish.measuredSpeed / fish.cruisingSpeed, 0.35f, 1.2f);
}

// A negative dartTimer means no dart. Otherwise the extra curvature ramps linearly to full over
// the first 0.06 s and then decays with a 0.09 s time constant: at 0.15 s the weight is e^-1 ≈
// 0.37, adding about 1.18 × dartSide to the bend.
float bendWithDart(const Goldfish& fish) {
  if (fish.dartTimer < 0) return fish.bend;
  const float g = fish.dartTimer < 0.06f ? fish.dartTimer / 0.06f : std::exp(-(fish.dartTimer - 0.06f) / 0.09f);
  return fish.bend + 3.2f * fish.dartSide * g;
}

// Cosine spacing crowds the rings at both ends, where the profile changes fastest: ring 0 sits at
// t 0, ring 25 at t 1, and ring 1 at only about t 0.004.
float ringT(int k) { return (1.0f - std::cos(kTankPi * static_cast<float>(k) / 25.0f)) / 2.0f; }

// Point m sits at angle 2πm/20 from the top: m 0 is on the back, m 5 on the +side and m 10 on the
// belly, so the upper half scales by back height and the lower half by belly depth. The normal is
// a placeholder that ringNormal overwrites, and u holds t, which ringNormal reads back to find the
// spine centre.
void buildRing(Goldfish& fish, int k) {
  const float t = ringT(k);
  const SpineSample at = sampleSpine(fish.spine, t);
  const float back = goldfishBackHeight(fish, t), belly = goldfishBellyDepth(fish, t);
  const float half = goldfishHalfWidth(fish, t);
  for (int m = 0; m < kRingPoints; ++m) {
    const float a = kTankTwoPi * static_cast<float>(m) / kRingPoints;
    const float ca = std::cos(a);
    const float up = signedPower(ca) * (ca >= 0 ? back : belly);
    const TankVec p = at.position + TankVec{0, up, 0} + at.side * (signedPower(std::sin(a)) * half);
    fish.bodyVertices[static_cast<std::size_t>(1 + kRingPoints * k + m)] =
        vertexAt(p, {1, 0, 0}, t, static_cast<float>(m) / kRingPoints);
  }
}

// The normal of ring k's point m: along the body crossed with around the ring, turned outwards.
void ringNormal(Goldfish& fish, int k, int m) {
  // Neighbours before the first ring fall on the snout vertex and after the last ring on the tail
  // tip, and point indices wrap around the ring, so every ring point has a neighbour on both
  // sides.
  auto at = [&](int ring, int point) {
    if (ring < 0) return positionOf(fish.bodyVertices[0]);
    if (ring >= kRings) return positionOf(fish.bodyVertices[kTailTip]);
    return positionOf(fish.bodyVertices[static_cast<std::size_t>(1 + kRingPoints * ring +
                                                                 (point + kRingPoints) % kRingPoints)]);
  };
  RayVertex& v = fish.bodyVertices[static_cast<std::size_t>(1 + kRingPoints * k + m)];
  const TankVec along = at(k + 1, m) - at(k - 1, m);
  const TankVec around = at(k, m + 1) - at(k, m - 1);
  // Only the direction matters, since the cross product is normalised.
  TankVec n = normalisedOr(cross(along, around), {1, 0, 0});
  const TankVec centre = sampleSpine(fish.spine, v.u).position;
  // The cross product's sign depends on the winding, so the normal is flipped to point away from
  // the spine.
  if (dot(n, positionOf(v) - centre) < 0) n = -n;
  v.normal = {n.x, n.y, n.z};
}

// A sphere of radius 0.062 × length, centred beside the head, whose axis tilts forward by mixing
// 0.35 of the tangent into it. Latitudes run only to 6π/7, so the back pole is never built. The
// eye's u runs from -1 down to about -1.86, outside the body's 0 to 1.
void buildEye(Goldfish& fish, float sideSign, std::uint32_t first) {
  const SpineSample at = sampleSpine(fish.spine, kEyeT);
  const TankVec centre = at.position + at.side * (sideSign * 0.8f * goldfishHalfWidth(fish, kEyeT)) +
                         TankVec{0, 0.35f * goldfishBackHeight(fish, kEyeT), 0};
  const TankVec axis = normalisedOr(at.tangent * 0.35f + at.side * sideSign, {0, 0, sideSign});
  // b1 and b2 complete an orthonormal basis around the axis; the fallback applies only to a
  // vertical axis.
  const TankVec b1 = normalisedOr(cross(axis, {0, 1, 0}), {1, 0, 0});
  const TankVec b2 = cross(axis, b1);
  const float radius = 0.062f * fish.length;
  fish.bodyVertices[first] = vertexAt(centre + axis * radius, axis, -1.0f, 0.0f);
  for (int i = 1; i <= 6; ++i) {
    const float b = static_cast<float>(i) * kTankPi / 7.0f;
    for (int j = 0; j < 10; ++j) {
      const float phi = kTankTwoPi * static_cast<float>(j) / 10.0f;
      const TankVec d = axis * std::cos(b) + (b1 * std::cos(phi) + b2 * std::sin(phi)) * std::sin(b);
      fish.bodyVertices[first + 1 + static_cast<std::uint32_t>(10 * (i - 1) + j)] =
          vertexAt(centre + d * radius, d, -1.0f - static_cast<float>(i) / 7.0f, static_cast<float>(j) / 10.0f);
    }
  }
}

// A fan of 10 triangles from the pole to the first ring, then 5 bands of 20 triangles between
// consecutive rings: 110 triangles per eye.
void addEyeIndices(std::vector<std::uint32_t>& out, std::uint32_t pole) {
  const std::uint32_t r = pole + 1;
  for (std::uint32_t j = 0; j < 10; ++j) out.insert(out.end(), {pole, r + j, r + (j + 1) % 10});
  for (std::uint32_t i = 0; i < 5; ++i) {
    const std::uint32_t q = r + 10 * i;
    for (std::uint32_t j = 0; j < 10; ++j) {
      const std::uint32_t s = q + (j + 1) % 10;
      out.insert(out.end(), {q + j, q + j + 10, s, s, q + j + 10, s + 10});
    }
  }
}

std::vector<std::uint32_t> makeBodyIndices() {
  std::vector<std::uint32_t> out;
  // The snout fan: these 19 triangles and the closing one below join vertex 0 to ring 0's points 1
  // to 20.
  for (std::uint32_t i = 0; i < 19; ++i) out.insert(out.end(), {0, i + 2, i + 1});
  out.insert(out.end(), {0, 1, 20});
  // 25 bands of quads between ring k and ring k + 1, each quad split in two, make 1000 triangles;
  // b wraps point 19 back to point 0.
  for (std::uint32_t k = 0; k < 25; ++k)
    for (std::uint32_t m = 0; m < 20; ++m) {
      const std::uint32_t a = 1 + 20 * k + m, b = 1 + 20 * k + (m + 1) % 20;
      out.insert(out.end(), {a, b, a + 20, b, b + 20, a + 20});
    }
  // Ring 25 begins at vertex 501; its fan closes on the tail tip.
  for (std::uint32_t i = 0; i < 20; ++i) out.insert(out.end(), {kTailTip, 501 + i, 501 + (i + 1) % 20});
  addEyeIndices(out, kFirstEye);
  addEyeIndices(out, kFirstEye + kEyeVertices);
  return out;
}

// Each point after `from` walks one segment on from its neighbour towards `step`, along the raw segment.
void keepLength(GoldfishSpine& spine, const std::array<TankVec, kSpinePoints>& raw, float segment) {
  // Index 26 is the point nearest e 0.4, where the raw parabola is zero, and it stays fixed while
  // both halves are re-walked from it. Every segment therefore becomes exactly length / 64, so
  // neither bending nor the wave can stretch the spine. The fallbacks, used when two raw points
  // coincide, point tailwards (-x) and snoutwards (+x).
  constexpr int kMiddle = 26;
  spine.points[kMiddle] = raw[kMiddle];
  for (int j = kMiddle + 1; j < kSpinePoints; ++j)
    spine.points[j] = spine.points[j - 1] + normalisedOr(raw[j] - raw[j - 1], {-1, 0, 0}) * segment;
  for (int j = kMiddle - 1; j >= 0; --j)
    spine.points[j] = spine.points[j + 1] + normalisedOr(raw[j] - raw[j + 1], {1, 0, 0}) * segment;
}

}  // namespace

// A quarter ellipse rises from 0 at the snout to 1 at t 0.38, then a half cosine falls to 0.24 at
// t 1 and stays there beyond it. Both pieces give 1 at t 0.38, so the profile is continuous; t
// below 0 gives 0.
float goldfishProfile(float t) {
  if (t <= 0.38f) {
    const float q = (t - 0.38f) / 0.38f;
    return std::sqrt(std::max(0.0f, 1.0f - q * q));
  }
  return 0.24f + 0.38f * (1.0f + std::cos(kTankPi * std::min(1.0f, (t - 0.38f) / 0.62f)));
}

float goldfishBackHeight(const Goldfish& fish, float t) {
  // A Gaussian hump centred at t 0.3 with width 0.16: with hump 0.85 at t 0.3, the back height is
  // about 0.21 × 0.978 × 1.30 ≈ 0.266 lengths.
  const float q = (t - 0.3f) / 0.16f;
  return 0.21f * goldfishProfile(t) * (1.0f + 0.35f * fish.hump * std::exp(-q * q)) * fish.length;
}

float goldfishBellyDepth(const Goldfish& fish, float t) { return 0.27f * goldfishProfile(t) * fish.length; }

float goldfishHalfWidth(const Goldfish& fish, float t) { return 0.17f * goldfishProfile(t) * fish.length; }

void goldfishSpine(Goldfish& fish) {
  // Stored before the fins' rest places and toFish read it, so both use this frame's transform.
  fish.transformNow = tankTransform(fish.forward, fish.up, fish.position);
  const float c = bendWithDart(fish), h = swayStrength(fish), length = fish.length;
  std::array<TankVec, kSpinePoints> raw{};
  for (int j = 0; j < kSpinePoints; ++j) {
    const float e = static_cast<float>(j) / 64.0f;
    const float n = (e - 0.4f) * length;
    // The phase lags 4.08407 radians from snout to tail base, so crests travel tailwards as
    // tailPhase grows. The amplitude factor is 0.02 at the snout, 0.01 at e 0.25 and 0.1 at the
    // tail base.
    const float wave = std::sin(fish.tailPhase - 4.08407f * e) * (0.02f - 0.08f * e + 0.16f * e * e) * length * h;
    // x runs from +0.4 lengths at the snout to -0.6 at the tail base. The parabola n²c/(2 length)
    // has curvature c / length and is zero at e 0.4, and the length guard avoids a division by
    // zero.
    raw[j] = {length * (0.4f - e), 0, length > 0 ? n * n * c / (2.0f * length) + wave : 0.0f};
  }
  GoldfishSpine& spine = fish.spine;
  keepLength(spine, raw, length / 64.0f);
  // Tangents point forward, towards the snout. Interior tangents are central differences and the
  // two ends use one-sided ones; min(k + 1, 64) keeps the last one inside the array.
  spine.tangents[0] = normalisedOr(spine.points[0] - spine.points[1], {1, 0, 0});
  for (int k = 1; k < kSpinePoints; ++k)
    spine.tangents[k] = normalisedOr(spine.points[k - 1] - spine.points[std::min(k + 1, 64)], {1, 0, 0});
  // The side is the tangent turned a quarter turn about the vertical, (0, 0, 1) for a tangent of
  // (1, 0, 0); every spine point lies in y = 0, so the tangent has no y to lose.
  for (int k = 0; k < kSpinePoints; ++k)
    spine.sides[k] = normalisedOr({-spine.tangents[k].z, 0, spine.tangents[k].x}, {0, 0, 1});
}

SpineSample sampleSpine(const GoldfishSpine& spine, float t) {
  // t is clamped to 0..1 and i is capped at 63, so i + 1 stays valid: t 1 gives i 63 with f 1, and
  // kEyeT gives i 8 with f 0.32.
  const float s = 64.0f * std::clamp(t, 0.0f, 1.0f);
  const int i = std::min(63, static_cast<int>(std::floor(s)));
  const float f = s - static_cast<float>(i);
  return {lerp(spine.points[i], spine.points[i + 1], f),
          normalisedOr(lerp(spine.tangents[i], spine.tangents[i + 1], f), {1, 0, 0}, 1e-8f),
          normalisedOr(lerp(spine.sides[i], spine.sides[i + 1], f), {0, 0, 1}, 1e-8f)};
}

void goldfishBody(Goldfish& fish) {
  fish.bodyVertices.resize(kGoldfishBodyVertices);
  const GoldfishSpine& spine = fish.spine;
  fish.bodyVertices[0] = vertexAt(spine.points[0], spine.tangents[0], 0, 0);
  // The tail tip sits 0.01 lengths behind the last spine point, because the tangents point
  // forward.
  fish.bodyVertices[kTailTip] =
      vertexAt(spine.points[64] - spine.tangents[64] * (0.01f * fish.length), -spine.tangents[64], 1.0f, 0.5f);
  for (int k = 0; k < kRings; ++k) buildRing(fish, k);
  // Normals need a separate pass because each one reads the neighbouring rings on both sides and
  // the snout and tail-tip vertices.
  for (int k = 0; k < kRings; ++k)
    for (int m = 0; m < kRingPoints; ++m) ringNormal(fish, k, m);
  buildEye(fish, -1.0f, kFirstEye);
  buildEye(fish, 1.0f, kFirstEye + kEyeVertices);
}

std::span<const std::uint32_t> goldfishBodyIndices() {
  // Built once on first use; the returned span points into this static vector for the rest of the
  // program.
  static const std::vector<std::uint32_t> indices = makeBodyIndices();
  return indices;
}

}  // namespace lum
