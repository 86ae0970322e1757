// The toll plaza drawn on the software graphics at 160×90: its road drawn smaller and composed, or in one pass,
// read back and compared; the cars its beats and band answers let go; a screen whose size changed after the
// road was drawn falls back to the one pass for that frame; the bridge's lamps and the river beyond its deck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol5/PlazaEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr PixelSize kSize{160, 90};

using Picture = std::vector<float>;

// What one frame hears: a beat of the tracker over sounding samples, an onset with the bands of one group risen,
// a kick.
struct Heard {
  bool beat = false;
  int risenGroup = -1;
  bool kick = false;
};

class PlazaGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  PlazaGpuTest() : PlaceScreenTest(kSize) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  void TearDown() override {
    places_.clear();
    PlaceScreenTest::TearDown();
  }

  // A place made with the road divisor the environment names (unset: the default).
  PlazaEffect& open(const char* divisor) {
    if (divisor) {
      setenv("LUM_PLAZA_ROAD_DIVISOR", divisor, 1);
    } else {
      unsetenv("LUM_PLAZA_ROAD_DIVISOR");
    }
    places_.push_back(std::make_unique<PlazaEffect>());
    EXPECT_TRUE(places_.back()->create(context_));
    unsetenv("LUM_PLAZA_ROAD_DIVISOR");
    return *places_.back();
  }

  void hear(PlazaEffect& place, const Heard& heard) {
    std::vector<float> wave(256, heard.beat ? 0.3f : 0.0f);
    std::vector<float> bands(192, 0.0f);
    if (heard.risenGroup >= 0) {
      for (int i = 24 * heard.risenGroup; i < 24 * (heard.risenGroup + 1); ++i) bands[std::size_t(i)] = 0.8f;
    }
    Hearing hearing;
    hearing.wave = wave;
    hearing.bands = bands.data();
    hearing.bandCount = bands.size();
    hearing.trackerPulsed = heard.beat;
    hearing.onset = heard.risenGroup >= 0;
    hearing.kick = heard.kick;
    hearing.rate = 2;
    hearing.beats = beats_;
    hearing.dt = 1.0 / 60;
    hearing.aspect = float(kSize.width) / float(kSize.height);
    beats_ += 2.0 / 60;
    place.hear(hearing);
  }

  // Encodes at `encoded` and draws the screen pass at the picture's own size; reads the picture back.
  Picture draw(PlazaEffect& place, PixelSize encoded = kSize) {
    testing::PlaceFrameOptions options;
    options.encoded = encoded;
    options.reads = [&](std::vector<const RenderTarget*>& reads) {
      for (const auto& picture : place.roadPictures()) {
        if (picture) reads.push_back(picture.get());
      }
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, kSize, options));
    for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  std::vector<std::unique_ptr<PlazaEffect>> places_;
  double beats_ = 0;
};

TEST_F(PlazaGpuTest, CarsLetGoByTheMusicChangeThePictureThatSilenceLeaves) {
  PlazaEffect& music = open(nullptr);
  PlazaEffect& silent = open(nullptr);
  Picture played, quiet;
  for (int frame = 0; frame < 90; ++frame) {
    hear(music, Heard{frame % 30 == 0, frame % 30 == 10 ? 5 : -1, false});
    hear(silent, Heard{});
    played = draw(music);
    quiet = draw(silent);
  }
  EXPECT_GT(testing::lumaSpread(played), 0.2) << "road, islands, booths and a queue of cars";
  EXPECT_GT(testing::lumaSpread(quiet), 0.2);
  EXPECT_GT(testing::meanDifference(played, quiet), 0.001);
  EXPECT_EQ(statistic(music, "let go: lane 1"), 3);
  EXPECT_EQ(statistic(music, "let go: lane 6"), 3);
  EXPECT_EQ(statistic(silent, "cars let go"), 0);
  EXPECT_EQ(statistic(music, "the road's picture drawn smaller by"), 4);
}

TEST_F(PlazaGpuTest, ABeatAndABandAnswerOnOneFrameOpenTwoLanesAndAKickJustAfterABeatNone) {
  PlazaEffect& place = open(nullptr);
  hear(place, Heard{});
  hear(place, Heard{true, 2, false});
  EXPECT_EQ(statistic(place, "let go: lane 1"), 1);
  EXPECT_EQ(statistic(place, "let go: lane 3"), 1) << "group 2 answers 2, the third lane";
  for (int i = 0; i < 30; ++i) hear(place, Heard{});
  hear(place, Heard{true, -1, false});
  hear(place, Heard{false, -1, true});
  EXPECT_EQ(statistic(place, "let go: lane 2"), 0) << "the bass right after the beat opens no lane";
  EXPECT_EQ(statistic(place, "new sounds heard"), 2);
}

TEST_F(PlazaGpuTest, AScreenResizedAfterTheRoadWasDrawnIsDrawnInOnePass) {
  PlazaEffect& twoPasses = open(nullptr);
  PlazaEffect& onePass = open("0");
  for (int frame = 0; frame < 3; ++frame) {
    hear(twoPasses, Heard{frame == 1, -1, false});
    hear(onePass, Heard{frame == 1, -1, false});
  }
  const Picture whole = draw(onePass);
  EXPECT_EQ(statistic(onePass, "the road's picture drawn smaller by"), 0);
  const Picture composed = draw(twoPasses);
  EXPECT_GT(testing::meanDifference(whole, composed), 1e-4) << "the smaller road is composed, not drawn whole";
  const Picture resized = draw(twoPasses, PixelSize{200, 90});
  EXPECT_LT(testing::meanDifference(whole, resized), 1e-6) << "the road drawn for another size is not used";
}

// Seen straight down the road runs up the picture with the river on both sides. Past each parapet, about 15.5 m
// from the middle of the deck, the lamp posts stand every 12 m, their lamps lit over the dark water; at 160x90
// the lamp over x = 6 m is seen near column 102 on the right (58 on the left), row 40. Whatever the road's
// divisor, they are drawn at the picture's own size: beyond the deck the composed picture is the one drawn whole.
TEST_F(PlazaGpuTest, SeenFromAboveTheBridgesLampsStandOverTheDarkRiver) {
  std::vector<Picture> drawn;
  for (const char* divisor : {static_cast<const char*>(nullptr), "0"}) {
    setenv("LUM_PLAZA_EYE", "90,0", 1);
    PlazaEffect& place = open(divisor);
    unsetenv("LUM_PLAZA_EYE");
    hear(place, Heard{});
    drawn.push_back(draw(place));
    const Picture& picture = drawn.back();
    const auto at = [&picture](int x, int y) {
      const std::size_t i = (std::size_t(y) * kSize.width + std::size_t(x)) * 4;
      return testing::LinearPixel{picture[i], picture[i + 1], picture[i + 2]};
    };
    for (const int column : {102, 58}) {
      float brightest = 0, itsBlue = 0;
      for (int y = 37; y <= 43; ++y) {
        for (int x = column - 3; x <= column + 3; ++x) {
          if (at(x, y).r > brightest) {
            brightest = at(x, y).r;
            itsBlue = at(x, y).b;
          }
        }
      }
      EXPECT_GT(brightest, 0.5f) << "the lamp near column " << column << ", divisor " << (divisor ? divisor : "4");
      EXPECT_GT(brightest, 1.5f * itsBlue) << "a warm lamp near column " << column;
    }
    double red = 0, blue = 0;
    for (int y = 0; y < int(kSize.height); ++y) {
      for (int x = 145; x < int(kSize.width); ++x) {
        red += at(x, y).r;
        blue += at(x, y).b;
      }
    }
    const double pixels = 15.0 * kSize.height;
    EXPECT_LT(red / pixels, 0.03) << "the river is dark";
    EXPECT_GT(blue, red) << "and blue beyond the deck";
  }
  double apart = 0;
  for (std::size_t y = 0; y < kSize.height; ++y) {
    for (std::size_t x = 0; x < 50; ++x) {
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t i = (y * kSize.width + x) * 4 + c;
        apart = std::max(apart, double(std::abs(drawn[0][i] - drawn[1][i])));
      }
    }
  }
  EXPECT_LT(apart, 1e-3) << "the river and lamps left of the deck are not drawn smaller";
}

}  // namespace
}  // namespace lum
