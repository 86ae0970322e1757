// The 1906 arrival drawn on the software graphics at 160×90: rows that hear their bands raise arms and lift
// hats, which changes the picture silence leaves; the carried pair draws what the graphics' triangle numbers
// draw; frames heard but never drawn give their buffers back, so drawing goes on after them. At 320×180 a
// lifted hat leaves hair on the crown, not a bare scalp.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol5/ArrivalEffect.h"
#include "render/ComputeFixture.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr PixelSize kSize{160, 90};

class ArrivalGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  explicit ArrivalGpuTest(PixelSize size = kSize) : PlaceScreenTest(size) {}

  void TearDown() override {
    places_.clear();
    PlaceScreenTest::TearDown();
  }

  ArrivalEffect& open(const char* name = nullptr, const char* value = nullptr) {
    if (name) setenv(name, value, 1);
    setenv("LUM_ARRIVAL_DIVISOR", "1", 1);
    // At this small size more than a quarter of the pixels lie on edges; a list of every pixel keeps which of
    // them are walked from depending on the order the graphics lists them in.
    setenv("LUM_ARRIVAL_SKIP", "8", 1);
    std::string said;
    places_.push_back(openPlace<ArrivalEffect>(said));
    unsetenv("LUM_ARRIVAL_DIVISOR");
    unsetenv("LUM_ARRIVAL_SKIP");
    if (name) unsetenv(name);
    return *places_.back();
  }

  void hear(ArrivalEffect& place, int frame, bool music) {
    bands_.fill(music ? 0.5f : 0.0f);
    Hearing hearing = screenHearing();
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.dt = 1.0 / 30;
    hearing.beats = frame / 15.0;
    place.hear(hearing);
  }

  // What the live place does for a frame heard and dropped.
  static void giveBack(ArrivalEffect& place) {
    for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
  }

  testing::LinearPicture draw(ArrivalEffect& place) {
    return drawAndRead(place, [&] { return place.framePicture(); });
  }

  std::vector<std::unique_ptr<ArrivalEffect>> places_;
  std::array<float, 192> bands_{};
};

TEST_F(ArrivalGpuTest, ArmsRaisedToTheMusicChangeThePictureThatSilenceLeaves) {
  ArrivalEffect& music = open();
  ArrivalEffect& silent = open();
  testing::LinearPicture played, quiet;
  for (int frame = 0; frame < 12; ++frame) {
    hear(music, frame, true);
    hear(silent, frame, false);
    if (frame % 11 == 0) {
      played = draw(music);
      quiet = draw(silent);
    } else {
      giveBack(music);
      giveBack(silent);
    }
  }
  EXPECT_GT(testing::lumaSpread(played), 0.05) << "hats, coats and the harbour";
  EXPECT_GT(testing::meanDifference(played, quiet), 0.002);
  EXPECT_GT(statistic(music, "arms up"), 40);
  EXPECT_EQ(statistic(silent, "arms up"), 0);
  EXPECT_EQ(statistic(music, "frames traced"), 2);
  EXPECT_EQ(statistic(music, "triangles in the shapes"), 10940);
}

TEST_F(ArrivalGpuTest, TheCarriedPairDrawsWhatTheGraphicsTriangleNumbersDraw) {
  ArrivalEffect& named = open();
  ArrivalEffect& carried = open("LUM_NO_PRIMITIVE_ID", "1");
  EXPECT_FALSE(named.carried());
  EXPECT_TRUE(carried.carried());
  hear(named, 3, true);
  hear(carried, 3, true);
  const testing::LinearPicture a = draw(named), b = draw(carried);
  EXPECT_LT(testing::meanDifference(a, b), 0.005);
}

TEST_F(ArrivalGpuTest, FramesHeardButNotDrawnGiveTheirBuffersBack) {
  ArrivalEffect& place = open();
  for (int frame = 0; frame < 8; ++frame) {
    hear(place, frame, true);
    giveBack(place);
  }
  hear(place, 8, true);
  ASSERT_EQ(place.frameWatchers().size(), 1u) << "the frame's scene was taken";
  draw(place);
  EXPECT_EQ(statistic(place, "frames traced"), 1);
}

constexpr PixelSize kHeadSize{320, 180};

// People near the front, large enough at 320×180 to look at their heads.
class ArrivalHeadsGpuTest : public ArrivalGpuTest {
 protected:
  ArrivalHeadsGpuTest() : ArrivalGpuTest(kHeadSize) {}

  // A point of a person's head (in the head's own frame, before the person's height scales it) as the eye sees
  // it, from -1 to 1 across the picture: the eye stands at 1.74 m looking along +z, tilted down by 0.055.
  static std::array<float, 2> headClip(const ArrivalFigure& f, float up, float back, float side = 0) {
    const float s = f.height / 1.7f, c0 = std::cos(f.turn), s0 = std::sin(f.turn);
    const float wx = f.x + s * (side * c0 - back * s0), wy = (1.585f + up) * s, wz = f.z - s * (side * s0 + back * c0);
    const float ry = wy - 1.74f, c = std::cos(0.055f), n = std::sin(0.055f);
    const float ey = ry * c + wz * n, ez = wz * c - ry * n;
    const float aspect = float(kHeadSize.width) / float(kHeadSize.height);
    return {wx / (aspect * 0.42f * ez), ey / (0.42f * ez)};
  }

  static testing::LinearPixel headPixel(const testing::LinearPicture& picture, const ArrivalFigure& f, float up,
                                        float back, float side = 0) {
    const std::array<float, 2> at = headClip(f, up, back, side);
    return testing::pixelAtClip(picture, kHeadSize.width, kHeadSize.height, at[0], at[1]);
  }

  static bool inView(const ArrivalFigure& f) { return std::fabs(headClip(f, 0, 0)[0]) < 0.92f; }

  static float luma(const testing::LinearPixel& p) { return 0.2126f * p.r + 0.7152f * p.g + 0.0722f * p.b; }
};

TEST_F(ArrivalHeadsGpuTest, AHatLiftedOffShowsHairOnTheCrown) {
  ArrivalEffect& place = open("LUM_ARRIVAL_RAISED", "1");
  hear(place, 0, false);
  const testing::LinearPicture picture = draw(place);
  int looked = 0;
  for (int i = 0; i < place.crowd().count; ++i) {
    const ArrivalFigure& f = place.crowd().figures[i];
    if (f.row > 0 || f.hatKind > 2 || !inView(f)) continue;
    ++looked;
    // The crown, a little behind the top, lit from above: bare skin there is bright, hair far darker.
    const testing::LinearPixel crown = headPixel(picture, f, 0.085f, 0.035f);
    EXPECT_LT(luma(crown), 0.3f) << "person " << i;
  }
  EXPECT_GT(looked, 0) << "the front row has hats";
}

}  // namespace
}  // namespace lum
