// The slow-start notice's words, placement and the journeys' rule for showing it; and that a notice without a
// text service refuses and then draws nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "places/traced/SlowStartNotice.h"

namespace lum::testing {
namespace {

// The seconds left are 60 minus the build time, rounded up and kept between 1 and 60. For example,
// 59.2 leaves 0.8, shown as 1, and 18 leaves 42. A negative or NaN time gives 60, and anything
// past 59 gives 1, which uses the singular "second".
TEST(SlowStartNoticeTest, WordsCountTheWholeSecondsLeft) {
  struct Case {
    double built;
    std::int32_t seconds;
    std::string words;
  } cases[] = {{59.2, 1, "Still building this picture: full speed in 1 second"},
               {59.9, 1, "Still building this picture: full speed in 1 second"},
               {0, 60, "Still building this picture: full speed in 60 seconds"},
               {18, 42, "Still building this picture: full speed in 42 seconds"},
               {-5, 60, "Still building this picture: full speed in 60 seconds"},
               {200, 1, "Still building this picture: full speed in 1 second"},
               {std::numeric_limits<double>::quiet_NaN(), 60,
                "Still building this picture: full speed in 60 seconds"}};
  for (const Case& c : cases) {
    EXPECT_EQ(SlowStartWatch::secondsLeft(c.built), c.seconds) << c.built;
    EXPECT_EQ(SlowStartNotice::text(SlowStartWatch::secondsLeft(c.built)), c.words) << c.built;
  }
}

TEST(SlowStartNoticeTest, TheLabelSitsLowInTheMiddleAtItsOwnShape) {
  struct Case {
    std::uint32_t width, height;
    float aspect, halfWidth, sentAspect;
  } cases[] = {{400, 100, 16.0f / 9, 0.11f, 16.0f / 9}, {400, 0, 1.0f, 11.0f, 1.0f}, {100, 100, 0.0f, 0.0275f, 0.001f},
               {100, 100, -3.0f, 0.0275f, 0.001f}};
  for (const Case& c : cases) {
    const SlowStartNotice::Placement block = SlowStartNotice::placement(c.width, c.height, c.aspect);
    EXPECT_EQ(block.centreX, 0.0f);
    EXPECT_EQ(block.centreY, -0.86f);
    EXPECT_FLOAT_EQ(block.halfWidth, c.halfWidth) << c.width << "x" << c.height;
    EXPECT_EQ(block.halfHeight, 0.0275f);
    EXPECT_EQ(block.aspect, c.sentAspect) << c.aspect;
  }
  // The size is pinned to 32 bytes so the placement's byte layout stays fixed.
  static_assert(sizeof(SlowStartNotice::Placement) == 32);
}

TEST(SlowStartNoticeTest, SlowFramesSwitchTheNoticeOnAndQuickOnesOff) {
  SlowStartWatch watch;
  // Ten seconds of 16 ms frames keep the slowness near 0 and the notice off.
  for (int frame = 0; frame < 600; ++frame) watch.update(5, 0.016);
  EXPECT_LT(watch.slowness, 0.01);
  EXPECT_FALSE(watch.slowStart);
  double seconds = 0;
  while (!watch.slowStart && seconds < 5) {
    watch.update(10, 0.025);
    seconds += 0.025;
  }
  // Frames of 25 ms raise the slowness until it crosses the upper mark, after about 0.46 s.
  EXPECT_NEAR(seconds, 0.5 * std::log(2.5), 0.03) << "on after about half a second of 25 ms frames";
  EXPECT_TRUE(watch.wanted(false, 10, false));
  // Twenty quick frames are not enough to pass the lower mark, so the notice stays on. Two hundred
  // more turn it off.
  for (int frame = 0; frame < 20; ++frame) watch.update(10, 0.016);
  EXPECT_TRUE(watch.slowStart) << "held between the two marks";
  for (int frame = 0; frame < 200; ++frame) watch.update(10, 0.016);
  EXPECT_FALSE(watch.slowStart);
  const double before = watch.slowness;
  // Steps of 0, negative, 1.5 s and infinite length leave the slowness as it was.
  for (double step : {0.0, -1.0, 1.5, std::numeric_limits<double>::infinity()}) watch.update(10, step);
  EXPECT_EQ(watch.slowness, before) << "paused or broken steps change nothing";
  watch.slowness = 0.9;
  watch.slowStart = true;
  // From a build time of 60 s the watch resets, whatever its slowness.
  watch.update(60, 0.05);
  EXPECT_EQ(watch.slowness, 0);
  EXPECT_FALSE(watch.slowStart) << "after the first minute the notice is done";
}

TEST(SlowStartNoticeTest, AskedForItShowsWhileTheFirstMinuteLastsOrThePictureDoesNotRest) {
  const SlowStartWatch quiet;
  struct Case {
    bool always;
    double built;
    bool rests, wanted;
  } cases[] = {{true, 10, false, true},  {true, 59.9, true, true},  {true, 80, false, true},
               {true, 130, true, false}, {false, 10, false, false}};
  for (const Case& c : cases) EXPECT_EQ(quiet.wanted(c.always, c.built, c.rests), c.wanted) << c.built;
}

TEST(SlowStartNoticeTest, WithoutATextServiceItRefusesAndShowsNothing) {
  SlowStartNotice notice;
  // With no device and no text service, create() fails and the notice keeps its unset count of -1.
  EXPECT_FALSE(notice.create(nullptr, nullptr, PixelFormat::RGBA16Float, "TestPlace 1.0"));
  EXPECT_EQ(notice.secondsShown(), -1);
}

}  // namespace
}  // namespace lum::testing
