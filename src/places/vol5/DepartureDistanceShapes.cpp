/*
 * Signed distance functions for the hall's figures, along with the helpers they share. The 2D
 * ellipse and swept-circle forms shape a shoe's outline in its ground plane. crease and
 * valueNoise, built on the integer lattice hash, add fabric ridges and grain to the body.
 * lowerBody and upperBody each build a smooth union from the rig's joints and add their creases
 * into a grain total passed by reference. bodyDistance starts that total, joins the two halves,
 * and adds the grain on top of the result.
 */
#include "places/vol5/DepartureDistanceShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "places/common/BirdMeshing.h"
#include "places/vol5/DepartureVectors.h"

namespace lum::DepartureFigures {
namespace {

using P = FigurePoint;
using namespace departure;
using Flat = std::array<float, 2>;

P unit(const P& a) {
  const float l = std::sqrt(dot(a, a));
  // A vector of near-zero length falls back to +y, so later directions and creases stay finite.
  return l > 1e-9f ? mul(a, 1.0f / l) : P{0, 1, 0};
}
// Zero counts as negative.
float sg(float t) { return t > 0 ? 1.0f : -1.0f; }

// First-order ellipse distance: k0 is 1 on the boundary, so the result is 0 there. For q=(2,0) and
// r=(1,1), k0=2 and k1=2, giving 2·1/2 = 1, which is exact for a circle. At the centre k1 is 0, so
// the result is minus the smaller radius.
float ellipse(const Flat& q, const Flat& r) {
  const float k0 = std::hypot(q[0] / r[0], q[1] / r[1]);
  const float k1 = std::hypot(q[0] / (r[0] * r[0]), q[1] / (r[1] * r[1]));
  return k1 > 1e-9f ? k0 * (k0 - 1) / k1 : -std::min(r[0], r[1]);
}
float ellipse(const Flat& p, const Flat& c, const Flat& r) { return ellipse(Flat{p[0] - c[0], p[1] - c[1]}, r); }

// The swept sphere from its pieces, shared by the solid and the flat forms.
float swept(float x2, float m, float l2, float ra, float rb) {
  const float rr = ra - rb;
  const float a2 = l2 - rr * rr;
  const float n = m - l2;
  const float mm = m * m * l2, nn = n * n * l2;
  const float k = sg(rr) * rr * rr * x2;
  // Past the b end of the axis: the distance to the b sphere.
  if (sg(n) * a2 * nn > k) return std::sqrt(x2 + nn) / l2 - rb;
  // Before the a end: the distance to the a sphere.
  if (sg(m) * a2 * mm < k) return std::sqrt(x2 + mm) / l2 - ra;
  // Between the ends: the distance to the tangent cone, whose slope comes from ra - rb.
  return (std::sqrt(x2 * a2 / l2) + m * rr) / l2 - ra;
}

float sweptFlat(const Flat& p, const Flat& a, float ra, const Flat& b, float rb) {
  const Flat ba{b[0] - a[0], b[1] - a[1]}, pa{p[0] - a[0], p[1] - a[1]};
  // The floor keeps coincident endpoints from dividing by zero.
  const float l2 = std::max(ba[0] * ba[0] + ba[1] * ba[1], 1e-12f);
  const float m = pa[0] * ba[0] + pa[1] * ba[1];
  // Perpendicular part of pa times l2, so its squared length is l2² times the squared distance
  // from the axis.
  const Flat x{pa[0] * l2 - ba[0] * m, pa[1] * l2 - ba[1] * m};
  return swept(x[0] * x[0] + x[1] * x[1], m, l2, ra, rb);
}

float crease(const P& p, const P& centre, float spread, const P& across, float amplitude) {
  const P q = sub(p, centre);
  // A Gaussian weight about the centre. Beyond the 0.02 cut-off the crease contributes nothing,
  // and both noise lookups are skipped.
  const float g = std::exp(-dot(q, q) / spread);
  if (g < 0.02f) return 0;
  // The ridge lies in -0.5..0.5, with stripes across the `across` direction bent by noise.
  const float ridge = 0.5f - std::fabs(std::sin(dot(q, across) * 73.91983f + 9 * valueNoise(31 * p[0], 31 * p[1], 31 * p[2])));
  return ridge * g * amplitude * valueNoise(17 * p[0] + 40, 17 * p[1], 17 * p[2]) * 1.6f;
}

float lattice(std::int32_t i, std::int32_t j, std::int32_t l) {
  // Wrapping unsigned multiplies mix the three coordinates.
  std::uint32_t h = std::uint32_t(i) * 374761393u + std::uint32_t(j) * 668265263u + std::uint32_t(l) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The 16 high bits XORed with the 24 low bits stay within 0xFFFFFF, so the result lies in 0..1.
  return float((h >> 16) ^ (h & 0xFFFFFFu)) / 16777215.0f;
}

// Smoothstep: 0 at 0 and 1 at 1, with zero slope at both ends so noise cells join without creases.
float blend(float t) { return t * t * (3 - 2 * t); }

// A running smooth union: the first step sets the value, each further one joins with its width.
class Union {
 public:
  explicit Union(float first) : value_(first) {}
  // Returns itself so unions chain.
  Union& with(float d, float k) {
    value_ = smoothMinimum(value_, d, k);
    return *this;
  }
  float value() const { return value_; }

 private:
  float value_;
};

// Per-side forward offset of the fixed calf point: side 0 puts it at z = -0.074, side 1 at z =
// 0.118.
constexpr std::array<float, 2> kStride{0.13f, -0.11f};

// Joints j[s], j[2+s] and j[4+s] serve as hip, knee and ankle for side s, where s=0 is the -x
// side. Each leg's creases are added into grain.
float lowerBody(const P& p, const std::array<P, FigureRig::kBones>& j, float& grain) {
  Union lower(ellipsoidDistance(p, {0, 0.96f, 0}, {0.172f, 0.12f, 0.118f}));
  lower.with(ellipsoidDistance(p, {0, 1.022f, 0}, {0.176f, 0.024f, 0.126f}), 0.008f);
  for (int s = 0; s < 2; ++s) {
    const float side = s == 0 ? -1.0f : 1.0f;
    const P& hip = j[s];
    const P& knee = j[2 + s];
    const P& ankle = j[4 + s];
    // The calf point is fixed in the figure's space rather than taken from a joint, so only the
    // thigh and shin ends follow the rig.
    const P calf{0.125f * side, 0.33f, -(0.8f * kStride[s] - 0.03f)};
    lower.with(ellipsoidDistance(p, {0.085f * side, 0.93f, 0.07f}, {0.092f, 0.1f, 0.092f}), 0.05f)
        .with(sweptSphereDistance(p, hip, 0.1f, knee, 0.08f), 0.05f)
        .with(sweptSphereDistance(p, knee, 0.079f, calf, 0.075f), 0.03f)
        .with(sweptSphereDistance(p, calf, 0.075f, ankle, 0.07f), 0.03f)
        .with(sweptSphereDistance(p, ankle, 0.068f, add(ankle, {0, -0.035f, 0.012f}), 0.07f), 0.02f);
    grain += crease(p, knee, 0.00605f, unit(sub(knee, hip)), 0.011f) +
             crease(p, add(hip, {0, -0.05f, -0.07f}), 0.0072f, {0, 0.8f, -0.6f}, 0.009f) +
             crease(p, add(ankle, {0, 0.03f, 0}), 0.005f, {0, 1, 0}, 0.012f);
  }
  return lower.value();
}

// Joints j[8+s], j[10+s] and j[12+s] are the shoulder-to-hand chain for each side. d is the upper
// segment's direction, and the two upper segments overlap between 0.09 and 0.11 of d so that they
// join.
float upperBody(const P& p, const std::array<P, FigureRig::kBones>& j, float& grain) {
  Union upper(ellipsoidDistance(p, {0, 1.09f, -0.035f}, {0.168f, 0.165f, 0.12f}));
  upper.with(ellipsoidDistance(p, {0, 1.29f, -0.105f}, {0.195f, 0.17f, 0.13f}), 0.06f)
      .with(ellipsoidDistance(p, {-0.085f, 1.33f, -0.035f}, {0.085f, 0.105f, 0.06f}), 0.04f)
      .with(ellipsoidDistance(p, {0.085f, 1.33f, -0.035f}, {0.085f, 0.105f, 0.06f}), 0.04f)
      .with(ellipsoidDistance(p, {0, 1.485f, -0.12f}, {0.084f, 0.03f, 0.072f}), 0.02f);
  grain += crease(p, {0, 1.06f, -0.1f}, 0.0098f, {0, 1, 0}, 0.01f);
  for (int s = 0; s < 2; ++s) {
    const float side = s == 0 ? -1.0f : 1.0f;
    const P& a = j[8 + s];
    const P& b = j[10 + s];
    const P& h = j[12 + s];
    const P d = unit(sub(b, a));
    upper.with(ellipsoidDistance(p, {0.058f * side, 1.468f, -0.181f}, {0.036f, 0.012f, 0.042f}), 0.01f)
        .with(sweptSphereDistance(p, {0.05f * side, 1.462f, -0.11f}, 0.046f, add(a, {0.012f * side, 0.022f, 0.005f}),
                                  0.03f),
              0.035f)
        .with(sweptSphereDistance(p, a, 0.055f, add(a, mul(d, 0.11f)), 0.053f), 0.03f)
        .with(sweptSphereDistance(p, add(a, mul(d, 0.09f)), 0.053f, b, 0.05f), 0.03f)
        .with(sweptSphereDistance(p, b, 0.05f, add(b, mul(sub(h, b), 0.2f)), 0.049f), 0.02f)
        .with(ellipsoidDistance(p, add(b, mul(sub(h, b), 0.22f)), {0.054f, 0.054f, 0.054f}), 0.012f);
    grain += crease(p, b, 0.005f, d, 0.011f) +
             crease(p, add(a, {-0.05f * side, -0.07f, -0.03f}), 0.005f, {0.6f * side, 0.8f, 0}, 0.008f);
  }
  return upper.value();
}

}  // namespace

// Same construction as the flat form, in three dimensions.
float sweptSphereDistance(const P& p, const P& a, float ra, const P& b, float rb) {
  const P ba = sub(b, a), pa = sub(p, a);
  const float l2 = std::max(dot(ba, ba), 1e-12f);
  const float m = dot(pa, ba);
  const P x = sub(mul(pa, l2), mul(ba, m));
  return swept(dot(x, x), m, l2, ra, rb);
}

float valueNoise(float x, float y, float z) {
  const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  // floor rather than truncation keeps negative coordinates in the correct cell.
  const auto i = std::int32_t(fx), j = std::int32_t(fy), l = std::int32_t(fz);
  const float tx = blend(x - fx), ty = blend(y - fy), tz = blend(z - fz);
  // Interpolates along x between two lattice corners for a given y and z cell.
  const auto along = [&](std::int32_t jj, std::int32_t ll) {
    return lattice(i, jj, ll) + (lattice(i + 1, jj, ll) - lattice(i, jj, ll)) * tx;
  };
  const float near = along(j, l) + (along(j + 1, l) - along(j, l)) * ty;
  const float far = along(j, l + 1) + (along(j + 1, l + 1) - along(j, l + 1)) * ty;
  return near + (far - near) * tz;
}

float bodyDistance(const P& p, const std::array<P, FigureRig::kBones>& joints) {
  // Fine noise centred on zero, within ±0.002, to which both halves add their creases.
  float grain = (valueNoise(24 * p[0], 9 * p[1], 24 * p[2]) - 0.5f) * 0.004f;
  const float lower = lowerBody(p, joints, grain);
  const float upper = upperBody(p, joints, grain);
  // The lower body is cut off below height 0.07 before it is joined to the upper. Grain is added
  // after the union, so it shifts the joined surface.
  return grain + smoothMinimum(upper, std::max(0.07f - p[1], lower), 0.02f);
}

float shoeDistance(const P& p) {
  // Axes are forward, height and side.
  const float f = p[0], y = p[1], s = p[2];
  const Flat ground{f, s};
  const float outline = Union(ellipse(ground, {-0.036f, 0}, {0.036f, 0.035f}))
                            .with(sweptFlat(ground, {-0.036f, 0}, 0.032f, {0.105f, 0.003f}, 0.04f), 0.02f)
                            .with(ellipse(ground, {0.115f, 0.004f}, {0.07f, 0.048f}), 0.02f)
                            .with(ellipse(ground, {0.168f, -0.004f}, {0.043f, 0.038f}), 0.02f)
                            .value();
  // 0 up to f = 0.15, reaching 1 at f = 0.211.
  const float toe = std::max(f - 0.15f, 0.0f) / 0.061f;
  // The heel region (f ≤ 0.005) is raised by 0.022, falling to 0 at f = 0.07, plus a small toe
  // spring in front.
  const float lift = 0.022f * std::clamp((0.07f - f) / 0.065f, 0.0f, 1.0f) + 0.007f * toe * toe;
  // Height above the lifted sole's top.
  const float e = y - lift - 0.011f;
  // Union of a heel block (below 0.024 and behind f = 0.005) and a sole 0.011 thick that follows
  // the lift, both inside the outline.
  const float bottom = std::min(std::max({y - 0.024f, f - 0.005f, outline + 0.002f}),
                                std::max({y - lift - 0.011f, lift - y, outline - 0.001f}));
  const P q{f, e, s};
  const float shell = Union(ellipsoidDistance(q, {-0.03f, 0.03f, 0}, {0.044f, 0.058f, 0.036f}))
                          .with(sweptSphereDistance(q, {-0.012f, 0.04f, 0}, 0.04f, {0.075f, 0.026f, 0.002f}, 0.038f), 0.02f)
                          .with(ellipsoidDistance(q, {0.11f, 0.014f, 0.004f}, {0.075f, 0.036f, 0.047f}), 0.02f)
                          .with(ellipsoidDistance(q, {0.166f, 0.01f, -0.004f}, {0.044f, 0.027f, 0.037f}), 0.015f)
                          .with(sweptSphereDistance(q, {-0.02f, 0.05f, 0}, 0.038f, {-0.026f, 0.1f, 0}, 0.04f), 0.02f)
                          .value();
  // The shell is kept only between the sole's top and 0.115 above it.
  const float upper = std::max({e - 0.115f, -e, shell});
  // Nothing below the ground plane y = 0.
  return std::max(-y, std::min(bottom, upper));
}

// Fixed positions in the figure's space, not taken from the rig.
float headDistance(const P& p) {
  return Union(sweptSphereDistance(p, {0, 1.45f, -0.115f}, 0.05f, {0, 1.585f, -0.147f}, 0.046f))
      .with(ellipsoidDistance(p, {0, 1.668f, -0.163f}, {0.08f, 0.106f, 0.096f}), 0.03f)
      .with(ellipsoidDistance(p, {0, 1.608f, -0.197f}, {0.06f, 0.07f, 0.066f}), 0.03f)
      .with(ellipsoidDistance(p, {0, 1.572f, -0.231f}, {0.03f, 0.024f, 0.028f}), 0.02f)
      .with(sweptSphereDistance(p, {0, 1.66f, -0.249f}, 0.01f, {0, 1.622f, -0.272f}, 0.016f), 0.012f)
      .with(sweptSphereDistance(p, {-0.04f, 1.676f, -0.241f}, 0.014f, {0.04f, 1.676f, -0.241f}, 0.014f), 0.015f)
      .with(ellipsoidDistance(p, {0, 1.598f, -0.251f}, {0.027f, 0.01f, 0.013f}), 0.008f)
      .with(ellipsoidDistance(p, {-0.042f, 1.634f, -0.217f}, {0.018f, 0.018f, 0.018f}), 0.025f)
      .with(ellipsoidDistance(p, {-0.082f, 1.652f, -0.153f}, {0.011f, 0.03f, 0.018f}), 0.006f)
      .with(ellipsoidDistance(p, {0.042f, 1.634f, -0.217f}, {0.018f, 0.018f, 0.018f}), 0.025f)
      .with(ellipsoidDistance(p, {0.082f, 1.652f, -0.153f}, {0.011f, 0.03f, 0.018f}), 0.006f)
      .value();
}

float capDistance(const P& p) {
  return Union(ellipsoidDistance(p, {0, 1.756f, -0.161f}, {0.106f, 0.04f, 0.116f}))
      .with(ellipsoidDistance(p, {0, 1.737f, -0.263f}, {0.08f, 0.012f, 0.07f}), 0.02f)
      .value();
}

float handDistance(const P& p, const HandFrame& f) {
  // Maps offsets along u, across w and out along n into world space about the hand point.
  const auto at = [&](float along, float across, float out) {
    return add(add(add(f.hand, mul(f.u, along)), mul(f.w, across)), mul(f.n, out));
  };
  Union hand(sweptSphereDistance(p, f.p22, 0.043f, f.p42, 0.044f));
  hand.with(sweptSphereDistance(p, f.p42, 0.044f, f.p84, 0.029f), 0.02f)
      .with(sweptSphereDistance(p, f.p84, 0.029f, at(-0.005f, 0.03f, 0), 0.03f), 0.015f)
      .with(sweptSphereDistance(p, at(-0.035f, 0.026f, 0), 0.024f, at(0.035f, 0.026f, 0), 0.022f), 0.012f);
  // Four digits at offsets -0.033, -0.011, 0.011 and 0.033 along the pole, each made of two
  // segments that curl round it.
  for (int i = 0; i < 4; ++i) {
    const float q = 0.022f * float(i) - 0.033f;
    hand.with(sweptSphereDistance(p, at(q, 0.02f, 0.022f), 0.0105f, at(q, -0.01f, 0.026f), 0.0098f), 0.006f)
        .with(sweptSphereDistance(p, at(q, -0.01f, 0.026f), 0.0098f, at(q, -0.026f, 0.004f), 0.009f), 0.006f);
  }
  hand.with(sweptSphereDistance(p, at(-0.04f, 0.028f, -0.006f), 0.0125f, at(-0.052f, -0.004f, -0.024f), 0.0105f),
            0.008f);
  return hand.value();
}

// Built about the pigeon's own origin; the caller brings p into that space.
float pigeonDistance(const P& p) {
  return Union(ellipsoidDistance(p, {0, 0, 0.01f}, {0.052f, 0.049f, 0.098f}))
      .with(ellipsoidDistance(p, {0, -0.01f, -0.038f}, {0.049f, 0.047f, 0.058f}), 0.02f)
      .with(sweptSphereDistance(p, {0, 0.018f, -0.07f}, 0.031f, {0, 0.046f, -0.118f}, 0.022f), 0.025f)
      .with(ellipsoidDistance(p, {0, 0.056f, -0.13f}, {0.0225f, 0.0235f, 0.027f}), 0.012f)
      .with(sweptSphereDistance(p, {0, 0.052f, -0.152f}, 0.0065f, {0, 0.047f, -0.176f}, 0.0035f), 0.006f)
      .with(ellipsoidDistance(p, {0, 0.0575f, -0.153f}, {0.0065f, 0.005f, 0.008f}), 0.004f)
      .with(ellipsoidDistance(p, {0, 0.006f, 0.152f}, {0.046f, 0.0085f, 0.07f}), 0.03f)
      .value();
}

}  // namespace lum::DepartureFigures
