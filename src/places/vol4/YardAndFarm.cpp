// The rest of the homestead round the house: the pump on its platform with a bucket under the spout, a chair,
// the barn with its weathervane, the windmill beside its tank, a church on a far hill, a line of poles and the
// fence of posts and three strands.
#include <cmath>
#include <numbers>

#include "places/vol4/HouseParts.h"

namespace lum {

namespace {

// Material codes passed as the material argument of every part.
constexpr float kFoundation = 4, kDoor = 7, kTrim = 3, kRoof = 1, kWall = 0, kGlass = 6, kIron = 10, kChair = 11,
                kPole = 12, kBarn = 13, kMillWood = 14, kWater = 19, kWheel = 21, kVane = 22;
constexpr float kPi = std::numbers::pi_v<float>;

// A frame turned about the vertical and moved to a world point, as the barn, the windmill and the far things
// are placed.
struct Turned {
  PartVector base;
  float angle;

  // Centre and three half-axis vectors in the local frame, placed with the frame's base and angle.
  void part(PartEntries& list, const PartVector& centre, const PartVector& a, const PartVector& b,
            const PartVector& c, float material) const {
    addTurnedPart(list, base, angle, centre, a, b, c, material);
  }
  // Extents become a midpoint and half-extents; x from −4 to 4 gives centre 0 and half-axis 4.
  void box(PartEntries& list, float x0, float x1, float y0, float y1, float z0, float z1, float material) const {
    part(list, {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2}, {(x1 - x0) / 2, 0, 0}, {0, (y1 - y0) / 2, 0},
         {0, 0, (z1 - z0) / 2}, material);
  }
  // A square rod of half-thickness t from p to q.
  void beam(PartEntries& list, const PartVector& p, const PartVector& q, float t, float material) const {
    // Half of p→q serves both as the offset to the centre and as the rod's length half-axis.
    const PartVector half{(q[0] - p[0]) / 2, (q[1] - p[1]) / 2, (q[2] - p[2]) / 2};
    const PartVector d = unit(half);
    // The reference is kept away from d so the cross product cannot vanish; near-vertical rods use
    // x instead.
    const PartVector reference = std::abs(d[1]) > 0.9f ? PartVector{1, 0, 0} : PartVector{0, 1, 0};
    // a and c are perpendicular to d and to each other, each of length t, which gives a 2t square
    // section.
    const PartVector a = times(unit(cross(d, reference)), t);
    const PartVector c = times(unit(cross(d, a)), t);
    part(list, {p[0] + half[0], p[1] + half[1], p[2] + half[2]}, a, half, c, material);
  }

  static PartVector cross(const PartVector& a, const PartVector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  }
  static PartVector times(const PartVector& v, float k) { return {v[0] * k, v[1] * k, v[2] * k}; }
  // A zero vector comes back unchanged rather than being divided by zero.
  static PartVector unit(const PartVector& v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return length > 0.0f ? times(v, 1.0f / length) : v;
  }
};

// The pump's own frame: its origin at the homestead point (1.21, 0, 6.83), turned -44.5 degrees.
void pumpPart(PartEntries& b, const PartVector& c, const PartVector& ha, const PartVector& hb, const PartVector& hc,
              float material) {
  const auto turn = [](const PartVector& v) {
    return PartVector{0.71325f * v[0] - 0.70091f * v[2], v[1], 0.70091f * v[0] + 0.71325f * v[2]};
  };
  // The same turn is applied to the centre and to the half-axes before moving to the pump's point.
  const PartVector at = turn(c);
  addHousePart(b, {1.21f + at[0], at[1], 6.83f + at[2]}, turn(ha), turn(hb), turn(hc), material);
}

void pumpBox(PartEntries& b, float x0, float x1, float y0, float y1, float z0, float z1, float material) {
  pumpPart(b, {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2}, {(x1 - x0) / 2, 0, 0}, {0, (y1 - y0) / 2, 0},
           {0, 0, (z1 - z0) / 2}, material);
}

void addPumpAndBucket(PartEntries& b) {
  // The platform and its top are given in world coordinates, not in the pump's frame.
  addHouseBox(b, 0.71f, 1.71f, 0, 0.45f, 6.33f, 7.33f, kFoundation);
  addHouseBox(b, 0.66f, 1.76f, 0.45f, 0.5f, 6.28f, 7.38f, kDoor);
  pumpBox(b, -0.09f, 0.09f, 0.5f, 0.54f, -0.09f, 0.09f, kIron);
  pumpBox(b, -0.035f, 0.035f, 0.54f, 0.74f, -0.035f, 0.035f, kIron);
  pumpBox(b, -0.055f, 0.055f, 0.74f, 1.17f, -0.055f, 0.055f, kIron);
  pumpBox(b, -0.07f, 0.07f, 1.17f, 1.2f, -0.07f, 0.07f, kIron);
  pumpPart(b, {-0.15f, 1.0f, 0}, {0.11f, -0.03f, 0}, {0, 0.02f, 0}, {0, 0, 0.022f}, kIron);
  pumpBox(b, 0.02f, 0.05f, 1.17f, 1.23f, -0.012f, 0.012f, kIron);
  // Sixteen staves sit on a radius of 0.135 around (−0.26, 0.62, 0). The circle's arc per stave is
  // 0.053, but each stave is 0.0577 wide, so neighbours overlap.
  for (int k = 0; k < 16; ++k) {
    const float phi = 2.0f * kPi * static_cast<float>(k) / 16.0f;
    const float c = std::cos(phi), s = std::sin(phi);
    pumpPart(b, {-0.26f + 0.135f * c, 0.62f, 0.135f * s}, {-0.0288532f * s, 0, 0.0288532f * c}, {0, 0.12f, 0},
             {0.004f * c, 0, 0.004f * s}, kMillWood);
  }
  pumpBox(b, -0.395f, -0.125f, 0.5f, 0.69f, -0.135f, 0.135f, kWater);
  // The bail's arms, each 0.004 thick across its own slant in the y-z' plane.
  const float across = 0.004f / std::sqrt(0.05f * 0.05f + 0.0275f * 0.0275f);
  pumpPart(b, {-0.26f, 0.79f, -0.1075f}, {0.006f, 0, 0}, {0, 0.05f, 0.0275f}, {0, -0.0275f * across, 0.05f * across},
           kMillWood);
  // The bail's top bar, spanning z ±0.08 at height 0.84.
  pumpPart(b, {-0.26f, 0.84f, 0}, {0.006f, 0, 0}, {0, 0, 0.08f}, {0, -0.004f, 0}, kMillWood);
  pumpPart(b, {-0.26f, 0.79f, 0.1075f}, {0.006f, 0, 0}, {0, -0.05f, 0.0275f}, {0, 0.0275f * across, 0.05f * across},
           kMillWood);
}

void addChair(PartEntries& b) {
  // Chair offsets are measured from (6.5, 0, 0.45).
  const auto at = [](float x, float y, float z) { return PartVector{6.5f + x, y, 0.45f + z}; };
  for (float side : {-1.0f, 1.0f}) {
    const float z = 0.19f * side;
    // A leg from the ground to the seat on each side, z = ±0.19.
    addHouseBox(b, 6.5f - 0.197f, 6.5f - 0.163f, 0, 0.45f, 0.45f + z - 0.017f, 0.45f + z + 0.017f, kChair);
    // The back post's height half-axis leans 0.025 along x over 0.475, so it rises from the ground
    // to 0.95.
    addHousePart(b, at(0.205f, 0.475f, z), {0.017f, -0.0009f, 0}, {0.025f, 0.475f, 0}, {0, 0, 0.017f}, kChair);
    addHousePart(b, at(0, 0.18f, z), {0, 0.01f, 0}, {-0.18f, 0, 0}, {0, 0, 0.01f}, kChair);
  }
  // The seat is 0.42 square, between heights 0.445 and 0.475.
  addHouseBox(b, 6.5f - 0.21f, 6.5f + 0.21f, 0.445f, 0.475f, 0.45f - 0.21f, 0.45f + 0.21f, kChair);
  // The slats sit at heights 0.62, 0.74 and 0.86, each 0.012 further back along x.
  for (const PartVector& slat : {PartVector{0.197f, 0.62f, 0}, PartVector{0.209f, 0.74f, 0}, PartVector{0.221f, 0.86f, 0}}) {
    addHousePart(b, at(slat[0], slat[1], slat[2]), {0, 0.025f, 0}, {0, 0, 0.19f}, {0.008f, 0, 0}, kChair);
  }
  addHousePart(b, at(-0.18f, 0.15f, 0), {0, 0.01f, 0}, {0, 0, 0.19f}, {0.01f, 0, 0}, kChair);
}

void addBarnRoof(PartEntries& b, const Turned& barn) {
  // s = −1 and s = 1 give the two slopes, mirrored in x.
  for (float s : {-1.0f, 1.0f}) {
    const PartVector slope{2.225f * s, -2.0025f, 0};
    barn.part(b, {2.2484f * s, 5.8235f, 0}, slope, {0.023414f * s, 0.026015f, 0}, {0, 0, 5.95f}, kRoof);
    const PartVector depth{0.070241f * s, 0.078046f, 0};
    // Trim at both gable ends, z = ±5.935.
    for (float z : {-5.935f, 5.935f}) barn.part(b, {2.2016f * s, 5.7715f, z}, slope, depth, {0, 0, 0.015f}, kTrim);
    barn.part(b, {4.4154f * s, 3.779f, 0}, {0.011149f * s, -0.010034f, 0}, depth, {0, 0, 5.95f}, kTrim);
  }
  // The ridge board along the full length.
  barn.box(b, -0.1f, 0.1f, 7.8442f, 7.9442f, -5.96f, 5.96f, kRoof);
}

// The weathervane keeps the world's axes, not the barn's slight turn.
void addWeathervane(PartEntries& b) {
  // Same base as the barn, but with angle 0.
  const Turned vane{{-22, 0, -44}, 0.0f};
  vane.box(b, -0.018f, 0.018f, 7.85f, 8.85f, -0.018f, 0.018f, kIron);
  vane.box(b, -0.45f, 0.45f, 8.288f, 8.312f, -0.012f, 0.012f, kIron);
  vane.box(b, -0.012f, 0.012f, 8.288f, 8.312f, -0.45f, 0.45f, kIron);
  vane.box(b, -0.06f, 0.06f, 8.04f, 8.16f, -0.06f, 0.06f, kIron);
  const struct {
    float x, y, a, b, c, psi;
  } plates[] = {{0, 8.85f, 0.62f, 0.015f, 0.015f, 0},      {0.66f, 8.85f, 0.07f, 0.07f, 0.01f, kPi / 4},
                {-0.62f, 8.85f, 0.12f, 0.1f, 0.008f, 0.3f}, {-0.04f, 9.11f, 0.22f, 0.12f, 0.008f, 0.1f},
                {-0.27f, 9.27f, 0.09f, 0.17f, 0.008f, 0.45f}, {0.17f, 9.29f, 0.06f, 0.11f, 0.008f, -0.2f},
                {0.18f, 9.42f, 0.05f, 0.03f, 0.008f, 0},    {0.26f, 9.32f, 0.04f, 0.015f, 0.008f, -0.2f},
                {0, 8.93f, 0.02f, 0.08f, 0.008f, 0}};
  for (const auto& p : plates) {
    const float c = std::cos(p.psi), s = std::sin(p.psi);
    // Each plate's half-axes are turned by psi in the vane's x-y plane.
    vane.part(b, {p.x, p.y, 0}, {p.a * c, p.a * s, 0}, {-p.b * s, p.b * c, 0}, {0, 0, p.c}, kVane);
  }
}

void addBarn(HouseParts& parts) {
  PartEntries& b = parts.boxes;
  const Turned barn{{-22, 0, -44}, -0.0098395f};
  barn.box(b, -4, 4, 0, 4.2f, -5.5f, 5.5f, kBarn);
  // The roof body goes into the wedge list; the rest of the barn goes into boxes.
  barn.part(parts.wedges, {0, 6, 0}, {4, 0, 0}, {0, 1.8f, 0}, {0, 0, 5.5f}, kRoof);
  addBarnRoof(b, barn);
  barn.box(b, -4.1f, -3.9f, 0, 4.2f, 5.4f, 5.55f, kTrim);
  barn.box(b, 3.9f, 4.1f, 0, 4.2f, 5.4f, 5.55f, kTrim);
  barn.box(b, -1.8f, 1.8f, 0, 3.2f, 5.5f, 5.56f, kBarn);
  barn.box(b, -1.9f, 1.9f, 3.2f, 3.35f, 5.5f, 5.59f, kTrim);
  // The door frame's uprights at x −1.9, 0 and 1.9.
  for (float x : {-1.9f, 0.0f, 1.9f}) barn.box(b, x - 0.08f, x + 0.08f, 0, 3.2f, 5.55f, 5.59f, kTrim);
  // Each door leaf gets two crossing beams.
  barn.beam(b, {-1.8f, 0.1f, 5.58f}, {-0.1f, 3.1f, 5.58f}, 0.07f, kTrim);
  barn.beam(b, {-0.1f, 0.1f, 5.58f}, {-1.8f, 3.1f, 5.58f}, 0.07f, kTrim);
  barn.beam(b, {1.8f, 0.1f, 5.58f}, {0.1f, 3.1f, 5.58f}, 0.07f, kTrim);
  barn.beam(b, {0.1f, 0.1f, 5.58f}, {1.8f, 3.1f, 5.58f}, 0.07f, kTrim);
  addWeathervane(b);
  barn.box(b, -0.7f, 0.7f, 4.6f, 5.9f, 5.5f, 5.57f, kBarn);
  barn.box(b, -0.8f, 0.8f, 4.5f, 6.0f, 5.5f, 5.54f, kTrim);
}

// The tower's half-width is 1.2 at the ground and 0.25 at height 9; at 4.5 it is 0.725.
float towerHalf(float y) { return 1.2f - 0.95f * y / 9.0f; }

void addWindmillTower(PartEntries& b, const Turned& mill) {
  // The corners run round the square, so corner (f + 1) % 4 is always the neighbour of corner f.
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : corners) {
    // Four legs lean from ±1.2 at the ground to ±0.25 at 9, matching towerHalf(9).
    mill.beam(b, {1.2f * c[0], 0, 1.2f * c[1]}, {0.25f * c[0], 9, 0.25f * c[1]}, 0.04f, kMillWood);
  }
  // Four stages of 2.25 each, up to height 9.
  for (int i = 1; i <= 4; ++i) {
    const float y0 = 2.25f * static_cast<float>(i - 1), y1 = 2.25f * static_cast<float>(i);
    const float h0 = towerHalf(y0), h1 = towerHalf(y1);
    for (int f = 0; f < 4; ++f) {
      const float* from = corners[f];
      const float* to = corners[(f + 1) % 4];
      // A girt along each face at the top of the stage.
      mill.beam(b, {h1 * from[0], y1, h1 * from[1]}, {h1 * to[0], y1, h1 * to[1]}, 0.02f, kMillWood);
      // A diagonal brace from one corner at the stage's foot to the next corner at its top.
      mill.beam(b, {h0 * from[0], y0, h0 * from[1]}, {h1 * to[0], y1, h1 * to[1]}, 0.012f, kMillWood);
    }
  }
  mill.box(b, -0.45f, 0.45f, 9, 9.05f, -0.45f, 0.45f, kMillWood);
  mill.box(b, -0.1f, 0.1f, 9.05f, 9.35f, -0.3f, 0.4f, kMillWood);
  mill.box(b, -0.09f, 0.09f, 9.16f, 9.34f, 0.5f, 0.68f, kWheel);
}

void addWindmillWheel(PartEntries& b, const Turned& mill) {
  // The hub in the mill's frame; 18 blades turn around it.
  const PartVector w{0, 9.25f, 0.62f};
  const auto around = [&w](float radius, int k) {
    // With k + 1 = 18 the angle is 2π, so the last rim beam closes the ring back to k = 0.
    const float phi = 2.0f * kPi * static_cast<float>(k) / 18.0f;
    return PartVector{w[0] + radius * std::cos(phi), w[1] + radius * std::sin(phi), w[2]};
  };
  for (int k = 0; k < 18; ++k) {
    const float phi = 2.0f * kPi * static_cast<float>(k) / 18.0f;
    const PartVector r{std::cos(phi), std::sin(phi), 0};
    const PartVector t{-std::sin(phi), std::cos(phi), 0};
    // Each blade leans out of the wheel's plane, with tangent 0.87 against z 0.5, and is 0.11 in
    // half-width.
    const PartVector a = Turned::times(Turned::unit({0.87f * t[0], 0.87f * t[1], 0.5f}), 0.11f);
    // The thickness axis is perpendicular to the blade's width and to its radial line.
    const PartVector c = Turned::times(Turned::unit(Turned::cross(a, r)), 0.006f);
    // Centre radius 0.88 with a radial half-axis of 0.43, so each blade spans radius 0.45 to 1.31.
    mill.part(b, {w[0] + 0.88f * r[0], w[1] + 0.88f * r[1], w[2]}, a, Turned::times(r, 0.43f), c, kWheel);
    mill.beam(b, around(1.3f, k), around(1.3f, k + 1), 0.015f, kWheel);
    mill.beam(b, around(0.75f, k), around(0.75f, k + 1), 0.01f, kWheel);
  }
}

void addWindmill(PartEntries& b) {
  const Turned mill{{-14.4f, 0, -37.6f}, -2.8501358f};
  addWindmillTower(b, mill);
  addWindmillWheel(b, mill);
  // The tail boom runs back to z −2, ending at the tail vane from −2.6 to −1.7.
  mill.beam(b, {0, 9.25f, -0.25f}, {0, 9.45f, -2.0f}, 0.03f, kMillWood);
  mill.box(b, -0.01f, 0.01f, 8.95f, 9.85f, -2.6f, -1.7f, kMillWood);
  // A rod runs down the tower to a box at its foot, beside a tank spanning z 0.9 to 2.5.
  mill.beam(b, {0, 0.9f, 0}, {0, 9.0f, 0}, 0.012f, kMillWood);
  mill.box(b, -0.1f, 0.1f, 0, 0.95f, -0.1f, 0.1f, kIron);
  mill.box(b, -1.4f, 1.4f, 0, 0.55f, 0.9f, 2.5f, kMillWood);
}

void addChurch(HouseParts& parts) {
  // Far off at z −487.4 and 4.5 below the homestead's ground.
  const Turned church{{-77.4f, -4.5f, -487.4f}, -0.4352883f};
  church.box(parts.boxes, -3.2f, 3.2f, 0, 8, -6, 6, kWall);
  church.part(parts.wedges, {0, 11, 0}, {3.5f, 0, 0}, {0, 3, 0}, {0, 0, 6.2f}, kRoof);
  church.box(parts.boxes, -1.6f, 1.6f, 0, 15, 6, 9.2f, kWall);
  church.box(parts.boxes, -1.3f, 1.3f, 15, 17.6f, 6.3f, 8.9f, kTrim);
  church.box(parts.boxes, -0.8f, 0.8f, 15.5f, 17.1f, 8.9f, 8.95f, kGlass);
  // Two crossed wedges, the second with its axes swapped, form the spire.
  church.part(parts.wedges, {0, 22.6f, 7.6f}, {1.3f, 0, 0}, {0, 5, 0}, {0, 0, 0.12f}, kRoof);
  church.part(parts.wedges, {0, 22.6f, 7.6f}, {0, 0, -1.3f}, {0, 5, 0}, {0.12f, 0, 0}, kRoof);
}

void addPoles(PartEntries& b) {
  // Twelve poles step 45 along x and −5.4 along z; the last stands at (235, 0, −198.2).
  for (int k = 0; k < 12; ++k) {
    const float f = static_cast<float>(k);
    const Turned pole{{-260.0f + 45.0f * f, 0, -138.8f - 5.4f * f}, 0.15f};
    pole.box(b, -0.14f, 0.14f, 0, 8, -0.14f, 0.14f, kPole);
    pole.box(b, -0.9f, 0.9f, 7.2f, 7.4f, -0.08f, 0.08f, kPole);
  }
}

// Posts every three metres or so, each leaning a little along the homestead's x, then three strands.
void addFenceRun(PartEntries& b, const PartVector& start, const PartVector& end) {
  const float length = std::hypot(end[0] - start[0], end[2] - start[2]);
  // Spans are length / 3 rounded, with a minimum of 1. The 24.5 run gives 8 spans (9 posts) and
  // the 11 run gives 4 spans (5 posts).
  const long rounded = std::lround(length / 3.0f);
  const int spans = rounded < 2 ? 1 : static_cast<int>(rounded);
  for (int i = 0; i <= spans; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(spans);
    // Each post's lean is set by sin(2.7 i) and is at most 0.03.
    const float lean = 0.03f * std::sin(2.7f * static_cast<float>(i));
    const PartVector g{start[0] + f * (end[0] - start[0]), 0, start[2] + f * (end[2] - start[2])};
    // Each post is 1.2 tall and 0.11 square, with its top 2 × lean along x from its foot.
    addHousePart(b, {g[0] + 0.6f * lean, 0.6f, g[2]}, {0.055f, 0, 0}, {lean, 0.6f, 0}, {0, 0, 0.055f}, kPole);
  }
}

void addFence(PartEntries& b) {
  addFenceRun(b, {-5.5f, 0, -7}, {19, 0, -7});
  for (float height : {0.45f, 0.8f, 1.12f}) {
    // Centre 6.75 with half-length 12.25 spans x −5.5 to 19, the same as the posts' run.
    addHousePart(b, {6.75f, height, -7}, {12.25f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}, kIron);
  }
  addFenceRun(b, {-5.5f, 0, -7}, {-5.5f, 0, 4});
  for (float height : {0.45f, 0.8f, 1.12f}) {
    // Centre −1.5 with half-length 5.5 spans z −7 to 4, the same as the side run.
    addHousePart(b, {-5.5f, height, -1.5f}, {0, 0, 5.5f}, {0, 0.01f, 0}, {-0.01f, 0, 0}, kIron);
  }
}

}  // namespace

// The barn and the church also add wedges; everything else goes into the box list.
void addYardAndFarm(HouseParts& parts) {
  addPumpAndBucket(parts.boxes);
  addChair(parts.boxes);
  addBarn(parts);
  addWindmill(parts.boxes);
  addChurch(parts);
  addPoles(parts.boxes);
  addFence(parts.boxes);
}

}  // namespace lum
