// The parasol: the clouds' drift, swells and gusts, the woman's springs, and her boxes at her own scale.
#include "painting/scenes/ParasolScene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "testing/ShippedFraming.h"
#include "painting/ThingPlace.h"
#include "painting/LampGroups.h"

namespace lum {
namespace {

// One frame at 60 frames a second; Sky::run moves its clock on by this much each call, so 60 s is
// about 3600 calls.
constexpr float kFrame = 1.0f / 60.0f;

// The state the live functions change in place from call to call: 23 floats for the woman and 13
// for the clouds. The tests read clouds[12] as the gust counter, and woman[22] as her copy of it.
struct Sky {
  std::array<float, 23> woman{};
  std::array<float, 13> clouds{};
  float time = 0;
  std::vector<float> gusts;
  // Quiet music with a jump every `every` seconds.
  void run(float seconds, float every = 1.5f, float quiet = 0.05f) {
    // Stopping at end - 1e-6 keeps float rounding in the summed kFrame steps from adding one frame
    // too many.
    for (float end = time + seconds; time < end - 1e-6f; time += kFrame) {
      // The level is 0.8 for the first 0.3 s of each `every`-second period and `quiet` otherwise.
      // With every = 1.5 it is loud from 0 to 0.3 s, quiet to 1.5 s, loud again from 1.5 to 1.8 s.
      const float level = std::fmod(time, every) < 0.3f ? 0.8f : quiet;
      const std::vector<float> bands(64, level);
      // A change in clouds[12] across one call marks a gust, and its time is kept in `gusts`.
      const float before = clouds[12];
      parasolCloudsLive(clouds.data(), 13, bands, kFrame, Framing{});
      parasolWomanLive(woman.data(), 23, bands, kFrame, Framing{});
      if (clouds[12] != before) gusts.push_back(time);
    }
  }
};

TEST(ParasolScene, GustsWaitFourSecondsAfterTheLastEndsAndTakeTurns) {
  Sky sky;
  sky.run(60.0f);
  ASSERT_GE(sky.gusts.size(), 2u);
  EXPECT_GE(sky.gusts.front(), 4.0f - kFrame) << "none in the first 4 s";
  EXPECT_EQ(sky.woman[10 + 12], sky.clouds[12]) << "her copy of the clouds follows the same gusts";
  // Starts of successive gusts must be at least 4 + 3.9 - 0.1 = 7.8 s apart: the four-second wait
  // after the previous gust plus 3.9 s, less 0.1 s of slack.
  for (std::size_t i = 1; i < sky.gusts.size(); ++i) EXPECT_GE(sky.gusts[i] - sky.gusts[i - 1], 4.0f + 3.9f - 0.1f);
  EXPECT_GT(sky.woman[2], 0.0f) << "her scarf sways";

  // The counter sits one below 4096 and the other cloud fields are set so that the loud call below
  // fires a gust; the counter must then come back to 0.
  sky.clouds[12] = 4095.0f, sky.clouds[11] = 10.0f, sky.clouds[9] = 1.0f, sky.clouds[10] = 5.0f, sky.clouds[7] = 0;
  parasolCloudsLive(sky.clouds.data(), 13, std::vector<float>(64, 0.9f), kFrame, Framing{});
  EXPECT_EQ(sky.clouds[12], 0.0f) << "the gust counter wraps at 4096";
}

TEST(ParasolScene, SilenceSettlesTheSkyAndTheWoman) {
  Sky sky;
  sky.run(20.0f);
  for (float t = 0; t < 60.0f; t += kFrame) {
    parasolCloudsLive(sky.clouds.data(), 13, std::vector<float>(64, 0.0f), kFrame, Framing{});
    parasolWomanLive(sky.woman.data(), 23, std::vector<float>(64, 0.0f), kFrame, Framing{});
  }
  EXPECT_EQ(sky.clouds[0], 1.0f) << "the clouds still run";
  EXPECT_EQ(sky.clouds[5], 0.0f);
  EXPECT_EQ(sky.clouds[6], 0.0f);
  // Only these fields of the woman must come back to exactly zero; the rest are not checked.
  for (int k : {0, 1, 2, 6, 7, 8, 9}) EXPECT_EQ(sky.woman[static_cast<std::size_t>(k)], 0.0f) << k;
}

TEST(ParasolScene, LongStepsAndBrokenValuesAreTakenSafely) {
  std::array<float, 23> once{}, tenth{};
  parasolWomanLive(once.data(), 23, std::vector<float>(64, 0.5f), 1.0f / 30.0f, Framing{});
  parasolWomanLive(tenth.data(), 23, std::vector<float>(64, 0.5f), 0.1f, Framing{});
  // Equal results from steps of 1/30 s and 0.1 s mean a longer step is cut to a thirtieth of a
  // second.
  EXPECT_EQ(once, tenth) << "a step of 0.1 s is taken as a thirtieth";
  std::array<float, 13> broken{};
  broken.fill(NAN);
  // Every field is NaN, with no bands and a step of 0; each must come out as 0.
  parasolCloudsLive(broken.data(), 13, {}, 0.0f, Framing{});
  for (float v : broken) EXPECT_EQ(v, 0.0f) << "a step of 0 only cleans";
  std::array<float, 13> loud{};
  parasolCloudsLive(loud.data(), 13, std::vector<float>(64, 0.4f), kFrame, Framing{});
  EXPECT_NEAR(loud[3], 0.4f, 1e-5f) << "after silence the peak is the level: loudness 1";
}

TEST(ParasolScene, HerBoxesAreAtHerScale) {
  Framing framing;
  framing.eye = {0, 1.5f, 12}, framing.look = {0, 1.2f, 0}, framing.focalLength = 35;
  FramingThing& woman = framing.things[1];
  woman.present = 1, woman.height = 1.626f;
  // Doubling the height to 3.252 below must give a taller box, so her boxes follow this scale.
  EXPECT_EQ(parasolWomanScale(framing), 1.0f) << "a figure 1.626 high has scale 1";
  const ScreenBox scarf = parasolWomanBox(framing, 1.6f, 0.0f), reach = parasolWomanReach(framing, 1.6f, 0.0f);
  ASSERT_EQ(scarf.ok, 1);
  ASSERT_EQ(reach.ok, 1);
  // Her scarf box lies inside her reach on the left, right and top; the bottoms are not compared.
  EXPECT_GE(scarf.x0, reach.x0);
  EXPECT_LE(scarf.x1, reach.x1);
  EXPECT_GE(scarf.y0, reach.y0);
  woman.height = 3.252f;
  EXPECT_GT(parasolWomanBox(framing, 1.6f, 0.0f).y1 - parasolWomanBox(framing, 1.6f, 0.0f).y0, scarf.y1 - scarf.y0);
  // With a default Framing and these arguments, the corner box is the 0.01-wide square at the
  // picture's top-left corner.
  const ScreenBox corner = cornerBox(Framing{}, 3.0f, 0.5f);
  EXPECT_EQ((std::array<float, 5>{float(corner.ok), corner.x0, corner.y0, corner.x1, corner.y1}),
            (std::array<float, 5>{1, 0, 0, 0.01f, 0.01f}));
}

// The shipped parasol: the woman and the child stand on the rise (the cap of a sphere of 16 m about (0, -15, -4)
// that the scene draws), and her whole figure with her parasol is inside the picture.
TEST(ParasolScene, TheShippedWomanAndChildStandOnTheRise) {
  const Framing framing = testing::shippedFraming("parasol");
  for (std::uint32_t thing : {1u, 2u}) {
    const ThingPlace place = thingPlace(framing, thing);
    ASSERT_EQ(place.shown, 1) << thing;
    const float dz = place.z + 4.0f;
    // The rise's height at (x, z) is -15 + sqrt(16² - x² - (z + 4)²). Right over its centre, at x
    // = 0 and z = -4, that is -15 + 16 = 1.
    const float ground = -15.0f + std::sqrt(256.0f - place.x * place.x - dz * dz);
    EXPECT_NEAR(place.y, ground, 0.02f) << "thing " << thing << " stands on the rise";
  }
  const ScreenBox reach = parasolWomanReach(framing, 1.6f, 0.0f);
  ASSERT_EQ(reach.ok, 1);
  EXPECT_GT(reach.y0, 0.0f) << "her parasol is not cut by the picture's top";
  EXPECT_GT(reach.x0, 0.0f);
  EXPECT_LT(reach.x1, 1.0f);
  EXPECT_LT(reach.y1, 1.0f);
  EXPECT_EQ(parasolWomanBox(framing, 1.6f, 0.0f).ok, 1);
  // lampGroupNames gives one more name than framing.groups holds.
  EXPECT_EQ(lampGroupNames(framing).size(), framing.groups.size() + 1) << "the soft fills are a group of their own";
}

}  // namespace
}  // namespace lum
