// The fliers' posing and the moving props: the joints of an identity body, the swallow's glide and continuous
// strokes, the posed lists' sizes, the rocking chair at rest, the pump's handle on even and odd beats, the
// water, the witch's parts, and the flier index list.
#include "places/vol4/ClotheslinePosing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hearing/Hearing.h"
#include "places/vol4/ClotheslineHearing.h"
#include "places/vol4/ClotheslineProps.h"
#include "places/vol4/FlierBuffers.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

FlightVector translationOf(const JointMatrix& m) { return {m[0][3], m[1][3], m[2][3]}; }

void expectNear(const FlightVector& got, const FlightVector& want, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " " << i;
}

TEST(ClotheslinePosingTest, IdentityBodyPlacesTheJoints) {
  BirdJoints joints;
  swallowJoints(joints, BirdPlace{}, BirdPose{});
  expectNear(translationOf(joints[0]), {0, 0, 0}, "body");
  expectNear(translationOf(joints[1]), {0.011f, 0.009f, -0.022f}, "inner +x");
  expectNear(translationOf(joints[3]), {-0.011f, 0.009f, -0.022f}, "inner -x");
  expectNear(translationOf(joints[2]), {0.056f, 0.009f, -0.022f}, "outer +x");
  expectNear(translationOf(joints[4]), {-0.056f, 0.009f, -0.022f}, "outer -x");
  expectNear(translationOf(joints[5]), {0, 0, 0}, "tail +x");
  expectNear(translationOf(joints[6]), {0, 0, 0}, "tail -x");
  // A raise lifts both wing tips; a sweep moves both back; a tail angle opens both halves outwards.
  BirdPose pose;
  pose.innerRaise = 0.5f;
  pose.innerSweep = 0.3f;
  pose.tail = 0.4f;
  hawkJoints(joints, BirdPlace{}, pose);
  for (const std::size_t outer : {std::size_t{2}, std::size_t{4}}) {
    EXPECT_GT(joints[outer][1][3], 0.035f) << outer;
    EXPECT_GT(joints[outer][2][3], -0.06f) << outer;
  }
  EXPECT_GT(joints[5][0][2], 0.0f);  // the +x half's far end moves to +x
  EXPECT_LT(joints[6][0][2], 0.0f);
  // A moved, turned body carries its parts: flying along +x with up +y, its right-hand (+x) wing lies at +z.
  swallowJoints(joints, BirdPlace{{1, 2, 3}, {1, 0, 0}, {0, 1, 0}}, BirdPose{});
  expectNear(translationOf(joints[1]), {1 + 0.022f, 2.009f, 3.011f}, "turned inner +x");
}

TEST(ClotheslinePosingTest, PosesGlideAndStrokesMeet) {
  ClotheslineSwallow s;
  s.flapPhase = 0.3f;
  const BirdPose glide = swallowPose(s);
  EXPECT_FLOAT_EQ(glide.innerRaise, -0.06f);
  EXPECT_FLOAT_EQ(glide.outerRaise, 0.05f);
  EXPECT_FLOAT_EQ(glide.outerSweep, 0.35f);
  EXPECT_FLOAT_EQ(glide.innerSweep, 0.1f);
  EXPECT_FLOAT_EQ(glide.pitch, 0.0f);
  s.flapping = 1.0f;
  for (const auto& [phase, raise] : {std::pair{0.45f, -0.7f}, std::pair{0.4499999f, -0.7f}, std::pair{0.0f, 0.85f},
                                     std::pair{0.9999999f, 0.85f}}) {
    s.flapPhase = phase;
    EXPECT_NEAR(swallowPose(s).innerRaise, raise, 1e-4f) << phase;
  }
  HawkFlight hawk;
  hawk.flapping = 1.0f;
  for (const float phase : {0.4999999f, 0.5f}) {
    hawk.flapPhase = phase;
    EXPECT_NEAR(hawkPose(hawk).innerRaise, -0.45f, 1e-4f) << phase;
  }
}

TEST(ClotheslinePosingTest, PosedListsFollowTheModels) {
  const BirdModel swallow = swallowModel();
  const BirdModel hawk = hawkModel();
  std::array<ClotheslineSwallow, 3> swallows{};
  for (std::uint32_t i = 0; i < 3; ++i) swallows[i] = startSwallow(i, 11, FlightBox{});
  PartEntries posed;
  poseSwallows(posed, swallow, swallows);
  ASSERT_EQ(posed.size(), 12600u);
  // Materials follow the model with the swallows' offset; every point lies near its swallow in the world.
  EXPECT_FLOAT_EQ(posed[0][3], swallow[0].vertices[0].u + 24.0f);
  const auto world = homesteadPoint(swallows[2].position[0], swallows[2].position[1], swallows[2].position[2]);
  const auto& last = posed[posed.size() - 2];
  EXPECT_LT(std::hypot(last[0] - world[0], std::hypot(last[1] - world[1], last[2] - world[2])), 0.3f);
  const std::size_t room = posed.capacity();
  poseSwallows(posed, swallow, swallows);
  EXPECT_EQ(posed.capacity(), room);  // refilled in its room

  HawkFlight flight;
  flight.position = {5, 12, -30};
  flight.heading = {1, 0, 0};
  poseHawk(posed, hawk, flight, true);
  EXPECT_EQ(posed.size(), 2u * 2168u);
  EXPECT_FLOAT_EQ(posed[1][3], 0.0f);
  poseHawk(posed, hawk, flight, false);
  EXPECT_TRUE(posed.empty());
}

TEST(ClotheslinePropsTest, ChairHandleWaterAndWitch) {
  const PartEntries& chair = rockingChairParts();
  ASSERT_EQ(chair.size(), 21u * 4u);
  EXPECT_EQ(&chair, &rockingChairParts());

  ClotheslineModel model;
  PartEntries props;
  buildProps(props, model);
  ASSERT_EQ(props.size(), 23u * 4u);
  // At rest the chair stands upright, its seat (part 12) at homestead (6.46, 0.43, -0.55).
  const auto seat = homesteadPoint(6.46f, 0.43f, -0.55f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(props[12 * 4][i], seat[i], 1e-4f) << i;
  EXPECT_FLOAT_EQ(props[12 * 4][3], 11.0f);
  // Without flow the water is flat but counted.
  for (int axis = 1; axis < 4; ++axis) {
    EXPECT_EQ(props[22 * 4 + axis], (std::array<float, 4>{0, 0, 0, 0})) << axis;
  }

  // The handle is down on even beats and level on odd ones: its long half-axis tilts by -0.56 or not at all.
  model.heldLevel = 0.5;
  for (const auto& [beats, angle] : {std::pair{0.0, -0.56f}, std::pair{1.0, 0.0f}, std::pair{2.0, -0.56f}}) {
    model.beatsNow = beats;
    buildProps(props, model);
    const auto& half = props[21 * 4 + 1];
    EXPECT_NEAR(std::atan2(half[1], std::hypot(half[0], half[2])), std::atan2(0.12f, 0.27f) + angle, 1e-4f) << beats;
  }

  model.pump = 1.0;
  model.flierKind = kWitchFlier;
  model.flierDepth = 90.0f;
  model.flierHeight = 30.0f;
  model.flierSpan = 100.0f;
  const std::size_t room = props.capacity();
  buildProps(props, model);
  ASSERT_EQ(props.size(), 32u * 4u);
  EXPECT_EQ(props.capacity(), room);
  EXPECT_FLOAT_EQ(props[22 * 4 + 2][1], 0.14f);  // the stream falls from the spout
  EXPECT_FLOAT_EQ(props[24 * 4][3], 17.0f);      // the broom's bristles
  EXPECT_NEAR(props[23 * 4][1], 30.025f, 1e-3f);
}

// A frame's hearing, props and posing refill what the first frames made room for: the steady frame asks the
// heap for nothing, witch, hawk and swallows flying.
TEST(ClotheslinePosingTest, SteadyFramesAskTheHeapForNothing) {
  const BirdModel swallow = swallowModel();
  const BirdModel hawk = hawkModel();
  ClotheslineModel model;
  for (std::uint32_t i = 0; i < 3; ++i) model.swallows[i] = startSwallow(i, 5 + i, FlightBox{});
  PartEntries props, swallows, fliers;
  swallows.reserve(2 * 3 * 2100);
  fliers.reserve(2 * 2168);
  std::vector<float> wave(256, 0.4f);
  Hearing hearing;
  hearing.wave = wave;
  hearing.dt = 1.0 / 60.0;
  hearing.rate = 2.0;
  hearing.aspect = 16.0f / 9.0f;
  hearing.height = 720;
  ClotheslineBreeze breeze;
  const auto frame = [&](std::uint32_t forced) {
    hearing.beats += 2.0 / 60.0;
    hearing.kick = std::fmod(hearing.beats, 1.0) < 0.04;
    hearClotheslineSky(model, hearing);
    buildProps(props, model);
    poseSwallows(swallows, swallow, model.swallows);
    poseHawk(fliers, hawk, model.hawk, model.flierKind == kHawkFlier);
    hearClotheslineWeather(model, hearing, forced, breeze);
  };
  for (const std::uint32_t forced : {kWitchFlier, kHawkFlier}) {
    for (int i = 0; i < 30; ++i) frame(forced);
    testing::CountingNew counting;
    for (int i = 0; i < 300; ++i) frame(forced);
    EXPECT_EQ(counting.count(), 0u) << forced;
  }
}

TEST(FlierBuffersTest, IndicesFollowCopiesAndMeshes) {
  std::array<TriangleMesh, 3> meshes;
  meshes[0].vertices.resize(4);
  meshes[0].indices = {0, 1, 2, 0, 2, 3};
  meshes[1].vertices.resize(5);  // no triangles: its vertices still count
  meshes[2].vertices.resize(3);
  meshes[2].indices = {2, 1, 0};
  std::uint32_t vertices = 0;
  EXPECT_EQ(flierIndices(meshes, 1, vertices), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 11, 10, 9}));
  EXPECT_EQ(vertices, 12u);
  const std::vector<std::uint32_t> twice = flierIndices(meshes, 2, vertices);
  EXPECT_EQ(vertices, 24u);
  ASSERT_EQ(twice.size(), 18u);
  EXPECT_EQ(twice[9], 12u);
  EXPECT_EQ(twice[17], 21u);
  EXPECT_TRUE(flierIndices(meshes, 0, vertices).empty());
  EXPECT_EQ(vertices, 0u);
}

}  // namespace
}  // namespace lum
