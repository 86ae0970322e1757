// The rules that place the window on the monitors there are: where it starts, when a remembered rectangle
// may stay, how a picture size is centred and shrunk, which monitor is meant, and the refresh rate.
#include "win/MonitorGeometry.h"

#include <gtest/gtest.h>

#include "win/RectPrinting.h"

namespace lum::win {
namespace {

// A frame like a common desktop's: thin sides, a title bar with a menu bar.
constexpr FrameInsets framed{8, 51, 8, 8};
// framed adds 8 + 8 = 16 to the width and 51 + 8 = 59 to the height. With no insets the outer
// rectangle is the picture itself, so 1280 × 720 in the 1920 × 1040 work area starts at (1920 −
// 1280) / 2 = 320 and (1040 − 720) / 2 = 160.
constexpr FrameInsets frameless{0, 0, 0, 0};

// Fields go in declaration order (name, bounds, work area, dpi, primary), so each monitor fits on
// one line. In twoMonitors only the first has a panel, since the second's work area equals its
// bounds.
MonitorInfo monitor(const std::string& name, Rect bounds, Rect workArea, std::uint32_t dpi, bool primary) {
  return {name, bounds, workArea, dpi, primary};
}

// A 1080p primary monitor with a 40-pixel panel, and a second one to its right.
const std::vector<MonitorInfo> twoMonitors = {
    monitor("DP-1", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true),
    monitor("HDMI-1", {1920, 0, 3840, 1200}, {1920, 0, 3840, 1200}, 144, false),
};

// Each expected rectangle is the picture scaled by dpi / 96, plus the insets, centred in the work
// area. With framed, 1296 × 779 gives left (1920 − 1296) / 2 = 312 and top (1040 − 779) / 2 =
// 130.5, kept as 130. At 144 DPI, 1280 × 720 becomes 1920 × 1080.
TEST(CentredOnMonitor, PlacesAndShrinksThePicture) {
  struct Case {
    const char* what;
    MonitorInfo monitor;
    FrameInsets insets;
    std::int64_t width96, height96;
    Rect expected;
  };
  // Shrinking keeps the shape: on 1024 × 600 the picture becomes 1024 × 576 with top 12, and on
  // 1000 × 500 it becomes 888 × 500 (500 × 1280 / 720 = 888.9) with left 56. The 480 × 270 floor
  // beats the monitor: on 400 × 200 it starts at the monitor's corner and runs past it. A 100 ×
  // 100 request becomes 480 × 270 without keeping its shape.
  const Case cases[] = {
      {"1280 x 720 fits and is centred in the work area", twoMonitors[0], framed, 1280, 720, {312, 130, 1608, 909}},
      {"without a frame", twoMonitors[0], frameless, 1280, 720, {320, 160, 1600, 880}},
      {"scaled to 144 DPI", monitor("big", {0, 0, 3840, 2160}, {}, 144, true), frameless, 1280, 720,
       {960, 540, 2880, 1620}},
      {"too wide: shrunk with its aspect kept", monitor("small", {0, 0, 1024, 600}, {}, 96, true), frameless,
       1280, 720, {0, 12, 1024, 588}},
      {"too tall: shrunk with its aspect kept", monitor("tall", {0, 0, 1000, 500}, {}, 96, true), frameless, 1280,
       720, {56, 0, 944, 500}},
      {"never below 480 x 270", monitor("tiny", {10, 20, 410, 220}, {}, 96, true), frameless, 1280, 720,
       {10, 20, 490, 290}},
      {"small sizes are raised to 480 x 270", twoMonitors[0], frameless, 100, 100, {720, 385, 1200, 655}},
      {"0 DPI is read as 96", monitor("zero", {0, 0, 1920, 1080}, {}, 0, true), frameless, 1280, 720,
       {320, 180, 1600, 900}},
      {"work area empty: bounds stand in", monitor("bare", {100, 100, 2020, 1180}, {}, 96, true), frameless, 1280,
       720, {420, 280, 1700, 1000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centredOnMonitor(c.monitor, c.insets, c.width96, c.height96), c.expected) << c.what;
  }
}

// The first monitor's strip from 1040 to 1080 lies outside its work area, so a rectangle is kept
// only when all of it lies on work areas. Otherwise it slides, with its size kept, onto the
// monitor it overlaps most.
TEST(FitToMonitors, KeepsARectangleOnTheWorkAreasAndFitsBackTheRest) {
  struct Case {
    const char* what;
    Rect saved;
    std::uint32_t dpi;
    Rect expected;
  };
  // The fall-back for anything that cannot be placed is the framed 1280 × 720 centred on the
  // primary's work area, as in the first centred case.
  const Rect centred{312, 130, 1608, 909};
  // Overlap picks the target. {1000, 1060, 2200, 1500} covers 920 × 20 = 18400 of the first
  // monitor and 280 × 140 = 39200 of the second, so it lands at 1920..3120 with bottom 1200.
  // Ending at 2000 instead, the second's share is 80 × 140 = 11200, so it moves onto the first.
  // The 144 DPI one loses its frame (1920 × 1080), scales to 1280 × 720 and is centred.
  const Case cases[] = {
      {"inside a work area: kept", {100, 100, 900, 700}, 96, {100, 100, 900, 700}},
      {"across both monitors, all of it on their work areas: kept", {1000, 100, 2500, 900}, 96,
       {1000, 100, 2500, 900}},
      {"off the bottom of both, mostly on the second: slid onto the second, its size kept", {1824, 500, 3000, 1500},
       96, {1920, 200, 3096, 1200}},
      {"under the first monitor's panel, more of it on the second: slid onto the second", {1000, 1060, 2200, 1500},
       96, {1920, 760, 3120, 1200}},
      {"under the first monitor's panel, more of it on the first: slid up above the panel",
       {1000, 1060, 2000, 1500}, 96, {920, 600, 1920, 1040}},
      {"only the panel under its top strip: slid up, its size kept", {100, 1045, 900, 1400}, 96,
       {100, 685, 900, 1040}},
      {"a pixel off the first monitor's left edge: slid in", {-1, 100, 799, 700}, 96, {0, 100, 800, 700}},
      {"on a monitor no longer attached, saved at 144 DPI: 1920 x 1080 becomes 1280 x 720", {5000, 100, 6936, 1239},
       144, centred},
      {"an empty rectangle is centred at 1280 x 720", {}, 96, centred},
      {"a frame bigger than the rectangle gives 1280 x 720", {-5000, -5000, -4990, -4990}, 96, centred},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitToMonitors(c.saved, c.dpi, framed, twoMonitors), c.expected) << c.what;
  }
  // With no monitors there is nothing to fit against, so even this tiny rectangle comes back as
  // given.
  EXPECT_EQ(fitToMonitors({1, 2, 3, 4}, 96, framed, {}), (Rect{1, 2, 3, 4})) << "no monitors: unchanged";
}

// A window as large as the screen, left at the place of the smaller window it was (as full screen taken for
// the window to come back to did): 320 pixels past the right edge and 187 past the bottom, it is put back
// whole on the screen, where it just fits.
TEST(FitToMonitors, AScreenSizedWindowLeftOffTheScreenIsPutBackOnIt) {
  const std::vector<MonitorInfo> screen = {monitor("default", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 96, true)};
  // The size already matches the monitor, so only the position changes: left by 321 and up by 187.
  EXPECT_EQ(fitToMonitors({321, 187, 2241, 1267}, 96, framed, screen), (Rect{0, 0, 1920, 1080}));
}

// A window larger than the monitors it lies on could never be seen whole, and one far larger than any screen
// stalls the display server: it is shrunk to the work area of the monitor it overlaps most.
TEST(FitToMonitors, ShrinksAWindowLargerThanTheMonitorsItLiesOn) {
  struct Case {
    const char* what;
    Rect saved;
    std::uint32_t dpi;
    Rect expected;
  };
  // The picture inside the frame keeps its shape. 3840 × 1200 less the frame is 3824 × 1141, and
  // the second monitor wins by overlap. The height becomes 1904 × 1141 / 3824 = 568, giving an
  // outer 1920 × 627 with top (1200 − 627) / 2 = 286. The 800 × 1200 one gives 784 × 1141, limited
  // to height 981 and width 674, and is centred at 615.
  const Case cases[] = {
      {"as large as both monitors together, the first's panel included: shrunk on the one it overlaps most",
       {0, 0, 3840, 1200}, 96, {1920, 286, 3840, 913}},
      {"taller than the only monitor it lies on: shrunk", {100, 100, 900, 1300}, 96, {615, 0, 1305, 1040}},
      {"a hundred thousand pixels a side at 960 DPI: shrunk to the work area", {0, 0, 100000, 100000}, 960,
       {2301, 0, 3458, 1200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitToMonitors(c.saved, c.dpi, framed, twoMonitors), c.expected) << c.what;
  }
}

// With an empty work area the bounds serve instead, so the full-size rectangle stays. Overhangs
// slide back without resizing: 692 wide ending at 2500 moves to end at 2000, and 47 above the top
// moves down to 0.
TEST(FitToMonitors, AMonitorWithoutAWorkAreaIsUsableToItsEdges) {
  const std::vector<MonitorInfo> hiDpi = {monitor("hi", {0, 0, 2000, 1000}, {}, 192, true)};
  EXPECT_EQ(fitToMonitors({0, 0, 2000, 1000}, 192, frameless, hiDpi), (Rect{0, 0, 2000, 1000}));
  EXPECT_EQ(fitToMonitors({1808, 100, 2500, 900}, 192, frameless, hiDpi), (Rect{1308, 100, 2000, 900}));
  EXPECT_EQ(fitToMonitors({100, -47, 900, 600}, 192, frameless, hiDpi), (Rect{100, 0, 900, 647}));
}

TEST(StartRect, ChoosesTheRectangleAndItsMonitor) {
  WindowPlacement placement;
  // With no monitors there is nowhere to start: index −1 and an empty rectangle.
  EXPECT_EQ(startRect(placement, {}, framed).monitor, -1);
  EXPECT_TRUE(startRect(placement, {}, framed).rect.empty());

  StartPlace place = startRect(placement, twoMonitors, framed);
  // A placement with no window set falls back to the centred framed 1280 × 720 on the primary.
  EXPECT_EQ(place.rect, (Rect{312, 130, 1608, 909}));
  EXPECT_EQ(place.monitor, 0);

  placement.setWindow({2000, 100, 3000, 800});
  place = startRect(placement, twoMonitors, framed);
  // A window wholly on the second monitor's work area is returned unchanged, with that monitor's
  // index.
  EXPECT_EQ(place.rect, placement.window());
  EXPECT_EQ(place.monitor, 1);

  // A primary monitor listed second is where a lost window goes.
  const std::vector<MonitorInfo> primarySecond = {twoMonitors[1], twoMonitors[0]};
  placement.setWindow({9000, 9000, 9500, 9500});
  place = startRect(placement, primarySecond, frameless);
  EXPECT_EQ(place.monitor, 1);
  // A window on no monitor goes to the primary and keeps its 500 × 500 size, centred in the work
  // area: (1920 − 500) / 2 = 710 and (1040 − 500) / 2 = 270.
  EXPECT_EQ(place.rect, (Rect{710, 270, 1210, 770}));
}

TEST(MonitorChoice, ByNameThenOverlapThenPrimary) {
  // The order of choice is an exact name, then the largest overlap, then the primary, then index
  // 0. The result is −1 only for an empty list.
  EXPECT_EQ(monitorIndexFor(twoMonitors, "HDMI-1", {0, 0, 100, 100}), 1);
  // No monitor is named in lower case, so overlap decides, and {0, 0, 100, 100} lies on the first.
  EXPECT_EQ(monitorIndexFor(twoMonitors, "hdmi-1", {0, 0, 100, 100}), 0) << "names compare exactly";
  EXPECT_EQ(monitorIndexFor(twoMonitors, "", {3000, 0, 3100, 100}), 1);
  // The rectangle spans 1720..2120, 200 pixels on each side of the seam, so the tie goes to the
  // earlier index.
  EXPECT_EQ(monitorIndexFor(twoMonitors, "", {1720, 0, 2120, 100}), 0) << "equal overlaps: the first wins";
  EXPECT_EQ(monitorIndexFor(twoMonitors, "", {-500, -500, -400, -400}), 0);
  EXPECT_EQ(monitorIndexFor({twoMonitors[1], twoMonitors[0]}, "", {}), 1) << "no overlap: the primary one";
  EXPECT_EQ(monitorIndexFor({twoMonitors[1]}, "", {}), 0) << "no primary: the first";
  EXPECT_EQ(monitorIndexFor({}, "DP-1", {}), -1);
}

TEST(UnionOfMonitors, SkipsEmptyMonitors) {
  EXPECT_EQ(unionOfMonitors(twoMonitors), (Rect{0, 0, 3840, 1200}));
  std::vector<MonitorInfo> withEmpty = twoMonitors;
  // Its left equals its right, so it has no width and adds nothing. The monitor left of the origin
  // stretches the union to −1280 and the bottom to 1224.
  withEmpty.push_back(monitor("off", {5000, 5000, 5000, 6000}, {}, 96, false));
  withEmpty.push_back(monitor("left", {-1280, 200, 0, 1224}, {}, 96, false));
  EXPECT_EQ(unionOfMonitors(withEmpty), (Rect{-1280, 0, 3840, 1224}));
  EXPECT_TRUE(unionOfMonitors({}).empty());
}

TEST(MonitorInfos, DpiFollowsTheScale) {
  // The fourth field is a scale: dpi is 96 times it, and 0 counts as 1. The last field is the
  // refresh rate in millihertz.
  const std::vector<MonitorInfo> infos = monitorInfos({{"a", {0, 0, 10, 10}, {}, 1, true, 60000},
                                                       {"b", {10, 0, 20, 10}, {}, 2, false, 0},
                                                       {"c", {20, 0, 30, 10}, {}, 0, false, 0}});
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].dpi, 96u);
  EXPECT_EQ(infos[1].dpi, 192u);
  EXPECT_EQ(infos[2].dpi, 96u);
  EXPECT_TRUE(infos[0].primary);
}

TEST(RefreshRate, ExactRatesAndTheWholeNumberRule) {
  struct Case {
    int milliHz;
    double hz;
  };
  // One hertz (1000) and below give 0. Whole values of 29, 59, 119 and 239 Hz are read as 30, 60,
  // 120 and 240 divided by 1.001. Other whole values such as 60, 75 and 144 stay exact, and
  // fractional ones divide by 1000.
  const Case cases[] = {
      {0, 0},         {-5, 0},        {1000, 0},        {2000, 2},        {60000, 60},
      {144000, 144},  {59940, 59.94}, {143856, 143.856}, {59000, 60000.0 / 1001}, {29000, 30000.0 / 1001},
      {119000, 120000.0 / 1001}, {239000, 240000.0 / 1001}, {75000, 75},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(refreshRateFromMilliHz(c.milliHz), c.hz) << c.milliHz;
  EXPECT_NEAR(refreshRateFromMilliHz(59000), 59.94, 0.001);

  const std::vector<os::MonitorDescription> monitors = {{"DP-1", {}, {}, 1, true, 144000},
                                                        {"DP-2", {}, {}, 1, false, 59000}};
  EXPECT_DOUBLE_EQ(monitorRefreshRate(monitors, "DP-1"), 144);
  EXPECT_NEAR(monitorRefreshRate(monitors, "DP-2"), 59.94, 0.001);
  // The rate is looked up by name, and a name not in the list gives 0.
  EXPECT_EQ(monitorRefreshRate(monitors, "DP-3"), 0);
}

}  // namespace
}  // namespace lum::win
