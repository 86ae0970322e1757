/*
 * Computes the two figures' poses for a stroke phase. `strokePhase` maps the beat count to an
 * angle. Each figure's tool foot follows its own path in the phase. The spine and head are turned,
 * the arms reach to points on the handle running from the tool's lower end, and the legs are
 * posed. The handle and foot frames come from the same points. Every result is rebuilt from the
 * phase alone.
 */
#include "places/vol5/DepartureFigurePoses.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol5/DepartureVectors.h"

namespace lum {
namespace {

using P = FigurePoint;
using namespace departure;


// `BoneTransform` holds three rows: the rotation's row in the first three entries and the
// translation in the fourth.
P placed(const BoneTransform& m, const P& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
          m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

// A frame whose x, y and z axes are the given columns, at `origin`.
BoneTransform frameOf(const P& x, const P& y, const P& z, const P& origin) {
  return {x[0], y[0], z[0], origin[0], x[1], y[1], z[1], origin[1], x[2], y[2], z[2], origin[2]};
}

// The handle's frame: its length along y, the horizontal perpendicular of its direction along x.
BoneTransform handleFrame(const P& direction, const P& lowerEnd) {
  // The direction turned a quarter turn about the vertical, flattened to the floor. It is zero
  // when the direction is vertical, which leaves the identity frame; the negated test also catches
  // NaN.
  const P side{-direction[2], 0, direction[0]};
  const float l = length(side);
  if (!(l > 1e-6f)) return frameOf({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, lowerEnd);
  const P x = mul(side, 1.0f / l);
  return frameOf(x, direction, cross(x, direction), lowerEnd);
}

// The tool's foot turned about the vertical to face `facing` (its -z), at `at`.
BoneTransform footFrame(const P& facing, const P& at) {
  // The angle is chosen so that the frame's -z column, (-s, 0, -c), equals the horizontal facing.
  // Facing (0, 0, -1) gives angle 0 and the identity.
  const float angle = std::atan2(-facing[0], -facing[2]);
  const float c = std::cos(angle), s = std::sin(angle);
  return frameOf({c, 0, -s}, {0, 1, 0}, {s, 0, c}, at);
}

P horizontalUnit(const P& v) {
  const float l = std::hypot(v[0], v[2]);
  // A vertical or zero vector falls back to (0, 0, -1).
  return l > 1e-9f ? P{v[0] / l, 0, v[2] / l} : P{0, 0, -1};
}

// Turns the head about its pivot, carried by the upper spine: yaw, then nod, then roll.
void poseHead(const FigureRig& rig, FigurePose& pose, float yaw, float nod, float roll) {
  const float cy = std::cos(yaw), sy = std::sin(yaw), cn = std::cos(nod), sn = std::sin(nod), cr = std::cos(roll),
              sr = std::sin(roll);
  const std::array<float, 9> y{cy, 0, sy, 0, 1, 0, -sy, 0, cy};
  const std::array<float, 9> x{1, 0, 0, 0, cn, -sn, 0, sn, cn};
  const std::array<float, 9> z{cr, -sr, 0, sr, cr, 0, 0, 0, 1};
  const auto times = [](const std::array<float, 9>& a, const std::array<float, 9>& b) {
    std::array<float, 9> r{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    }
    return r;
  };
  // The composite is Y·X·Z. It is an absolute rotation and does not include bone 2's own turn.
  const std::array<float, 9> r = times(times(y, x), z);
  const P& pivot = rig.bones[3].pivot;
  const P at = placed(pose.bones[2], pivot);
  const P turned{r[0] * pivot[0] + r[1] * pivot[1] + r[2] * pivot[2], r[3] * pivot[0] + r[4] * pivot[1] + r[5] * pivot[2],
                 r[6] * pivot[0] + r[7] * pivot[1] + r[8] * pivot[2]};
  // The translation makes r·pivot + t land where bone 2 places the pivot, so the head turns about
  // that point and follows the spine.
  const P t = sub(at, turned);
  pose.bones[3] = {r[0], r[1], r[2], t[0], r[3], r[4], r[5], t[1], r[6], r[7], r[8], t[2]};
}

P oneFoot(float phase) {
  // Without the last term the foot stays 0.82 from the origin, since 0.82² = 0.6724. Phase 0 gives
  // (0.55, 0, -0.608); phase π/2 gives (0, 0, -0.82).
  const float x = 0.55f * std::cos(phase);
  const float g = std::sqrt(std::max(0.0f, 0.6724f - x * x)) + 0.11f * std::sin(2 * phase);
  return {x, 0, -g};
}

}  // namespace

float strokePhase(double beats, double beatsAStroke) {
  // A non-finite beat count gives phase 0. Beats 6 over 4 leaves 2, which is 2·2π/4 = π.
  const double counted = std::isfinite(beats) ? beats : 0.0;
  return float(std::fmod(counted, beatsAStroke) * 2 * std::numbers::pi / beatsAStroke);
}

DepartureFigurePose figureOnePose(const FigureRig& rig, float phase) {
  DepartureFigurePose pose;
  const float c = std::cos(phase), s2 = std::sin(2 * phase);
  const P foot = oneFoot(phase);
  const P lowerEnd{foot[0], 0.12f, foot[2]};
  DepartureFigures::poseSpine(rig, pose.body, {0.045f * c, -0.008f * c, -0.02f * s2}, -0.36f * c, -0.1f * c,
                              -0.05f * s2, 0);
  poseHead(rig, pose.body, -0.75f * std::atan2(foot[0], -foot[2]), -0.05f * c, -0.05f * s2);
  const P chest = placed(pose.body.bones[2], rig.bones[2].b);
  const P toward = sub(chest, lowerEnd);
  // The floor on `span` keeps the division finite when the chest meets the handle's end.
  const float span = std::max(length(toward), 0.0001f);
  const P u = mul(toward, 1.0f / span);
  // Arm 1 grips between 1.22 and 1.4 along the handle, so a span of 1.0 still puts it at 1.22. Arm
  // 0 grips near 1, swinging by 0.04 with the stroke.
  DepartureFigures::poseArm(rig, pose.body, 1, add(lowerEnd, mul(u, std::clamp(span, 1.22f, 1.4f))), u);
  DepartureFigures::poseArm(rig, pose.body, 0, add(lowerEnd, mul(u, 1 - 0.04f * c)), u);
  DepartureFigures::poseLegs(rig, pose.body);
  pose.handle = handleFrame(u, lowerEnd);
  // A central difference over 0.02 radians, times 50, gives the foot's velocity per radian of
  // phase.
  const P motion = mul(sub(oneFoot(phase + 0.01f), oneFoot(phase - 0.01f)), 50);
  const float m = length(motion);
  const P along = m > 0 ? mul(motion, 1.0f / m) : P{0, 0, 0};
  // Travel weighs 0.65·m/(m+0.25) against the handle's 0.35: at m = 0.25 that is 0.325. A still
  // foot faces along the handle.
  const P facing = horizontalUnit(add(mul(along, 0.65f * m / (m + 0.25f)), mul(horizontalUnit(u), 0.35f)));
  pose.foot = footFrame(facing, foot);
  pose.footPoint = foot;
  return pose;
}

DepartureFigurePose figureTwoPose(const FigureRig& rig, float phase) {
  DepartureFigurePose pose;
  const float c = std::cos(phase), s2 = std::sin(2 * phase);
  const float x = 0.42f * c;
  // The foot swings ±0.42 on a circle of radius 1.18, since 1.18² = 1.3924.
  const float d = std::sqrt(std::max(0.0f, 1.3924f - x * x));
  const P foot{x, 0, -d};
  DepartureFigures::poseSpine(rig, pose.body, {0.035f * c, -0.004f * c * c, 0}, -0.2f * c, -0.05f * c,
                              0.03f + 0.015f * s2, 0.16f);
  poseHead(rig, pose.body, -0.6f * std::atan2(x, d), -0.025f * c, 0.12f);
  const P h = horizontalUnit(sub(P{0.33f * x, 0, -0.39f}, foot));
  const P lowerEnd{foot[0] + 0.11f * h[0], 0.3f, foot[2] + 0.11f * h[2]};
  const P top{0.33f * x, 1.03f + 0.03f * c, -0.39f};
  const P toward = sub(top, lowerEnd);
  const P u = mul(toward, 1.0f / std::max(length(toward), 0.0001f));
  // Both hands sit one unit up the handle and 0.2 to either side of it along `p`, each given the
  // opposite side's direction.
  const P p = horizontalUnit(P{-u[2], 0, u[0]});
  DepartureFigures::poseArm(rig, pose.body, 1, add(add(lowerEnd, u), mul(p, 0.2f)), mul(p, -1));
  DepartureFigures::poseArm(rig, pose.body, 0, add(add(lowerEnd, u), mul(p, -0.2f)), p);
  DepartureFigures::poseLegs(rig, pose.body);
  pose.handle = handleFrame(u, lowerEnd);
  // Figure two's foot always faces along the handle's horizontal direction.
  pose.foot = footFrame(horizontalUnit(u), foot);
  pose.footPoint = foot;
  return pose;
}

}  // namespace lum
