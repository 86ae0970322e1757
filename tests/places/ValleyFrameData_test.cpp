// What the valley's shaders are handed: the weather with the clouds' phase split exactly, the planes only in
// the sheep place, the balloons grouped ordinary, close pass and big with the trucks after them, the animals
// close group first and each group farthest first, and the view's size under the live divisor and the budget.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "hearing/Hearing.h"
#include "places/vol4/ValleyFrameData.h"
#include "places/vol4/WindOctaves.h"

namespace lum {
namespace {

// The first 16 floats are the weather head. Slot 7 holds the phase 2500.25 less 2048, which is
// 452.25. Slots 8 to 10 carry the three values passed in. Slots 48 to 79 must equal windOctaves
// exactly, so both must use the same arithmetic.
TEST(ValleyFrameData, TheWeatherCarriesTheFinePhaseAndTheCoarseWind) {
  float out[80];
  valley::weatherBlock(out, ValleyWeather{}, {6.0f, 0.45f, 8.0f}, 2500.25, 2048);
  const float head[16] = {90, 70, 0.52f, 0.24f, 1.0f, 0.35f, 1800, 452.25f, 6.0f, 0.45f, 8.0f, 1, 45, 0.06f, 1, 0};
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(out[k], head[k]) << k;
  float octaves[32];
  windOctaves(octaves, 1.0f, 0.35f, 70, 2048, 0.6f);
  for (int k = 0; k < 32; ++k) EXPECT_EQ(out[48 + k], octaves[k]) << k;
}

// Both settings run the same scene for one hearing step. Slots 0 and 2 echo the 1.5 and 40 passed
// to fillConstants. Slot 85 holds the landmark count, and slot 90 the first landmark's height.
TEST(ValleyFrameData, PlanesAndCloudDriftReachTheConstantsOnlyWhereTheyBelong) {
  for (const ValleySettings& settings : {kSheepSettings, kBalloonsSettings}) {
    auto scene = std::make_unique<ValleyScene>(settings);
    scene->start(1, true, 1e6);
    Hearing hearing;
    hearing.beats = 12;
    hearing.dt = 1.0 / 30;
    scene->hear(hearing);
    ValleyConstants constants;
    const ValleyLandmarks landmarks = valley::collectLandmarks();
    valley::fillConstants(constants, *scene, landmarks, 1.5f, 40, 0);
    const float* v = constants.values.data();
    EXPECT_EQ(v[0], 1.5f);
    EXPECT_EQ(v[2], 40);
    EXPECT_EQ(v[85], static_cast<float>(landmarks.count));
    if (landmarks.count > 0) {
      EXPECT_EQ(v[90], landmarks.points[0].height);
    }
    // 1e6 = 976 × 1024 + 576, so the fine phase left after whole blocks is 576.
    EXPECT_FLOAT_EQ(v[11], 1e6f - 976 * 1024);  // the fine phase
    EXPECT_FLOAT_EQ(v[180], 409);  // 976 blocks of 1024, drifting at -0.225, wrapped into ±2048
    EXPECT_NEAR(v[181], 0.6f, 1e-4);
    // Only variant 0 carries the lead plane's pose into slots 152 to 169. Every other variant
    // leaves that whole range zero.
    if (settings.variant == 0) {
      const PlanePose leader = scene->airShow().planePose(12, 0);
      EXPECT_EQ(v[152], leader.x);
      EXPECT_EQ(v[155], 1);
      EXPECT_EQ(v[168], 12);
    } else {
      for (int k = 152; k < 170; ++k) EXPECT_EQ(v[k], 0) << k;
    }
  }
}

// Each balloon instance is 12 floats. Balloons 3 and 7 fill the first two slots, and balloon 9 is
// down so it is skipped. The close pass comes third and counts as ordinary, making the count 3.
// Big balloon 5 comes last, and slot 4 stays empty. Positions are rotated: x' = x·0.8678 +
// depth·0.4969.
TEST(ValleyFrameData, BalloonsComeOrdinaryThenClosePassThenBigWithTheTrucksAfter) {
  ValleyBalloons sky;
  sky.balloons[3] = {.x = 10, .height = 50, .depth = 200, .up = 1, .glow = 0.5, .pattern = 4};
  sky.balloons[5] = {.x = -20, .height = 80, .depth = 300, .up = 1, .kind = 1};
  sky.balloons[7] = {.x = 30, .height = 60, .depth = 250, .up = 1};
  sky.balloons[9] = {.x = 5, .height = 60, .depth = 250, .up = 0};
  sky.closePass = {.x = 1, .height = 32, .depth = 70};
  sky.closePassUp = 1;
  for (ValleyTruck& truck : sky.trucks) truck = {600, -1, 10};
  ValleyBalloonInstances out;
  valley::packBalloons(out, sky);
  EXPECT_EQ(out.ordinaryCount, 3u);
  EXPECT_EQ(out.bigCount, 1u);
  const float* v = out.values.data();
  EXPECT_NEAR(v[0], 10 * 0.8678192f + 200 * 0.4968801f, 1e-3);
  EXPECT_NEAR(v[2], 200 * 0.8678192f - 10 * 0.4968801f, 1e-3);
  EXPECT_EQ(v[4], 0.5f);
  EXPECT_EQ(v[6], 4);
  EXPECT_EQ(v[12 + 1], 60);  // balloon 7
  EXPECT_EQ(v[24 + 1], 32);  // the close pass, marked
  EXPECT_EQ(v[24 + 10], 1);
  EXPECT_EQ(v[36 + 1], 80);  // the big one, last
  EXPECT_EQ(v[36 + 8], 1);
  EXPECT_EQ(v[48], 0);
  // Truck data starts after 111 twelve-float instances and 8 five-float entries, at offset 1372. A
  // truck moving in direction -1 sits 1.3 to one side of the road centre. Its slot 5 is the
  // heading component -1 / sqrt(q² + 1).
  const float* truck = v + 111 * 12 + 8 * 5;
  const double q = valley::roadSlope(600);
  EXPECT_NEAR(truck[0], valley::roadX(600) - 1.3, 1e-3);
  EXPECT_EQ(truck[2], 600);
  EXPECT_NEAR(truck[5], -1 / std::sqrt(q * q + 1), 1e-6);
  EXPECT_EQ(truck[6], 5);
}

// The close group is the home sheep plus the dogs, and every dog must fall inside it. Within each
// group the squared distance never rises. The pair straddling the group boundary is skipped,
// because the second group starts far again.
TEST(ValleyFrameData, TheCloseAnimalsComeFirstAndEachGroupFarthestFirst) {
  auto land = std::make_unique<ValleyLand>();
  valley::buildLand(*land);
  ASSERT_GT(land->homeCount, 1);
  auto out = std::make_unique<ValleyAnimalInstances>();
  valley::packAnimals(*out, *land);
  EXPECT_EQ(out->count, static_cast<std::uint32_t>(land->sheepCount + land->dogCount));
  EXPECT_EQ(out->closeCount, static_cast<std::uint32_t>(land->homeCount + land->dogCount));
  int dogs = 0;
  const auto reach = [](const std::array<float, 8>& a) { return a[0] * a[0] + a[1] * a[1]; };
  for (std::uint32_t k = 0; k < out->count; ++k) {
    const std::array<float, 8>& a = out->animals[k];
    if (a[7] == 1) {
      ++dogs;
      EXPECT_LT(k, out->closeCount);
    }
    EXPECT_LT(a[6], 997);
    if (k + 1 != out->closeCount && k + 1 < out->count) {
      EXPECT_GE(reach(a), reach(out->animals[k + 1])) << k;
    }
  }
  EXPECT_EQ(dogs, land->dogCount);
}

// The window is divided by the live mode; modes 0 and 1 leave it whole. It is then shrunk to the
// pixel budget at the same aspect. 640×360 is 230400 pixels, which fits 500000. A budget of 100000
// scales by sqrt(100000 / 230400) ≈ 0.659, giving 421×237 after truncation. An empty window still
// yields 1×1.
TEST(ValleyFrameData, TheViewIsTheWindowDividedThenHeldToTheBudget) {
  const struct {
    PixelSize window;
    std::uint32_t liveMode, budget;
    PixelSize view;
  } cases[] = {
      {{1280, 720}, 2, 0, {640, 360}},  {{1280, 720}, 2, 500000, {640, 360}},
      {{1280, 720}, 2, 100000, {421, 237}}, {{1280, 720}, 1, 0, {1280, 720}},
      {{1280, 720}, 0, 0, {1280, 720}}, {{1, 1}, 2, 0, {1, 1}},
      {{0, 0}, 2, 0, {1, 1}},           {{1920, 1080}, 3, 2000000, {640, 360}},
  };
  for (const auto& c : cases) {
    const PixelSize view = valley::viewSize(c.window, c.liveMode, c.budget);
    EXPECT_EQ(view.width, c.view.width) << c.window.width << "x" << c.window.height << " " << c.budget;
    EXPECT_EQ(view.height, c.view.height) << c.window.width << "x" << c.window.height << " " << c.budget;
  }
  // sizeForPixels scales by sqrt(5.1e6 / 921600) ≈ 2.3524, so 1280×720 becomes 3011.1 × 1693.7 and
  // truncates to 3011×1693.
  const PixelSize ahead = valley::sizeForPixels({1280, 720}, 5.1e6);
  EXPECT_EQ(ahead.width, 3011u);
  EXPECT_EQ(ahead.height, 1693u);
}

}  // namespace
}  // namespace lum
