/*
 * Checks SticksMotion, which builds 24 sticks as bodies in a PhysicsWorld. On each step it pushes
 * them on new beats, governs fast ones, flexes them, wraps them round their room and measures
 * them. The fixture gives a world without gravity and default tunables, and reads poses back
 * through the world. Each test builds before stepping.
 */
#include "places/vol2/SticksMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace lum {
namespace {

constexpr float kFrame = 1 / 60.0f;
constexpr float kWide = 16.0f / 9;

class SticksMotionTest : public ::testing::Test {
 protected:
  void SetUp() override { world_->setGravity({0, 0, 0}); }

  std::vector<BodyPose> poses() const {
    std::vector<BodyPose> all(std::size_t(motion_.count()));
    for (int i = 0; i < motion_.count(); ++i) world_->poseOf(motion_.stick(i).body, all[std::size_t(i)]);
    return all;
  }

  // Builds one loud sixtieth of a second at the given beat count: loudness 0.8, bass 0.5, mid 0.2,
  // treble 0.25.
  SticksBeat loudBeat(double beats) const {
    SticksBeat beat;
    beat.signals = {0.8f, 0.5f, 0.2f, 0.25f};
    beat.beats = beats;
    beat.t = kFrame;
    return beat;
  }

  // The world is declared before motion_, so it already exists when motion_ is given it.
  std::unique_ptr<PhysicsWorld> world_ = PhysicsWorld::create();
  SticksMotion motion_{*world_};
  SticksTunables tunables_;
};

TEST_F(SticksMotionTest, TheSameSeedAndAspectPlaceTheSticksAtTheSamePlaces) {
  EXPECT_TRUE(motion_.needsBuild(kWide));
  motion_.build(kWide, 1234);
  ASSERT_EQ(motion_.count(), 24);
  const std::vector<BodyPose> first = poses();
  struct Case {
    float aspect;
    bool rebuilds;
  } cases[] = {{kWide, false}, {kWide * 1.01f, false}, {kWide * 0.99f, false}, {kWide * 1.02f, true}, {1, true}};
  // An aspect change within 1% keeps the sticks; a change of 2%, or a square screen, rebuilds
  // them.
  for (const Case& c : cases) EXPECT_EQ(motion_.needsBuild(c.aspect), c.rebuilds) << c.aspect;
  motion_.build(1, 1234);
  EXPECT_NE(poses()[0].position.x, first[0].position.x);
  // Building again with the first seed and aspect, after a different build, gives exactly the
  // first poses back.
  motion_.build(kWide, 1234);
  const std::vector<BodyPose> again = poses();
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].position.x, first[i].position.x);
    EXPECT_EQ(again[i].position.y, first[i].position.y);
    EXPECT_EQ(again[i].axes[0].x, first[i].axes[0].x);
  }
}

TEST_F(SticksMotionTest, OnePushForEachNewBeatHoweverFarTheBeatJumps) {
  motion_.build(kWide, 7);
  struct Step {
    double beats;
    float t;
    std::uint64_t pushes;
  } steps[] = {{0.5, kFrame, 0}, {0.9, kFrame, 0}, {1.1, kFrame, 1}, {1.5, kFrame, 1},
               {4.2, kFrame, 2},  // three beats in one frame: one push
               {5.3, 0, 2},       // time stood still: the beat is taken as heard
               {5.4, kFrame, 2},  {6.0, kFrame, 3}};
  // A step pushes once when the whole beat count rises, however many beats passed. A zero-length
  // frame takes its beat as heard without pushing, so 5.4 adds nothing after 5.3.
  for (const Step& s : steps) {
    SticksBeat beat = loudBeat(s.beats);
    beat.t = s.t;
    motion_.step(beat, tunables_);
    EXPECT_EQ(motion_.pushes(), s.pushes) << s.beats;
  }
  const ThrustTotals& totals = motion_.thrustTotals();
  const float mass = 11.25f;
  // This is three pushes at loudness 0.8 times the default 42 × mass.
  EXPECT_NEAR(totals.middle, 3 * 0.8 * 42 * mass, 0.5) << "stick 0's pushes only";
  EXPECT_GT(totals.east, 0);
  EXPECT_GT(totals.west, 0);
  Vec3f linear;
  Vec3f angular;
  float energy = 0;
  float m = 0;
  ASSERT_TRUE(world_->motionOf(motion_.stick(5).body, linear, angular, energy, m));
  EXPECT_NEAR(m, mass, 0.01f);
  EXPECT_GT(std::hypot(linear.x, linear.y), 1) << "pushed sticks move";
  EXPECT_NE(motion_.stick(5).bends.bend[0], 0) << "and flex";
}

TEST_F(SticksMotionTest, PausedFramesMoveNothingAndCountNoBeat) {
  motion_.build(kWide, 7);
  motion_.step(loudBeat(0.5), tunables_);
  const std::vector<BodyPose> before = poses();
  SticksBeat paused = loudBeat(3.5);
  paused.t = 0;
  paused.paused = true;
  // Paused steps neither move bodies nor count beats, so the rise from 0.5 past 3 counts once on
  // resuming.
  for (int i = 0; i < 10; ++i) motion_.step(paused, tunables_);
  EXPECT_EQ(motion_.pushes(), 0u);
  EXPECT_EQ(poses()[3].position.x, before[3].position.x);
  motion_.step(loudBeat(3.6), tunables_);
  EXPECT_EQ(motion_.pushes(), 1u) << "the beats passed while paused make one push on resuming";
}

TEST_F(SticksMotionTest, ASpinningStickIsGovernedEvenStandingStill) {
  motion_.build(kWide, 7);
  const std::uint32_t body = motion_.stick(2).body;
  // Spinning at 40 rad/s in place gives a 62.5 tip, which is above begins, so the governor cuts
  // the spin below 0.45 of its value.
  world_->setVelocity(body, {0, 0, 0}, {0, 0, 40});
  motion_.step(loudBeat(0.1), tunables_);
  EXPECT_NEAR(motion_.fastest(), 62.5f, 0.1f);
  EXPECT_GE(motion_.governed(), 1u);
  EXPECT_LT(motion_.kept(), motion_.fastest());
  EXPECT_GT(motion_.kept(), tunables_.begins);
  Vec3f linear;
  Vec3f angular;
  float energy = 0;
  float mass = 0;
  ASSERT_TRUE(world_->motionOf(body, linear, angular, energy, mass));
  EXPECT_LT(std::fabs(angular.z), 40 * 0.45f);
}

TEST_F(SticksMotionTest, SticksWrapRoundTheirRoomAndAreMeasured) {
  motion_.build(kWide, 7);
  const float w = motion_.roomWidth();
  // One step brings both sticks back inside: y 11 goes to 1, y −0.5 goes to 9.5, and an x past
  // either side moves to the other side.
  world_->setPosition(motion_.stick(0).body, {w + 0.5f, 11, 0});
  world_->setPosition(motion_.stick(1).body, {-0.25f, -0.5f, 0});
  motion_.step(loudBeat(0.1), tunables_);
  const std::vector<BodyPose> now = poses();
  EXPECT_NEAR(now[0].position.x, 0.5f, 0.01f);
  EXPECT_NEAR(now[0].position.y, 1, 0.01f);
  EXPECT_NEAR(now[1].position.x, w - 0.25f, 0.01f);
  EXPECT_NEAR(now[1].position.y, 9.5f, 0.01f);
  std::vector<StickView> views(24);
  motion_.view(views);
  EXPECT_TRUE(views[0].known);
  EXPECT_NEAR(views[0].x, 0.5f, 0.01f);
  ASSERT_EQ(motion_.measures().size(), 24u);
  EXPECT_NEAR(motion_.measures()[0].seconds, kFrame, 1e-6);
  EXPECT_NEAR(motion_.totalSeconds(), kFrame, 1e-6);
}

}  // namespace
}  // namespace lum
