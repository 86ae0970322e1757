/*
 * Tests choosePace, which turns a monitor's refresh rate into a FramePace of mode, refreshes per
 * picture and the rate it kept. It also tests the text and interval helpers built on that record,
 * and heldThresholds. In the cases, mode 0 covers rates near a whole multiple of sixty, which show
 * a new picture every so many refreshes. Mode 2 covers rates below sixty, which show one every
 * refresh. Mode 1 covers every other rate and every unusable one, and paces by the program's own
 * clock. The intervals that come out feed heldThresholds, which sets how long a gap must be before
 * a picture counts as held.
 */
#include "app/FramePace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lum::win {
namespace {

// One text serves every rate that cannot be used: zero, negative, infinite or NaN.
constexpr const char* kUnknown = "the monitor's rate is not known: sixty pictures a second by our own clock";

// The edges come from the table: 59.5 Hz still counts as one refresh per picture while 59.4 drops
// to mode 2. 484 Hz counts as eight refreshes while 485 falls to mode 1. 121 Hz counts as two
// refreshes.
TEST(ChoosePace, FollowsTheMonitorsRate) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double hz;
    int mode;
    unsigned refreshes;
    double keptHz;
    const char* text;
  } cases[] = {
      {60, 0, 1, 60, "60.00 Hz: a new picture every 1 refresh, sixty a second"},
      {59.94, 0, 1, 59.94, "59.94 Hz: a new picture every 1 refresh, sixty a second"},
      {119.88, 0, 2, 119.88, "119.88 Hz: a new picture every 2 refreshes, sixty a second"},
      {480, 0, 8, 480, "480.00 Hz: a new picture every 8 refreshes, sixty a second"},
      {484, 0, 8, 484, "484.00 Hz: a new picture every 8 refreshes, sixty a second"},
      {59.5, 0, 1, 59.5, "59.50 Hz: a new picture every 1 refresh, sixty a second"},
      {59.6, 0, 1, 59.6, "59.60 Hz: a new picture every 1 refresh, sixty a second"},
      {121, 0, 2, 121, "121.00 Hz: a new picture every 2 refreshes, sixty a second"},
      {59.4, 2, 1, 59.4, "59.40 Hz: a new picture every refresh, below sixty a second"},
      {50, 2, 1, 50, "50.00 Hz: a new picture every refresh, below sixty a second"},
      {24, 2, 1, 24, "24.00 Hz: a new picture every refresh, below sixty a second"},
      {600, 1, 1, 600,
       "600.00 Hz, not a multiple of 60: sixty pictures a second by our own clock (smooth where the monitor has "
       "variable refresh)"},
      {485, 1, 1, 485,
       "485.00 Hz, not a multiple of 60: sixty pictures a second by our own clock (smooth where the monitor has "
       "variable refresh)"},
      {75, 1, 1, 75,
       "75.00 Hz, not a multiple of 60: sixty pictures a second by our own clock (smooth where the monitor has "
       "variable refresh)"},
      {144, 1, 1, 144,
       "144.00 Hz, not a multiple of 60: sixty pictures a second by our own clock (smooth where the monitor has "
       "variable refresh)"},
      {0, 1, 1, 0, kUnknown},
      {-60, 1, 1, 0, kUnknown},
      {inf, 1, 1, 0, kUnknown},
      {-inf, 1, 1, 0, kUnknown},
      {nan, 1, 1, 0, kUnknown},
  };
  for (const Case& c : cases) {
    const FramePace pace = choosePace(c.hz);
    EXPECT_EQ(pace.mode, c.mode) << c.hz;
    EXPECT_EQ(pace.refreshes, c.refreshes) << c.hz;
    // The kept rate is zero for unusable input, so a negative or infinite rate is never carried
    // forward.
    EXPECT_EQ(pace.hz, c.keptHz) << c.hz;
    EXPECT_EQ(paceText(pace), c.text) << c.hz;
    EXPECT_LT(paceText(pace).size(), 160u);
  }
}

// The picture interval is refreshes divided by rate, so 119.88 Hz gives 2/119.88, about 16.68 ms.
// The own-clock period is zero in the modes that follow the monitor and a sixtieth where the
// program keeps time itself.
TEST(ChoosePace, IntervalsOfEachMode) {
  struct Case {
    double hz;
    double refresh;
    double picture;
    double ownPeriod;
  } cases[] = {
      {60, 1 / 60.0, 1 / 60.0, 0},
      {119.88, 1 / 119.88, 2 / 119.88, 0},
      {50, 1 / 50.0, 1 / 50.0, 0},
      {144, 1 / 144.0, 1 / 60.0, 1 / 60.0},
      {0, 1 / 60.0, 1 / 60.0, 1 / 60.0},
  };
  for (const Case& c : cases) {
    const FramePace pace = choosePace(c.hz);
    EXPECT_DOUBLE_EQ(refreshInterval(pace), c.refresh) << c.hz;
    EXPECT_DOUBLE_EQ(pictureInterval(pace), c.picture) << c.hz;
    EXPECT_DOUBLE_EQ(ownClockPeriod(pace), c.ownPeriod) << c.hz;
  }
  // A record that says nothing usable still gives a sixtieth rather than an infinite or negative interval.
  EXPECT_DOUBLE_EQ(pictureInterval(FramePace{0, 1, 0}), 1 / 60.0);
  // Mode 2 with a negative rate falls back to a sixtieth in the same way as mode 0 with a zero
  // rate.
  EXPECT_DOUBLE_EQ(pictureInterval(FramePace{2, 1, -5}), 1 / 60.0);
}

// By these cases, heldAfter is the picture interval rounded up to whole refreshes, plus half a
// refresh. At 144 Hz a sixtieth is 2.4 refreshes, which rounds up to 3, giving 3.5/144.
// pairHeldAfter is zero when presents wait for the display. Without that wait it is half a refresh
// plus two sixtieths.
TEST(HeldThresholds, CountWholeRefreshesOfAPicture) {
  struct Case {
    double hz;
    bool presentWait;
    double heldAfter;
    double pairHeldAfter;
  } cases[] = {
      {60, true, 1.5 / 60, 0},
      {60, false, 1.5 / 60, 0.5 / 60 + 2 / 60.0},
      {120, true, 2.5 / 120, 0},
      {144, true, 3.5 / 144, 0},
      {144, false, 3.5 / 144, 0.5 / 144 + 2 / 60.0},
      {50, true, 1.5 / 50, 0},
      {0, true, 1.5 / 60, 0},
  };
  for (const Case& c : cases) {
    const FramePace pace = choosePace(c.hz);
    const HeldThresholds held = heldThresholds(refreshInterval(pace), pictureInterval(pace), c.presentWait);
    EXPECT_DOUBLE_EQ(held.heldAfter, c.heldAfter) << c.hz;
    EXPECT_DOUBLE_EQ(held.pairHeldAfter, c.pairHeldAfter) << c.hz;
  }
  // A NaN refresh and a negative picture interval both fall back to the 60 Hz answer of one and a
  // half sixtieths.
  const HeldThresholds broken = heldThresholds(std::nan(""), -1, true);
  EXPECT_DOUBLE_EQ(broken.heldAfter, 1.5 / 60);
}

}  // namespace
}  // namespace lum::win
