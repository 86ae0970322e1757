// Single triangle structures on the software graphics: rays cast through a grid meet the triangle where it
// lies, and points or corners not in whole threes are refused, each structure numbered in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RaySceneFixture.h"

namespace lum {
namespace {

// Uses the ray scene fixture: validation on, with the structure maker attached.
class RayStructureTest : public testing::RaySceneTest {};

TEST_F(RayStructureTest, RaysAlongZThroughAGridMeetTheTriangleBelowItsDiagonal) {
  // One triangle with legs of 64.25 from the origin in z = 0. A pixel centre's x + y + 1 is always
  // a whole number and never 64.25, so no centre lies on the hypotenuse.
  const std::vector<float> points{0, 0, 0, 64.25f, 0, 0, 0, 64.25f, 0};
  const std::vector<std::uint32_t> corners{0, 1, 2};
  std::shared_ptr<RayStructure> structure = device().makeRayStructure(points, corners);
  ASSERT_TRUE(structure) << ::testing::PrintToString(refusals());
  EXPECT_EQ(structure->triangleCount(), 1u);
  EXPECT_GT(structure->structureBytes(), 0u);
  std::shared_ptr<PixelsBack> back;
  ASSERT_TRUE(runFrame([&](FramePasses& passes) {
    // The fragment traces against the structure bound at index 0. The first float of each pixel is
    // 1 where its ray met the triangle.
    back = trace(passes, "raysMeetFragment", [&](PassScope& scope) { scope.setFragmentRayStructure(structure, 0); });
  }));
  ASSERT_TRUE(back && back->ready);
  const std::vector<float> floats = floatsOf(*back);
  int met = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Four floats per pixel in rows of 64, so pixel (x, y) starts at float (y × 64 + x) × 4.
      const bool hit = floats[(y * 64 + x) * 4] == 1.0f;
      met += hit ? 1 : 0;
      // The centre (x + 0.5, y + 0.5) lies inside exactly when x + y + 1 <= 64.25.
      EXPECT_EQ(hit, x + y <= 63) << x << ", " << y;
    }
  }
  // The count of x + y ≤ 63 over 0..63 is 1 + 2 + … + 64 = 64 × 65 / 2 = 2080.
  EXPECT_EQ(met, 2080);
  EXPECT_TRUE(refusals().empty()) << ::testing::PrintToString(refusals());
}

TEST_F(RayStructureTest, PointsAndCornersNotInWholeThreesAreRefusedAndStillNumbered) {
  struct Case {
    std::vector<float> points;
    std::vector<std::uint32_t> corners;
    std::string refusal;
  };
  const std::vector<float> nine{0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Each call takes the next number, refused or not. The valid case is number 2, so the refusals
  // name 1, 3, 4 and 5. The bad cases are 8 floats (not whole points), 4 corners (not whole
  // triangles), no corners and no points.
  const std::vector<Case> cases{
      {{0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 2},
       "the door's ray structure 1 was given 8 floats of points and 3 corners: not whole points and whole "
       "triangles, so it was not made.  This is a fault in the program."},
      {nine, {0, 1, 2}, ""},
      {nine, {0, 1, 2, 0},
       "the door's ray structure 3 was given 9 floats of points and 4 corners: not whole points and whole "
       "triangles, so it was not made.  This is a fault in the program."},
      {nine, {},
       "the door's ray structure 4 was given 9 floats of points and 0 corners: not whole points and whole "
       "triangles, so it was not made.  This is a fault in the program."},
      {{}, {0, 1, 2},
       "the door's ray structure 5 was given 0 floats of points and 3 corners: not whole points and whole "
       "triangles, so it was not made.  This is a fault in the program."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    forget();
    std::shared_ptr<RayStructure> made = device().makeRayStructure(c.points, c.corners);
    EXPECT_EQ(made != nullptr, c.refusal.empty());
    if (c.refusal.empty()) {
      EXPECT_TRUE(refusals().empty());
    } else {
      EXPECT_EQ(onlyRefusal(), c.refusal);
    }
  }
}

TEST_F(RayStructureTest, AnIndexPastThePointsIsRefusedByTheScene) {
  const std::vector<float> points{0, 0, 0, 1, 0, 0, 0, 1, 0};
  // Nine floats and three corners pass the count check, and the index 3, past the three points, is
  // caught by the scene's mesh check. That refusal names the mesh after the structure.
  EXPECT_FALSE(device().makeRayStructure(points, std::vector<std::uint32_t>{0, 1, 3}));
  EXPECT_EQ(onlyRefusal(),
            "The ray-traced mesh 'the door's ray structure 1' has 3 vertices and 3 indices: none, a partial triangle, "
            "or an index past its vertices, so it was not built and its instances are left out.  This is a fault in "
            "the program.");
}

}  // namespace
}  // namespace lum
