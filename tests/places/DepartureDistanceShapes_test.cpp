// The figures' distance shapes: the swept sphere's exact distance, the noise at its lattice, the body cut flat
// above the ground, the shoe empty below it, and the head, cap and pigeon solid where they should be.
#include <gtest/gtest.h>

#include <cmath>

#include "places/common/BirdMeshing.h"
#include "places/vol5/DepartureDistanceShapes.h"

namespace lum {
namespace {

using namespace DepartureFigures;

TEST(DepartureDistanceShapesTest, PrimitivesAndShapesMeasureAsTheyShould) {
  const FigureRig rig = makeRig();
  const FigurePoint& hip = rig.joints[0];
  const FigurePoint& knee = rig.joints[2];
  const FigurePoint middle{(hip[0] + knee[0]) / 2, (hip[1] + knee[1]) / 2, (hip[2] + knee[2]) / 2};
  EXPECT_NEAR(sweptSphereDistance(middle, hip, 0.1f, knee, 0.08f), -0.0899f, 2e-4f);
  EXPECT_NEAR(sweptSphereDistance({0, 0.5f, 0}, {0, 0, 0}, 0.1f, {0, 1, 0}, 0.1f), -0.1f, 1e-6f) << "a capsule";
  EXPECT_NEAR(sweptSphereDistance({0, 2, 0}, {0, 0, 0}, 0.1f, {0, 1, 0}, 0.2f), 0.8f, 1e-5f) << "beyond the end";
  EXPECT_NEAR(ellipsoidDistance({0, 0.96f, 0}, {0, 0.96f, 0}, {0.172f, 0.12f, 0.118f}), -0.118f, 1e-6f);

  EXPECT_EQ(valueNoise(0, 0, 0), 0.0f);
  for (float x = -3; x < 3; x += 0.37f) {
    const float noise = valueNoise(x, 2 * x, -x);
    EXPECT_GE(noise, 0.0f);
    EXPECT_LE(noise, 1.0f);
  }
  EXPECT_NE(valueNoise(1, 0, 0), valueNoise(0, 1, 0));

  EXPECT_GT(bodyDistance({-0.13f, 0.05f, -0.085f}, rig.joints), 0.017f) << "no legs under y 0.07";
  EXPECT_LT(bodyDistance({0, 1.2f, -0.05f}, rig.joints), 0.0f) << "the chest is inside";
  for (float f = -0.05f; f < 0.2f; f += 0.02f) EXPECT_GT(shoeDistance({f, -0.001f, 0}), 0.0f) << f;
  EXPECT_LT(shoeDistance({0.05f, 0.02f, 0}), 0.0f);
  EXPECT_LT(headDistance({0, 1.668f, -0.163f}), 0.0f);
  EXPECT_LT(capDistance({0, 1.756f, -0.161f}), 0.0f);
  EXPECT_LT(pigeonDistance({0, 0, 0}), 0.0f);
  EXPECT_GT(pigeonDistance({0, 0.2f, 0}), 0.0f);
}

}  // namespace
}  // namespace lum
