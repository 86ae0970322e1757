// The bead maze's fixed shapes: the wires' evenly spaced points and their frames, the bead table's packed
// lengths, and the toy mesh's sizes, materials and rounded base.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol7/BeadMazeGeometry.h"

namespace lum {
namespace {

// Three-argument std::hypot (C++17) gives the straight-line length between two points.
float distance(BeadVec a, BeadVec b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
float norm(BeadVec a) { return std::hypot(a.x, a.y, a.z); }
float dot(BeadVec a, BeadVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One row of expected shape per wire: the wire must start at first, end at last, and be at least
// polyline long.
struct WireCase {
  BeadVec first;
  BeadVec last;
  float polyline;  // the straight path through the control points: the curve through them is no shorter
};

// The rows are indexed by wire number, in the order makeBeadWires returns them. Wire 4's ends are
// not mirrored: it starts at x = -1.15 and ends at x = 1.26.
const WireCase kWireCases[kBeadWires] = {
    {{-1.6f, -0.06f, -0.74f}, {1.6f, -0.06f, -0.74f}, 5.607f},
    {{-1.32f, -0.06f, -0.4f}, {1.32f, -0.06f, -0.4f}, 5.550f},
    {{-1.05f, -0.06f, 0}, {1.05f, -0.06f, 0}, 5.651f},
    {{-1.45f, -0.06f, 0.5f}, {1.45f, -0.06f, 0.5f}, 4.998f},
    {{-1.15f, -0.06f, 0.82f}, {1.26f, -0.06f, 0.82f}, 3.743f},
};

class BeadWires : public testing::Test {
 protected:
  // The wires are built once for the whole suite and held on the heap. Tests only read them
  // through wire(), so one build serves every test, and TearDownTestSuite frees it.
  static void SetUpTestSuite() { wires_ = new std::array<BeadWire, kBeadWires>(makeBeadWires()); }
  static void TearDownTestSuite() { delete wires_; }
  static const BeadWire& wire(std::uint32_t i) { return (*wires_)[i]; }

 private:
  static std::array<BeadWire, kBeadWires>* wires_;
};
std::array<BeadWire, kBeadWires>* BeadWires::wires_ = nullptr;

TEST_F(BeadWires, RunFromTheirFirstControlPointToTheirLastThroughEvenlySpacedPoints) {
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    SCOPED_TRACE(i);
    const BeadWire& w = wire(i);
    const WireCase& c = kWireCases[i];
    // Each wire has 480 samples, so there are 479 equal gaps between its first and last point.
    ASSERT_EQ(w.points.size(), 480u);
    ASSERT_EQ(w.tangents.size(), 480u);
    ASSERT_EQ(w.normals.size(), 480u);
    EXPECT_LT(distance(w.points.front(), c.first), 1e-5f);
    EXPECT_LT(distance(w.points.back(), c.last), 1e-4f);
    // The length may not fall below the polyline and may exceed it by less than 15%.
    EXPECT_GE(w.length, c.polyline);
    EXPECT_LT(w.length, c.polyline * 1.15f) << "the curve wanders far from its control points";
    // The gap between neighbouring points must be within 5% of length / 479. For example, wire 0
    // is at least 5.607 long, so its step is at least about 0.0117.
    const float step = w.length / 479.0f;
    for (std::uint32_t p = 1; p < 480; ++p) {
      ASSERT_NEAR(distance(w.points[p], w.points[p - 1]), step, step * 0.05f) << "point " << p;
    }
  }
}

TEST_F(BeadWires, CarryUnitTangentsAndNormalsAtRightAnglesThatTurnNoFasterThanTheWire) {
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    SCOPED_TRACE(i);
    const BeadWire& w = wire(i);
    for (std::uint32_t p = 0; p < 480; ++p) {
      ASSERT_NEAR(norm(w.tangents[p]), 1.0f, 1e-4f);
      ASSERT_NEAR(norm(w.normals[p]), 1.0f, 1e-4f);
      ASSERT_NEAR(dot(w.tangents[p], w.normals[p]), 0.0f, 1e-4f);
      if (p > 0) {
        // A dot product above 0.9 means neighbouring normals differ by less than about 26 degrees.
        ASSERT_GT(dot(w.normals[p], w.normals[p - 1]), 0.9f) << "the tube would twist at point " << p;
      }
    }
  }
  EXPECT_NEAR(wire(0).normals[0].z, 1.0f, 1e-4f) << "a flat wire keeps the normal facing the camera";
}

TEST_F(BeadWires, TheLoopOfTheMiddleWireStartsAndEndsAtItsBottom) {
  // Both points lie on wire 2's loop and differ only in z. Some one of the wire's 480 points must
  // come within 0.008 of each.
  const BeadVec ends[] = {{0.05f, 0.61f, -0.1f}, {0.05f, 0.61f, 0.19f}};
  for (const BeadVec& end : ends) {
    float nearest = 1e9f;
    for (const BeadVec& p : wire(2).points) nearest = std::min(nearest, distance(p, end));
    EXPECT_LT(nearest, 0.008f) << end.z;
  }
}

TEST(BeadTable, PacksEachWiresBeadsIntoItsLength) {
  // Wire 0 holds 4 beads and the rest hold 3 each. The running first-bead index therefore goes 0,
  // 4, 7, 10, 13, and the total is 16 = kBeads.
  const float packed[kBeadWires] = {1.484f, 1.038f, 0.918f, 0.958f, 0.938f};
  const std::uint32_t counts[kBeadWires] = {4, 3, 3, 3, 3};
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(packedLength(i), packed[i], 1e-5f);
    EXPECT_EQ(beadsOn(i), counts[i]);
    EXPECT_EQ(firstBeadOf(i), next);
    next += counts[i];
  }
  EXPECT_EQ(next, kBeads);
  for (const BeadSpec& bead : beadTable()) {
    // A bead of shape 3 repeats its colour, and every other bead carries 8 as its second colour.
    EXPECT_EQ(bead.secondColour, bead.shape == 3 ? bead.colour : 8u) << "only the round beads repeat their colour";
  }
}

TEST(BeadToyMesh, HasTheBaseAndFiveTubesOfTheirSizes) {
  TriangleMesh mesh;
  makeToyBox(mesh);
  // The base alone has 2646 vertices of kToyVertexFloats floats each, and 14400 indices (4800
  // triangles).
  EXPECT_EQ(mesh.vertices.size(), 2646u * kToyVertexFloats);
  EXPECT_EQ(mesh.triangles.size(), 14400u);
  const auto wires = makeBeadWires();
  for (std::uint32_t i = 0; i < kBeadWires; ++i) {
    const std::size_t vertices = mesh.vertices.size();
    const std::size_t indices = mesh.triangles.size();
    addWireTube(mesh, wires[i], i);
    // Each tube adds 3600 vertices, which is 240 rings of 15. It also adds 20076 indices, which is
    // 239 gaps between rings × 14 quads × 6 indices.
    EXPECT_EQ(mesh.vertices.size() - vertices, 3600u * kToyVertexFloats) << i;
    EXPECT_EQ(mesh.triangles.size() - indices, 20076u) << i;
  }
  // The totals are 2646 + 5 × 3600 = 20646 vertices and 14400 + 5 × 20076 = 114780 indices. Every
  // index must stay below the vertex count.
  EXPECT_EQ(mesh.vertices.size(), 20646u * kToyVertexFloats);
  EXPECT_EQ(mesh.triangles.size(), 114780u);
  for (std::uint32_t index : mesh.triangles) ASSERT_LT(index, 20646u);

  // Index 5 is past the last wire, and the default BeadWire has no points.
  addWireTube(mesh, BeadWire{}, 5);
  EXPECT_EQ(mesh.vertices.size(), 20646u * kToyVertexFloats) << "a wire without points adds no tube";
}

TEST(BeadToyMesh, TubesHugTheirWireAndCarryItsMaterialAndPlaceAlong) {
  const BeadWire w = makeBeadWire(3);
  TriangleMesh mesh;
  addWireTube(mesh, w, 3);
  // On a tube vertex, float 3 is the material (4 for wire 3, while the base carries 0). Float 7 is
  // the place along the wire as point / 479.
  const float* last = &mesh.vertices[mesh.vertices.size() - kToyVertexFloats];
  EXPECT_FLOAT_EQ(last[3], 4.0f);
  EXPECT_FLOAT_EQ(last[7], 478.0f / 479.0f) << "the last ring sits at point 478";
  for (std::size_t v = 0; v < mesh.vertices.size(); v += kToyVertexFloats) {
    // Fifteen vertices make a ring, and ring k sits on point 2k. For example, vertex 47 is in ring
    // 3, which is centred on point 6.
    const std::size_t ring = v / kToyVertexFloats / 15;
    const BeadVec centre = w.points[ring * 2];
    const BeadVec position{mesh.vertices[v], mesh.vertices[v + 1], mesh.vertices[v + 2]};
    const BeadVec normal{mesh.vertices[v + 4], mesh.vertices[v + 5], mesh.vertices[v + 6]};
    // The tube's radius is 0.03.
    ASSERT_NEAR(distance(position, centre), 0.03f, 1e-5f);
    ASSERT_NEAR(dot(normal, w.tangents[ring * 2]), 0.0f, 1e-4f) << "the tube's normals point out of the wire";
  }
}

TEST(BeadToyMesh, TheBaseIsARoundedBoxWhoseTopFaceIsAtZero) {
  TriangleMesh mesh;
  makeToyBox(mesh);
  bool sawFlatTop = false;
  bool sawTopEdge = false;
  for (std::size_t v = 0; v < mesh.vertices.size(); v += kToyVertexFloats) {
    const float* f = &mesh.vertices[v];
    // The base must fit within |x| ≤ 1.86 and |z| ≤ 1, with y running from -0.26 up to 0.
    ASSERT_LE(std::fabs(f[0]), 1.86f + 1e-5f);
    ASSERT_GE(f[1], -0.26f - 1e-5f);
    ASSERT_LE(f[1], 1e-5f);
    ASSERT_LE(std::fabs(f[2]), 1.0f + 1e-5f);
    ASSERT_NEAR(std::hypot(f[4], f[5], f[6]), 1.0f, 1e-5f);
    ASSERT_EQ(f[3], 0.0f);
    // The inner region of the top, away from the rounded rim, must be exactly flat at y = 0 with
    // normals straight up.
    const bool onTopFlat = std::fabs(f[0]) < 1.7f && std::fabs(f[2]) < 0.9f && f[1] > -0.01f;
    if (onTopFlat) {
      sawFlatTop = true;
      EXPECT_NEAR(f[1], 0.0f, 1e-6f);
      EXPECT_NEAR(f[5], 1.0f, 1e-6f);
    }
    // The middle of the front top edge: the normal halfway between up and towards the camera.
    if (std::fabs(f[0]) < 0.01f && std::fabs(f[5] - f[6]) < 1e-4f && f[5] > 0.5f) {
      sawTopEdge = true;
      // The up and forward parts of the normal are equal, so on a unit normal each is sqrt(0.5).
      EXPECT_NEAR(f[5], std::sqrt(0.5f), 1e-4f);
    }
  }
  EXPECT_TRUE(sawFlatTop);
  EXPECT_TRUE(sawTopEdge);
}

TEST(BeadToyMesh, RoundedAxisRunsFromEndToEndThroughNineFlatSteps) {
  // Indices 6 and 14 sit at ±(1 − 0.09), the ends of the flat stretch, with the rounded ends
  // outside them. The values must rise strictly from -1 to 1.
  const auto axis = roundedAxis(1.0f, 0.09f);
  EXPECT_FLOAT_EQ(axis.front(), -1.0f);
  EXPECT_FLOAT_EQ(axis.back(), 1.0f);
  EXPECT_FLOAT_EQ(axis[6], -0.91f);
  EXPECT_FLOAT_EQ(axis[14], 0.91f);
  for (std::size_t k = 1; k < axis.size(); ++k) EXPECT_GT(axis[k], axis[k - 1]) << k;
}

}  // namespace
}  // namespace lum
