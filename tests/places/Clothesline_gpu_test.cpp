// The Clothesline on the software graphics at 320x180: the washing hangs from its pegs and blows in the music's
// wind so that the same frame differs from silence; the sky above, the ground below, the house's white wall;
// its counts and log line; the fliers and props reaching their buffers; the far church standing out of the haze;
// the same yard drawn through its own picture on the processor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cloth/Cloth.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/ClotheslineEffect.h"
#include "render/ComputeFixture.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
constexpr int kFrames = 3;

class ClotheslineGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  ClotheslineGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    // The grass's 180,000 blades cost the software graphics most and are not what is checked here.
    environment_.set("LUM_LINE_SKIP", std::string("grass"));
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    depth_ = testing::makeScreenDepth(*device_, {kWidth, kHeight});
    ASSERT_TRUE(depth_);
  }

  void TearDown() override {
    depth_ = {};
    PlaceScreenTest::TearDown();
  }

  // Frames at 30 a second, loud with a kick on every one, or silent; the last is read back.
  testing::LinearPicture play(ClotheslineEffect& place, bool music) {
    wave_.assign(512, music ? 0.4f : 0.0f);
    testing::LinearPicture picture;
    for (int frame = 0; frame < kFrames; ++frame) {
      Hearing hearing = screenHearing();
      hearing.wave = wave_;
      hearing.dt = 1.0 / 30.0;
      hearing.beats = 0.07 * frame;
      hearing.kick = music;
      place.hear(hearing);
      testing::PlaceFrameOptions options;
      options.depth = &depth_;
      options.reads = [&place](std::vector<const RenderTarget*>& reads) {
        reads.push_back(place.sunShadowMap());
        reads.push_back(place.streakPicture());
        if (place.picture()) reads.push_back(place.picture());
      };
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, {kWidth, kHeight}, options));
      picture = readHalves(*screen_);
    }
    return picture;
  }

  static std::array<float, 3> pixel(const testing::LinearPicture& picture, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
    return {picture[at], picture[at + 1], picture[at + 2]};
  }

  testing::ScopedEnvironment environment_;
  testing::ScreenDepth depth_;
  std::vector<float> wave_;
};

TEST_F(ClotheslineGpuTest, WashingBlowsInTheMusicAndHangsInSilence) {
  std::string said;
  ::testing::internal::CaptureStdout();
  auto quiet = openPlace<ClotheslineEffect>(said);
  const std::string logged = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(quiet);
  EXPECT_NE(logged.find("ClotheslineEffect 0.1: 46120 particles, 90384 triangles on the line;"), std::string::npos)
      << logged;
  const testing::LinearPicture still = play(*quiet, false);
  EXPECT_EQ(statistic(*quiet, "cloth particles"), 46120.0);
  EXPECT_EQ(statistic(*quiet, "cloth kicks"), 0.0);
  EXPECT_EQ(statistic(*quiet, "streak bakes"), 1.0);  // baked once, in the first frame
  // The far sky reads the streaks through their levels.
  ASSERT_TRUE(quiet->streakPicture());
  EXPECT_NE(quiet->streakPicture()->description().mipLevels, 1u);
  quiet.reset();

  environment_.set("LUM_LINE_FLIER", std::string("hawk"));
  auto loud = openPlace<ClotheslineEffect>();
  ASSERT_TRUE(loud);
  const testing::LinearPicture blown = play(*loud, true);
  EXPECT_EQ(statistic(*loud, "cloth kicks"), double(kFrames));
  // The swallows (too small at this size to find by their pixels: ClotheslineFliers_gpu_test draws one close),
  // the forced hawk, started in the first frame and posed since, and the props reach their buffers.
  EXPECT_TRUE(loud->swallowBirds().ready);
  EXPECT_EQ(loud->swallowBirds().posed.size(), 2u * 3u * 2100u);
  EXPECT_TRUE(loud->flierBirds().ready);
  EXPECT_EQ(loud->flierBirds().posed.size(), 2u * 2168u);
  EXPECT_EQ(loud->props().size(), 23u * 4u);
  EXPECT_EQ(statistic(*loud, "fliers"), 1.0);
  EXPECT_GT(testing::meanDifference(still, blown), 0.0005);
  EXPECT_GT(testing::lumaSpread(still), 0.05);

  // Blue sky over the posts, green ground in front.
  const std::array<float, 3> sky = pixel(still, kWidth / 2, 8);
  const std::array<float, 3> ground = pixel(still, kWidth / 2, kHeight - 8);
  EXPECT_GT(sky[2], sky[0]);
  EXPECT_GT(ground[1], ground[2]);
  // The house's white clapboard wall stands right of the middle, brighter than the meadow.
  const std::array<float, 3> wall = pixel(still, kWidth * 51 / 64, kHeight * 29 / 64);
  EXPECT_GT(wall[0] + wall[1] + wall[2], 1.5f * (ground[0] + ground[1] + ground[2]));
  EXPECT_LT(std::abs(wall[0] - wall[2]), 0.15f * wall[0]);
  // Where the washing hangs (left of the middle, just below the lines) the picture moved.
  double moved = 0.0;
  for (std::uint32_t y = kHeight * 2 / 5; y < kHeight / 2; ++y) {
    for (std::uint32_t x = kWidth / 8; x < kWidth * 3 / 8; ++x) {
      const auto a = pixel(still, x, y), b = pixel(blown, x, y);
      moved += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
  }
  EXPECT_GT(moved / (kHeight / 10.0 * kWidth / 4.0), 0.01);
}

// The church half a kilometre off stands on the horizon a little left of the middle (its tower at about x 142,
// rows 76 to 86 at this size): the afternoon haze thins it but leaves it standing out from the sky beside it.
TEST_F(ClotheslineGpuTest, TheFarChurchStandsOutOfTheHaze) {
  auto place = openPlace<ClotheslineEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture still = play(*place, false);
  std::array<float, 3> sky{};
  int skyPixels = 0;
  for (std::uint32_t y = 76; y <= 84; ++y) {
    for (std::uint32_t x = 152; x <= 158; ++x, ++skyPixels) {
      const auto p = pixel(still, x, y);
      for (int c = 0; c < 3; ++c) sky[c] += p[c];
    }
  }
  for (float& c : sky) c /= float(skyPixels);
  float standsOut = 0.0f;
  for (std::uint32_t y = 76; y <= 84; ++y) {
    for (std::uint32_t x = 140; x <= 146; ++x) {
      const auto p = pixel(still, x, y);
      standsOut = std::max(standsOut, std::abs(p[0] - sky[0]) + std::abs(p[1] - sky[1]) + std::abs(p[2] - sky[2]));
    }
  }
  EXPECT_GT(standsOut, 0.25f) << "the church against the sky beside it";
}

// On the processor the yard is drawn into a picture of its own and stretched to the screen: the same sky, meadow
// and white wall as drawn straight onto the screen.
TEST_F(ClotheslineGpuTest, OnTheProcessorItsOwnPictureShowsTheSameYard) {
  auto own = openPlace<ClotheslineEffect>();
  ASSERT_TRUE(own);
  const testing::LinearPicture straight = play(*own, false);
  own.reset();
  context_.tier.processor = true;
  auto processor = openPlace<ClotheslineEffect>();
  ASSERT_TRUE(processor);
  const testing::LinearPicture stretched = play(*processor, false);
  for (const auto& [x, y] : {std::array<std::uint32_t, 2>{kWidth / 2, 8}, {kWidth / 2, kHeight - 8},
                             {kWidth * 51 / 64, kHeight * 29 / 64}}) {
    const std::array<float, 3> a = pixel(straight, x, y), b = pixel(stretched, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(b[c], a[c], 0.1f * a[c] + 0.01f) << x << "," << y;
  }
  EXPECT_LT(testing::meanDifference(straight, stretched), 0.05);
}

// On the processor the grass is one indexed list whose blades the vertex function finds by the vertex's index: the
// meadow in front stands in blades (its rows far from smooth) where the yard without its grass is bare ground.
TEST_F(ClotheslineGpuTest, OnTheProcessorTheListedGrassStandsOnTheMeadow) {
  context_.tier.processor = true;
  auto bare = openPlace<ClotheslineEffect>();
  ASSERT_TRUE(bare);
  const testing::LinearPicture ground = play(*bare, false);
  bare.reset();
  environment_.set("LUM_LINE_SKIP", std::nullopt);
  auto grown = openPlace<ClotheslineEffect>();
  ASSERT_TRUE(grown);
  const testing::LinearPicture meadow = play(*grown, false);
  // How much each pixel of the front rows differs from its right neighbour, on the mean.
  const auto roughness = [](const testing::LinearPicture& picture) {
    double sum = 0;
    int pixels = 0;
    for (std::uint32_t y = kHeight * 3 / 4; y < kHeight - 2; ++y) {
      for (std::uint32_t x = 2; x + 3 < kWidth; ++x, ++pixels) {
        const auto a = pixel(picture, x, y), b = pixel(picture, x + 1, y);
        sum += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      }
    }
    return sum / pixels;
  };
  EXPECT_GT(roughness(meadow), 10 * roughness(ground) + 0.02);
  const std::array<float, 3> front = pixel(meadow, kWidth / 4, kHeight - 10);
  EXPECT_GT(front[1], front[2]) << "green blades";
}

TEST(ClotheslineEffectTest, RefusesWithoutADevice) {
  ClotheslineEffect place;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("ClotheslineEffect 0.1: needs a render device."),
            std::string::npos);
  std::vector<StatLine> lines;
  place.statistics(lines);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace lum
