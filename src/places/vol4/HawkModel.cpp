/*
 * Builds a hawk model in seven meshes. The body is a distance field made of an ellipsoid body and
 * head and round-cone beak and tail, smoothly blended and then meshed. Each arm, each hand with
 * its five primaries and each half of the tail is a two-sided sheet, mirrored by the sign of side.
 * Material numbers are stored in each vertex's u.
 */
#include <array>
#include <cmath>

#include "places/vol4/BirdModels.h"

namespace lum {

namespace {

// The body's materials: the hooked beak and the front of the head, a pale patch on the belly, the underside, the
// back.
float hawkBodyMaterial(const RayVertex& v) {
  // The order matters: the beak wins over the belly patch, and the belly patch wins over the plain
  // underside.
  const float z = v.position[2], ny = v.normal[1];
  if (z < -0.205f) return 6.0f;
  if (ny < -0.25f && z > -0.02f && z < 0.06f) return 2.0f;
  if (ny < -0.25f) return 1.0f;
  return 0.0f;
}

// The primary feathers fan from slightly forward to swept back along the hand's span.
struct Feather {
  float angle, base, length;
};

// Each feather's angle drops by 0.1125 rad and its base z moves back by 0.03774 from the one
// before, which fans them from forward to swept back.
constexpr std::array<Feather, 5> kFeathers = {{
    {0.1f, -0.02833f, 0.1f},
    {-0.0125f, 0.00941f, 0.13f},
    {-0.125f, 0.04715f, 0.132f},
    {-0.2375f, 0.08489f, 0.115f},
    {-0.35f, 0.12263f, 0.09f},
}};

}  // namespace

float hawkBodyDistance(const BirdPoint& p) {
  const float body = ellipsoidDistance(p, {0.0f, 0.0f, 0.0f}, {0.066f, 0.06f, 0.15f});
  const float head = ellipsoidDistance(p, {0.0f, 0.018f, -0.165f}, {0.046f, 0.044f, 0.052f});
  const float beak = roundConeDistance(p, {0.0f, 0.012f, -0.212f}, 0.013f, {0.0f, -0.010f, -0.236f}, 0.004f);
  const float tail = roundConeDistance(p, {0.0f, 0.004f, 0.09f}, 0.042f, {0.0f, 0.009f, 0.165f}, 0.02f);
  // The beak joins with a tight blend of 0.01, while the head and tail join with wider blends of
  // 0.035 and 0.03.
  return smoothMinimum(smoothMinimum(smoothMinimum(body, head, 0.035f), beak, 0.01f), tail, 0.03f);
}

void hawkArm(TriangleMesh& mesh, float side) {
  twoSidedSheet(
      mesh, 6, 7,
      [side](float u, float t, float w) {
        // d runs from -0.2 at u 0 to 1.0 at u 1, so the arm starts slightly across the body's
        // middle.
        const float d = 1.2f * u - 0.2f;
        return BirdPoint{side * 0.27f * d,
                         0.048f * t * (1.0f - t) + w * 2.6f * (0.012f - 0.004f * d) * std::sqrt(t) * (1.0f - t),
                         (0.006f * d - 0.078f) + (0.27f - 0.03f * d) * t};
      },
      [](float, float t, float w) { return w > 0.0f ? 0.0f : (t < 0.18f || t > 0.88f ? 2.0f : 3.0f); });
}

void hawkFeather(TriangleMesh& mesh, float side, int feather) {
  const Feather& f = kFeathers[static_cast<std::size_t>(feather)];
  const float c = std::cos(f.angle), s = std::sin(f.angle);
  twoSidedSheet(
      mesh, 6, 2,
      [&](float along, float across, float w) {
        // The width narrows toward the tip, but the 0.08 floor keeps at least sqrt(0.08) ≈ 0.28 of
        // it.
        const float j = (across - 0.5f) * std::sqrt(std::fmax(1.0f - std::pow(along, 6.0f), 0.08f)) *
                        (0.034f - 0.014f * along);
        const float reach = along * f.length;
        // The root sits at 0.171 across. Reach is turned by the feather's angle, with the cosine
        // going outward and the sine going backward.
        return BirdPoint{side * 0.57f * 0.3f + side * c * reach + side * s * j,
                         0.045f * along * along + w * 0.006f * (1.0f - 0.6f * along) * across * (1.0f - across),
                         f.base - s * reach + c * j};
      },
      [](float along, float, float w) { return w > 0.0f ? 0.0f : (along > 0.55f ? 2.0f : 3.0f); });
}

void hawkHand(TriangleMesh& mesh, float side) {
  twoSidedSheet(
      mesh, 6, 7,
      [side](float u, float t, float w) {
        const float d = 0.67f * u - 0.06f;
        return BirdPoint{side * 0.3f * d, 0.032f * t * (1.0f - t) + w * 0.0156f * std::sqrt(t) * (1.0f - t),
                         (0.04f * d - 0.07f) + (0.24f - 0.09f * d) * t};
      },
      [](float u, float t, float w) {
        if (w > 0.0f) return 0.0f;
        // The upper side (w > 0) gets material 0. The underside gets 2 at the trailing edge and at
        // the inner root near the front, and 3 elsewhere.
        return t > 0.88f || (0.67f * u - 0.06f < 0.2f && t < 0.35f) ? 2.0f : 3.0f;
      });
  for (int k = 0; k < static_cast<int>(kFeathers.size()); ++k) hawkFeather(mesh, side, k);
}

void hawkTailHalf(TriangleMesh& mesh, float side) {
  twoSidedSheet(
      mesh, 8, 5,
      [side](float u, float i, float w) {
        const float e = 0.12f + 0.88f * u;
        const float angle = 0.7f * i;
        // The outer fan shortens: i = 1 gives a reach of 0.22 × 0.9 = 0.198.
        const float reach = 0.22f * (1.0f - 0.1f * i * i);
        return BirdPoint{side * (0.004f + e * reach * std::sin(angle)),
                         0.01f * (1.0f - e * e) + w * 0.0025f * (1.0f - 0.7f * e), 0.13f + e * reach * std::cos(angle)};
      },
      [](float u, float, float w) {
        const float e = 0.12f + 0.88f * u;
        // The underside gets 5. On the upper side, a band where e lies between 0.85 and 0.93 gets
        // 0, and the rest gets 4.
        if (w < 0.0f) return 5.0f;
        return e > 0.85f && e < 0.93f ? 0.0f : 4.0f;
      });
}

BirdModel hawkModel() {
  BirdModel model;
  // The mesh is built inside a box that holds the beak tip at z -0.236 and the tail end, with a
  // cell size of 0.013.
  surfaceNetMesh(model[0], {-0.08f, -0.08f, -0.26f}, {0.08f, 0.08f, 0.2f}, 0.013f, hawkBodyDistance);
  for (RayVertex& v : model[0].vertices) v.u = hawkBodyMaterial(v);
  hawkArm(model[1], 1.0f);
  hawkHand(model[2], 1.0f);
  hawkArm(model[3], -1.0f);
  hawkHand(model[4], -1.0f);
  hawkTailHalf(model[5], 1.0f);
  hawkTailHalf(model[6], -1.0f);
  return model;
}

}  // namespace lum
