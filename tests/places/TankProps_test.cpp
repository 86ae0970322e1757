// The goldfish tank's chest, lid and rocks: the meshes the traced scene is given, and the lid's hinge over time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "places/vol1/aquarium/AquariumChest.h"
#include "places/vol1/aquarium/ChestMeshes.h"
#include "places/vol1/aquarium/TankRocks.h"

namespace lum {
namespace {

// 60 frames a second.
constexpr float kFrame = 1.0f / 60;

// Checks that the indices form whole triangles, none past the last vertex, and that every position
// is finite. An ASSERT here leaves only this helper, not the calling test.
void expectWellFormed(const TriangleMesh& mesh, const char* what) {
  ASSERT_EQ(mesh.indices.size() % 3, 0u) << what;
  for (std::uint32_t i : mesh.indices) ASSERT_LT(i, mesh.vertices.size()) << what;
  for (const RayVertex& v : mesh.vertices)
    for (float c : v.position) ASSERT_TRUE(std::isfinite(c)) << what;
}

TEST(ChestMeshes, TheChestAndLidHaveTheirParts) {
  const TriangleMesh chest = chestMesh();
  expectWellFormed(chest, "chest");
  EXPECT_EQ(chest.vertices.size(), 331u);
  // 331 vertices make 374 triangles.
  EXPECT_EQ(chest.indices.size(), 374u * 3);
  int parts[4] = {};
  // The v coordinate carries the part number: 2 marks coins, and 1 marks the bands and lock plate,
  // 30 quads of 4 vertices.
  for (const RayVertex& v : chest.vertices) ++parts[static_cast<int>(v.v)];
  EXPECT_EQ(parts[2], 155) << "the coins";
  EXPECT_EQ(parts[1], 30 * 4) << "bands and lock plate";
  // The box's outer faces look out of the chest, the inner ones into it.
  for (std::size_t q = 0; q < 40; q += 4) {
    const RayVertex& v = chest.vertices[q];
    // Measures the position from (0, 0.02, 0) along the normal. A positive value means the face
    // looks away from that point, so inside faces must come out negative.
    const float out = v.position[0] * v.normal[0] + (v.position[1] - 0.02f) * v.normal[1] + v.position[2] * v.normal[2];
    EXPECT_GT(v.v == kChestInside ? -out : out, 0) << "quad " << q / 4;
  }
  const TriangleMesh lid = chestLidMesh();
  expectWellFormed(lid, "lid");
  // 424 vertices in all, of which the last 4 × 8 = 32 are the middle strap's 8 quads.
  EXPECT_EQ(lid.vertices.size(), 64u + 64u + 128u + 8u + 4u * (16u + 16u + 8u));
  // The middle strap is the last 8 quads; its first edge sits exactly at 0.55 pi.
  const RayVertex& first = lid.vertices[lid.vertices.size() - 32];
  // The angle about the hinge line at y = 0, z = 0.03, taken as atan2 of y against 0.03 − z, must
  // be 0.55π at the strap's first edge.
  EXPECT_NEAR(std::atan2(first.position[1], 0.03f - first.position[2]), 0.55f * kTankPi, 1e-5f);
  EXPECT_FLOAT_EQ(first.position[0], -0.0048f);
  EXPECT_EQ(first.v, kChestMetal);
}

TEST(TankRocks, SpheresSubdivideAsExpected) {
  struct Case {
    int levels;
    std::size_t vertices, triangles;
  };
  // Each level splits every triangle into four, giving 20, 80 and 1280 at levels 0, 1 and 3.
  // Vertices follow 10 × 4^levels + 2, giving 12, 42 and 642.
  for (const Case& c : {Case{0, 12, 20}, Case{1, 42, 80}, Case{3, 642, 1280}}) {
    const TriangleMesh sphere = icosphereMesh(c.levels);
    EXPECT_EQ(sphere.vertices.size(), c.vertices) << c.levels;
    EXPECT_EQ(sphere.indices.size(), c.triangles * 3) << c.levels;
    for (const RayVertex& v : sphere.vertices)
      ASSERT_NEAR(std::hypot(v.position[0], v.position[1], v.position[2]), 1, 1e-6f);
    // Faces turn counter-clockwise seen from outside.
    for (std::size_t f = 0; f < sphere.indices.size(); f += 3) {
      const auto p = [&](std::size_t k) {
        const auto& q = sphere.vertices[sphere.indices[f + k]].position;
        return TankVec{q[0], q[1], q[2]};
      };
      // On a unit sphere about the origin each vertex points outward, so a positive dot of the
      // face normal with it means the winding is counter-clockwise from outside.
      ASSERT_GT(dot(cross(p(1) - p(0), p(2) - p(0)), p(0)), 0) << f;
    }
  }
}

TEST(TankRocks, RocksAreSeededLumpyAndFlatBottomed) {
  for (const TankRock& rock : kTankRocks) {
    const TriangleMesh mesh = tankRockMesh(3, rock.seed, rock.scale);
    expectWellFormed(mesh, "rock");
    const TriangleMesh again = tankRockMesh(3, rock.seed, rock.scale);
    ASSERT_EQ(mesh.vertices.size(), again.vertices.size());
    // Building the same rock twice must give the same positions, vertex by vertex.
    EXPECT_TRUE(std::equal(mesh.vertices.begin(), mesh.vertices.end(), again.vertices.begin(),
                           [](const RayVertex& a, const RayVertex& b) { return a.position == b.position; }));
    float lowest = 1;
    for (const RayVertex& v : mesh.vertices) {
      lowest = std::min(lowest, v.position[1]);
      ASSERT_GE(v.v, 4.01f - 1e-6f);
      ASSERT_LE(v.v, 4.99f + 1e-6f);
    }
    // The lowest point sits exactly at −0.35 of the rock's height scale, so the bottom is cut flat
    // there.
    EXPECT_NEAR(lowest, -0.35f * rock.scale.y, 1e-6f) << "a flat cut, seed " << rock.seed;
    for (std::size_t f = 0; f < mesh.indices.size(); f += 3) {
      float least = 9, most = -9;
      for (std::size_t k = 0; k < 3; ++k) {
        least = std::min(least, mesh.vertices[mesh.indices[f + k]].u);
        most = std::max(most, mesh.vertices[mesh.indices[f + k]].u);
      }
      // A triangle whose u spans more than half would cross the u seam, and none may.
      ASSERT_LE(most - least, 0.5f) << "no triangle wraps round the seam, seed " << rock.seed;
    }
  }
  // Different seeds give different rocks of the same size.
  const TriangleMesh a = tankRockMesh(2, 11, {1, 1, 1}), b = tankRockMesh(2, 12, {1, 1, 1});
  EXPECT_NE(a.vertices[5].position, b.vertices[5].position);
}

TEST(AquariumChest, StrongOnsetsSnapTheLidOpenAtMostEveryTwoBeats) {
  AquariumChest chest(1);
  TankMusic music;
  music.onsetStrength = 2.5f;
  int openings = 0;
  float highest = 0;
  // beats = 2f/60 runs 8 beats over 240 frames, with an onset of strength 2.5 on every frame.
  // Counting changes of lastOpening finds exactly 4 openings, one per 2 beats.
  for (int f = 0; f < 60 * 4; ++f) {  // 8 beats with an onset every frame
    music.beats = 2.0 * f * kFrame;
    music.onset = true;
    const double before = chest.lastOpening;
    chest.stepLid(kFrame, music, true);
    openings += chest.lastOpening != before;
    highest = std::max(highest, chest.angle);
    ASSERT_GE(chest.angle, 0);
    ASSERT_LE(chest.angle, 1.5525f);
  }
  EXPECT_EQ(openings, 4);
  EXPECT_GT(highest, 1.0f);
  AquariumChest weak(1);
  // At 1.99, held on the same last beat for 120 frames, the lid never moves from 0.
  music.onsetStrength = 1.99f;
  for (int f = 0; f < 120; ++f) weak.stepLid(kFrame, music, true);
  EXPECT_EQ(weak.angle, 0) << "weaker onsets leave it shut";
}

TEST(AquariumChest, AQuietTankPeeksNowAndThen) {
  AquariumChest chest(1);
  // A new chest waits between 25 and 40 s before its first peek.
  const float wait = chest.peekCountdown;
  EXPECT_GE(wait, 25);
  EXPECT_LT(wait, 40);
  TankMusic quiet;
  int frames = 0;
  while (chest.openTimer < 0 && frames < 60 * 60) {
    chest.stepLid(kFrame, quiet, false);
    ++frames;
  }
  // The peek starts within two frames of that wait, aiming the lid at 0.55.
  EXPECT_NEAR(frames * kFrame, wait, 2 * kFrame);
  EXPECT_EQ(chest.goal, 0.55f);
  const float countdown = chest.peekCountdown;
  float highest = 0;
  for (int f = 0; f < 60 * 3; ++f) {
    chest.stepLid(kFrame, quiet, false);
    highest = std::max(highest, chest.angle);
  }
  EXPECT_EQ(chest.peekCountdown, countdown) << "the countdown waits while the lid is up";
  EXPECT_GT(highest, 0.3f);
  EXPECT_LE(highest, 0.55f) << "a soft lid creeps without overshoot";
  // A frame of no time changes nothing but the previous transform.
  const float angle = chest.angle, speed = chest.angularSpeed;
  // A zero dt must leave angle and speed untouched and only copy the current lid into lidBefore.
  chest.stepLid(0, quiet, false);
  EXPECT_EQ(chest.angle, angle);
  EXPECT_EQ(chest.angularSpeed, speed);
  EXPECT_EQ(chest.lidBefore, chest.lid);
}

TEST(AquariumChest, TheShutLidSitsOnTheHinge) {
  AquariumChest chest(7);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(chest.lid[4 * row + column], chest.chest[4 * row + column]);
    // The shut lid shares the chest's rotation. Its translation is the chest's plus the chest's
    // rotation applied to the hinge point (0, 0.04, −0.03), with each row keeping rotation in
    // entries 0 to 2 and translation in entry 3.
    const float hinge = chest.chest[4 * row + 3] + 0.04f * chest.chest[4 * row + 1] - 0.03f * chest.chest[4 * row + 2];
    EXPECT_FLOAT_EQ(chest.lid[4 * row + 3], hinge);
  }
}

}  // namespace
}  // namespace lum
