// The valley's ground: its value noise and octaves stay in range and meet at the lattice, the floor lies flat
// between rising sides and a rising far end, and the road and its branch are cut level into it.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol4/ValleyFields.h"
#include "places/vol4/ValleyGround.h"

namespace lum {
namespace {

using namespace valley;

const ValleyShape kTerrain{};

TEST(ValleyGround, NoiseAndItsOctavesStayInRangeAndAreSmooth) {
  for (float y = -40; y <= 40; y += 0.77f) {
    for (float x = -40; x <= 40; x += 0.61f) {
      for (const float v : {valueNoise(x, y), valleyHills(x, y), valleyRidges(x, y)}) {
        ASSERT_GE(v, 0.0f) << x << "," << y;
        ASSERT_LE(v, 1.0f) << x << "," << y;
      }
      // No steps: a tiny move changes the noise by a tiny amount, across lattice lines too.
      EXPECT_NEAR(valueNoise(x, y), valueNoise(x + 1e-3f, y + 1e-3f), 0.01f);
    }
  }
  for (const float i : {-3.0f, 0.0f, 5.0f}) {
    EXPECT_NEAR(valueNoise(i - 1e-4f, 2), valueNoise(i + 1e-4f, 2), 1e-3f) << "across x = " << i;
  }
}

TEST(ValleyGround, TheFloorLiesBetweenRisingSidesAndAFarEnd) {
  struct Case {
    float x, z, low, high;
  };
  // On the floor only the rolling ground (12 across) moves it; far out to the sides it nears 65, at the far
  // end 70, and both together more (ridges add up to 5 on the slopes).
  const Case cases[] = {{-100, 300, -6, 6},  {-40, 1200, -6, 6},   {-2000, 300, 57, 76},
                        {2000, 800, 57, 76}, {-100, 5000, 62, 81}, {2500, 5000, 125, 146}};
  for (const Case& c : cases) {
    const float height = valleyLandHeight(c.x, c.z, kTerrain);
    EXPECT_GE(height, c.low) << c.x << "," << c.z;
    EXPECT_LE(height, c.high) << c.x << "," << c.z;
    if (std::abs(c.x - roadX(c.z)) > 8 && std::abs(c.x - branchX(c.z)) > 8) {
      EXPECT_EQ(valleyGroundHeight(c.x, c.z, kTerrain), height) << "away from the roads";
    }
  }
}

TEST(ValleyGround, TheRoadsAreCutLevelIntoTheLand) {
  for (const float z : {0.0f, 300.0f, 499.0f, 900.0f, 2000.0f}) {
    const float centre = float(roadX(z));
    const float level = valleyLandHeight(centre, z, kTerrain) - 0.25f;
    EXPECT_FLOAT_EQ(valleyGroundHeight(centre, z, kTerrain), level) << z;
    // Level across its width: within 2.4 of the centre, square to the road.
    const float half = 2.3f * float(std::sqrt(1 + roadSlope(z) * roadSlope(z)));
    EXPECT_FLOAT_EQ(valleyGroundHeight(centre + half, z, kTerrain), level) << z;
    EXPECT_FLOAT_EQ(valleyGroundHeight(centre + 20, z, kTerrain), valleyLandHeight(centre + 20, z, kTerrain));
  }
  for (const float z : {600.0f, 1500.0f}) {
    const float centre = float(branchX(z));
    EXPECT_FLOAT_EQ(valleyGroundHeight(centre, z, kTerrain), valleyLandHeight(centre, z, kTerrain) - 0.25f) << z;
  }
  // Before z = 500 the branch plays no part.
  const float beside = float(roadX(450)) - 30;
  EXPECT_EQ(valleyGroundHeight(beside, 450, kTerrain), valleyLandHeight(beside, 450, kTerrain));
}

}  // namespace
}  // namespace lum
