// The working figures' strokes: the tools' feet slide where the beats put them (figure one a stroke every four
// beats, figure two every eight), the handle stands on its lower end and leans toward the figure, the hands
// hold it, and the feet of the tools sit on the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol5/DepartureFigurePoses.h"

namespace lum {
namespace {

float distance(const FigurePoint& a, const FigurePoint& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

TEST(DepartureFigurePosesTest, TheToolsFeetFollowTheBeatsAndTheHandsHoldTheHandles) {
  const FigureRig rig = DepartureFigures::makeRig();
  struct Case {
    double beats;
    float oneX, twoX;
  };
  for (const Case& test : {Case{0, 0.55f, 0.42f}, Case{2, -0.55f, 0.0f}, Case{4, 0.55f, -0.42f},
                           Case{std::numeric_limits<double>::quiet_NaN(), 0.55f, 0.42f}}) {
    const DepartureFigurePose one = figureOnePose(rig, strokePhase(test.beats, 4));
    const DepartureFigurePose two = figureTwoPose(rig, strokePhase(test.beats, 8));
    EXPECT_NEAR(one.footPoint[0], test.oneX, 1e-5f) << test.beats;
    EXPECT_NEAR(two.footPoint[0], test.twoX, 1e-5f) << test.beats;
    for (const DepartureFigurePose* pose : {&one, &two}) {
      EXPECT_EQ(pose->footPoint[1], 0.0f);
      EXPECT_EQ(pose->foot[7], 0.0f) << "the tool's foot stands on the floor";
      EXPECT_NEAR(std::hypot(pose->foot[0], pose->foot[8]), 1.0f, 1e-5f) << "turned about the vertical only";
      EXPECT_NEAR(std::hypot(pose->handle[1], pose->handle[5], pose->handle[9]), 1.0f, 1e-5f);
      EXPECT_GT(pose->handle[5], 0.3f) << "the handle rises from its lower end";
      for (int side = 0; side < 2; ++side) {
        EXPECT_LT(distance(pose->body.handPoints[side], pose->body.handTargets[side]), 0.05f)
            << test.beats << " side " << side;
      }
    }
    EXPECT_NEAR(one.handle[7], 0.12f, 1e-6f);
    EXPECT_NEAR(two.handle[7], 0.3f, 1e-6f);
  }
}

}  // namespace
}  // namespace lum
