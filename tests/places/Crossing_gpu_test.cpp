// The crossing drawn on the software graphics at 160×90: walkers sent out by the beat and the bands change the
// picture that silence leaves; the street kept once per size and worked out in full every frame look alike;
// a fixed divisor draws a smaller picture and a bad one is ignored; hearing and laying out the crowd allocate
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol5/CrossingEffect.h"
#include "testing/CountingNew.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr PixelSize kSize{160, 90};

class CrossingGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  CrossingGpuTest() : PlaceScreenTest(kSize) {}

  void SetUp() override {
    options_.validation = true;
    setenv("LUM_FIXED_SEEDS", "1", 1);
    PlaceScreenTest::SetUp();
  }

  void TearDown() override {
    places_.clear();
    unsetenv("LUM_FIXED_SEEDS");
    PlaceScreenTest::TearDown();
  }

  // A place made with one environment variable set for its creation (none when `name` is null).
  CrossingEffect& open(const char* name = nullptr, const char* value = nullptr, std::string* said = nullptr) {
    if (name) setenv(name, value, 1);
    std::string log;
    places_.push_back(openPlace<CrossingEffect>(log));
    if (name) unsetenv(name);
    if (said) *said = log;
    return *places_.back();
  }

  // A frame of sound (a beat on every 20th frame, an onset of the highest bands on every 20th after 10) or of
  // silence.
  void hear(CrossingEffect& place, int frame, bool music) {
    const bool onset = music && frame % 20 == 10;
    std::fill(wave_.begin(), wave_.end(), music ? 0.3f : 0.0f);
    std::fill(bands_.begin(), bands_.end(), 0.05f);
    if (onset) std::fill(bands_.begin() + 168, bands_.end(), 0.9f);
    Hearing hearing = screenHearing();
    hearing.wave = wave_;
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.trackerPulsed = music && frame % 20 == 0;
    hearing.onset = onset;
    hearing.dt = 1.0 / 60;
    place.hear(hearing);
  }

  testing::LinearPicture draw(CrossingEffect& place) {
    return drawAndRead(place, [&] { return place.picture(); });
  }

  std::vector<std::unique_ptr<CrossingEffect>> places_;
  std::array<float, 256> wave_{};
  std::array<float, 192> bands_{};
};

TEST_F(CrossingGpuTest, WalkersSentOutByTheMusicChangeThePictureThatSilenceLeaves) {
  CrossingEffect& music = open();
  CrossingEffect& silent = open();
  testing::LinearPicture played, quiet;
  for (int frame = 0; frame < 61; ++frame) {
    hear(music, frame, true);
    hear(silent, frame, false);
    if (frame % 30 == 0) {
      played = draw(music);
      quiet = draw(silent);
    }
  }
  EXPECT_GT(testing::lumaSpread(played), 0.05) << "street, paint, puddles and umbrellas";
  EXPECT_GT(testing::lumaSpread(quiet), 0.05);
  EXPECT_GT(testing::meanDifference(played, quiet), 0.001);
  EXPECT_EQ(statistic(music, "set out: red, the beat"), 4);
  EXPECT_EQ(statistic(music, "set out: rose"), 3) << "the highest group's onsets";
  EXPECT_EQ(statistic(silent, "set out: red, the beat"), 0);
  EXPECT_EQ(statistic(silent, "walkers"), 0) << "the crowd filled at the first frame has walked off";
  EXPECT_TRUE(music.streetKept());
}

TEST_F(CrossingGpuTest, TheStreetWorkedOutEveryFrameLooksLikeTheKeptOne) {
  std::string said;
  CrossingEffect& live = open("LUM_CROSSING_STREET_LIVE", "0", &said);
  EXPECT_NE(said.find("CrossingEffect 0.1: the old way: the street worked out in full every frame"),
            std::string::npos)
      << said;
  CrossingEffect& kept = open();
  testing::LinearPicture fromLive, fromKept;
  for (int frame = 0; frame < 25; ++frame) {
    hear(live, frame, true);
    hear(kept, frame, true);
  }
  fromLive = draw(live);
  fromKept = draw(kept);
  EXPECT_FALSE(live.streetKept()) << "no street pictures made";
  EXPECT_GT(testing::lumaSpread(fromLive), 0.05);
  EXPECT_LT(testing::meanDifference(fromLive, fromKept), 0.02);
}

TEST_F(CrossingGpuTest, AFixedDivisorDrawsASmallerPictureAndABadOneIsIgnored) {
  struct Case {
    const char* value;
    std::uint32_t divisor;
    bool said;
  };
  for (const Case c : {Case{"3", 3, true}, Case{"9", 1, false}, Case{"0", 1, false}, Case{"two", 1, false}}) {
    std::string said;
    CrossingEffect& place = open("LUM_CROSSING_DIVISOR", c.value, &said);
    EXPECT_EQ(place.divisor(), c.divisor) << c.value;
    EXPECT_EQ(said.find("drawn at 1/3 size each way (LUM_CROSSING_DIVISOR)") != std::string::npos, c.said) << said;
  }
  CrossingEffect& third = *places_.front();
  hear(third, 0, true);
  draw(third);
  ASSERT_NE(third.picture(), nullptr);
  EXPECT_EQ(third.picture()->description().width, kSize.width / 3);
  EXPECT_EQ(third.picture()->description().height, kSize.height / 3);
}

TEST_F(CrossingGpuTest, HearingAndWritingTheCrowdAllocateNothing) {
  CrossingEffect& place = open();
  hear(place, 0, true);
  CrossingTiles tiles;
  std::vector<std::uint32_t> words(CrossingTiles::kWords);
  auto block = std::make_unique<CrossingBlock>();
  testing::CountingNew counting;
  for (int frame = 1; frame < 120; ++frame) {
    hear(place, frame, true);
    *block = crossingBlock(16.0f / 9, 56, frame / 60.0);
    place.crowd().writeWalkers(*block);
    if (!tiles.laidFor(*block)) tiles.lay(*block);
    tiles.fill(*block, words);
  }
  EXPECT_EQ(counting.count(), 0u);
  EXPECT_GT(statistic(place, "set out: red, the beat"), 0);
}

}  // namespace
}  // namespace lum
