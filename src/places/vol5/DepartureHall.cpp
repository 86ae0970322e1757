/*
 * Builds the station hall as one triangle mesh per material and finds the large flat surfaces that
 * can act as mirrors. build adds the shell (floor, side and end walls, vault, ribs, lamps, the far
 * end's board and clock panel, ticket window, benches) and then the furnishings (cable, bins, a
 * leaning pole, a reader with newspaper and hands, suitcases, a sleeper), appending to the meshes
 * in that order. The hall spans x −14 to 14 and z 0 to 60, with y up. findPlanes reads the
 * finished meshes; seesSphere and mirroredScreenBox then test a plane and a sphere against the eye
 * and bound the sphere on screen.
 */
#include "places/vol5/DepartureHall.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "places/vol5/DepartureShapes.h"

namespace lum {
namespace {

using DepartureShapes::Point;
using namespace DepartureShapes;

// What each material number stands for, as the shaders read it.
enum Material : int {
  // Each value indexes DepartureHall::meshes and must agree with the shaders' reading;
  // kSleeperSkin (18) is listed last, out of numeric order.
  kFloor = 0,
  kStone = 1,
  kDado = 2,
  kVault = 3,
  kIron = 4,
  kNightGlass = 5,
  kPolishedWood = 6,
  kBrass = 7,
  kLampGlow = 8,
  kUpperWall = 9,
  kBoardFace = 10,
  kBoardSurround = 11,
  kWood = 12,
  kTicketFrame = 13,
  kTicketGlass = 14,
  kClockPanel = 15,
  kPilaster = 16,
  kCloth = 19,
  kNewspaper = 20,
  kSuitcase = 21,
  kPad = 23,
  kTrousers = 24,
  kSkin = 27,
  kSleeperSkin = 18,
};

constexpr float kPi = std::numbers::pi_v<float>;

// Returns the hall's mesh for a material; the material must lie inside the mesh array.
TriangleMesh& of(DepartureHall& hall, int material) { return hall.meshes[std::size_t(material)]; }

// Sixteen side quads with no caps, each shaded flat with the outward normal at its middle angle.
void addRing(TriangleMesh& mesh, float cx, float cz, float radius, float bottom, float top) {
  for (int k = 0; k < 16; ++k) {
    const float a0 = float(k) * 2 * kPi / 16, a1 = float(k + 1) * 2 * kPi / 16, m = (a0 + a1) / 2;
    addQuad(mesh, {cx + radius * std::cos(a0), bottom, cz + radius * std::sin(a0)},
            {cx + radius * std::cos(a1), bottom, cz + radius * std::sin(a1)},
            {cx + radius * std::cos(a1), top, cz + radius * std::sin(a1)},
            {cx + radius * std::cos(a0), top, cz + radius * std::sin(a0)}, {std::cos(m), 0, std::sin(m)});
  }
}

// The outer ring at radius 0.175 and the inner one at 0.16, starting 0.02 up, give the wall its
// thickness. A downward disc closes the base, and an upward wooden disc sits at 0.24.
void addBin(DepartureHall& hall, float cx, float cz) {
  addRing(of(hall, kIron), cx, cz, 0.175f, 0, 0.32f);
  addRing(of(hall, kIron), cx, cz, 0.16f, 0.02f, 0.32f);
  addDisc(of(hall, kIron), cx, 0.004f, cz, 0.175f, -1);
  addDisc(of(hall, kPolishedWood), cx, 0.24f, cz, 0.16f, 1);
}

// Two stepped bands go round the vault at z: 0 to 0.35 over z ± 0.8, then 0.35 to 0.7 over z ±
// 0.4. Each is closed at both ends by a side piece given −1 or +1.
void addRib(DepartureHall& hall, float z) {
  TriangleMesh& iron = of(hall, kIron);
  addVaultBand(iron, 0.35f, z - 0.8f, z + 0.8f);
  addVaultBandSide(iron, 0, 0.35f, z - 0.8f, -1);
  addVaultBandSide(iron, 0, 0.35f, z + 0.8f, 1);
  addVaultBand(iron, 0.7f, z - 0.4f, z + 0.4f);
  addVaultBandSide(iron, 0.35f, 0.7f, z - 0.4f, -1);
  addVaultBandSide(iron, 0.35f, 0.7f, z + 0.4f, 1);
}

// A rod runs from the ceiling at 22 to a plate at 17.5, with a ring of twelve capsules of radius
// 0.7 at 16.9 below it. Then come four glowing cylinders 0.8 tall, with radii from 0.55 down to
// 0.22, each top 0.85 below the last (16.7, 15.85, 15, 14.15), leaving 0.05 gaps. The last ends at
// 13.35, and a small disc faces down at 13.25.
void addLamp(DepartureHall& hall, float z) {
  addCapsule(of(hall, kBrass), {0, 22, z}, {0, 17.5f, z}, 0.03f, 0.03f);
  addBox(of(hall, kBrass), {-0.45f, 17.4f, z - 0.45f}, {0.45f, 17.5f, z + 0.45f});
  for (int k = 0; k < 12; ++k) {
    const float a0 = float(k) * 2 * kPi / 12, a1 = float(k + 1) * 2 * kPi / 12;
    addCapsule(of(hall, kBrass), {0.7f * std::cos(a0), 16.9f, z + 0.7f * std::sin(a0)},
               {0.7f * std::cos(a1), 16.9f, z + 0.7f * std::sin(a1)}, 0.035f, 0.035f);
  }
  const float radii[] = {0.55f, 0.45f, 0.34f, 0.22f};
  float top = 16.7f;
  for (float radius : radii) {
    addVerticalCylinder(of(hall, kLampGlow), 0, z, radius, top - 0.8f, top);
    top -= 0.85f;
  }
  addDisc(of(hall, kLampGlow), 0, 13.25f, z, 0.12f, -1);
}

// A seat slab 0.38 to 0.46 high covers the whole rectangle, on two 0.08-thick legs set 0.05 in
// from each end in x and z.
void addBench(DepartureHall& hall, float x0, float x1, float z0, float z1) {
  addBox(of(hall, kPolishedWood), {x0, 0.38f, z0}, {x1, 0.46f, z1});
  addBox(of(hall, kWood), {x0 + 0.05f, 0, z0 + 0.05f}, {x0 + 0.13f, 0.38f, z1 - 0.05f});
  addBox(of(hall, kWood), {x1 - 0.13f, 0, z0 + 0.05f}, {x1 - 0.05f, 0.38f, z1 - 0.05f});
}

// `side` ±1 mirrors the wall across x = 0. Eleven pilasters stand every 6 along z, clipped to
// 0..60, so the two at the ends are half width. Ten windows are centred between them at z = 3 +
// 6k, each with glass 3.6 to 12 high set inside the wall and a stone sill just below.
void addSideWall(DepartureHall& hall, float side) {
  const float wall = 14.0f * side;
  addBox(of(hall, kStone), {wall, 0, 0}, {14.3f * side, 14, 60});
  addBox(of(hall, kDado), {wall, 0, 0}, {13.9f * side, 1.2f, 60});
  for (int k = 0; k <= 10; ++k) {
    const float z = 6.0f * float(k);
    addBox(of(hall, kPilaster), {wall, 0, std::max(z - 0.6f, 0.0f)}, {13.55f * side, 14, std::min(z + 0.6f, 60.0f)});
  }
  for (int k = 0; k < 10; ++k) {
    const float z = 3.0f + 6.0f * float(k);
    addBox(of(hall, kNightGlass), {14.05f * side, 3.6f, z - 2.0f}, {14.1f * side, 12, z + 2.0f});
    addBox(of(hall, kStone), {wall, 3.45f, z - 2.2f}, {13.85f * side, 3.6f, z + 2.2f});
  }
}

// Adds the far wall's upper part, the board face and the clock panel, then a 0.18-wide frame round
// the board made of kFloor boxes, and the board's surround with two posts down to the floor.
void addFarEnd(DepartureHall& hall) {
  addBox(of(hall, kUpperWall), {-14, 14, 59.9f}, {14, 22.3f, 60});
  addBox(of(hall, kBoardFace), {-4.9f, 4.4f, 59.55f}, {4.9f, 7.55f, 60});
  addBox(of(hall, kClockPanel), {-1.9f, 8.3f, 59.9f}, {1.9f, 10.95f, 60});
  TriangleMesh& frame = of(hall, kFloor);
  addBox(frame, {-5.08f, 4.22f, 59.42f}, {5.08f, 4.4f, 60});
  addBox(frame, {-5.08f, 7.55f, 59.42f}, {5.08f, 7.73f, 60});
  addBox(frame, {-5.08f, 4.4f, 59.42f}, {-4.9f, 7.55f, 60});
  addBox(frame, {4.9f, 4.4f, 59.42f}, {5.08f, 7.55f, 60});
  addBox(of(hall, kBoardSurround), {-5.6f, 3.9f, 59.8f}, {5.6f, 8.24f, 60});
  addBox(of(hall, kBoardSurround), {-5.9f, 0, 59.7f}, {-5.6f, 8.24f, 60});
  addBox(of(hall, kBoardSurround), {5.6f, 0, 59.7f}, {5.9f, 8.24f, 60});
}

// On the left wall between z 20 and 26: frame below 1.1 and above 2.6, glass between them, and a
// wooden counter at about 1.1.
void addTicketWindow(DepartureHall& hall) {
  addBox(of(hall, kTicketFrame), {-13.95f, 0, 20}, {-12.8f, 1.1f, 26});
  addBox(of(hall, kTicketFrame), {-13.95f, 2.6f, 20}, {-12.8f, 3.2f, 26});
  addBox(of(hall, kTicketGlass), {-12.86f, 1.1f, 20.2f}, {-12.84f, 2.6f, 25.8f});
  addBox(of(hall, kPolishedWood), {-12.95f, 1.05f, 20}, {-12.55f, 1.12f, 26});
}

// A capsule given as point, radius, point, radius.
void addCapsule1(TriangleMesh& mesh, const Point& a, float ra, const Point& b, float rb) { addCapsule(mesh, a, b, ra, rb); }

// A seated reader on a small bench at the far wall, centred on x = 3.3. Each pass of the loop adds
// a trousered leg and shoe at x 3.19 or 3.41 and one arm, with `arm` −1 for the lower x; the arm
// bends at 0.79 high and ends at 0.935, toward the newspaper.
void addReader(DepartureHall& hall) {
  addBox(of(hall, kWood), {1.8f, 0.38f, 59.22f}, {4.2f, 0.46f, 59.85f});
  addBox(of(hall, kWood), {1.8f, 0, 59.26f}, {1.88f, 0.38f, 59.85f});
  addBox(of(hall, kWood), {4.12f, 0, 59.26f}, {4.2f, 0.38f, 59.85f});
  for (float x : {3.19f, 3.41f}) {
    addCapsule1(of(hall, kTrousers), {x, 0.57f, 59.58f}, 0.09f, {x, 0.56f, 59.14f}, 0.075f);
    addCapsule1(of(hall, kTrousers), {x, 0.56f, 59.14f}, 0.075f, {x, 0.1f, 59.1f}, 0.06f);
    addEllipsoid(of(hall, kCloth), {x, 0.05f, 59.02f}, {0.055f, 0.05f, 0.14f});
    const float arm = x < 3.3f ? -1.0f : 1.0f;
    addCapsule1(of(hall, kCloth), {3.3f + 0.21f * arm, 1.06f, 59.62f}, 0.062f, {3.3f + 0.28f * arm, 0.79f, 59.47f}, 0.055f);
    addCapsule1(of(hall, kCloth), {3.3f + 0.28f * arm, 0.79f, 59.47f}, 0.055f, {3.3f + 0.345f * arm, 0.935f, 59.245f},
                0.038f);
  }
  addCapsule1(of(hall, kCloth), {3.3f, 0.6f, 59.62f}, 0.17f, {3.3f, 1.07f, 59.66f}, 0.185f);
  addEllipsoid(of(hall, kSkin), {3.3f, 1.33f, 59.62f}, {0.095f, 0.112f, 0.1f});
  addVerticalCylinder(of(hall, kCloth), 3.3f, 59.62f, 0.185f, 1.405f, 1.418f);
  addVerticalCylinder(of(hall, kCloth), 3.3f, 59.62f, 0.105f, 1.418f, 1.525f);
}

// e runs from the bottom edge (0) to the top (1), and b runs across from −1 to 1, so x spans 3.3 ±
// 0.37. `droop` acts only where e > 0.45 and |b| > 0.3, lowering the upper outer corners and
// pulling them toward −z; f = 1 − |b| bows the middle. For example, the top centre (e 1, b 0) has
// y = 1.27 − 0.03 = 1.24, and a top corner (e 1, b ±1) has y = 1.27 − 0.1 = 1.17.
Point newspaperPoint(float e, float b) {
  const float c = std::fabs(b), f = 1 - c;
  const float g = std::clamp((e - 0.45f) / 0.55f, 0.0f, 1.0f);
  const float d = std::clamp((c - 0.3f) / 0.7f, 0.0f, 1.0f);
  const float h = std::max(0.0f, e - 0.5f), q = std::max(0.0f, 0.5f - e);
  const float n = 1 - std::fabs(2 * c - 1);
  const float droop = g * g * d * d;
  const float ripple = std::sin(kPi * c);
  return {3.3f + 0.37f * b, 0.74f + 0.53f * e - (0.1f * droop + 0.03f * f * f * e * e + 0.02f * f * (1 - e) * (1 - e)),
          59.17f - (0.004f * (e + 0.4f) * std::sin(7 * b + 1.3f) - 0.04f * q * q + 0.05f * h + 0.12f * droop +
                    0.005f * n + 0.045f * f + 0.012f * ripple * ripple)};
}

// A 21 × 41 grid of vertices, with two triangles per cell and a row stride of 41. Each normal
// comes from one-sided differences 0.004 long, divided by their signed step so both tangents keep
// their direction. e steps inward from whichever edge is nearer, and b steps toward −b at the
// centre column, where |b| has its kink. The normal is turned to face −z, and a zero normal
// becomes +y.
void addNewspaper(TriangleMesh& mesh) {
  const auto base = std::uint32_t(mesh.vertices.size());
  for (int j = 0; j <= 20; ++j) {
    for (int i = 0; i <= 40; ++i) {
      const float e = float(j) / 20, b = 2 * float(i) / 40 - 1;
      const Point p = newspaperPoint(e, b);
      const float de = e < 0.5f ? 0.004f : -0.004f;
      const float db = i == 20 ? -0.004f : 0.004f;
      const Point pe = newspaperPoint(e + de, b), pb = newspaperPoint(e, b + db);
      const Point alongE{(pe[0] - p[0]) / de, (pe[1] - p[1]) / de, (pe[2] - p[2]) / de};
      const Point alongB{(pb[0] - p[0]) / db, (pb[1] - p[1]) / db, (pb[2] - p[2]) / db};
      Point n{alongE[1] * alongB[2] - alongE[2] * alongB[1], alongE[2] * alongB[0] - alongE[0] * alongB[2],
              alongE[0] * alongB[1] - alongE[1] * alongB[0]};
      const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (length > 0.000000001f) {
        const float facing = n[2] > 0 ? -1.0f : 1.0f;  // toward the hall
        n = {n[0] * facing / length, n[1] * facing / length, n[2] * facing / length};
      } else {
        n = {0, 1, 0};
      }
      mesh.vertices.push_back({p, n, 0, 0});
    }
  }
  for (std::uint32_t j = 0; j < 20; ++j) {
    for (std::uint32_t i = 0; i < 40; ++i) {
      const std::uint32_t u = base + 41 * j + i;
      mesh.indices.insert(mesh.indices.end(), {u, u + 41, u + 1, u + 1, u + 41, u + 42});
    }
  }
}

// The reader's hands hold the paper at x = 3.3 ± 0.358; each is a palm ellipsoid and a two-capsule
// thumb, with per-side z offsets of about 0.001.
void addHands(DepartureHall& hall) {
  for (float side : {-1.0f, 1.0f}) {
    const float x = 3.3f + side * 0.358f;
    addEllipsoid(of(hall, kSkin), {x, 0.952f, side < 0 ? 59.2026f : 59.2015f}, {0.036f, 0.046f, 0.026f});
    const float thumb = 3.3f + side * 0.376f;
    const float bend = 3.3f + side * 0.38f;
    const float tip = 3.3f + side * 0.3256f;
    const float dz = side < 0 ? 0.0f : -0.0011f;
    addCapsule1(of(hall, kSkin), {thumb, 0.956f, 59.1806f + dz}, 0.011f, {bend, 0.96f, 59.1566f + dz}, 0.011f);
    addCapsule1(of(hall, kSkin), {bend, 0.96f, 59.1566f + dz}, 0.011f, {tip, 0.967f, side < 0 ? 59.1467f : 59.1469f},
                0.009f);
  }
}

// A figure lying along z on the +x bench at 37.8, head at z 37 and feet toward 38.8, with limbs
// from the per-side table and hands at handX. A strapped suitcase with a handle stands on the
// floor beside it, from x 2.89 to 3.11.
void addSleeper(DepartureHall& hall) {
  addEllipsoid(of(hall, kTrousers), {3.62f, 0.51f, 37}, {0.16f, 0.055f, 0.19f});
  addEllipsoid(of(hall, kSleeperSkin), {3.62f, 0.63f, 37.02f}, {0.095f, 0.1f, 0.112f});
  addEllipsoid(of(hall, kCloth), {3.62f, 0.735f, 37.03f}, {0.19f, 0.014f, 0.19f});
  addEllipsoid(of(hall, kCloth), {3.62f, 0.775f, 37.03f}, {0.108f, 0.06f, 0.108f});
  addEllipsoid(of(hall, kCloth), {3.62f, 0.6f, 37.6f}, {0.23f, 0.14f, 0.43f});
  struct Limbs {
    Point shoulder, elbow, hand, hip, knee, ankle, shoe;
  };
  const Limbs sides[] = {{{3.42f, 0.62f, 37.3f}, {3.37f, 0.59f, 37.6f}, {3.58f, 0.75f, 37.7f}, {3.53f, 0.57f, 37.98f},
                          {3.52f, 0.83f, 38.38f}, {3.52f, 0.54f, 38.7f}, {3.52f, 0.52f, 38.78f}},
                         {{3.82f, 0.62f, 37.3f}, {3.87f, 0.59f, 37.6f}, {3.66f, 0.75f, 37.7f}, {3.71f, 0.57f, 37.98f},
                          {3.72f, 0.83f, 38.38f}, {3.72f, 0.54f, 38.7f}, {3.72f, 0.52f, 38.78f}}};
  const float handX[] = {3.585f, 3.655f};
  for (int s = 0; s < 2; ++s) {
    const Limbs& l = sides[s];
    addCapsule1(of(hall, kCloth), l.shoulder, 0.062f, l.elbow, 0.055f);
    addCapsule1(of(hall, kCloth), l.elbow, 0.055f, l.hand, 0.045f);
    addEllipsoid(of(hall, kSleeperSkin), {handX[s], 0.76f, 37.72f}, {0.048f, 0.04f, 0.05f});
    addCapsule1(of(hall, kTrousers), l.hip, 0.09f, l.knee, 0.075f);
    addCapsule1(of(hall, kTrousers), l.knee, 0.075f, l.ankle, 0.06f);
    addEllipsoid(of(hall, kCloth), l.shoe, {0.055f, 0.055f, 0.13f});
  }
  addBox(of(hall, kSuitcase), {2.89f, 0, 37.85f}, {3.11f, 0.44f, 38.55f});
  addBox(of(hall, kCloth), {2.882f, 0, 38}, {3.118f, 0.448f, 38.04f});
  addBox(of(hall, kCloth), {2.882f, 0, 38.36f}, {3.118f, 0.448f, 38.4f});
  addCapsule1(of(hall, kCloth), {3, 0.455f, 38.11f}, 0.013f, {3, 0.455f, 38.29f}, 0.013f);
}

}  // namespace

// Moves each material's mesh and then resets the source's, so the moved-from hall holds no
// geometry, whatever state a moved-from mesh is left in.
DepartureHall& DepartureHall::operator=(DepartureHall&& other) noexcept {
  for (int m = 0; m < kMaterials; ++m) {
    meshes[m] = std::move(other.meshes[m]);
    other.meshes[m] = {};
  }
  return *this;
}

// The shell goes first, so in every shared material its triangles come before the furnishings'.
DepartureHall DepartureHall::build() {
  DepartureHall hall;
  addShell(hall);
  addFurnishings(hall);
  return hall;
}

// The floor slab lies 0.3 deep below y = 0, and the end walls stand just outside z 0 and 60. Nine
// ribs at z 6 to 54 line up with the inner pilasters. The benches, 2.4 long, stand on either side
// between |x| 3.3 and 3.95.
void DepartureHall::addShell(DepartureHall& hall) {
  addBox(of(hall, kFloor), {-14, -0.3f, 0}, {14, 0, 60});
  addSideWall(hall, -1);
  addSideWall(hall, 1);
  addBox(of(hall, kStone), {-14, 0, -0.3f}, {14, 22, 0});
  addBox(of(hall, kStone), {-14, 0, 60}, {14, 22, 60.3f});
  addVaultBand(of(hall, kVault), 0, 0, 60);
  for (int k = 1; k <= 9; ++k) addRib(hall, 6.0f * float(k));
  for (float z : {12.0f, 24.0f, 36.0f, 48.0f}) addLamp(hall, z);
  addFarEnd(hall);
  addTicketWindow(hall);
  for (float z : {9.0f, 21.0f, 45.0f}) addBench(hall, -3.95f, -3.3f, z - 1.2f, z + 1.2f);
  for (float z : {15.0f, 37.8f, 51.0f}) addBench(hall, 3.3f, 3.95f, z - 1.2f, z + 1.2f);
}

void DepartureHall::addFurnishings(DepartureHall& hall) {
  TriangleMesh& cable = of(hall, kCloth);
  const Point run[] = {{-2.75f, 0.012f, 58}, {-5, 0.012f, 58.25f}, {-9, 0.012f, 58.5f}, {-12.2f, 0.012f, 58.75f},
                       {-13.85f, 0.35f, 58.9f}};
  // Four floor capsules join the five points, the last rising to 0.35 at the left wall.
  for (int i = 0; i < 4; ++i) addCapsule(cable, run[i], run[i + 1], 0.011f, 0.011f);
  addBin(hall, -5.35f, 11.75f);
  addBin(hall, 8.6f, 59.1f);
  // A wooden pole leans from the floor near x 8 against the far wall, with two pad ellipsoids at
  // its foot.
  addCapsule(of(hall, kWood), {8.05f, 0.06f, 58.85f}, {8.25f, 1.5f, 59.62f}, 0.016f, 0.016f);
  addEllipsoid(of(hall, kPad), {8.03f, 0.045f, 58.8f}, {0.19f, 0.045f, 0.14f});
  addEllipsoid(of(hall, kPad), {8.08f, 0.07f, 58.86f}, {0.1f, 0.055f, 0.09f});
  addReader(hall);
  addNewspaper(of(hall, kNewspaper));
  addHands(hall);
  addBox(of(hall, kSuitcase), {2.05f, 0, 59}, {2.55f, 0.34f, 59.17f});
  addCapsule(of(hall, kCloth), {2.22f, 0.34f, 59.085f}, {2.38f, 0.34f, 59.085f}, 0.014f, 0.014f);
  addSleeper(hall);
}

// Counts whole triangles, three indices each, over all materials.
std::size_t DepartureHall::triangles() const {
  std::size_t count = 0;
  for (const TriangleMesh& mesh : meshes) count += mesh.indices.size() / 3;
  return count;
}

// Collects axis-aligned flat surfaces from floor, stone, dado and polished wood. Each triangle's
// normal is a double-precision cross product whose length g is twice the triangle's area, and
// degenerate triangles are skipped. A triangle joins a plane only when its normal lies within
// about 0.8° of an axis (|n| on that axis above 0.9999 g), tested z first, then y, then x.
std::vector<MirrorPlane> findPlanes(const DepartureHall& hall, double leastArea) {
  std::vector<MirrorPlane> planes;
  for (int material : {kFloor, kStone, kDado, kPolishedWood}) {
    const TriangleMesh& mesh = hall.meshes[std::size_t(material)];
    for (std::size_t t = 0; t + 3 <= mesh.indices.size(); t += 3) {
      const RayVertex* corners[3] = {&mesh.vertices[mesh.indices[t]], &mesh.vertices[mesh.indices[t + 1]],
                                     &mesh.vertices[mesh.indices[t + 2]]};
      std::array<double, 3> e1, e2;
      for (int a = 0; a < 3; ++a) {
        e1[a] = double(corners[1]->position[a]) - corners[0]->position[a];
        e2[a] = double(corners[2]->position[a]) - corners[0]->position[a];
      }
      const std::array<double, 3> n{e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
      const double g = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      if (!(g > 0)) continue;
      int axis = -1;
      for (int candidate : {2, 1, 0}) {
        if (std::fabs(n[candidate]) > 0.9999 * g) {
          axis = candidate;
          break;
        }
      }
      if (axis < 0) continue;
      // Offsets are rounded to 0.001 and merged within 0.0005, so triangles of one face at
      // slightly different coordinates share a plane.
      const float offset = float(std::round(double(corners[0]->position[axis]) * 1000.0) / 1000.0);
      const float normalSum = corners[0]->normal[axis] + corners[1]->normal[axis] + corners[2]->normal[axis];
      // Bit 1 marks a plane facing +axis and bit 2 one facing −axis, by the sign of the summed
      // vertex normals; a plane met from both sides keeps both bits.
      const int facing = normalSum >= 0 ? 1 : 2;
      auto plane = std::find_if(planes.begin(), planes.end(), [&](const MirrorPlane& p) {
        return p.axis == axis && std::fabs(p.offset - offset) < 0.0005f;
      });
      if (plane == planes.end()) {
        planes.push_back(MirrorPlane{axis, offset, 0, 0});
        plane = planes.end() - 1;
      }
      plane->facing |= facing;
      plane->area += g / 2;
      for (const RayVertex* corner : corners) {
        for (int a = 0; a < 3; ++a) {
          plane->least[a] = std::min(plane->least[a], corner->position[a]);
          plane->most[a] = std::max(plane->most[a], corner->position[a]);
        }
      }
    }
  }
  // Planes under leastArea are dropped, and the rest are ordered largest first; the stable sort
  // keeps discovery order among equal areas.
  std::erase_if(planes, [&](const MirrorPlane& p) { return p.area < leastArea; });
  std::stable_sort(planes.begin(), planes.end(), [](const MirrorPlane& a, const MirrorPlane& b) { return a.area > b.area; });
  return planes;
}

// Whether a mirror image of the sphere could be seen through this plane. The eye must be on a side
// the plane faces, and an eye on the plane fails. The sphere must not lie more than its radius
// beyond the plane on the far side from the eye. The line from the eye to the mirrored centre must
// cross the plane ahead of the eye, within the plane's bounds grown by the radius. For example,
// with axis y, offset 0, the eye at y 2 and the centre at y 1, the mirrored centre is at −1 and t
// = −2 / −3 ≈ 0.67.
bool MirrorPlane::seesSphere(const std::array<float, 3>& eye, const std::array<float, 3>& centre, float radius) const {
  const float eyeSide = eye[axis] - offset;
  if (!(((facing & 1) != 0 && eyeSide > 0) || ((facing & 2) != 0 && eyeSide < 0))) return false;
  const float behind = eyeSide > 0 ? offset - centre[axis] : centre[axis] - offset;
  if (behind > radius) return false;
  std::array<float, 3> mirrored = centre;
  mirrored[axis] = 2 * offset - centre[axis];
  const float across = mirrored[axis] - eye[axis];
  if (std::fabs(across) < 0.000001f) return false;
  const float t = (offset - eye[axis]) / across;
  if (t <= 0) return false;
  for (int other = 0; other < 3; ++other) {
    if (other == axis) continue;
    const float at = eye[other] + t * (mirrored[other] - eye[other]);
    if (at < least[other] - radius || at > most[other] + radius) return false;
  }
  return true;
}

// Projects the eight corners of the cube bounding the sphere into pixels, using the eye's basis
// (right is horizontal, up = right × forward), with x from the left and y from the top. A corner
// closer than 0.05 along forward returns a default ScreenBox. The box floors its low edge and
// takes ceil + 1 for its high edge, clamped to the frame, and is usable only when it has area. For
// example, a corner straight ahead lands at x = width / 2.
ScreenBox mirroredScreenBox(const std::array<float, 3>& eye, const std::array<float, 3>& lookAt, float tanHalfFov,
                            float aspect, std::uint32_t width, std::uint32_t height,
                            const std::array<float, 3>& centre, float radius) {
  using V = std::array<float, 3>;
  const auto unit = [](const V& v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0 ? V{v[0] / l, v[1] / l, v[2] / l} : V{0, 0, 1};
  };
  const auto dot = [](const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const V forward = unit({lookAt[0] - eye[0], lookAt[1] - eye[1], lookAt[2] - eye[2]});
  const V right = unit({-forward[2], 0, forward[0]});  // forward x the world's up
  const V up{right[1] * forward[2] - right[2] * forward[1], right[2] * forward[0] - right[0] * forward[2],
             right[0] * forward[1] - right[1] * forward[0]};
  double leastX = 1e18, leastY = 1e18, mostX = -1e18, mostY = -1e18;
  for (int corner = 0; corner < 8; ++corner) {
    const V d{centre[0] + ((corner & 1) != 0 ? radius : -radius) - eye[0],
              centre[1] + ((corner & 2) != 0 ? radius : -radius) - eye[1],
              centre[2] + ((corner & 4) != 0 ? radius : -radius) - eye[2]};
    const float depth = dot(forward, d);
    if (!(depth >= 0.05f)) return {};
    const double x = std::clamp((0.5 + 0.5 * dot(right, d) / (depth * tanHalfFov * aspect)) * width, -1e9, 1e9);
    const double y = std::clamp((0.5 - 0.5 * dot(up, d) / (depth * tanHalfFov)) * height, -1e9, 1e9);
    leastX = std::min(leastX, x);
    leastY = std::min(leastY, y);
    mostX = std::max(mostX, x);
    mostY = std::max(mostY, y);
  }
  ScreenBox box;
  box.pixels = {std::int32_t(std::clamp(std::floor(leastX), 0.0, double(width))),
                std::int32_t(std::clamp(std::floor(leastY), 0.0, double(height))),
                std::int32_t(std::clamp(std::ceil(mostX) + 1, 0.0, double(width))),
                std::int32_t(std::clamp(std::ceil(mostY) + 1, 0.0, double(height)))};
  box.usable = box.pixels[2] > box.pixels[0] && box.pixels[3] > box.pixels[1];
  return box;
}

}  // namespace lum
