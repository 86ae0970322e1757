/*
 * Builds the balloon meshes as flat, unindexed triangle lists. envelopeProfile gives the
 * envelope's outline for a unit size, envelopeVertex spins that outline about the y axis with a
 * normal taken from its slope, and plainBalloon stitches neighbouring rings into quads. cowBalloon
 * instead stacks scaled ellipsoids. Both then append the same rig of boxes and tubes from addRig,
 * built at the same size. Every surface goes through addQuad, so each quad costs six vertices and
 * no vertex is shared.
 */
#include "places/vol4/ValleyBalloonMeshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lum {
namespace {

// One full turn in radians, used for the angle round the y axis.
constexpr double kTurn = 2 * std::numbers::pi;
// Each cow ellipsoid is cut into 16 segments by 10 rings, so it adds 16 × 10 × 6 = 960 vertices.
constexpr int kCowSegments = 16;
constexpr int kCowRings = 10;

// A point of the outline for size 1: r is its distance from the y axis and y its height.
struct Profile {
  double r, y;
};

// The envelope's outline from the top pole (t = 0) to the mouth (t = 1): a rounded crown down to its widest
// at t = 0.55, then a smooth taper to a mouth of 0.18.
Profile envelopeProfile(double t) {
  // The crown is a quarter-ellipse, stretched by 1.06 past a right angle. At t = 0, r = 0 and y =
  // 0.92, the pole. At t = 0.55, theta is about 1.665, which gives r ≈ 0.99556 and y ≈ -0.08658. r
  // peaks where theta reaches π/2, at t ≈ 0.519.
  if (t < 0.55) {
    const double theta = t / 0.55 * (std::numbers::pi / 2) * 1.06;
    return {std::sin(theta), 0.92 * std::cos(theta)};
  }
  // g runs from 0 to 1 over the lower part. At g = 0 this gives r ≈ 0.99556 and y ≈ -0.08658, the
  // same point the crown branch ends on, so the outline has no step. The blend 0.55g +
  // 0.45·smoothstep(g) also goes from 0 to 1, so the mouth ends at r = 0.18 and y ≈ -1.68.
  const double g = (t - 0.55) / 0.45;
  return {0.995561957 - 0.81556195 * (0.55 * g + 0.45 * g * g * (3 - 2 * g)), -0.0865796134 - 1.59342039 * g};
}

// Narrows the double position and normal to floats. The part's enum number is stored as a float so
// the vertex stays eight floats.
BalloonVertex vertex(const std::array<double, 3>& at, BalloonPart part, const std::array<double, 3>& normal,
                     double around) {
  BalloonVertex v;
  v.x = float(at[0]);
  v.y = float(at[1]);
  v.z = float(at[2]);
  v.part = float(static_cast<int>(part));
  v.nx = float(normal[0]);
  v.ny = float(normal[1]);
  v.nz = float(normal[2]);
  v.around = float(around);
  return v;
}

// Two triangles over the quad a, b, c, d (a and b on one ring, d and c on the next).
void addQuad(std::vector<BalloonVertex>& vertices, const BalloonVertex& a, const BalloonVertex& b,
             const BalloonVertex& c, const BalloonVertex& d) {
  // Both triangles use the diagonal a–c and keep the a, b, c, d order round the quad.
  vertices.insert(vertices.end(), {a, b, c, a, c, d});
}

std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The length has a floor of 1e-6, so a zero vector comes back as zeros instead of dividing by
// zero.
std::array<double, 3> unit(const std::array<double, 3>& v) {
  const double length = std::max(std::hypot(v[0], v[1], v[2]), 1e-6);
  return {v[0] / length, v[1] / length, v[2] / length};
}

// Places segment `segment` of ring t. When segment equals segments, phi is a full turn: that is
// the same place as segment 0 but with around = 1, so the seam gets its own vertices.
BalloonVertex envelopeVertex(double size, double t, int segment, int segments) {
  const double phi = kTurn * segment / segments;
  const Profile at = envelopeProfile(t);
  // The outward normal: the profile's tangent from a little above to a little below, turned a quarter.
  const Profile above = envelopeProfile(std::clamp(t - 0.01, 0.0, 1.0));
  // The clamp makes the difference one-sided at the crown (t = 0) and the mouth (t = 1).
  const Profile below = envelopeProfile(std::clamp(t + 0.01, 0.0, 1.0));
  const double dr = below.r - above.r, dy = below.y - above.y;
  const double length = std::max(std::hypot(dr, dy), 1e-6);
  // Turning the tangent (dr, dy) a quarter gives (-dy, dr). At the crown the outline is nearly
  // flat, so dy ≈ 0 and the normal points almost straight up.
  const double outward = -dy / length, up = dr / length;
  return vertex({size * at.r * std::cos(phi), size * at.y, size * at.r * std::sin(phi)}, BalloonPart::envelope,
                {outward * std::cos(phi), up, outward * std::sin(phi)}, double(segment) / segments);
}

}  // namespace

// Ring 0 is the +y pole (alpha = 0) and ring `rings` is the -y pole. The quads that touch a pole
// have two corners in the same place, so one of their triangles has no area. The normal is the
// unit sphere direction divided by the radii, which is the ellipsoid's gradient. Adds segments ×
// rings × 6 vertices.
void addEllipsoid(std::vector<BalloonVertex>& vertices, BalloonPoint centre, BalloonPoint radii, BalloonPart part,
                  int segments, int rings) {
  const auto point = [&](int ring, int segment) {
    const double alpha = std::numbers::pi * ring / rings, beta = kTurn * segment / segments;
    const std::array<double, 3> sphere = {std::sin(alpha) * std::cos(beta), std::cos(alpha),
                                          std::sin(alpha) * std::sin(beta)};
    return vertex({centre[0] + radii[0] * sphere[0], centre[1] + radii[1] * sphere[1],
                   centre[2] + radii[2] * sphere[2]},
                  part, unit({sphere[0] / radii[0], sphere[1] / radii[1], sphere[2] / radii[2]}),
                  double(segment) / segments);
  };
  for (int q = 0; q < rings; ++q) {
    for (int m = 0; m < segments; ++m) {
      addQuad(vertices, point(q, m), point(q, m + 1), point(q + 1, m + 1), point(q + 1, m));
    }
  }
}

// Three axes and two sides give six faces of six vertices each, 36 in all, with around set to 0.
void addBox(std::vector<BalloonVertex>& vertices, BalloonPoint centre, BalloonPoint halfSizes, BalloonPart part) {
  for (int axis = 0; axis < 3; ++axis) {
    for (const double side : {-1.0, 1.0}) {
      // The face's two other axes, in an order that keeps its corners going round.
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      std::array<double, 3> normal{};
      normal[axis] = side;
      const auto corner = [&](double a, double b) {
        std::array<double, 3> at = {centre[0], centre[1], centre[2]};
        at[axis] += side * halfSizes[axis];
        at[u] += a * halfSizes[u];
        at[v] += b * halfSizes[v];
        return vertex(at, part, normal, 0);
      };
      addQuad(vertices, corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1));
    }
  }
}

void addTube(std::vector<BalloonVertex>& vertices, BalloonPoint from, BalloonPoint to, float halfWidth,
             BalloonPart part) {
  const std::array<double, 3> d = unit({to[0] - from[0], to[1] - from[1], to[2] - from[2]});
  // The guide is y unless the axis lies within about 26° of vertical (|d.y| ≥ 0.9). In that case
  // it is x, so the cross product never comes from two nearly parallel vectors.
  const std::array<double, 3> guide = std::abs(d[1]) < 0.9 ? std::array<double, 3>{0, 1, 0}
                                                            : std::array<double, 3>{1, 0, 0};
  const std::array<double, 3> u = unit(cross(d, guide));
  // d and u are unit and perpendicular, so v is unit too and the three form a frame round the
  // axis.
  const std::array<double, 3> v = unit(cross(d, u));
  // The section's corners lie along ±u and ±v, in order round the axis.
  const std::array<std::array<double, 3>, 4> corners = {u, v, {-u[0], -u[1], -u[2]}, {-v[0], -v[1], -v[2]}};
  for (std::size_t side = 0; side < 4; ++side) {
    const std::array<double, 3>& a = corners[side];
    const std::array<double, 3>& b = corners[(side + 1) % 4];
    // Each face lies between two neighbouring corners, so its normal points midway between them,
    // straight out from the face.
    const std::array<double, 3> normal = unit({a[0] + b[0], a[1] + b[1], a[2] + b[2]});
    const auto at = [&](const BalloonPoint& end, const std::array<double, 3>& corner) {
      return vertex({end[0] + halfWidth * corner[0], end[1] + halfWidth * corner[1], end[2] + halfWidth * corner[2]},
                    part, normal, 0);
    };
    addQuad(vertices, at(from, a), at(from, b), at(to, b), at(to, a));
  }
}

// Five boxes and twelve tubes: 5 × 36 + 12 × 24 = 468 vertices, the allowance both builders
// reserve for the rig.
void addRig(std::vector<BalloonVertex>& vertices, float size) {
  const auto scaled = [size](float x, float y, float z) { return BalloonPoint{x * size, y * size, z * size}; };
  addBox(vertices, scaled(0, -2.02f, 0), scaled(0.085f, 0.075f, 0.085f), BalloonPart::basket);
  addBox(vertices, scaled(0, -1.953f, 0), scaled(0.09f, 0.01f, 0.09f), BalloonPart::rim);
  constexpr std::array<std::array<float, 2>, 4> kCorners = {{{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
  for (const auto& [sx, sz] : kCorners) {
    addTube(vertices, scaled(sx * 0.078f, -1.945f, sz * 0.078f), scaled(sx * 0.065f, -1.86f, sz * 0.065f),
            0.006f * size, BalloonPart::rigging);
    addTube(vertices, scaled(sx * 0.065f, -1.86f, sz * 0.065f), scaled(sx * 0.15f, -1.66f, sz * 0.15f),
            0.003f * size, BalloonPart::lines);
  }
  // The burner frame is a square at y = -1.86, where the rim ropes end and the lines begin. The
  // four tubes below join its corners.
  const auto frameCorner = [&](float sx, float sz) { return scaled(sx * 0.065f, -1.86f, sz * 0.065f); };
  addTube(vertices, frameCorner(-1, -1), frameCorner(-1, 1), 0.005f * size, BalloonPart::rigging);
  addTube(vertices, frameCorner(-1, -1), frameCorner(1, -1), 0.005f * size, BalloonPart::rigging);
  addTube(vertices, frameCorner(1, -1), frameCorner(1, 1), 0.005f * size, BalloonPart::rigging);
  addTube(vertices, frameCorner(-1, 1), frameCorner(1, 1), 0.005f * size, BalloonPart::rigging);
  addBox(vertices, scaled(0, -1.848f, 0), scaled(0.028f, 0.022f, 0.028f), BalloonPart::rigging);
  addBox(vertices, scaled(0, -1.745f, 0), scaled(0.04f, 0.095f, 0.04f), BalloonPart::upright);
  addBox(vertices, scaled(0.02f, -1.92f, 0), scaled(0.03f, 0.05f, 0.03f), BalloonPart::smallBlock);
}

std::vector<BalloonVertex> plainBalloon(float size, BalloonEnvelopeCut cut) {
  std::vector<BalloonVertex> vertices;
  // One quad of six vertices per ring and segment, plus 468 for the rig. The default cut of 20 ×
  // 24 reserves 2880 + 468 = 3348.
  vertices.reserve(std::size_t(cut.rings) * std::size_t(cut.segments) * 6 + 468);
  for (int k = 0; k < cut.rings; ++k) {
    const double t0 = double(k) / cut.rings, t1 = double(k + 1) / cut.rings;
    for (int m = 0; m < cut.segments; ++m) {
      addQuad(vertices, envelopeVertex(size, t0, m, cut.segments), envelopeVertex(size, t0, m + 1, cut.segments),
              envelopeVertex(size, t1, m + 1, cut.segments), envelopeVertex(size, t1, m, cut.segments));
    }
  }
  addRig(vertices, size);
  return vertices;
}

std::vector<BalloonVertex> cowBalloon(float size) {
  struct Piece {
    BalloonPoint centre, radii;
    BalloonPart part;
  };
  // Facing +x: body, head, muzzle, legs and ears, and the throat down to the basket.
  constexpr Piece kCow[] = {
      {{0, -0.15f, 0}, {1.15f, 0.72f, 0.62f}, BalloonPart::cow},
      {{1.15f, 0.25f, 0}, {0.38f, 0.38f, 0.38f}, BalloonPart::cow},
      {{1.45f, 0.05f, 0}, {0.22f, 0.18f, 0.22f}, BalloonPart::muzzle},
      {{-0.65f, -0.88f, -0.32f}, {0.16f, 0.3f, 0.16f}, BalloonPart::cow},
      {{-0.65f, -0.88f, 0.32f}, {0.16f, 0.3f, 0.16f}, BalloonPart::cow},
      {{1.15f, 0.55f, -0.33f}, {0.08f, 0.16f, 0.12f}, BalloonPart::cow},
      {{0.65f, -0.88f, -0.32f}, {0.16f, 0.3f, 0.16f}, BalloonPart::cow},
      {{0.65f, -0.88f, 0.32f}, {0.16f, 0.3f, 0.16f}, BalloonPart::cow},
      {{1.15f, 0.55f, 0.33f}, {0.08f, 0.16f, 0.12f}, BalloonPart::cow},
      {{0, -1.1f, 0}, {0.28f, 0.45f, 0.28f}, BalloonPart::cow},
  };
  std::vector<BalloonVertex> vertices;
  // Ten pieces at 960 vertices each is 9600, plus 468 for the rig.
  vertices.reserve(std::size(kCow) * kCowSegments * kCowRings * 6 + 468);
  for (const Piece& piece : kCow) {
    // The table is for size 1, so centres and radii are both scaled to `size`.
    const BalloonPoint centre = {piece.centre[0] * size, piece.centre[1] * size, piece.centre[2] * size};
    const BalloonPoint radii = {piece.radii[0] * size, piece.radii[1] * size, piece.radii[2] * size};
    addEllipsoid(vertices, centre, radii, piece.part, kCowSegments, kCowRings);
  }
  addRig(vertices, size);
  return vertices;
}

}  // namespace lum
