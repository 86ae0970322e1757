// Carny on the software graphics: the booth drawn at a small size, with the music throwing at it and the dancer
// on its rail, against the same booth in silence.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "places/PlaceScreenTest.h"
#include "places/vol1/carny/CarnyEffect.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
constexpr int kFrames = 36;

class CarnyTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  CarnyTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // `frames` frames of a 30-a-second clock at 120 beats a minute; with music a kick on every beat, an onset
  // between, and loud bands.
  testing::LinearPicture play(CarnyEffect& place, int frames, bool music) {
    testing::LinearPicture picture;
    for (int frame = 1; frame <= frames; ++frame) {
      const double seconds = frame / 30.0;
      uniforms_.low = music ? 0.2f : 0;
      uniforms_.mid = music ? 0.05f : 0;
      uniforms_.high = music ? 0.02f * static_cast<float>(frame % 9) : 0;
      uniforms_.capturePeak = music ? 0.8f : 0;
      heard_.tempoGuess = music ? 120 : 0;
      Hearing hearing = screenHearing();
      hearing.dt = 1.0 / 30;
      hearing.seconds = seconds;
      hearing.beats = seconds * 2;
      hearing.kick = music && frame % 15 == 1;
      hearing.onset = music && frame % 15 == 8;
      place.hear(hearing);
      picture = drawAndRead(place, [&] { return place.picture().get(); });
    }
    return picture;
  }
};

TEST_F(CarnyTest, TheBoothWithTheMusicThrowingDiffersFromTheBoothInSilence) {
  std::unique_ptr<CarnyEffect> music = openPlace<CarnyEffect>();
  std::unique_ptr<CarnyEffect> silence = openPlace<CarnyEffect>();
  ASSERT_TRUE(music && silence);
  const testing::LinearPicture withMusic = play(*music, kFrames, true);
  const testing::LinearPicture inSilence = play(*silence, kFrames, false);
  EXPECT_GT(statistic(*music, "thrown_balls"), 0.0);
  EXPECT_EQ(statistic(*silence, "thrown_balls"), 0.0);
  EXPECT_EQ(statistic(*silence, "bottles_standing"), 18.0) << "in silence the pyramids wait for a ball";
  EXPECT_EQ(statistic(*silence, "porcelain_whole"), 9.0);
  EXPECT_GT(testing::greenSpread(inSilence), 0.1) << "shelves, bottles and bulbs, not a flat picture";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 0.002) << "throws, the chase of the bulbs";
  ASSERT_NE(music->stall(), nullptr);
  EXPECT_EQ(music->stall()->visitorState(), CarnyVisit::walking) << "the dancer rides the rail";
  EXPECT_NE(music->modeName(), nullptr);
  if (const char* folder = std::getenv("LUM_TEST_PICTURES")) {
    testing::writeLinearPng(std::string(folder) + "/carny-music.png", kWidth, kHeight, withMusic);
    testing::writeLinearPng(std::string(folder) + "/carny-silence.png", kWidth, kHeight, inSilence);
  }
}

}  // namespace
}  // namespace lum
