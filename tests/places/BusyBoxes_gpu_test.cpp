// The busy boxes drawn on the software graphics into a small screen picture, read back and compared: each toy
// paints a picture that is not near-uniform and that music changes, the ring stacker's largest ring shows
// its red paint where it stands on the peg, the peg's knob and the carousel's canopy stand inside the top edge,
// the rattles hang the user's picture, fading to the next one, in their quilted frame, the fire engines turn the
// chosen picture into the frame on their wall and throw their hose's water behind the pumper, and the talking
// animals' duck opens its bill on each hit of its band.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "TwoPictures.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/common/BusyBoxFrame.h"
#include "places/vol7/CarouselEffect.h"
#include "places/vol7/FirePartFrame.h"
#include "places/vol7/FireEnginesEffect.h"
#include "places/vol7/LittleTrainEffect.h"
#include "places/vol7/MarbleWallEffect.h"
#include "places/vol7/RattlesEffect.h"
#include "places/vol7/RingStackerEffect.h"
#include "places/vol7/ShapeSorterEffect.h"
#include "places/vol7/TalkingAnimalsEffect.h"
#include "places/vol7/XylophoneEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Picture = std::vector<float>;

using Pixel = testing::LinearPixel;

// The pixel where a point of the scene shows.
Pixel pixelAt(const Picture& picture, float x, float y) {
  const BusyView view = busyView(float(kWidth) / float(kHeight), kHeight);
  return testing::pixelAtClip(picture, kWidth, kHeight, x / view.width, y / view.height);
}

double spread(const Picture& picture) {
  float low = 1e9f, high = -1e9f;
  for (std::size_t i = 0; i < picture.size(); i += 4) {
    low = std::min(low, picture[i]);
    high = std::max(high, picture[i]);
  }
  return high - low;
}

class BusyBoxesGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  BusyBoxesGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  template <class Toy>
  std::unique_ptr<Toy> opened() {
    return openPlace<Toy>();
  }

  // `seconds` of 120 beats a minute heard at sixty frames a second, loud or silent, from frame `first` on, in
  // `section`.
  static void listen(EffectModule& effect, double seconds, bool music, int first = 1, std::int32_t section = 0) {
    std::vector<float> wave(256);
    std::vector<float> bands(192, music ? 0.4f : 0.0f);
    for (int frame = first; frame < first + static_cast<int>(seconds * 60); ++frame) {
      for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = music ? 0.3f * std::sin(0.2f * float(i + frame)) : 0.0f;
      Hearing hearing;
      hearing.wave = wave;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.dt = 1.0 / 60;
      hearing.beats = frame / 30.0;
      hearing.rate = 2;
      hearing.kick = hearing.onset = music && frame % 30 == 0;
      hearing.width = kWidth;
      hearing.height = kHeight;
      hearing.aspect = float(kWidth) / float(kHeight);
      hearing.melodyVoiced = music;
      hearing.melodyNote = 60.0f + 3.0f * float(frame / 15 % 4);
      hearing.section = section;
      effect.hear(hearing);
    }
  }

  Picture draw(EffectModule& effect) {
    return drawAndRead(effect, [] { return nullptr; });
  }

};

TEST_F(BusyBoxesGpuTest, TheLargestRingShowsItsRedWhereItStandsOnThePeg) {
  const std::unique_ptr<RingStackerEffect> effect = opened<RingStackerEffect>();
  listen(*effect, 0.1, false);
  const Picture picture = draw(*effect);
  EXPECT_GT(spread(picture), 0.2) << "not a near-uniform picture";
  const RingStackerPiece& largest = effect->state()->pieces()[0];
  ASSERT_TRUE(largest.onPeg);
  for (const float side : {-0.35f, 0.35f}) {
    const Pixel red = pixelAt(picture, side, largest.y - 0.03f);
    EXPECT_GT(red.r, 3 * red.g) << side;
    EXPECT_GT(red.r, 3 * red.b) << side;
  }
  const Pixel wall = pixelAt(picture, 1.2f, 0.8f);
  EXPECT_GT(wall.r + wall.g + wall.b, 1.2f) << "a light papered wall";
}

// Wood: the peg's honey colour, redder than green and far greener than blue (the papered wall is nearly grey).
bool woodAt(const Picture& picture, float x, float y) {
  const Pixel p = pixelAt(picture, x, y);
  return p.r > 0.3f && p.r > 1.2f * p.g && p.g > 1.4f * p.b;
}

TEST_F(BusyBoxesGpuTest, ThePegStandsInsideTheTopEdgeWhileTheStackStretches) {
  const std::unique_ptr<RingStackerEffect> effect = opened<RingStackerEffect>();
  // Music sways the stack: wait for a frame where it stands stretched to nearly its most.
  std::array<float, RingStackerState::kBlockFloats> block{};
  int frame = 1;
  for (; frame < 1200; ++frame) {
    listen(*effect, 1.0 / 60, true, frame);
    effect->state()->fillBlock(block);
    if (block[5] > 0.045f) break;
  }
  ASSERT_LT(frame, 1200) << "the music never stretched the stack";
  const Picture picture = draw(*effect);
  const float top = busyView(float(kWidth) / float(kHeight), kHeight).height;
  const float pixel = 2 * top / float(kHeight);
  EXPECT_TRUE(woodAt(picture, 0.0f, 0.92f)) << "the knob at the peg's top";
  EXPECT_FALSE(woodAt(picture, 0.0f, top - 0.5f * pixel)) << "the top row shows the wall above the knob";
  EXPECT_FALSE(woodAt(picture, 0.0f, top - 2.5f * pixel));
}

TEST_F(BusyBoxesGpuTest, TheCarouselsCanopyAndKnobStandInsideTheTopEdge) {
  const std::unique_ptr<CarouselEffect> effect = opened<CarouselEffect>();
  listen(*effect, 2, true);
  const Picture picture = draw(*effect);
  // Down the middle column from the top: the wall, then the gold knob, then the canopy's stripes.
  int firstGold = -1;
  for (std::uint32_t row = 0; row < kHeight / 2 && firstGold < 0; ++row) {
    const std::size_t i = (std::size_t(row) * kWidth + kWidth / 2) * 4;
    const Pixel p{picture[i], picture[i + 1], picture[i + 2]};
    if (p.r > 0.4f && p.g > 0.3f && p.b < 0.25f * p.r) firstGold = int(row);
  }
  ASSERT_GE(firstGold, 0) << "the knob on the canopy's top";
  EXPECT_GE(firstGold, 3) << "the knob is whole, a few rows below the top edge";
}

TEST_F(BusyBoxesGpuTest, EachToyPaintsAPictureThatMusicChanges) {
  struct Case {
    const char* slug;
    std::unique_ptr<EffectModule> (*make)();
  };
  const Case cases[] = {{"ringstacker", makeRingStacker},
                        {"carousel", makeCarousel},
                        {"xylophone", makeXylophone},
                        {"littletrain", makeLittleTrain},
                        {"shapesorter", makeShapeSorter},
                        {"talkinganimals", makeTalkingAnimals},
                        {"rattles", makeRattles},
                        {"marblewall", makeMarbleWall},
                        {"fireengines", makeFireEngines}};
  for (const Case& c : cases) {
    const std::unique_ptr<EffectModule> loud = c.make();
    const std::unique_ptr<EffectModule> quiet = c.make();
    EffectContext context;
    context.device = device_;
    context.size = {kWidth, kHeight};
    ASSERT_TRUE(loud->create(context)) << c.slug;
    ASSERT_TRUE(quiet->create(context)) << c.slug;
    listen(*loud, 3, true);
    listen(*quiet, 3, false);
    const Picture withMusic = draw(*loud);
    const Picture inSilence = draw(*quiet);
    EXPECT_GT(spread(inSilence), 0.2) << c.slug << ": not a near-uniform picture";
    EXPECT_GT(testing::meanDifference(withMusic, inSilence), 0.005) << c.slug;
  }
}

// The duck talks to the top band: a hit there opens its bill so that the inside of its mouth shows between the two
// halves, and by the next hit it has shut again. The band sounds in short hits, as hats and cymbals do, over a
// steady rest of the music; no beat is heard, so no beat snaps the jaws.
TEST_F(BusyBoxesGpuTest, TheDuckOpensItsBillOnEachHitOfItsBand) {
  const std::unique_ptr<TalkingAnimalsEffect> effect = opened<TalkingAnimalsEffect>();
  std::vector<float> wave(256, 0.0f), bands(192, 0.05f);
  const auto hearFrame = [&](int frame) {
    // The duck's band, 4.5 to 16 kHz, is bands 153 to 191.
    std::fill(bands.begin() + 153, bands.end(), frame % 20 == 0 ? 0.05f : 0.002f);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 0.3f * std::sin(0.2f * float(i + frame));
    Hearing hearing;
    hearing.wave = wave;
    hearing.bands = bands.data();
    hearing.bandCount = bands.size();
    hearing.dt = 1.0 / 60;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = float(kWidth) / float(kHeight);
    effect->hear(hearing);
  };
  // The dark red inside of a mouth, in the duck's head round its bill.
  const auto mouthPixels = [&](const Picture& picture) {
    const auto& block = effect->block();
    const float aspect = float(kWidth) / float(kHeight), x = block[100], y = block[101], s = block[102];
    int count = 0;
    for (float qy = -1.2f; qy <= 0.0f; qy += 0.02f) {
      for (float qx = -0.6f; qx <= 0.6f; qx += 0.02f) {
        const auto column = std::uint32_t(std::clamp((x + s * qx) / aspect + 0.5f, 0.0f, 0.999f) * kWidth);
        const auto row = std::uint32_t(std::clamp(1.0f - (y + s * qy), 0.0f, 0.999f) * kHeight);
        const std::size_t i = (std::size_t(row) * kWidth + column) * 4;
        count += picture[i] > 0.3f && picture[i] < 0.6f && picture[i + 1] < 0.15f && picture[i + 2] < 0.12f;
      }
    }
    return count;
  };
  int frame = 1;
  for (; frame <= 120; ++frame) hearFrame(frame);
  for (; frame % 20 != 3; ++frame) hearFrame(frame);
  const int open = mouthPixels(draw(*effect));
  for (; frame % 20 != 19; ++frame) hearFrame(frame);
  const int shut = mouthPixels(draw(*effect));
  EXPECT_GT(open, 100) << "the inside of the mouth shows after a hit";
  EXPECT_GT(open, 4 * shut) << "and the bill has shut again before the next";
}

TEST_F(BusyBoxesGpuTest, TheRattlesHangTheChosenPictureAndFadeToTheNext) {
  testing::TwoPictures pictures;
  pictures.current = testing::TwoPictures::plain(*device_, 230, 20, 20);
  pictures.incoming = testing::TwoPictures::plain(*device_, 20, 20, 230);
  auto effect = std::make_unique<RattlesEffect>();
  EffectContext context;
  context.device = device_;
  context.photos = &pictures;
  ASSERT_TRUE(effect->create(context));
  listen(*effect, 0.1, false);
  EXPECT_NEAR(pictures.advanced, 0.1 / 3, 1e-9) << "the slideshow goes at a third of the time";
  // The current picture, then the incoming one, fills its frame whole: no rattle of the back row stands over it.
  struct Case {
    float fade;
    bool red;
  };
  int middleColumn = 0, middleRow = 0;
  for (const Case c : {Case{0.0f, true}, Case{1.0f, false}}) {
    pictures.fade = c.fade;
    const Picture picture = draw(*effect);
    const auto shows = [&](std::uint32_t column, std::uint32_t row) {
      const std::size_t i = (std::size_t(row) * kWidth + column) * 4;
      const float shown = c.red ? picture[i] : picture[i + 2];
      const float other = c.red ? picture[i + 2] : picture[i];
      // The plain pictures are pure: their other two channels nearly nothing, as no paint of the quilt's is.
      return shown > 0.5f && other < 0.02f && picture[i + 1] < 0.02f;
    };
    std::uint32_t left = kWidth, right = 0, top = kHeight, bottom = 0;
    for (std::uint32_t row = 0; row < kHeight; ++row) {
      for (std::uint32_t column = 0; column < kWidth; ++column) {
        if (!shows(column, row)) continue;
        left = std::min(left, column), right = std::max(right, column);
        top = std::min(top, row), bottom = std::max(bottom, row);
      }
    }
    ASSERT_LE(left, right) << c.fade << ": the picture shows";
    EXPECT_GE(right - left, 40u) << c.fade;
    EXPECT_GE(bottom - top, 25u) << c.fade;
    int inside = 0, hidden = 0;
    for (std::uint32_t row = top + 2; row + 2 <= bottom; ++row) {
      for (std::uint32_t column = left + 2; column + 2 <= right; ++column) {
        ++inside;
        hidden += shows(column, row) ? 0 : 1;
      }
    }
    EXPECT_LT(hidden, inside / 50) << c.fade << ": something stands over the picture";
    middleColumn = int(left + right) / 2, middleRow = int(top + bottom) / 2;
  }
  const std::unique_ptr<EffectModule> none = opened<RattlesEffect>();
  const Picture blank = draw(*none);
  const std::size_t i = (std::size_t(middleRow) * kWidth + std::size_t(middleColumn)) * 4;
  EXPECT_LT(blank[i], 3 * blank[i + 2]) << "no chosen picture: the appliqué, not a stale picture";
}

TEST_F(BusyBoxesGpuTest, TheFireEnginesHangTheChosenPictureOnTheirWall) {
  testing::TwoPictures pictures;
  pictures.current = testing::TwoPictures::plain(*device_, 230, 20, 20);
  auto effect = std::make_unique<FireEnginesEffect>();
  EffectContext context;
  context.device = device_;
  context.photos = &pictures;
  ASSERT_TRUE(effect->create(context));
  listen(*effect, 6.5, true);  // the picture turns in over some six seconds
  ASSERT_EQ(effect->block()[2], 1.0f) << "a picture hangs";
  const Pixel centre = pixelAt(draw(*effect), -0.5f, 0.5f);
  // The sRGB red 230 shows as its light, 0.79; a friend's face would not match it.
  EXPECT_NEAR(centre.r, 0.79f, 0.05f);
  EXPECT_LT(centre.g, 0.03f);
  EXPECT_LT(centre.b, 0.03f);
}

// A hose drop that flies where the pumper's body stands on the screen (its tank behind the nozzle, or its cab
// below the window) is hidden by it: the pixel under it keeps the truck's yellow, where a drop over it would
// show pale blue.
TEST_F(BusyBoxesGpuTest, TheHoseWaterFliesBehindThePumper) {
  const std::unique_ptr<FireEnginesEffect> effect = opened<FireEnginesEffect>();
  const FireEnginesRig& rig = effect->rig();
  // A point of the picture in the pumper's own units: its frame's mapping undone.
  const auto local = [&rig](double x, double y) {
    const double s = rig.pumperSquash.value / 0.9;
    const double c = std::cos(rig.pumperTilt.value), n = std::sin(rig.pumperTilt.value);
    const double a = (rig.pumperX - x) / (0.9 * (1 - 1.2 * s)), b = ((y + 0.4) / 0.9 - 0.1) / (1 + 3.1 * s);
    return FirePoint{a * c + b * n, 0.1 - a * n + b * c};
  };
  const auto onBody = [&](const FireDrop& drop) {
    const FirePoint q = local(drop.x, drop.y);
    const bool tank = q.x > -0.28 && q.x < -0.06 && q.y > 0.12 && q.y < 0.28;
    const bool cab = q.x > 0.22 && q.x < 0.4 && q.y > 0.14 && q.y < 0.22;
    return drop.live && (tank || cab);
  };
  const FireDrop* drop = nullptr;
  // Music in bursts, so that the low band keeps rising over its recent peak and the hose sprays, and a new
  // section every four seconds, so that the pumper drives between its stops.
  for (int frame = 1; frame < 60 * 40 && !drop; ++frame) {
    listen(*effect, 1.0 / 60, frame / 40 % 2 == 0, frame, frame / 240);
    for (const FireDrop& d : rig.drops) {
      if (onBody(d)) drop = &d;
    }
  }
  ASSERT_NE(drop, nullptr) << "the stream crosses the pumper within forty seconds";
  const Pixel under = pixelAt(draw(*effect), float(drop->x), float(drop->y));
  EXPECT_GT(under.r, 3 * under.b) << "the truck's yellow, not the drop's blue";
}

}  // namespace
}  // namespace lum
