// The record of what moves in the station hall: its layout as the shaders read it, the figures' bones placed in
// the hall with a capsule each, tool capsules of no radius left out and no more than 56 kept, bounding spheres
// that hold every capsule, and the pigeon facing along its path with its wings on its body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "places/vol5/DepartureLiveRecord.h"

namespace lum {
namespace {

// Column c of a row-major 3×4 transform: elements c, 4+c and 8+c.
FigurePoint column(const BoneTransform& m, int c) { return {m[c], m[4 + c], m[8 + c]}; }
float dot(const FigurePoint& a, const FigurePoint& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST(DepartureLiveRecordTest, FiguresToolsAndTheBirdArePlacedInTheHall) {
  // These offsets are pinned because the shaders read the record by byte offset. The gaps follow
  // from them: 3760 − 1968 = 1792 = 56 capsules × 8 floats × 4 bytes, and 3808 − 3760 = 48 = three
  // spheres of 4 floats.
  EXPECT_EQ(offsetof(DepartureLiveRecord, tools), 1536u);
  EXPECT_EQ(offsetof(DepartureLiveRecord, bird), 1728u);
  EXPECT_EQ(offsetof(DepartureLiveRecord, capsules), 1968u);
  EXPECT_EQ(offsetof(DepartureLiveRecord, spheres), 3760u);
  EXPECT_EQ(offsetof(DepartureLiveRecord, capsuleCount), 3808u);
  EXPECT_EQ(offsetof(DepartureLiveRecord, figureOneCapsules), 3812u);

  const FigureRig rig = DepartureFigures::makeRig();
  const std::array<DepartureFigurePose, 2> poses{figureOnePose(rig, 0.3f), figureTwoPose(rig, 1.1f)};
  // The first figure is only moved, to x −6.15 and z 12. The second is turned about y, sending its
  // x axis to z, and moved to x −2.5 and z 57.5.
  const std::array<BoneTransform, 2> placements{BoneTransform{1, 0, 0, -6.15f, 0, 1, 0, 0, 0, 0, 1, 12.0f},
                                                BoneTransform{0, 0, -1, -2.5f, 0, 1, 0, 0, 1, 0, 0, 57.5f}};
  std::array<std::vector<FigureCapsule>, 4> tools;
  // tools[0] gives a handle of radius 0.014 and a capsule of radius 0, which is dropped. The 40
  // capsules of tools[3] push the total past the 56-capsule limit.
  tools[0] = {{{0, 0, 0}, {0, 1.5f, 0}, 0.014f}, {{0, 0, 0}, {0, 1, 0}, 0}};
  tools[3] = std::vector<FigureCapsule>(40, FigureCapsule{{0, 0, 0}, {0, 0.3f, 0}, 0.2f});
  DepartureBird bird;
  bird.flight = 3;
  bird.flap = 0.3;
  const BirdRecord pigeon = birdPose(bird);
  DepartureLiveRecord record;
  // 0.5 becomes the radius of the pigeon's bounding sphere, the third sphere checked below.
  fillLiveRecord(rig, poses, placements, tools, pigeon, 0.5f, record);

  EXPECT_EQ(record.figureOneCapsules, 17u) << "16 bones and the handle; the capsule of no radius is left out";
  EXPECT_EQ(record.capsuleCount, 56u) << "the capsules stop at 56";
  EXPECT_EQ(record.zero[0], 0u);
  const BoneTransform& pelvis = poses[0].body.bones[0];
  const FigurePoint& a = rig.bones[0].a;
  // A capsule's floats 0–2 are its end a in hall space: the pelvis transform applied to the rig's
  // end a, plus the placement's −6.15 in x, since the first placement has no rotation. Float 3 is
  // the radius.
  EXPECT_NEAR(record.capsules[0][0], -6.15f + pelvis[0] * a[0] + pelvis[1] * a[1] + pelvis[2] * a[2] + pelvis[3], 1e-5f);
  EXPECT_NEAR(record.capsules[0][3], rig.bones[0].radius, 1e-7f);
  for (int figure = 0; figure < 2; ++figure) {
    const std::array<float, 4>& sphere = record.spheres[figure];
    const std::uint32_t first = figure == 0 ? 0 : record.figureOneCapsules;
    const std::uint32_t end = figure == 0 ? record.figureOneCapsules : record.capsuleCount;
    for (std::uint32_t i = first; i < end; ++i) {
      const std::array<float, 8>& c = record.capsules[i];
      // A capsule lies inside its figure's sphere when the distance from the sphere's centre to
      // its first end, plus its radius, is no more than the sphere's radius.
      const float away = std::hypot(c[0] - sphere[0], c[1] - sphere[1], c[2] - sphere[2]) + c[3];
      EXPECT_LE(away, sphere[3] + 1e-4f) << figure << " capsule " << i;
    }
    EXPECT_LT(sphere[3], 1.5f);
  }
  EXPECT_NEAR(record.spheres[0][2], 12.0f, 1.0f) << "figure one works about z 12";
  EXPECT_NEAR(record.spheres[1][2], 57.5f, 1.0f) << "figure two about z 57.5";
  // The third sphere is the pigeon's position with the radius passed to fillLiveRecord.
  EXPECT_EQ(record.spheres[2], (std::array<float, 4>{pigeon.position[0], pigeon.position[1], pigeon.position[2], 0.5f}));

  // The heading is a central difference of the path around flight 3, with a step of 0.001 each
  // way.
  const PathPoint ahead = pigeonPathPoint(3.001), behind = pigeonPathPoint(2.999);
  FigurePoint heading{float(ahead[0] - behind[0]), float(ahead[1] - behind[1]), float(ahead[2] - behind[2])};
  const float length = std::sqrt(dot(heading, heading));
  heading = {heading[0] / length, heading[1] / length, heading[2] / length};
  // Column 2 of bone 0 is the body's local z. A dot product below −0.99 means local z points
  // almost exactly against the direction of travel.
  const FigurePoint back = column(pigeon.bones[0], 2);
  EXPECT_LT(dot(back, heading), -0.99f) << "the beak leads";
  // Column 1 is the body's local y. It must be square to the heading and lean upward.
  EXPECT_NEAR(dot(column(pigeon.bones[0], 1), heading), 0.0f, 1e-4f);
  EXPECT_GT(column(pigeon.bones[0], 1)[1], 0.5f) << "the back is up";
  // The wing bones, 1 to 4, have their origins (elements 3, 7 and 11) within 0.2 of the bird.
  for (int wing = 1; wing < 5; ++wing) {
    const FigurePoint at{pigeon.bones[wing][3], pigeon.bones[wing][7], pigeon.bones[wing][11]};
    EXPECT_LT(std::hypot(at[0] - pigeon.position[0], at[1] - pigeon.position[1], at[2] - pigeon.position[2]), 0.2f);
  }
}

}  // namespace
}  // namespace lum
