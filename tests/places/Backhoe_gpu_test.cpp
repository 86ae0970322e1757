// The backhoe drawn on the software graphics with the user's pictures: the chosen picture stands on its sign, a
// newly found picture is held up, and the pictures move on only while the backhoe digs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol7/BackhoeEffect.h"
#include "TwoPictures.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class BackhoeGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  BackhoeGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // `seconds` of a 120-beat drum pattern, or of silence.
  void listen(BackhoeEffect& place, double seconds, bool music) {
    std::vector<float> bands(192, music ? 0.3f : 0.0f);
    for (int frame = 1; frame <= int(seconds * 60); ++frame) {
      Hearing hearing = screenHearing();
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 1.0 / 60;
      hearing.beats = music ? frame / 30.0 : 0.0;
      hearing.rate = music ? 2 : 0;
      hearing.kick = music && frame % 30 == 0;
      place.hear(hearing);
    }
  }
};

TEST_F(BackhoeGpuTest, TheChosenPictureStandsOnTheSignAndMovesOnOnlyWhileTheBackhoeDigs) {
  testing::TwoPictures pictures;
  pictures.current = testing::TwoPictures::plain(device(), 230, 20, 20);
  context_.photos = &pictures;
  const std::unique_ptr<BackhoeEffect> place = openPlace<BackhoeEffect>();
  ASSERT_TRUE(place);
  listen(*place, 1.0 / 60, false);
  EXPECT_EQ(place->state().pictureTimer, 6) << "a newly found picture is held up";
  listen(*place, 2, false);
  EXPECT_EQ(pictures.advanced, 0) << "no digging, no moving on";
  const testing::LinearPicture picture = drawAndRead(*place, [] { return nullptr; });
  // The sign stands at (1.35, 0.05) in a picture 2 units high, x = 0 in its middle.
  const int column = int((1.35f / (16.0f / 9.0f) + 1) / 2 * kWidth);
  const int row = int((1 - 0.05f) / 2 * kHeight);
  const std::size_t i = (std::size_t(row) * kWidth + std::size_t(column)) * 4;
  EXPECT_GT(picture[i], 4 * picture[i + 1]) << "the red picture on the sign";
  EXPECT_GT(picture[i], 4 * picture[i + 2]);
  listen(*place, 6, true);
  EXPECT_GT(place->state().digRate, 0.05);
  EXPECT_GT(pictures.advanced, 0) << "digging moves the pictures on";
  EXPECT_LT(pictures.advanced, 6 * 0.32 * 1.01) << "at most a third of real time";
}

}  // namespace
}  // namespace lum
