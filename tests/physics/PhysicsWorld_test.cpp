/*
 * Tests PhysicsWorld, a wrapper that creates rigid bodies, steps them, and reports them back by
 * 32-bit id, 0 meaning refused. Each test builds fresh worlds from PhysicsWorld::create() and adds
 * bodies through addBox, addStaticBox, addBoxBody, addSphere, addHull or addStaticBoxes. It then
 * advances time with step and reads results through poseOf, motionOf, isAwake and hingeAngle. The
 * edge cases run as a parameterised suite, one fresh world per case. The remaining tests trace
 * measured motion (bounces, slides, hinge stops, contacts, mass, damping) against worked physics.
 */
#include "physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace lum {
namespace {

// 120 steps a second; run and the worked damping numbers below depend on this step.
constexpr float kStep = 1.0f / 120.0f;

// Returns an upright body at `position` with zero restitution and friction 0.5. It puts -1 into
// convexRadius and both dampings, which tests needing exact motion overwrite.
BodyDescription described(Vec3f position) {
  BodyDescription d{};
  d.position = position;
  d.axes[0] = {1, 0, 0};
  d.axes[1] = {0, 1, 0};
  d.axes[2] = {0, 0, 1};
  d.restitution = 0;
  d.friction = 0.5f;
  d.convexRadius = -1;
  d.linearDamping = -1;
  d.angularDamping = -1;
  d.mayRest = true;
  return d;
}

// A wide fixed floor whose top is at y = 0.
std::uint32_t addFloor(PhysicsWorld& world, float restitution = 0, float friction = 0.5f) {
  // Half extents 10, 0.5, 10 centred 0.5 m down put the top face at y = 0.
  return world.addStaticBox({10, 0.5f, 10}, {0, -0.5f, 0}, restitution, friction);
}

void run(PhysicsWorld& world, float seconds) {
  // Rounds the step count so that 1 s gives 120 steps even if the division lands just below 120.
  for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) world.step(kStep);
}

float heightOf(const PhysicsWorld& world, std::uint32_t id) {
  BodyPose pose{};
  // A missing body records a failure but still returns the zeroed pose's height, 0.
  EXPECT_TRUE(world.poseOf(id, pose));
  return pose.position.y;
}

float length(Vec3f v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Runs `body` with standard error captured and answers what it printed.
std::string printed(const std::function<void()>& body) {
  ::testing::internal::CaptureStderr();
  body();
  return ::testing::internal::GetCapturedStderr();
}

struct EdgeCase {
  const char* name;
  std::function<void(PhysicsWorld&)> check;
};

const EdgeCase kEdgeCases[] = {
    {"StepOfZeroOrLessMovesNothing",
     [](PhysicsWorld& world) {
       // Neither a zero step nor a negative one may move the box, not even under gravity; equality
       // is exact.
       const std::uint32_t box = world.addBox({0.2f, 0.2f, 0.2f}, {0, 3, 0}, {0, 0, 0}, {0, 0, 0});
       world.step(0);
       world.step(-1);
       EXPECT_EQ(heightOf(world, box), 3.0f);
     }},
    {"LongStepAdvancesAsOneThirtieth",
     [](PhysicsWorld& world) {
       const std::unique_ptr<PhysicsWorld> other = PhysicsWorld::create();
       const std::uint32_t a = world.addBox({0.2f, 0.2f, 0.2f}, {0, 3, 0}, {1, 0, 0}, {0, 0, 0});
       const std::uint32_t b = other->addBox({0.2f, 0.2f, 0.2f}, {0, 3, 0}, {1, 0, 0}, {0, 0, 0});
       // Per the case name, a step longer than 1/30 s advances only 1/30 s. The two worlds must
       // agree exactly.
       world.step(0.1f);
       other->step(1.0f / 30.0f);
       BodyPose poseA{};
       BodyPose poseB{};
       ASSERT_TRUE(world.poseOf(a, poseA));
       ASSERT_TRUE(other->poseOf(b, poseB));
       EXPECT_EQ(poseA.position.x, poseB.position.x);
       EXPECT_EQ(poseA.position.y, poseB.position.y);
       EXPECT_LT(poseA.position.y, 3.0f);
     }},
    {"ZeroBoxIsTwoMillimetresThick",
     [](PhysicsWorld& world) {
       addFloor(world);
       // A box asked with zero size must still exist. Per the case name it is two millimetres
       // thick, so its centre settles within 0.001 m of 0.001.
       const std::uint32_t box = world.addBox({0, 0, 0}, {0, 0.05f, 0}, {0, 0, 0}, {0, 0, 0});
       ASSERT_NE(box, 0u);
       run(world, 1);
       EXPECT_NEAR(heightOf(world, box), 0.001f, 0.001f);
     }},
    {"NegativeBoxBodyIsRefusedWithTheLibrarysReason",
     [](PhysicsWorld& world) {
       std::uint32_t id = 1;
       // addBoxBody refuses a negative half extent and prints the library's reason to stderr.
       // addBox and addStaticBox accept the same size, per the messages.
       const std::string line = printed([&] { id = world.addBoxBody({0.2f, -0.1f, 0.2f}, described({0, 1, 0})); });
       EXPECT_EQ(id, 0u);
       EXPECT_NE(line.find("PhysicsWorld 1.0.0: the physics engine would not accept a box of the size asked for — "
                           "a half extent is negative"),
                 std::string::npos)
           << line;
       EXPECT_NE(world.addBox({0.2f, -0.1f, 0.2f}, {0, 1, 0}, {}, {}), 0u) << "addBox raises every half extent";
       EXPECT_NE(world.addStaticBox({0.2f, -0.1f, 0.2f}, {3, 1, 0}, 0, 0.5f), 0u);
     }},
    {"HullsOfTooFewPointsOrNoVolumeAreRefused",
     [](PhysicsWorld& world) {
       const Vec3f points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
       std::uint32_t id = 1;
       // Three points are refused without printing anything, and null points are refused. Four
       // coplanar points reach the hull builder and are refused with a message.
       EXPECT_EQ(printed([&] { id = world.addHull(points, 3, described({})); }), "");
       EXPECT_EQ(id, 0u);
       EXPECT_EQ(world.addHull(nullptr, 8, described({})), 0u);
       const std::string line = printed([&] { id = world.addHull(points, 4, described({})); });
       EXPECT_EQ(id, 0u) << "four points on one plane enclose nothing";
       EXPECT_NE(line.find("would not build a hull from 4 points — "), std::string::npos) << line;
     }},
    {"CompoundsTakeOneToSixteenBoxes",
     [](PhysicsWorld& world) {
       // Seventeen equal boxes spaced 0.2 m apart. Counts 0 and 17 are refused silently, 16 is
       // accepted, and null sizes are refused.
       std::vector<Vec3f> sizes(17, Vec3f{0.1f, 0.1f, 0.1f});
       std::vector<Vec3f> places(17);
       for (std::size_t i = 0; i < places.size(); ++i) places[i] = {0.2f * float(i), 0, 0};
       std::uint32_t none = 1;
       std::uint32_t tooMany = 1;
       EXPECT_EQ(printed([&] {
                   none = world.addStaticBoxes(0, sizes.data(), places.data(), described({}));
                   tooMany = world.addStaticBoxes(17, sizes.data(), places.data(), described({}));
                 }),
                 "");
       EXPECT_EQ(none, 0u);
       EXPECT_EQ(tooMany, 0u);
       EXPECT_NE(world.addStaticBoxes(16, sizes.data(), places.data(), described({})), 0u);
       EXPECT_EQ(world.addStaticBoxes(2, nullptr, places.data(), described({})), 0u);
     }},
    {"MeetsOnlyFixedFallsThroughMovingBoxesOntoFixedOnes",
     [](PhysicsWorld& world) {
       // The ledge's top is at y = 1 and the crate (half 0.4) rests on it at 1.4. The small body
       // (half 0.1) dropped from 3 must pass through the crate and settle at 1.1 on the ledge.
       const std::uint32_t ledge = world.addStaticBox({1, 0.5f, 1}, {0, 0.5f, 0}, 0, 0.5f);
       ASSERT_NE(ledge, 0u);
       const std::uint32_t crate = world.addBox({0.4f, 0.4f, 0.4f}, {0, 1.4f, 0}, {}, {});
       BodyDescription ghost = described({0, 3, 0});
       ghost.meetsOnlyFixed = true;
       const std::uint32_t small = world.addBoxBody({0.1f, 0.1f, 0.1f}, ghost);
       run(world, 2);
       EXPECT_NEAR(heightOf(world, small), 1.1f, 0.005f) << "rests on the fixed box's top, inside the crate";
       EXPECT_NEAR(heightOf(world, crate), 1.4f, 0.01f) << "the crate never felt it";
     }},
    {"KinematicBodiesNeverSleep",
     [](PhysicsWorld& world) {
       addFloor(world);
       BodyDescription carried = described({0, 2, 0});
       carried.kinematic = true;
       const std::uint32_t kinematic = world.addBoxBody({0.2f, 0.2f, 0.2f}, carried);
       // Half 0.2 at y = 0.2 places this box already resting on the floor.
       const std::uint32_t resting = world.addBoxBody({0.2f, 0.2f, 0.2f}, described({2, 0.2f, 0}));
       run(world, 2);
       EXPECT_TRUE(world.isAwake(kinematic));
       EXPECT_FALSE(world.isAwake(resting)) << "a box at rest sleeps after half a second";
       EXPECT_EQ(heightOf(world, kinematic), 2.0f);
     }},
    {"StartingSpeedIsShortenedTo495",
     [](PhysicsWorld& world) {
       BodyDescription fast = described({0, 5, 0});
       // A speed of 1000 (600, 0, 800) is expected to be scaled to length 495 with its direction
       // kept, so x/z stays 0.75.
       fast.linearVelocity = {600, 0, 800};
       const std::uint32_t ball = world.addSphere(0.1f, fast);
       Vec3f linear{};
       Vec3f angular{};
       float energy = 0;
       float mass = 0;
       ASSERT_TRUE(world.motionOf(ball, linear, angular, energy, mass));
       EXPECT_NEAR(length(linear), 495.0f, 0.01f);
       EXPECT_NEAR(linear.x / linear.z, 0.75f, 1e-5f);
     }},
    {"RemovingTwiceOrRemovingZeroDoesNothing",
     [](PhysicsWorld& world) {
       const std::uint32_t box = world.addBox({0.2f, 0.2f, 0.2f}, {0, 1, 0}, {}, {});
       // Removing twice and removing id 0 must be harmless. The later removal of the stale id must
       // not touch the body added after it.
       world.removeBody(box);
       world.removeBody(box);
       world.removeBody(0);
       BodyPose pose{};
       EXPECT_FALSE(world.poseOf(box, pose));
       const std::uint32_t next = world.addBox({0.2f, 0.2f, 0.2f}, {0, 1, 0}, {}, {});
       EXPECT_NE(next, box) << "a new body never takes an old id";
       world.removeBody(box);
       EXPECT_TRUE(world.poseOf(next, pose)) << "the old id does not reach the new body";
     }},
    {"TheBodyBeyondTheCapIsRefusedSilently",
     [](PhysicsWorld& world) {
       std::vector<std::uint32_t> ids;
       // Fills every place with static boxes in rows of 32 spaced 1 m apart. One more body is
       // refused without printing, and freeing any body makes room again.
       for (std::uint32_t i = 0; i < PhysicsWorld::kMaxBodies; ++i) {
         ids.push_back(world.addStaticBox({0.1f, 0.1f, 0.1f}, {float(i % 32), 0, float(i / 32)}, 0, 0.5f));
         ASSERT_NE(ids.back(), 0u) << i;
       }
       std::uint32_t extra = 1;
       EXPECT_EQ(printed([&] { extra = world.addBox({0.1f, 0.1f, 0.1f}, {0, 5, 0}, {}, {}); }), "");
       EXPECT_EQ(extra, 0u);
       world.removeBody(ids[7]);
       EXPECT_NE(world.addBox({0.1f, 0.1f, 0.1f}, {0, 5, 0}, {}, {}), 0u) << "a freed place is used again";
     }},
    {"MotionOfAFixedBoxIsStill",
     [](PhysicsWorld& world) {
       const std::uint32_t floor = addFloor(world);
       // The outputs start at 1 to show that motionOf overwrites them with zeros for a fixed body.
       // For id 0 it answers false.
       Vec3f linear{1, 1, 1};
       Vec3f angular{1, 1, 1};
       float energy = 1;
       float mass = 1;
       ASSERT_TRUE(world.motionOf(floor, linear, angular, energy, mass));
       EXPECT_EQ(length(linear), 0.0f);
       EXPECT_EQ(length(angular), 0.0f);
       EXPECT_EQ(energy, 0.0f);
       EXPECT_EQ(mass, 0.0f);
       EXPECT_FALSE(world.motionOf(0, linear, angular, energy, mass));
     }},
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const EdgeCase& edge, std::ostream* out) { *out << edge.name; }

class PhysicsWorldEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(PhysicsWorldEdges, Holds) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  ASSERT_TRUE(world);
  GetParam().check(*world);
}

// Test names come from the name fields, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, PhysicsWorldEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// How high a ball dropped from 1 m bounces, and how far a box sliding at 3 m/s goes, for two materials.
float bounceHeight(float ballRestitution, float floorRestitution) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  addFloor(*world, floorRestitution);
  BodyDescription ball = described({0, 1.1f, 0});
  ball.restitution = ballRestitution;
  const std::uint32_t id = world->addSphere(0.1f, ball);
  float highest = 0;
  bool fell = false;
  for (int i = 0; i < 240; ++i) {
    world->step(kStep);
    const float y = heightOf(*world, id) - 0.1f;
    fell = fell || y < 0.01f;
    if (fell) highest = std::max(highest, y);
  }
  return highest;
}

// The box rests on the floor (half height 0.1) and starts at 3 m/s along x with no damping. At μ =
// 0.5 it stops after 3 / (0.5 · 9.81) ≈ 0.61 s, well inside the 2 s run, so x is the full slide.
float slideDistance(float boxFriction, float floorFriction) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  addFloor(*world, 0, floorFriction);
  BodyDescription box = described({0, 0.1f, 0});
  box.friction = boxFriction;
  box.linearVelocity = {3, 0, 0};
  box.linearDamping = 0;
  box.convexRadius = 0.01f;
  const std::uint32_t id = world->addBoxBody({0.2f, 0.1f, 0.2f}, box);
  run(*world, 2);
  BodyPose pose{};
  world->poseOf(id, pose);
  return pose.position.x;
}

TEST(PhysicsWorldMaterials, RestitutionIsTheLargerAndFrictionTheGeometricMean) {
  EXPECT_GT(bounceHeight(0.8f, 0), 0.4f) << "a bouncy ball bounces off a dead floor";
  EXPECT_GT(bounceHeight(0, 0.8f), 0.4f) << "and a dead ball off a bouncy floor";
  // With both restitutions 0 there is no bounce. Either side at 0.8 bouncing shows the pair takes
  // the larger value.
  EXPECT_LT(bounceHeight(0, 0), 0.02f);
  // With sqrt(1 · 0.25) = 0.5 both pairs slide v² / (2 μ g) = 0.917 m; a product or a minimum would not.
  const float even = slideDistance(0.5f, 0.5f);
  // 9 / (2 · 0.5 · 9.81) ≈ 0.917 m.
  EXPECT_NEAR(even, 9.0f / (2 * 0.5f * 9.81f), 0.1f);
  // A product or a minimum would give 0.25 for this pair and a slide near 1.83 m, so only the
  // geometric mean passes.
  EXPECT_NEAR(slideDistance(1.0f, 0.25f), even, 0.02f);
}

// A plate leaning forward onto its upper stop, held there by its weight, is still knocked backwards by a ball:
// resting on a stop must not lock the hinge against being turned away from it.
TEST(PhysicsWorldHinges, ABodyRestingOnItsStopIsKnockedOffIt) {
  struct Row {
    std::uint8_t motionQuality;
    const char* what;
  };
  // Runs the same knock with motion quality 0 and 1, which the rows name discrete and swept.
  const Row rows[] = {{0, "a ball of discrete collision"}, {1, "a swept ball"}};
  for (const Row& row : rows) {
    const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
    const std::uint32_t anchor = world->addStaticBox({1, 0.5f, 1}, {0, 0.5f, 0}, 0, 0.5f);
    // The plate's half height is 0.15, so its foot at about 1.01 sits just above the pivot at
    // 1.004, on the ledge whose top is 1.0.
    BodyDescription plate = described({0, 1.16f, 0.008f});
    plate.axes[1] = {0, 0.9988f, 0.0499f};  // leaning 0.05 rad towards +z, onto its upper stop
    plate.axes[2] = {0, -0.0499f, 0.9988f};
    plate.convexRadius = 0.003f;
    const std::uint32_t target = world->addBoxBody({0.1f, 0.15f, 0.006f}, plate);
    // Sleep is disallowed, so the plate resting still on its stop stays simulated when the ball
    // arrives.
    world->allowSleep(target, false);
    HingeDescription hinge;
    hinge.first = anchor;
    hinge.second = target;
    hinge.pivot = {0, 1.004f, 0};
    hinge.lowerLimit = -1.22f;
    // Limits in radians; leaning past the upper limit of 0 lets gravity hold the plate against
    // that stop.
    hinge.upperLimit = 0;
    const std::uint32_t joint = world->addHinge(hinge);
    ASSERT_NE(joint, 0u);
    run(*world, 1);
    EXPECT_NEAR(world->hingeAngle(joint), 0, 0.02f) << row.what << ": it rests on its stop";
    // A 0.045 m ball 0.6 m in front moving at 7 m/s toward -z strikes the plate's face.
    BodyDescription ball = described({0, 1.12f, 0.6f});
    ball.linearVelocity = {0, 0, -7};
    ball.restitution = 0.5f;
    ball.motionQuality = row.motionQuality;
    ASSERT_NE(world->addSphere(0.045f, ball), 0u);
    float least = 0;
    // One second of steps; `least` starts at 0 and keeps the most negative angle reached.
    for (int i = 0; i < static_cast<int>(1 / kStep); ++i) {
      world->step(kStep);
      least = std::min(least, world->hingeAngle(joint));
    }
    EXPECT_LT(least, -1.0f) << row.what << " knocks it back towards its lower stop";
  }
}

// A plate hinged at its foot tips backwards until its limit stops it; the motor's spring raises it again.
TEST(PhysicsWorldHinges, LimitStopsTheFallAndTheMotorRaisesIt) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  const std::uint32_t anchor = world->addStaticBox({1, 0.5f, 1}, {0, 0.5f, 0}, 0, 0.5f);
  BodyDescription plate = described({0, 1.16f, 0});
  // Spinning at -2 rad/s about x tips the plate backwards, toward -z.
  plate.angularVelocity = {-2, 0, 0};
  plate.convexRadius = 0.003f;
  plate.mayRest = true;
  const std::uint32_t target = world->addBoxBody({0.1f, 0.15f, 0.006f}, plate);
  HingeDescription hinge;
  hinge.first = anchor;
  hinge.second = target;
  hinge.pivot = {0, 1.004f, 0};
  hinge.axis = {1, 0, 0};
  hinge.normal = {0, 1, 0};
  hinge.lowerLimit = -1.22f;
  hinge.upperLimit = 0;
  // Spring and torque settings for the motor, which stays off until hingeMotorTo is called.
  hinge.stiffness = 5;
  hinge.damping = 0.67f;
  hinge.torqueLimit = 25;
  const std::uint32_t joint = world->addHinge(hinge);
  ASSERT_NE(joint, 0u);
  EXPECT_EQ(world->hingeMotor(joint), HingeMotor::off);
  run(*world, 2);
  // After 2 s the plate lies on its lower limit, -1.22.
  EXPECT_NEAR(world->hingeAngle(joint), -1.22f, 0.03f);
  BodyPose pose{};
  ASSERT_TRUE(world->poseOf(target, pose));
  EXPECT_LT(pose.position.z, -0.1f) << "backwards is towards -z";

  // A target of 0.5 lies beyond the upper limit 0, yet the angle must end no higher than 0.03.
  world->hingeMotorTo(joint, 0.5f);
  EXPECT_EQ(world->hingeMotor(joint), HingeMotor::position);
  run(*world, 3);
  EXPECT_GT(world->hingeAngle(joint), -0.1f);
  EXPECT_LE(world->hingeAngle(joint), 0.03f) << "the target is kept within the limits";
  world->hingeMotorOff(joint);
  EXPECT_EQ(world->hingeMotor(joint), HingeMotor::off);

  // Once its body is removed the hinge reports the motor off and angle 0.
  world->removeBody(target);
  EXPECT_EQ(world->hingeMotor(joint), HingeMotor::off);
  EXPECT_EQ(world->hingeAngle(joint), 0.0f) << "the hinge ended with its body";
}

// Records every new contact it is told of, in order.
struct Touches final : ContactWatcher {
  void contactAdded(const ContactAdded& contact) override { seen.push_back(contact); }
  std::vector<ContactAdded> seen;
};

TEST(PhysicsWorldContacts, NewTouchesComeMovingBodyFirstWithTheirSpeedsBeforeSolving) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  Touches touches;
  world->setContactWatcher(&touches);
  const std::uint32_t floor = addFloor(*world);
  const std::uint32_t ball = world->addSphere(0.1f, described({0, 1.1f, 0}));
  run(*world, 1);
  // Cleared before `touches` is destroyed, which happens before the world because it was declared
  // later.
  world->setContactWatcher(nullptr);
  // The ball rests on the floor for most of the second, yet the touch is reported only once.
  ASSERT_EQ(touches.seen.size(), 1u) << "one touch, told once";
  const ContactAdded& touch = touches.seen[0];
  EXPECT_EQ(touch.first, ball);
  EXPECT_EQ(touch.second, floor);
  EXPECT_NEAR(touch.normal.y, -1.0f, 1e-3f) << "from the ball towards the floor";
  EXPECT_NEAR(touch.point.y, 0.0f, 0.02f);
  // sqrt(2 · 9.81 · 1) ≈ 4.43 m/s, the speed after a 1 m fall, before the solver stops it.
  EXPECT_LT(touch.firstVelocity.y, -4.0f) << "about sqrt(2 g h) = 4.4 m/s, not yet stopped";
  EXPECT_EQ(length(touch.secondVelocity), 0.0f);
}

TEST(PhysicsWorldBodies, HullsAndCompoundsKeepTheirOriginAndWeighTheirVolume) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  // With no gravity only the given spin moves the hull.
  world->setGravity({0, 0, 0});
  // A 0.2 m cube whose corner, not its centre, is the body's origin.
  std::vector<Vec3f> corners;
  // Bits 0, 1 and 2 of i choose x, y and z of each corner, giving all 8 corners of a cube from 0
  // to 0.2.
  for (int i = 0; i < 8; ++i) corners.push_back({0.2f * float(i & 1), 0.2f * float(i >> 1 & 1), 0.2f * float(i >> 2)});
  BodyDescription spun = described({1, 2, 3});
  spun.angularVelocity = {0, 2, 0};
  spun.angularDamping = 0;
  const std::uint32_t hull = world->addHull(corners.data(), 8, spun);
  ASSERT_NE(hull, 0u);
  Vec3f linear{};
  Vec3f angular{};
  float energy = 0;
  float mass = 0;
  ASSERT_TRUE(world->motionOf(hull, linear, angular, energy, mass));
  // The cube's 0.008 m³ weighs 8 kg, which is 1000 kg per cubic metre.
  EXPECT_NEAR(mass, 8.0f, 1e-3f);
  // ½ I ω² with I = m s² / 6 about the cube's centre.
  EXPECT_NEAR(energy, 0.5f * (8.0f * 0.04f / 6.0f) * 4.0f, 1e-4f);
  BodyPose pose{};
  ASSERT_TRUE(world->poseOf(hull, pose));
  // The pose stays at the corner given as the origin, not at the cube's centre.
  EXPECT_NEAR(pose.position.x, 1.0f, 1e-5f);
  EXPECT_NEAR(pose.position.y, 2.0f, 1e-5f);
  EXPECT_NEAR(pose.position.z, 3.0f, 1e-5f);

  const Vec3f sizes[] = {{0.3f, 0.15f, 0.3f}, {0.3f, 0.15f, 0.3f}, {0.9f, 0.15f, 0.3f}};
  const Vec3f places[] = {{-0.6f, -0.15f, 0}, {0.6f, -0.15f, 0}, {0, 0.15f, 0}};
  const std::uint32_t arch = world->addStaticBoxes(3, sizes, places, described({0, 1, 0}));
  ASSERT_TRUE(world->motionOf(arch, linear, angular, energy, mass));
  // Sizes are half extents, so each box's volume is 8 times their product: 8 · (0.027 + 0.0405) =
  // 0.54 m³, or 540 kg.
  EXPECT_NEAR(mass, 1000.0f * 8 * (2 * 0.3f * 0.15f * 0.3f + 0.9f * 0.15f * 0.3f), 0.5f);
  world->step(kStep);
  ASSERT_TRUE(world->poseOf(arch, pose));
  EXPECT_NEAR(pose.position.y, 1.0f, 1e-5f) << "the origin, not the lower centre of mass";
  EXPECT_NEAR(pose.axes[1].y, 1.0f, 1e-5f);
}

TEST(PhysicsWorldBodies, GravityFactorSleepAndKinematicDriving) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  addFloor(*world);
  // Gravity factor 0 and no sleep keep this box hovering and awake.
  const std::uint32_t floating = world->addBoxBody({0.1f, 0.1f, 0.1f}, described({0, 2, 0}));
  world->setGravityFactor(floating, 0);
  world->allowSleep(floating, false);
  const std::uint32_t resting = world->addBoxBody({0.1f, 0.1f, 0.1f}, described({1, 0.1f, 0}));
  run(*world, 1);
  EXPECT_NEAR(heightOf(*world, floating), 2.0f, 1e-4f);
  EXPECT_TRUE(world->isAwake(floating)) << "it may not sleep";
  EXPECT_FALSE(world->isAwake(resting));
  world->wake(resting);
  EXPECT_TRUE(world->isAwake(resting));

  BodyDescription carried = described({-1, 1, 0});
  carried.kinematic = true;
  const std::uint32_t card = world->addBoxBody({0.1f, 0.1f, 0.01f}, carried);
  BodyPose goal{};
  goal.position = {-0.5f, 1.2f, 0};
  goal.axes[0] = {1, 0, 0};
  goal.axes[1] = {0, 1, 0};
  goal.axes[2] = {0, 0, 1};
  // Reaching the goal in one step asks for 0.5 m / (1/120 s) = 60 m/s along x, which motionOf then
  // reports.
  world->moveKinematic(card, goal, kStep);
  world->step(kStep);
  BodyPose reached{};
  ASSERT_TRUE(world->poseOf(card, reached));
  EXPECT_NEAR(reached.position.x, -0.5f, 1e-4f);
  EXPECT_NEAR(reached.position.y, 1.2f, 1e-4f);
  Vec3f linear{};
  Vec3f angular{};
  float energy = 0;
  float mass = 0;
  ASSERT_TRUE(world->motionOf(card, linear, angular, energy, mass));
  EXPECT_NEAR(linear.x, 0.5f / kStep, 0.5f);
}

TEST(PhysicsWorldBodies, ASleepingBodyWaitsInTheAirUntilSomethingKnocksIt) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  addFloor(*world);
  const std::uint32_t waiting = world->addBoxBody({0.1f, 0.1f, 0.1f}, described({0, 1, 0}));
  // A body put to sleep hangs in the air. The one with mayRest false refuses sleep and falls.
  world->sleep(waiting);
  EXPECT_FALSE(world->isAwake(waiting));
  BodyDescription restless = described({2, 1, 0});
  restless.mayRest = false;
  const std::uint32_t awake = world->addBoxBody({0.1f, 0.1f, 0.1f}, restless);
  world->sleep(awake);
  EXPECT_TRUE(world->isAwake(awake)) << "a body that may not rest is never put to sleep";
  run(*world, 0.5f);
  EXPECT_NEAR(heightOf(*world, waiting), 1.0f, 1e-5f) << "asleep, it hangs where it was put";
  EXPECT_LT(heightOf(*world, awake), 0.2f);
  // A ball dropped onto it wakes it, and both fall.
  world->addSphere(0.05f, described({0, 1.4f, 0}));
  run(*world, 1.0f);
  EXPECT_LT(heightOf(*world, waiting), 0.2f);
}

// Damping takes v · (1 − c · dt) off each step: after one second of 120 steps a body damped by 1 moves at
// (1 − 1/120)^120 of the speed of one undamped beside it.
TEST(PhysicsWorldBodies, LinearDampingSlowsABodyByItsLaw) {
  const std::unique_ptr<PhysicsWorld> world = PhysicsWorld::create();
  world->setGravity({0, 0, 0});
  BodyDescription damped = described({0, 1, 0});
  damped.linearDamping = 1;
  damped.angularDamping = 0;
  damped.mayRest = false;
  BodyDescription free = described({0, 1, 5});
  free.linearDamping = 0;
  free.angularDamping = 0;
  free.mayRest = false;
  const std::uint32_t slowed = world->addSphere(0.1f, damped);
  const std::uint32_t kept = world->addSphere(0.1f, free);
  // Both start at 2 m/s, 5 m apart in z, so they never meet.
  world->setVelocity(slowed, {2, 0, 0}, {0, 0, 0});
  world->setVelocity(kept, {2, 0, 0}, {0, 0, 0});
  run(*world, 1);
  Vec3f linearSlowed{}, linearKept{}, angular{};
  float energy = 0, mass = 0;
  ASSERT_TRUE(world->motionOf(slowed, linearSlowed, angular, energy, mass));
  ASSERT_TRUE(world->motionOf(kept, linearKept, angular, energy, mass));
  EXPECT_NEAR(length(linearKept), 2.0f, 1e-4f) << "no damping, no gravity: the speed stays";
  // (1 − 1/120)^120 ≈ 0.366; the 2e-3 tolerance allows for float rounding over 120 steps.
  EXPECT_NEAR(length(linearSlowed) / length(linearKept), std::pow(1.0f - kStep, 120.0f), 2e-3f);
}

}  // namespace
}  // namespace lum
