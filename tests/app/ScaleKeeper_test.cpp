/*
 * Checks ScaleKeeper, which lowers the drawing size of a place whose GPU time runs over the
 * picture interval and remembers, for each place and picture size, where it settled. A Loop stands
 * in for the main loop. Each simulated picture advances a clock by one interval, fills a ScalePass
 * and calls follow, then observe, gathering any line either returns. open() raises the generation,
 * so the next show counts as a new opening of a place. A last test pins bakeLetsTimeCount to a
 * table of cases.
 */
#include "app/ScaleKeeper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lum::win {
namespace {

// One picture at sixty a second: the 16.7 the first test's expected line prints as the time per
// picture.
constexpr double kFrame = 1 / 60.0;

// Drives the keeper as the main loop does on each pass that draws a new picture.
class Loop {
 public:
  // Shows one place for `seconds` at sixty pictures a second with a steady GPU time; answers the lines written.
  // With `followsArea`, the GPU time is gpuMs for the whole picture and falls with the drawn area.
  std::vector<std::string> show(std::string_view slug, PictureSize size, double seconds, double gpuMs,
                                bool drawnWhole = false, double hz = 60, bool followsArea = false) {
    std::vector<std::string> lines;
    ScalePass pass;
    pass.openGeneration = generation;
    pass.slug = slug;
    pass.size = size;
    pass.hz = hz;
    pass.pictureInterval = kFrame;
    pass.drawnWhole = drawnWhole;
    // Always counts at sixty pictures a second, even when hz is 59.94, so 6 seconds is 360 passes.
    const int frames = static_cast<int>(seconds * 60);
    for (int i = 0; i < frames; ++i) {
      now += kFrame;
      pass.now = now;
      // Reading the chooser before each pass lets a lowered level feed back into the next GPU
      // time, so a place that follows its area gets faster when lowered.
      const double area = followsArea ? keeper.chooser().current().area : 1.0;
      pass.gpuSeconds = gpuMs * area / 1000.0;
      // follow runs before observe on every pass, and a line from either is kept, so one pass can
      // add two lines.
      if (auto line = keeper.follow(pass)) lines.push_back(*line);
      if (auto line = keeper.observe(pass)) lines.push_back(*line);
    }
    return lines;
  }

  void open() { ++generation; }

  ScaleKeeper keeper;
  std::uint64_t generation = 1;
  double now = 1000;
};

constexpr PictureSize kScreen{1920, 1080};

TEST(ScaleKeeper, LowersASlowPlaceAndSaysSo) {
  Loop loop;
  const auto lines = loop.show("nebula", kScreen, 6, 20);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "picture: nebula drawn at 75.0% of 1920x1080 (its graphics took 20.0 ms a picture of 16.7 before)");
  EXPECT_FALSE(loop.keeper.drawnWhole());
  EXPECT_EQ(loop.keeper.label(), "75.0%");
  // 75% of each side: 1920 × 0.75 = 1440 and 1080 × 0.75 = 810.
  EXPECT_EQ(loop.keeper.drawingSize(kScreen), (PictureSize{1440, 810}));
}

TEST(ScaleKeeper, AReturningPlaceBeginsWhereItSettled) {
  Loop loop;
  loop.show("nebula", kScreen, 6, 20);
  loop.open();
  // At 5 ms a picture, swoop stays within the 16.7 ms interval, so it is never lowered and says
  // nothing.
  EXPECT_TRUE(loop.show("swoop", kScreen, 1, 5).empty());
  EXPECT_TRUE(loop.keeper.drawnWhole());
  loop.open();
  const auto lines = loop.show("nebula", kScreen, 1, 11);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "picture: nebula begins drawn at 75.0% of 1920x1080, where it settled before in this run");
  EXPECT_EQ(loop.keeper.label(), "75.0%");
  // A new size begins whole, with nothing to say.
  EXPECT_TRUE(loop.show("nebula", {1280, 720}, 1, 11).empty());
  EXPECT_TRUE(loop.keeper.drawnWhole());
}

TEST(ScaleKeeper, ANewRefreshRateConfiguresAgainFromWhatWasSettled) {
  Loop loop;
  loop.show("nebula", kScreen, 6, 20);
  // Same place and size with no open(), only the rate changed, yet the settled level is announced
  // and applied again.
  const auto lines = loop.show("nebula", kScreen, 1, 11, false, 59.94);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "picture: nebula begins drawn at 75.0% of 1920x1080, where it settled before in this run");
  EXPECT_GT(loop.keeper.chooser().hold, 3.9);  // held again after the new configuration
}

TEST(ScaleKeeper, APlaceThatGetsNoFasterIsLeftWholeForTheRun) {
  Loop loop;
  // The GPU time stays at 20 ms whatever the level, so lowering gains nothing and the keeper goes
  // back to whole.
  const auto lines = loop.show("busybox", kScreen, 20, 20);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "picture: busybox drawn whole again: lowered, its graphics took no less (it spends the room it is given), "
            "so it is left whole");
  EXPECT_TRUE(loop.keeper.drawnWhole());
  loop.open();
  loop.show("swoop", kScreen, 1, 5);
  loop.open();
  // The memory marks busybox left whole for this size, so a later visit stays whole and logs
  // nothing, even at 20 ms.
  EXPECT_TRUE(loop.show("busybox", kScreen, 20, 20).empty());
  EXPECT_TRUE(loop.keeper.drawnWhole());
  EXPECT_TRUE(rememberedScale(loop.keeper.memory(), "busybox", 1920, 1080).leftWhole);
}

TEST(ScaleKeeper, APlaceThatAsksToBeWholeLogsNothing) {
  Loop loop;
  // drawnWhole in the pass keeps the place whole even at 40 ms, far over the interval.
  EXPECT_TRUE(loop.show("lobby", kScreen, 20, 40, true).empty());
  EXPECT_TRUE(loop.keeper.drawnWhole());
  EXPECT_EQ(loop.keeper.drawingSize(kScreen), kScreen);
}

TEST(ScaleKeeper, DrawingSizeKeepsAtLeastOnePixel) {
  Loop loop;
  loop.show("nebula", {1, 1}, 30, 60, false, 60, true);
  EXPECT_EQ(loop.keeper.chooser().level, 0u);
  // Each side of the drawing size is at least one pixel, even for a 0x0 screen.
  EXPECT_EQ(loop.keeper.drawingSize({1, 1}), (PictureSize{1, 1}));
  EXPECT_EQ(loop.keeper.drawingSize({0, 0}), (PictureSize{1, 1}));
}

// Without an effect, time counts whatever the state and flag. With one, the table fixes which
// state and flag pairs count.
TEST(BakeLetsTimeCount, FollowsTheBakeReport) {
  struct Case {
    bool hasEffect;
    std::uint8_t state;
    std::uint8_t flag;
    bool counts;
  } cases[] = {
      {false, 1, 0, true}, {true, 0, 0, true}, {true, 1, 1, false},
      {true, 2, 0, false}, {true, 2, 1, true}, {true, 3, 1, false},
  };
  for (const Case& c : cases) {
    // The case's fields go into the failure message, so a wrong row can be told apart.
    EXPECT_EQ(bakeLetsTimeCount(c.hasEffect, c.state, c.flag), c.counts)
        << c.hasEffect << " " << int(c.state) << " " << int(c.flag);
  }
}

}  // namespace
}  // namespace lum::win
