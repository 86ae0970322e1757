/*
 * Poses the pigeon from its flight path and wing beat. It then packs the two figures, their tools
 * and the bird into one DepartureLiveRecord of bone transforms, collision capsules and bounding
 * spheres. Transforms are 3x4 row-major matrices, chained with compose and applied to points with
 * placed. birdPose builds the body frame from the path's heading and bend and hangs each wing's
 * inner and outer bones from it. fillLiveRecord takes that pose with the figure poses and resets
 * the record before filling it.
 */
#include "places/vol5/DepartureLiveRecord.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/vol5/DepartureVectors.h"

namespace lum {
namespace {

using P = FigurePoint;
using namespace departure;
constexpr float kPi = std::numbers::pi_v<float>;

// A zero-length v gives the fallback instead of NaN.
P unitOr(const P& v, const P& fallback) {
  const float l = std::sqrt(dot(v, v));
  return l > 0 ? mul(v, 1.0f / l) : fallback;
}
P toFloat(const PathPoint& p) { return {float(p[0]), float(p[1]), float(p[2])}; }

// Applies the rotation part, then adds the translation column m[3], m[7], m[11].
P placed(const BoneTransform& m, const P& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
          m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}

// Treats both as 4x4 with an implicit 0 0 0 1 bottom row, so placed(compose(a, b), p) equals
// placed(a, placed(b, p)). Only a's own translation is added, plus a's rotation of b's.
BoneTransform compose(const BoneTransform& a, const BoneTransform& b) {
  BoneTransform r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      r[i * 4 + j] = a[i * 4] * b[j] + a[i * 4 + 1] * b[4 + j] + a[i * 4 + 2] * b[8 + j] + (j == 3 ? a[i * 4 + 3] : 0);
    }
  }
  return r;
}

// Rotates about x, y or z (any other axis value means z), then translates by `at`. Points
// therefore turn about the origin and are then moved to `at`.
BoneTransform turn(int axis, float angle, const P& at = {0, 0, 0}) {
  const float c = std::cos(angle), s = std::sin(angle);
  switch (axis) {
    case 0: return {1, 0, 0, at[0], 0, c, -s, at[1], 0, s, c, at[2]};
    case 1: return {c, 0, s, at[0], 0, 1, 0, at[1], -s, 0, c, at[2]};
    default: return {c, -s, 0, at[0], s, c, 0, at[1], 0, 0, 1, at[2]};
  }
}

struct WingStroke {
  float stroke = 0, fold = 0, twist = 0, sweep = 0, bob = 0, root = 0;
};

// A stroke in two parts: the first 0.42 of it down, the rest up.
WingStroke strokeAt(double flap) {
  // e is the fractional part of 2 * flap. For flap 0.3, e is 0.6, an upstroke with p = 0.18 / 0.58
  // ≈ 0.31.
  const float e = float(2 * flap - std::floor(2 * flap));
  const bool down = e < 0.42f;
  const float p = down ? e / 0.42f : (e - 0.42f) / 0.58f;
  // q eases from 0 to 1 over each part, and swing is 0 at both ends, so fold, twist and sweep
  // vanish where the stroke turns.
  const float q = 0.5f - 0.5f * std::cos(kPi * p);
  const float swing = std::sin(kPi * p);
  WingStroke w;
  // stroke falls from 1 to -0.5 on the way down and climbs back to 1 on the way up, so the two
  // parts meet without a jump.
  w.stroke = down ? 1 - 1.5f * q : -0.5f + 1.5f * q;
  w.fold = swing * (down ? 0.12f : -0.95f);
  w.twist = swing * (down ? -0.2f : 0.3f);
  w.sweep = swing * (down ? 0.0f : 0.45f);
  w.bob = 0.01f * std::sin(2 * kPi * (e - 0.3f));
  w.root = 0.14f + 0.03f * std::cos(2 * kPi * e);
  return w;
}

void addCapsule(DepartureLiveRecord& record, const P& from, const P& to, float radius) {
  // Capsules beyond kCapsules are dropped, so the count never passes the array.
  if (record.capsuleCount >= std::uint32_t(DepartureLiveRecord::kCapsules)) return;
  // Layout: the from point, the radius, the to point, then 0.
  record.capsules[record.capsuleCount++] = {from[0], from[1], from[2], radius, to[0], to[1], to[2], 0};
}

std::array<float, 4> boundingSphere(const DepartureLiveRecord& record, std::uint32_t first, std::uint32_t end) {
  P least{1e30f, 1e30f, 1e30f}, most{-1e30f, -1e30f, -1e30f};
  for (std::uint32_t i = first; i < end; ++i) {
    const std::array<float, 8>& c = record.capsules[i];
    for (int a = 0; a < 3; ++a) {
      // A capsule's box is the union of the boxes of its two end spheres.
      least[a] = std::min({least[a], c[a] - c[3], c[4 + a] - c[3]});
      most[a] = std::max({most[a], c[a] + c[3], c[4 + a] + c[3]});
    }
  }
  // An empty range gives a zero sphere instead of one built from the 1e30 start values.
  if (first == end) return {0, 0, 0, 0};
  const P centre = mul(add(least, most), 0.5f);
  // The radius is half the box diagonal, so the sphere holds the whole box.
  return {centre[0], centre[1], centre[2], std::sqrt(dot(sub(most, least), sub(most, least))) / 2};
}

}  // namespace

BirdRecord birdPose(const DepartureBird& bird) {
  const double t = bird.flight;
  const P here = toFloat(pigeonPathPoint(t));
  // Speed by central difference over 0.002 of flight time.
  const float speed = std::sqrt(dot(sub(toFloat(pigeonPathPoint(t + 0.001)), toFloat(pigeonPathPoint(t - 0.001))),
                                    sub(toFloat(pigeonPathPoint(t + 0.001)), toFloat(pigeonPathPoint(t - 0.001))))) /
                      0.002f;
  // k falls as speed grows, so both samples sit about 0.05 of path length away. Speeds under 0.5
  // count as 0.5, which keeps k at most 0.1.
  const double k = 0.05 / std::max(0.5f, speed);
  const P before = toFloat(pigeonPathPoint(t - k)), after = toFloat(pigeonPathPoint(t + k));
  // The factor 22 leaves the direction unchanged. Coinciding samples fall back to +y.
  const P heading = unitOr(mul(sub(after, before), 22), {0, 1, 0});
  // The second difference after + before - 2 * here measures the path's bend; only its horizontal
  // part tilts the bird.
  const P bend = mul(sub(add(after, before), mul(here, 2)), 1936);
  P lateral{bend[0], 0, bend[2]};
  // Removes the part along the heading; the max guards against a zero heading.
  lateral = sub(lateral, mul(heading, dot(lateral, heading) / std::max(dot(heading, heading), 1e-12f)));
  lateral = mul(lateral, 4);
  const float reach = std::hypot(lateral[0], lateral[2]);
  // Caps the horizontal reach at 9.1233 against the vertical 9.81, which bounds how far up can
  // tilt.
  if (reach > 9.1233f) lateral = mul(lateral, 9.1233f / reach);
  P up{lateral[0], 9.81f, lateral[2]};
  // Made perpendicular to the heading and of unit length.
  up = unitOr(sub(up, mul(heading, dot(up, heading))), {0, 1, 0});
  const WingStroke w = strokeAt(bird.flap);

  BirdRecord record;
  record.position = here;
  // The pigeon's meshes face -z with +y up: its -z goes to the heading, its +y to the up vector.
  const P back = mul(heading, -1);
  const P side = cross(up, back);
  const P at = add(here, mul(up, w.bob));
  // The columns are side, up and back, so local +x, +y and +z map onto them, with the origin
  // bobbing along up.
  record.bones[0] = {side[0], up[0], back[0], at[0], side[1], up[1], back[1], at[1], side[2], up[2], back[2], at[2]};
  for (int wing = 0; wing < 2; ++wing) {
    const float s = wing == 0 ? 1.0f : -1.0f;
    // s mirrors the second wing. Its root twists about x, then turns about z by the rest angle
    // plus the scaled stroke, with its pivot at (0, 0.024, -0.03) in the body frame.
    const BoneTransform root = compose(turn(2, s * (w.root + 0.9f * w.stroke), {0, 0.024f, -0.03f}), turn(0, w.twist));
    const BoneTransform inner = compose(record.bones[0], root);
    // The outer bone hangs from the inner one, offset 0.135 along the wing's x, folding about z
    // and sweeping about y.
    const BoneTransform outer =
        compose(inner, compose(turn(2, s * w.fold, {s * 0.135f, 0, 0}), turn(1, -s * w.sweep)));
    // Bone 0 is the body; wing 0 fills bones 1 and 2, and wing 1 fills bones 3 and 4.
    record.bones[1 + 2 * wing] = inner;
    record.bones[2 + 2 * wing] = outer;
  }
  return record;
}

void fillLiveRecord(const FigureRig& rig, const std::array<DepartureFigurePose, 2>& poses,
                    const std::array<BoneTransform, 2>& placements,
                    const std::array<std::vector<FigureCapsule>, 4>& toolCapsules, const BirdRecord& bird,
                    float birdRadius, DepartureLiveRecord& record) {
  // The reset keeps counts and capsules from an earlier fill from lingering.
  record = DepartureLiveRecord{};
  for (int figure = 0; figure < 2; ++figure) {
    const std::uint32_t first = record.capsuleCount;
    for (int j = 0; j < FigureRig::kBones; ++j) {
      // Takes each bone from figure space into hall space through the figure's placement.
      const BoneTransform hall = compose(placements[figure], poses[figure].body.bones[j]);
      record.bodies[figure][j] = hall;
      addCapsule(record, placed(hall, rig.bones[j].a), placed(hall, rig.bones[j].b), rig.bones[j].radius);
    }
    // Each figure has two tool parts, so tools and toolCapsules are indexed by 2 * figure + part.
    const std::array<BoneTransform, 2> tools{poses[figure].handle, poses[figure].foot};
    for (int part = 0; part < 2; ++part) {
      const BoneTransform hall = compose(placements[figure], tools[part]);
      record.tools[2 * figure + part] = hall;
      for (const FigureCapsule& capsule : toolCapsules[2 * figure + part]) {
        // Zero-radius capsules are skipped.
        if (capsule.radius > 0) addCapsule(record, placed(hall, capsule.from), placed(hall, capsule.to), capsule.radius);
      }
    }
    // The sphere covers only this figure's capsules, from first up to the current count.
    record.spheres[figure] = boundingSphere(record, first, record.capsuleCount);
    // Capsules below figureOneCapsules belong to figure 0 and the rest to figure 1.
    if (figure == 0) record.figureOneCapsules = record.capsuleCount;
  }
  record.bird = bird.bones;
  // The bird adds no capsules, only a sphere of birdRadius at its position.
  record.spheres[2] = {bird.position[0], bird.position[1], bird.position[2], birdRadius};
}

}  // namespace lum
