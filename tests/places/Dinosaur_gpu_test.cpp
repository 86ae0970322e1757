// The dinosaur drawn on the software graphics into a small screen picture and read back: its body, the lake and
// the sky show where its block puts them, and the hour chosen for the start darkens the sky at night.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "testing/LinearPicture.h"
#include "places/vol7/DinosaurEffect.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Pixel = testing::LinearPixel;

class DinosaurGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  DinosaurGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void TearDown() override {
    unsetenv("LUM_DINOSAUR_DAY");
    PlaceScreenTest::TearDown();
  }

  // Half a second of loud music, then the frame read back.
  testing::LinearPicture heardAndDrawn(DinosaurEffect& place) {
    std::vector<float> wave(256);
    for (int frame = 1; frame <= 30; ++frame) {
      for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 0.3f * std::sin(0.2f * float(i + frame));
      Hearing hearing = screenHearing();
      hearing.wave = wave;
      hearing.dt = 1.0 / 60;
      hearing.beats = frame / 30.0;
      place.hear(hearing);
    }
    return drawAndRead(place, [] { return nullptr; });
  }

  // Where a point of the scene shows: the picture is 2 units high at fit 1, x = 0 in its middle.
  static Pixel at(const testing::LinearPicture& picture, const DinosaurEffect& place, float x, float y) {
    const DinosaurEffect::Block& block = place.block();
    const float fit = block[2];
    return testing::pixelAtClip(picture, kWidth, kHeight, x * fit / block[0], y * fit);
  }
};

TEST_F(DinosaurGpuTest, PaintsTheBodyTheLakeAndTheSkyWhereTheBlockPutsThem) {
  setenv("LUM_DINOSAUR_DAY", "1", 1);
  const std::unique_ptr<DinosaurEffect> place = openPlace<DinosaurEffect>();
  ASSERT_TRUE(place);
  const testing::LinearPicture picture = heardAndDrawn(*place);
  const DinosaurEffect::Block& block = place->block();
  const Pixel body = at(picture, *place, block[3 * 4], block[3 * 4 + 1]);
  EXPECT_GT(body.g, body.r) << "green skin at the body's centre";
  EXPECT_GT(body.g, body.b);
  const Pixel neck = at(picture, *place, block[13 * 4], block[13 * 4 + 1]);
  EXPECT_GT(neck.g, neck.b) << "the neck between body and head";
  const Pixel lake = at(picture, *place, 1.5f, -0.7f);
  EXPECT_GT(lake.b, lake.r) << "water";
  const Pixel sky = at(picture, *place, -1.5f, 0.9f);
  EXPECT_GT(sky.b, sky.r) << "a morning sky";
  EXPECT_GT(sky.r + sky.g + sky.b, 1.0f);
}

TEST_F(DinosaurGpuTest, TheChosenHourDarkensTheSkyAtNight) {
  float brightness[2] = {};
  const char* hours[2] = {"2", "5"};
  for (int k = 0; k < 2; ++k) {
    setenv("LUM_DINOSAUR_DAY", hours[k], 1);
    const std::unique_ptr<DinosaurEffect> place = openPlace<DinosaurEffect>();
    ASSERT_TRUE(place);
    const testing::LinearPicture picture = heardAndDrawn(*place);
    const Pixel sky = at(picture, *place, -1.5f, 0.8f);
    brightness[k] = sky.r + sky.g + sky.b;
  }
  EXPECT_LT(brightness[1], 0.4f * brightness[0]) << "night against noon";
}

}  // namespace
}  // namespace lum
