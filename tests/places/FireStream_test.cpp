// The fire engines' hose stream: arcs need a time step to be stepped, the pumper's forecast shift, the
// clearance of a drop near the pumper's parts, the aim easing toward the music's landing point when nothing is
// near, and a blocked stream that keeps its best aim a while and lets no water through.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol7/FireEnginesRig.h"

namespace lum {
namespace {

// The nozzle at the ladder's tip, relative to the squash, and its launch angle.
struct Nozzle {
  double x;
  double y;
  double angle;
};

Nozzle nozzleOf(const FireEnginesRig& rig) {
  const double reach = rig.length.value + 0.076;
  return {reach * std::cos(rig.elevation.value) - 0.873, reach * std::sin(rig.elevation.value) - 0.257,
          0.12 + 0.35 * rig.elevation.value};
}

FireEnginesRig showingRig() {
  FireEnginesRig rig;
  rig.reset(1);
  rig.act = 4;
  rig.stage = 4;
  rig.pumperLadderRaise = 1;
  rig.firefighterOut = 1;
  rig.climb.value = 5;
  rig.elevation.value = rig.elevationTarget = 0.5;
  rig.length.value = rig.lengthTarget = 1.1;
  rig.sprayLevel = 1;
  return rig;
}

TEST(FireStream, ArcsWithoutATimeStepAreNotSteppedAndMeasureNothing) {
  const FireEnginesRig rig = showingRig();
  const StreamObstacles obstacles = rig.buildStreamObstacles();
  const Nozzle n = nozzleOf(rig);
  for (const double dt : {0.0, -0.01, double(NAN)}) {
    EXPECT_EQ(rig.streamClearance(obstacles, n.x, n.y, 0.6, n.angle, dt, 0, 0.07), 1e9) << dt;
  }
  EXPECT_LT(rig.streamClearance(obstacles, n.x, n.y, 0.89, n.angle, 1.0 / 60, 0, -1e9), 1e9)
      << "with a step, an arc into the show is measured";
}

TEST(FireStream, ThePumpersShiftCoversItsDriveAndItsReturn) {
  StreamObstacles o;
  o.x0 = kPumperNear;
  o.stop = kPumperNear;
  o.otherStop = kPumperFar;
  o.untilMove = 1e9;
  const auto [still0, still1] = o.pumperShift(5);
  EXPECT_EQ(still0, 0);
  EXPECT_EQ(still1, 0);
  o.untilMove = 1;
  const auto [least, most] = o.pumperShift(10);
  EXPECT_EQ(least, 0);
  EXPECT_NEAR(most, kPumperFar - kPumperNear, 0.01) << "it sets off after a second and arrives";
  o.x0 = 0.6;
  o.stop = kPumperFar;
  o.untilMove = 1e9;
  EXPECT_NEAR(o.pumperShift(20).second, kPumperFar - 0.6, 1e-6);
}

TEST(FireStream, ADropIsClearFarAwayAndNotInsideTheDriver) {
  const FireEnginesRig rig = showingRig();
  const StreamObstacles o = rig.buildStreamObstacles();
  EXPECT_EQ(FireEnginesRig::pointClearance(o, -1.5, 0.9, 0.03, 0), 1e9);
  const StreamCapsule& head = o.driver[0][0][0];
  EXPECT_LT(FireEnginesRig::pointClearance(o, head.ax, head.ay, 0.03, 0), 0) << "inside the driver's head";
  EXPECT_TRUE(o.ladderActive);
  EXPECT_TRUE(o.showRunning);
  const StreamCapsule& top = o.ladder[12];
  EXPECT_LT(FireEnginesRig::pointClearance(o, top.bx, top.by, 0.03, 0), 0) << "on the raised pumper ladder";
}

TEST(FireStream, WithNothingNearTheAimFollowsTheMusicAndTheSprayIsLetThrough) {
  FireEnginesRig rig;
  rig.reset(1);
  rig.pumperX = 3;  // out of the way
  rig.atFar = false;
  rig.sprayLevel = 1;
  const Nozzle n = nozzleOf(rig);
  for (int frame = 0; frame < 240; ++frame) rig.aimStream(n.x, n.y, n.angle, 1.0 / 60);
  EXPECT_TRUE(rig.streamOn);
  EXPECT_NEAR(rig.aim, 0.89, 1e-3);
  EXPECT_EQ(rig.holdCount, 0);
  EXPECT_EQ(rig.permission, 1);
  rig.sprayLevel = 0;
  rig.sprayAccumulator = 0;
  for (int frame = 0; frame < 240; ++frame) rig.aimStream(n.x, n.y, n.angle, 1.0 / 60);
  EXPECT_FALSE(rig.streamOn);
  EXPECT_EQ(rig.permission, 0);
  EXPECT_NEAR(rig.aim, 0.35, 1e-3) << "the aim still eases back";
}

TEST(FireStream, ABlockedStreamKeepsItsBestAimForFiveFramesAndLetsNoWaterThrough) {
  FireEnginesRig rig = showingRig();
  rig.length.value = rig.lengthTarget = 1.4;  // reaching over the show
  const Nozzle n = nozzleOf(rig);
  rig.aimStream(n.x, n.y, n.angle, 1.0 / 60);
  ASSERT_EQ(rig.holdCount, 5) << "no candidate clears the raised ladder and the firefighter";
  const double held = rig.heldAim;
  for (int left = 4; left >= 0; --left) {
    rig.aimStream(n.x, n.y, n.angle, 1.0 / 60);
    EXPECT_EQ(rig.holdCount, left);
    EXPECT_EQ(rig.heldAim, held);
  }
  EXPECT_EQ(rig.permission, 0) << "the spray fades rather than hit a part";
}

}  // namespace
}  // namespace lum
