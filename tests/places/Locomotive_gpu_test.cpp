// The steam train drawn on the software graphics at 160×90 and read back: music against silence from the same
// fixed view, the haze drawn smaller and laid over the scene against the one pass, the one pass again when the
// screen's size changed after the haze was drawn, and what the environment variables choose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol5/LocomotiveEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr PixelSize kSize{160, 90};

using Picture = std::vector<float>;

class LocomotiveGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  LocomotiveGpuTest() : PlaceScreenTest(kSize) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  void TearDown() override {
    places_.clear();
    PlaceScreenTest::TearDown();
  }

  static void setOrClear(const char* name, const std::string& value) {
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
  }

  // A place opened with these environment variables; an empty text leaves the variable unset.
  LocomotiveEffect& open(const std::string& divisor = "", const std::string& view = "0",
                         const std::string& stands = "") {
    setOrClear("LUM_LOCO_HAZE_DIVISOR", divisor);
    setOrClear("LUM_LOCO_VIEW", view);
    setOrClear("LUM_LOCO_STANDS", stands);
    places_.push_back(std::make_unique<LocomotiveEffect>());
    EXPECT_TRUE(places_.back()->create(context_));
    for (const char* name : {"LUM_LOCO_HAZE_DIVISOR", "LUM_LOCO_VIEW", "LUM_LOCO_STANDS"}) unsetenv(name);
    return *places_.back();
  }

  // Frames of a 120-beat song, its bands and wave loud, or of silence.
  void hear(LocomotiveEffect& place, bool music, int frames) {
    std::vector<float> wave(2048, 0.0f);
    std::vector<float> bands(192, music ? 0.3f : 0.0f);
    double beats = 0;
    for (int frame = 0; frame < frames; ++frame) {
      for (std::size_t i = 0; music && i < wave.size(); ++i) {
        wave[i] = 0.5f * float(std::sin(2 * std::numbers::pi * (double(i) / 300 + frame * 0.1)));
      }
      Hearing hearing;
      hearing.wave = wave;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.beats = beats;
      hearing.dt = 1.0 / 60;
      hearing.aspect = float(kSize.width) / float(kSize.height);
      if (music) beats += 2.0 / 60;
      place.hear(hearing);
    }
  }

  // Encodes at `encoded` and draws the screen pass at the picture's own size; reads the picture back.
  Picture draw(LocomotiveEffect& place, PixelSize encoded = kSize) {
    testing::PlaceFrameOptions options;
    options.encoded = encoded;
    options.reads = [&](std::vector<const RenderTarget*>& reads) {
      for (const auto& picture : place.hazePictures()) {
        if (picture) reads.push_back(picture.get());
      }
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, kSize, options));
    return readHalves(*screen_);
  }

  std::vector<std::unique_ptr<LocomotiveEffect>> places_;
};

TEST_F(LocomotiveGpuTest, TheMusicsSmokeAndHemsChangeThePictureThatSilenceLeaves) {
  LocomotiveEffect& music = open();
  LocomotiveEffect& silent = open();
  hear(music, true, 60);
  hear(silent, false, 60);
  const Picture played = draw(music);
  const Picture quiet = draw(silent);
  EXPECT_EQ(statistic(music, "the haze drawn smaller by"), 4);
  EXPECT_GT(testing::lumaSpread(played), 0.3) << "the engine, its lamp and the dusk";
  EXPECT_GT(testing::lumaSpread(quiet), 0.3);
  EXPECT_GT(testing::meanDifference(played, quiet), 0.003) << "dark smoke and a waving plume against thin steam";
  EXPECT_GT(statistic(music, "the engine's work"), 0.9);
  EXPECT_GT(statistic(music, "the hems' spread"), 0.3);
  EXPECT_EQ(statistic(silent, "the hems' spread"), 0);
}

TEST_F(LocomotiveGpuTest, TheSmallerHazeIsUsedOnlyAtTheSizeItWasDrawnFor) {
  LocomotiveEffect& smaller = open();
  LocomotiveEffect& whole = open("0");
  EXPECT_EQ(whole.hazeDivisor(), 0);
  hear(smaller, true, 30);
  hear(whole, true, 30);
  const Picture onePass = draw(whole);
  EXPECT_EQ(statistic(whole, "the haze drawn smaller by"), 0);
  const Picture hazed = draw(smaller);
  EXPECT_GT(testing::meanDifference(onePass, hazed), 1e-4) << "the smoothed haze is laid over, not drawn in the scene's pass";
  EXPECT_LT(testing::meanDifference(onePass, hazed), 0.05) << "but it is the same smoke";
  const Picture resized = draw(smaller, PixelSize{200, 90});
  EXPECT_LT(testing::meanDifference(onePass, resized), 1e-6) << "a haze drawn for another size is not used";
  EXPECT_EQ(statistic(smaller, "the haze drawn smaller by"), 4);
}

TEST_F(LocomotiveGpuTest, WhatTheEnvironmentChooses) {
  struct Case {
    const char* text;
    std::int32_t divisor;
  };
  const Case divisors[] = {{"9", 4}, {"-1", 4}, {"2", 2}, {"0", 0}};
  for (const Case& c : divisors) EXPECT_EQ(open(c.text).hazeDivisor(), c.divisor) << c.text;
  // A view out of range stands at the nearer end of 0..3.
  struct Views {
    std::string asked, same;
  };
  for (const Views& v : {Views{"7", "3"}, Views{"-2", "0"}}) {
    SCOPED_TRACE(v.asked);
    LocomotiveEffect& asked = open("0", v.asked);
    LocomotiveEffect& same = open("0", v.same);
    hear(asked, false, 1);
    hear(same, false, 1);
    EXPECT_LT(testing::meanDifference(draw(asked), draw(same)), 1e-6);
  }
  LocomotiveEffect& stands = open("0", "1", "-7.5");
  EXPECT_NEAR(stands.run().wheelAngle, 7.5 - 2 * std::numbers::pi, 1e-9);
  const double metres = stands.run().metresGone;
  hear(stands, true, 10);
  EXPECT_EQ(stands.run().metresGone, metres) << "the train stands";
  EXPECT_EQ(stands.eye().lead, LocomotiveEye::kStartLead);
}

}  // namespace
}  // namespace lum
