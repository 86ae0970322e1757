// The Flight Deck on the software graphics at 320×240: the picture being built from the first frame (on the
// processor too, with the dials drawn over it, the soft picture standing until a smoothing of two rays a pixel),
// then the night deck whose needles move with the music, and the notice of a slow first minute when it is asked
// for; the moon keeps its disc through the smoothing of a small traced picture; the flood lamp lights the panel;
// every dial shows whole at every shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/FlightDeckEffect.h"
#include "render/PixelFormat.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class FlightDeckGpuTest : public testing::TracedJourneyTest<FlightDeckEffect> {
 protected:
  // The twelfths of the bands at `level` in turn.
  testing::LinearPicture frames(int count, float level) {
    std::vector<float> bands(192, 0.0f);
    for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = level * float(1 + i % 7) / 7.0f;
    return TracedJourneyTest::frames(count, bands);
  }
};

TEST_F(FlightDeckGpuTest, BuiltFromTheFirstFrameThenANightDeckWhoseNeedlesFollowTheMusic) {
  EXPECT_GT(testing::lumaSpread(frames(1, 0.0f)), 0.05) << "the picture being built, coarse: never a dark window";
  const testing::LinearPicture silent = frames(24, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.3) << "moonlit cloud, the panel and its luminous dials";
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  const testing::LinearPicture music = frames(30, 0.5f);
  EXPECT_GT(place_->gauges().airspeed, 0.3f);
  // The lower half holds the panel: the needles have moved there.
  double moved = 0;
  for (std::size_t i = music.size() / 2; i < music.size(); ++i) moved += std::abs(music[i] - silent[i]);
  EXPECT_GT(moved / double(music.size() / 2), 0.004) << "needles swing up from their rests";
  EXPECT_GT(place_->flight().clock, 0.0) << "the flight clock runs with the beat";
}

// On the processor, too, the deck's own screen pass is drawn over its picture from the first frame, while the film
// is only being built: the dials and needles the music moves are there from the first picture.
TEST_F(FlightDeckGpuTest, OnTheProcessorTheDialsAreDrawnOverTheFirstPicture) {
  context_.tier.processor = true;
  place_ = std::make_unique<FlightDeckEffect>();
  ASSERT_TRUE(place_->create(context_));
  const testing::LinearPicture first = framesAsShown(1);
  ASSERT_EQ(place_->bake().state(), 0) << "the first sweep is still under way";
  EXPECT_GT(testing::lumaSpread(first), 0.05) << "the coarse picture, not a dark screen";
  EXPECT_GT(apartFromDeveloped(first, 2.4f), 0.1f) << "the panel's dials drawn over the picture";
}

// On the processor a sweep takes several frames, and the first smoothing, of one ray a pixel, would show that ray's
// noise as blotches of light: the soft picture being built stands until a smoothing of two rays a pixel ends.
TEST_F(FlightDeckGpuTest, OnTheProcessorTheSoftPictureStandsUntilASmoothingOfTwoRays) {
  context_.tier.processor = true;
  place_ = std::make_unique<FlightDeckEffect>();
  ASSERT_TRUE(place_->create(context_));
  int frames = 0;
  for (; place_->bake().smoothings < 1 && frames < 120; ++frames) framesAsShown(1);
  ASSERT_EQ(place_->bake().smoothings, 1u);
  ASSERT_EQ(place_->bake().raysSmoothed, 1u) << "sweeps of several frames each";
  EXPECT_EQ(place_->bake().state(), 0) << "a smoothing of one ray a pixel is not shown";
  EXPECT_EQ(place_->bestOnScreen(), place_->bake().developed.get()) << "the soft picture being built";
  for (; place_->bake().smoothings < 2 && frames < 240; ++frames) framesAsShown(1);
  ASSERT_EQ(place_->bake().smoothings, 2u);
  EXPECT_EQ(place_->bake().state(), 2) << "a smoothing of two rays a pixel shows";
  EXPECT_EQ(place_->bestOnScreen(), place_->bake().smoothed.get());
}

// Traced at 160×120, the smoothing's widest rounds span a fifth of the picture: guided by the night's own light,
// they leave the moon a white disc in the upper third rather than spreading it into the sky around it.
TEST_F(FlightDeckGpuTest, TheMoonKeepsItsDiscThroughTheSmoothing) {
  const testing::LinearPicture night = frames(40, 0.0f);
  float moon = 0;
  for (std::size_t at = 0; at < night.size() / 3; at += 4) moon = std::max(moon, night[at] + night[at + 1] + night[at + 2]);
  EXPECT_GT(moon, 2.8f) << "the moon's white disc";
}

// The moon never falls on the panel's face: the flood lamp under the glareshield's lip lights it, so its paint reads
// several times brighter than the light that only bounces onto it.
TEST_F(FlightDeckGpuTest, TheFloodLampLightsThePanel) {
  const testing::LinearPicture night = frames(40, 0.0f);
  ASSERT_NE(place_->meetsPicture(), nullptr);
  const std::vector<float> meets = readFloats(*place_->meetsPicture());
  ASSERT_EQ(meets.size(), night.size());
  double light = 0;
  std::size_t panel = 0;
  for (std::size_t at = 0; at + 3 < meets.size(); at += 4) {
    if (meets[at] != 1.0f) continue;
    light += (night[at] + night[at + 1] + night[at + 2]) / 3.0;
    ++panel;
  }
  ASSERT_GT(panel, 0u);
  EXPECT_GT(light / double(panel), 0.002) << "the panel's paint under the flood lamp";
}

// Every part of the deck is met where it stands, the windscreen's thin frames beside the panel: the paint guide,
// the mean paint over each traced pixel, holds each part's own paint and kind whole over some pixels.
TEST_F(FlightDeckGpuTest, EveryPartOfTheDeckIsMetInThePaintGuide) {
  frames(40, 0.0f);
  const RenderTarget* paint = place_->bake().guides().second;
  ASSERT_NE(paint, nullptr);
  const std::vector<float> guide =
      paint->description().format == PixelFormat::RGBA32Float ? readFloats(*paint) : readHalves(*paint);
  struct Part {
    const char* name;
    std::array<float, 3> paint;
    float kind;
  };
  const Part parts[] = {
      {"the panel", {0.045f, 0.052f, 0.048f}, 1},
      {"the glareshield", {0.03f, 0.03f, 0.03f}, 3},
      {"the pedestal", {0.035f, 0.035f, 0.035f}, 4},
      {"the windscreen's frames", {0.06f, 0.06f, 0.06f}, 4},
  };
  for (const Part& part : parts) {
    std::size_t whole = 0;
    for (std::size_t at = 0; at + 3 < guide.size(); at += 4) {
      bool same = std::abs(guide[at + 3] - part.kind / 4.0f) < 0.003f;
      for (int c = 0; c < 3; ++c) same = same && std::abs(guide[at + c] - part.paint[c]) < 0.002f;
      if (same) ++whole;
    }
    EXPECT_GE(whole, 4u) << part.name;
  }
}

// How far each dial's face reaches from its middle in the picture of what each pixel meets: up, down, left and
// right, in the face's radii (0 where it does not show at all).
std::vector<std::array<float, 4>> dialReaches(const std::vector<float>& meets) {
  std::vector<std::array<float, 4>> reaches(19, std::array<float, 4>{});
  for (std::size_t at = 0; at + 3 < meets.size(); at += 4) {
    if (meets[at] != 2.0f) continue;
    const auto dial = std::size_t(std::lround(meets[at + 1]));
    if (dial >= reaches.size()) continue;
    const float across = meets[at + 2], up = meets[at + 3];
    std::array<float, 4>& reach = reaches[dial];
    reach = {std::max(reach[0], up), std::max(reach[1], -up), std::max(reach[2], -across), std::max(reach[3], across)};
  }
  return reaches;
}

// The glareshield's lip overhangs the panel and the pedestal stands before its foot: every dial, the top row of
// the engine stack too, shows whole between them in a wide window, a 16:9 one and a 4:3 one.
TEST_F(FlightDeckGpuTest, EveryDialShowsWholeBelowTheGlareshieldAtEveryShape) {
  for (const PixelSize size : {PixelSize{320, 180}, PixelSize{420, 180}, PixelSize{320, 240}}) {
    TracedJourneyTest::frames(1, 0.0f, size);
    ASSERT_NE(place_->meetsPicture(), nullptr);
    const std::vector<std::array<float, 4>> reaches = dialReaches(readFloats(*place_->meetsPicture()));
    for (std::size_t dial = 0; dial < reaches.size(); ++dial) {
      for (std::size_t side = 0; side < 4; ++side) {
        EXPECT_GT(reaches[dial][side], 0.8f) << "dial " << dial << " cut on side " << side
                                             << " (up, down, left, right) at " << size.width << "x" << size.height;
      }
    }
  }
}

}  // namespace
}  // namespace lum
