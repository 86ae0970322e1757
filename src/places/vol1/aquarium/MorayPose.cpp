// The moray's shape from its state: a body tube that rises out of the hole and bends into the head, swaying
// along its exposed part, and around the head the two jaws (the lower one turned open by the gape), their
// teeth and the eyes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "places/vol1/aquarium/AquariumMoray.h"

namespace lum {
namespace {

// Vertex layout, which the literals in makeIndices must match. There are 40 rings of 16 body
// points (640), then two jaws of 14×14 (196 each, at 640 and 836). Next come 4 tooth rows × 6
// teeth × 4 corners (96, at 1032), and two eyes of 41 points (at 1128 and 1169).
constexpr int kRings = 40;
constexpr int kRingSize = 16;
constexpr std::size_t kUpperJaw = 640;
constexpr std::size_t kLowerJaw = 836;
constexpr std::size_t kTeeth = 1032;
constexpr std::size_t kEyes = 1128;

// An orthonormal basis, with forward along the tube.
struct Frame {
  TankVec forward, up, side;
};

// a0 and reach span the jaw along forward from the head. Width and height are its half-sizes. d is
// +1 for the upper jaw and -1 for the lower, and it sets which way the mouth's inside faces.
struct Jaw {
  TankVec forward, up, side;
  float a0, reach, width, height, d;
};

RayVertex vertexAt(TankVec p, TankVec n, float u, float v) { return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, u, v}; }
TankVec at(const RayVertex& v) { return {v.position[0], v.position[1], v.position[2]}; }
void setNormal(RayVertex& v, TankVec n) { v.normal = {n.x, n.y, n.z}; }

// A cubic Bernstein curve; bezierSlope is its derivative.
TankVec bezier(const std::array<TankVec, 4>& p, float t) {
  const float s = 1 - t;
  return p[0] * (s * s * s) + p[1] * (3 * s * s * t) + p[2] * (3 * s * t * t) + p[3] * (t * t * t);
}

TankVec bezierSlope(const std::array<TankVec, 4>& p, float t) {
  const float s = 1 - t;
  return (p[1] - p[0]) * (3 * s * s) + (p[2] - p[1]) * (6 * s * t) + (p[3] - p[2]) * (3 * t * t);
}

// 1 at o = 0, falling to 0 at o = 1. For example, o = 0.5: 0.5^1.8 ≈ 0.287, and 0.713^0.6 ≈ 0.82.
// The clamp keeps any o inside that range.
float taper(float o) { return std::pow(1.0f - std::pow(std::clamp(o, 0.0f, 1.0f), 1.8f), 0.6f); }

// The head's own frame from where it looks and its roll.
Frame headFrame(TankVec h, float roll) {
  // World up with its component along h removed. The fallback covers a head looking straight up or
  // down.
  TankVec up = normalisedOr(TankVec{0, 1, 0} - h * h.y, {0, 0, -1});
  up = turnedAbout(up, h, roll);
  return {h, up, normalisedOr(cross(h, up), {1, 0, 0})};
}

// Ring frames from the tail to the head: a carried vector keeps the body from twisting, and over the last
// quarter the rings turn into the head's frame.
void ringFrames(const std::array<TankVec, 4>& control, const Frame& head, std::array<Frame, kRings>& frames) {
  // Starts from the horizontal backward direction of the head. At each ring the tangent part is
  // projected out, so the frame turns only as much as the curve does. From t = 0.75 the up vector
  // blends toward the head's up, fully by t = 1.
  TankVec carried = normalisedOr({-head.forward.x, 0, -head.forward.z}, {0, 0, -1});
  for (int j = 0; j < kRings; ++j) {
    const float t = static_cast<float>(j) / (kRings - 1);
    const TankVec tangent = normalisedOr(bezierSlope(control, t), {0, 1, 0});
    carried = normalisedOr(carried - tangent * dot(tangent, carried), head.up, 1e-8f);
    const TankVec headUp = normalisedOr(head.up - tangent * dot(tangent, head.up), carried);
    const float s = smootherstep((t - 0.75f) * 4);
    const TankVec up = normalisedOr(carried * (1 - s) + headUp * s, carried);
    frames[static_cast<std::size_t>(j)] = {tangent, up, normalisedOr(cross(tangent, up), head.side)};
  }
}

// Each of the 14 rows holds 9 points on a half-ellipse shell, angles 0 to π. Next come 5 rim
// points straight across the open side, set 0.0005 inward and given a flat normal of -d·up. The
// lower jaw's negative height hangs its shell below the axis. Shell v runs 0 to 0.5 on the upper
// jaw and 0.5 to 1 on the lower.
void buildJaw(std::vector<RayVertex>& out, std::size_t first, const Jaw& jaw, TankVec head, bool upper) {
  static constexpr float kUpperRim[5] = {-1, -0.5f, 0, 0.5f, 1};
  static constexpr float kLowerRim[5] = {1, 0.5f, 0, -0.5f, -1};
  const float* rim = upper ? kUpperRim : kLowerRim;
  const float h = upper ? 0 : 0.5f;
  for (int r = 0; r < 14; ++r) {
    const float a = jaw.a0 + jaw.reach * static_cast<float>(r) / 13, tau = taper(static_cast<float>(r) / 13);
    const TankVec axis = head + jaw.forward * a;
    for (int k = 0; k < 9; ++k) {
      const float angle = kTankPi * static_cast<float>(k) / 8;
      const TankVec p = axis + jaw.side * (tau * jaw.width * std::cos(angle)) + jaw.up * (tau * jaw.height * std::sin(angle));
      out[first + static_cast<std::size_t>(14 * r + k)] = vertexAt(p, jaw.up, a + 0.2f, h + 0.0625f * static_cast<float>(k));
    }
    for (int c = 0; c < 5; ++c) {
      const TankVec p = axis + jaw.side * (rim[c] * tau * jaw.width) - jaw.up * (0.0005f * jaw.d);
      out[first + static_cast<std::size_t>(14 * r + 9 + c)] = vertexAt(p, jaw.up * -jaw.d, a, 2.5f);
    }
  }
  // Runs after every position is written, because it reads neighbours. Normals come from central
  // differences along the rows and around the shell, clamped at the edges, and are flipped to face
  // away from the axis. Rim points keep their flat normal.
  for (int r = 0; r < 14; ++r) {
    const TankVec axis = head + jaw.forward * (jaw.a0 + jaw.reach * static_cast<float>(r) / 13);
    for (int k = 0; k < 9; ++k) {
      auto p = [&](int row, int point) {
        return at(out[first + static_cast<std::size_t>(14 * std::clamp(row, 0, 13) + std::clamp(point, 0, 8))]);
      };
      TankVec n = normalisedOr(cross(p(r + 1, k) - p(r - 1, k), p(r, k + 1) - p(r, k - 1)), jaw.up * jaw.d, 1e-8f);
      if (dot(n, p(r, k) - axis) < 0) n = -n;
      setNormal(out[first + static_cast<std::size_t>(14 * r + k)], n);
    }
  }
}

// Six teeth per call, from 0.008 to 0.0355 along the jaw, set 0.0012 inside its tapered edge.
// Three corners form a base and the fourth is the tip, which points against d·up: down from the
// upper jaw, up from the lower. Normals point away from each tooth's centre.
void buildTeeth(std::vector<RayVertex>& out, std::size_t first, const Jaw& jaw, TankVec head, float side) {
  for (int n = 0; n < 6; ++n) {
    const float a = 0.008f + 0.0055f * static_cast<float>(n);
    const float tau = taper((a - jaw.a0) / jaw.reach);
    const TankVec centre = head + jaw.forward * a + jaw.side * (side * (jaw.width * tau - 0.0012f));
    const TankVec corners[4] = {centre + jaw.forward * 0.0009f,
                                centre - jaw.forward * 0.0009f + jaw.side * 0.00054f,
                                centre - jaw.forward * 0.0009f - jaw.side * 0.00054f,
                                centre + jaw.forward * 0.00018f - jaw.up * (0.0022f * jaw.d)};
    const TankVec middle = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
    for (std::size_t k = 0; k < 4; ++k)
      out[first + 4 * static_cast<std::size_t>(n) + k] =
          vertexAt(corners[k], normalisedOr(corners[k] - middle, jaw.up, 1e-8f), 0, 3.5f);
  }
}

// One pole point, then 5 rings of 8 at polar angles π/6 to 5π/6, for 41 points in all. The pole
// faces outward to the given side, tilted slightly forward.
void buildEye(std::vector<RayVertex>& out, std::size_t first, const Jaw& jaw, TankVec head, float side) {
  constexpr float kRadius = 0.0026f;
  const TankVec centre = head + jaw.forward * 0.013f + jaw.up * 0.0072f + jaw.side * (side * 0.0071f);
  const TankVec pole = normalisedOr(jaw.side * side + jaw.forward * 0.3f, jaw.side);
  const TankVec e0 = normalisedOr(cross(pole, jaw.up), jaw.forward), e1 = cross(pole, e0);
  out[first] = vertexAt(centre + pole * kRadius, pole, 0, 4);
  for (int q = 1; q <= 5; ++q) {
    const float b = static_cast<float>(q) * kTankPi / 6;
    for (int m = 0; m < 8; ++m) {
      const float c = static_cast<float>(m) * kTankPi / 4;
      const TankVec d = pole * std::cos(b) + (e0 * std::cos(c) + e1 * std::sin(c)) * std::sin(b);
      out[first + 1 + static_cast<std::size_t>(8 * (q - 1) + m)] =
          vertexAt(centre + d * kRadius, d, static_cast<float>(q) / 6, 4);
    }
  }
}

// Body quads join ring a-1 to ring a, wrapping with (i+1)%16.
std::vector<std::uint32_t> makeIndices() {
  std::vector<std::uint32_t> out;
  for (std::uint32_t a = 1; a < kRings; ++a) {
    const std::uint32_t p = 16 * (a - 1), q = 16 * a;
    for (std::uint32_t i = 0; i < 16; ++i) {
      const std::uint32_t k = (i + 1) % 16;
      out.insert(out.end(), {p + i, p + k, q + i, p + k, q + k, q + i});
    }
  }
  // Each jaw gets a 13×13 grid of quads joining its shell columns to its rim columns. A 7-triangle
  // fan from point 0 caps the first row.
  for (std::uint32_t b : {640u, 836u}) {
    for (std::uint32_t r = 0; r < 13; ++r)
      for (std::uint32_t j = 0; j < 13; ++j) {
        const std::uint32_t g = b + 14 * r + j;
        out.insert(out.end(), {g, g + 1, g + 14, g + 1, g + 15, g + 14});
      }
    for (std::uint32_t k = 0; k < 7; ++k) out.insert(out.end(), {b, b + k + 2, b + k + 1});
  }
  for (std::uint32_t t = 0; t < 24; ++t) {
    const std::uint32_t b = 1032 + 4 * t;
    // Three triangles per tooth, each side meeting at the tip corner 3.
    out.insert(out.end(), {b, b + 1, b + 3, b + 1, b + 2, b + 3, b + 2, b, b + 3});
  }
  // For each eye, a fan from the pole to the first ring, then 4 strips between consecutive rings.
  for (std::uint32_t c : {1128u, 1169u}) {
    for (std::uint32_t i = 0; i < 8; ++i) out.insert(out.end(), {c, c + 1 + i, c + 1 + (i + 1) % 8});
    for (std::uint32_t q = 0; q < 4; ++q) {
      const std::uint32_t a = c + 1 + 8 * q, b = a + 8;
      for (std::uint32_t i = 0; i < 8; ++i) {
        const std::uint32_t k = (i + 1) % 8;
        out.insert(out.end(), {a + i, b + i, a + k, a + k, b + i, b + k});
      }
    }
  }
  return out;
}

}  // namespace

std::span<const std::uint32_t> morayIndices() {
  // Built once, on first call.
  static const std::vector<std::uint32_t> indices = makeIndices();
  return indices;
}

void AquariumMoray::pose() {
  const float x = hidden_, out = 1 - x;
  const float cp = std::cos(gaze_.pitch);
  const TankVec look{cp * std::sin(gaze_.yaw), std::sin(gaze_.pitch), cp * std::cos(gaze_.yaw)};
  // The look direction is blended toward a fixed direction by hidden_. With yaw and pitch 0, look
  // is +z.
  const TankVec h = normalisedOr(look * out + TankVec{-0.13979743f, 0.91866887f, 0.36946464f} * x, {0, 1, 0}, 1e-8f);
  const TankVec drift{2.5f * (smoothNoise1(noiseSeed_ + 10, clock_ * 0.12) - 0.5f) * 0.012f,
                      2.5f * (smoothNoise1(noiseSeed_ + 11, clock_ * 0.12) - 0.5f) * 0.008f,
                      2.5f * (smoothNoise1(noiseSeed_ + 12, clock_ * 0.12) - 0.5f) * 0.01f};
  // The head point is a rest point plus a slow noise drift, pushed along h by snap_ · snapSize_.
  // When hidden, it moves toward (0, duckDepth_, 0).
  const TankVec p3 = (TankVec{-0.01f, 0.06f, 0.03f} + drift + h * (snap_ * snapSize_)) * out +
                     TankVec{0, duckDepth_, 0} * x;
  const float d = x * (0.06f - duckDepth_);
  // The first two control points stand vertically in the hole and sink by d when hidden. Placing
  // p3 - h·0.05 before p3 makes the curve end heading along h.
  const std::array<TankVec, 4> control{TankVec{0, -0.07f - d, 0}, TankVec{0, 0.02f - d, 0}, p3 - h * 0.05f, p3};
  std::array<Frame, kRings> frames{};
  ringFrames(control, headFrame(h, out * roll_), frames);
  std::array<TankVec, kRings> spine{};
  std::array<float, kRings> arc{}, offset{};
  // The sway amplitude is zero when fully hidden (out = 0).
  const float w = out * 0.005f * (0.3f + 0.7f * smoothNoise1(noiseSeed_ + 3, clock_ * 0.08));
  for (int j = 0; j < kRings; ++j) {
    spine[static_cast<std::size_t>(j)] = bezier(control, static_cast<float>(j) / (kRings - 1));
    if (j > 0) arc[static_cast<std::size_t>(j)] = arc[static_cast<std::size_t>(j - 1)] +
                                                  length(spine[static_cast<std::size_t>(j)] - spine[static_cast<std::size_t>(j - 1)]);
    // The first 30% of rings stay unswayed. Sway then ramps in over the next stretch and drops by
    // up to 55% near the head. It is a sine wave spanning 4.08407 rad across the exposed part and
    // moved by swayPhase_.
    const float t = std::clamp((static_cast<float>(j) / (kRings - 1) - 0.3f) / 0.7f, 0.0f, 1.0f);
    offset[static_cast<std::size_t>(j)] = w * smootherstep(2 * t) * (1 - 0.55f * smootherstep((t - 0.6f) / 0.4f)) *
                                          std::sin(4.08407f * t - swayPhase_);
  }
  for (std::size_t j = 0; j < kRings; ++j) {
    const std::size_t a = j == 0 ? 0 : j - 1, b = std::min<std::size_t>(j + 1, kRings - 1);
    // The slope of the offset per unit arc tilts each ring's forward so it stays square to the
    // swayed spine. Up and side are then rebuilt orthonormal.
    const float slope = (offset[b] - offset[a]) / std::max(arc[b] - arc[a], 1e-6f);
    Frame& f = frames[j];
    spine[j] = spine[j] + f.side * offset[j];
    f.forward = normalisedOr(f.forward + f.side * slope, f.forward);
    f.up = normalisedOr(f.up - f.forward * dot(f.forward, f.up), f.up);
    f.side = normalisedOr(cross(f.forward, f.up), f.side);
  }
  // Arc length is remeasured on the swayed spine, so u = arc - whole + 0.2 gives 0.2 at the head
  // and lower values toward the tail.
  float whole = 0;
  for (std::size_t j = 0; j < kRings; ++j) {
    if (j > 0) whole += length(spine[j] - spine[j - 1]);
    arc[j] = whole;
  }
  for (std::size_t j = 0; j < kRings; ++j)
    for (int m = 0; m < kRingSize; ++m) {
      // The cross-section is an ellipse, 0.013 up by 0.011 side, plus a 0.0035 ridge along the top
      // at θ = 0. Remainder wraps θ so the ridge is symmetric; for example, m = 15 gives θ ≈ 5.89,
      // wrapped to -0.39.
      const float theta = kTankTwoPi * static_cast<float>(m) / kRingSize;
      const float wrapped = std::remainder(theta, kTankTwoPi);
      const TankVec p = spine[j] + frames[j].up * (0.013f * std::cos(theta) + 0.0035f * std::exp(-16 * wrapped * wrapped)) +
                        frames[j].side * (0.011f * std::sin(theta));
      vertices_[16 * j + static_cast<std::size_t>(m)] =
          vertexAt(p, frames[j].up, arc[j] - whole + 0.2f, static_cast<float>(m) / kRingSize);
    }
  for (std::size_t j = 0; j < kRings; ++j)
    for (std::size_t m = 0; m < kRingSize; ++m) {
      auto p = [&](std::size_t ring, std::size_t point) { return at(vertices_[16 * ring + point % 16]); };
      const TankVec along = p(std::min<std::size_t>(j + 1, kRings - 1), m) - p(j == 0 ? 0 : j - 1, m);
      // m + 15 is m - 1 around the ring modulo 16. Normals are flipped to face away from the
      // spine.
      const TankVec around = p(j, m + 1) - p(j, m + 15);
      TankVec n = normalisedOr(cross(along, around), frames[j].up);
      if (dot(n, p(j, m) - spine[j]) < 0) n = -n;
      setNormal(vertices_[16 * j + m], n);
    }
  head_ = spine[kRings - 1];
  const Frame& last = frames[kRings - 1];
  const TankVec side = normalisedOr(cross(last.forward, last.up), last.side);
  const float c = std::cos(gape_), s = std::sin(gape_);
  const Jaw upper{last.forward, last.up, side, -0.012f, 0.057f, 0.0105f, 0.0135f, 1};
  // The lower jaw is rotated down by gape_ about the head's side axis. The upper jaw follows the
  // head's frame unchanged.
  const Jaw lower{last.forward * c - last.up * s, last.up * c + last.forward * s, side, -0.004f, 0.047f, 0.0098f,
                  -0.009f, -1};
  buildJaw(vertices_, kUpperJaw, upper, head_, true);
  buildJaw(vertices_, kLowerJaw, lower, head_, false);
  buildTeeth(vertices_, kTeeth, upper, head_, -1);
  buildTeeth(vertices_, kTeeth + 24, upper, head_, 1);
  buildTeeth(vertices_, kTeeth + 48, lower, head_, -1);
  buildTeeth(vertices_, kTeeth + 72, lower, head_, 1);
  // Both eyes use the upper jaw's frame, so they stay put as the mouth opens.
  buildEye(vertices_, kEyes, upper, head_, -1);
  buildEye(vertices_, kEyes + 41, upper, head_, 1);
}

}  // namespace lum
