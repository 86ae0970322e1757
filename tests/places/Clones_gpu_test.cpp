// Dance of the Clones on the software graphics: the field of cutout cards drawn at a small size with the music
// and in silence, and a thrown ball that lands in the field, makes the cards near it bodies and knocks them
// flying, drawn as they fly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "places/PlaceScreenTest.h"
#include "places/vol1/clones/ClonesEffect.h"
#include "render/Resources.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

class ClonesTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  ClonesTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    depth_ = testing::makeScreenDepth(this->device(), size_);
  }

  // The depth picture goes before the device that made it.
  void TearDown() override {
    depth_ = {};
    PlaceScreenTest::TearDown();
  }

  // One frame of a 30-a-second clock at 120 beats a minute, loud with music.
  void hearFrame(ClonesEffect& place, int frame, bool music) {
    uniforms_.low = music ? 0.2f : 0;
    uniforms_.capturePeak = music ? 0.8f : 0;
    heard_.stream = music ? 1 : 0;
    Hearing hearing = screenHearing();
    hearing.dt = 1.0 / 30;
    hearing.seconds = frame / 30.0;
    hearing.beats = music ? hearing.seconds * 2 : 0;
    hearing.onset = music && frame % 15 == 8;
    place.hear(hearing);
  }

  // A frame heard but not drawn, its buffers given back as a completed frame gives them.
  void hearOnly(ClonesEffect& place, int frame) {
    hearFrame(place, frame, true);
    for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
  }

  testing::LinearPicture draw(ClonesEffect& place) {
    testing::PlaceFrameOptions options;
    options.depth = &depth_;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      if (place.portrait()) reads.push_back(place.portrait());
    };
    EXPECT_TRUE(testing::drawPlaceFrame(this->device(), place, *screen_, size_, options));
    for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
    return this->readHalves(*screen_);
  }

  testing::LinearPicture play(ClonesEffect& place, int frames, bool music) {
    testing::LinearPicture picture;
    for (int frame = 1; frame <= frames; ++frame) {
      hearFrame(place, frame, music);
      picture = draw(place);
    }
    return picture;
  }

  testing::ScreenDepth depth_;
};

TEST_F(ClonesTest, TheFieldOfCardsDancesWithTheMusicAndStandsInItsSpotlight) {
  std::unique_ptr<ClonesEffect> music = openPlace<ClonesEffect>();
  std::unique_ptr<ClonesEffect> silence = openPlace<ClonesEffect>();
  ASSERT_TRUE(music && silence && depth_);
  const testing::LinearPicture withMusic = play(*music, 12, true);
  const testing::LinearPicture inSilence = play(*silence, 12, false);
  EXPECT_GT(testing::greenSpread(withMusic), 0.05) << "white cards in the spotlight on black";
  EXPECT_GT(testing::meanDifference(withMusic, inSilence), 0.002) << "the dancer on every card moves";
  EXPECT_NE(music->modeName(), nullptr);
  if (const char* folder = std::getenv("LUM_TEST_PICTURES")) {
    testing::writeLinearPng(std::string(folder) + "/clones-music.png", kWidth, kHeight, withMusic);
    testing::writeLinearPng(std::string(folder) + "/clones-silence.png", kWidth, kHeight, inSilence);
  }
}

// Wherever the camera heads, the cards face it: looking across the field's rows the lit cards cover about as much
// of the picture as looking along them, not thin slivers seen edge-on.
TEST_F(ClonesTest, TheCardsFaceTheCameraWhicheverWayItHeads) {
  std::unique_ptr<ClonesEffect> place = openPlace<ClonesEffect>();
  ASSERT_TRUE(place && depth_);
  const auto lit = [](const testing::LinearPicture& picture) {
    int count = 0;
    for (std::size_t i = 0; i < picture.size(); i += 4) count += picture[i + 1] > 0.1f ? 1 : 0;
    return count;
  };
  // The flight sets out looking along the rows (z) and turns as it wanders; the frames between are heard only.
  const int alongRows = lit(play(*place, 3, true));
  ASSERT_GT(alongRows, 500) << "cards in the spotlight";
  int frame = 4;
  const auto across = [&] {
    const ClonesPose pose = place->flight()->cameraPose();
    return std::abs(pose.look.x) > 0.97f * std::hypot(pose.look.x, pose.look.z);
  };
  for (; frame < 30 * 120 && !across(); ++frame) hearOnly(*place, frame);
  ASSERT_TRUE(across()) << "the camera turns to look across the rows within two minutes";
  hearFrame(*place, frame, true);
  const testing::LinearPicture acrossRows = draw(*place);
  EXPECT_GT(lit(acrossRows), alongRows / 2) << "the cards are seen face on";
  if (const char* folder = std::getenv("LUM_TEST_PICTURES")) {
    testing::writeLinearPng(std::string(folder) + "/clones-across.png", kWidth, kHeight, acrossRows);
  }
}

TEST_F(ClonesTest, AThrownBallMakesTheCardsNearItBodiesAndKnocksThemFlying) {
  std::unique_ptr<ClonesEffect> place;
  {
    testing::ScopedEnvironment environment;
    environment.set("LUM_CLONES_BALL", "1");
    environment.set("LUM_CLONES_DEMO", "1");
    place = openPlace<ClonesEffect>();
  }
  ASSERT_TRUE(place && depth_);
  play(*place, 2, true);
  int frame = 3;
  for (; frame < 30 * 20 && place->knockedCount() == 0; ++frame) hearOnly(*place, frame);
  ASSERT_GT(place->knockedCount(), 0u) << "a ball lands in the field within 20 s of the demo";
  EXPECT_FALSE(place->cards().empty());
  EXPECT_LE(place->cards().size(), ClonesEffect::kMostCards);
  for (int more = 0; more < 6; ++more) hearOnly(*place, frame++);
  hearFrame(*place, frame, true);
  const testing::LinearPicture flying = draw(*place);
  EXPECT_GT(testing::greenSpread(flying), 0.05) << "the field, the ball and the cards in the air";
  if (const char* folder = std::getenv("LUM_TEST_PICTURES")) {
    testing::writeLinearPng(std::string(folder) + "/clones-knocked.png", kWidth, kHeight, flying);
  }
}

}  // namespace
}  // namespace lum
