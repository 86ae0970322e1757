// The cranberry harvest without graphics: its refusal without a render device, and the size of its ring map.
#include <gtest/gtest.h>

#include <string>

#include "hearing/Hearing.h"
#include "places/vol8/CranberryEffect.h"

namespace lum {
namespace {

TEST(CranberryEffect, WithoutARenderDeviceItRefusesAndStaysQuiet) {
  CranberryEffect place;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CranberryEffect 1.0: needs a render device.\n");
  place.hear(Hearing{});
  place.encode(FrameEncoder{});
  place.drawToScreen(ScreenDraw{});
  std::vector<StatLine> lines;
  place.statistics(lines);
  EXPECT_TRUE(lines.empty());
}

TEST(CranberryEffect, TheRingMapIsAboutHalfThePictureWideAndRowedAlongTheDepth) {
  struct Case {
    PixelSize picture;
    float viewHalf;
    PixelSize map;
  };
  const Case cases[] = {
      {{1280, 720}, 0.384f * 16 / 9, {694, 392}},
      {{320, 180}, 0.384f * 16 / 9, {174, 167}},
      {{0, 0}, 0.384f, {1, 2}},  // a size of 0 counts as 1
  };
  for (const Case& c : cases) {
    const PixelSize map = CranberryEffect::ringMapSize(c.picture, c.viewHalf);
    EXPECT_EQ(map.width, c.map.width) << c.picture.width;
    EXPECT_EQ(map.height, c.map.height) << c.picture.height;
  }
}

}  // namespace
}  // namespace lum
