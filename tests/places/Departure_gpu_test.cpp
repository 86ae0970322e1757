// The Zurevadiv Uzazi on the software graphics at 320×240 (its own size is traced): dark until the shown eye has
// something to show, then the hall with its board; the tree made once for every eye, its size counted; the board
// turning with the beat; a presentable eye's grain looked at and counted; and, pinned with an eye asked for, the
// board's fixed facts and the eye kept whatever the music does.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/DepartureEffect.h"
#include "render/ComputeFixture.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

class DepartureGpuTest : public testing::TracedJourneyTest<DepartureEffect, testing::ComputeDeviceTest> {
 protected:
  std::uint64_t stat(std::string_view name) { return std::uint64_t(this->statistic(*place_, name)); }
};

TEST_F(DepartureGpuTest, DarkUntilTracedThenTheHallWithItsBoardTurningOnTheBeat) {
  const testing::LinearPicture first = frames(1, 0.0f);
  EXPECT_LT(testing::lumaSpread(first), 1e-3) << "nothing traced to show yet";
  const testing::LinearPicture hall = frames(6, 0.3f);
  EXPECT_GT(testing::lumaSpread(hall), 0.2) << "lamps, stone, the board";
  for (float value : hall) ASSERT_TRUE(std::isfinite(value));
  EXPECT_EQ(stat("triangles in the hall"), place_->faces());
  EXPECT_GT(stat("depth of the hall's tree"), 0u);
  EXPECT_LE(stat("depth of the hall's tree"), 31u);
  EXPECT_GT(stat("bytes of the hall's tree"), 0u);
  EXPECT_EQ(stat("eye"), 1u);
  const DepartureBoard::Cells before = place_->flaps().cells.shown;
  Hearing hearing = screenHearing();
  for (int frame = 0; frame < 20; ++frame) {  // two beats a second for four seconds: two bars
    beats_ += 0.4;
    hearing.beats = beats_;
    hearing.dt = 0.2;
    place_->hear(hearing);
  }
  EXPECT_NE(place_->flaps().cells.shown, before) << "a new bar turns the board";
  EXPECT_GT(stat("paths traced"), 0u);
}

TEST_F(DepartureGpuTest, APresentableEyeHasItsGrainLookedAtAndCounted) {
  constexpr PixelSize kSmall{80, 60};
  frames(2, 0.3f, kSmall, 0.9);
  EXPECT_EQ(stat("pixels showing grain, eye 1"), 80u * 60u) << "never looked at: the whole film";
  EXPECT_EQ(stat("most grain (level/1000), eye 1"), 0u);
  frames(24, 0.3f, kSmall, 8.0);  // the shown eye past a minute of building: presentable, still refining
  std::uint64_t looked = 0;
  for (const char* name : {"pixels showing grain, eye 1", "pixels showing grain, eye 2", "pixels showing grain, eye 3"}) {
    looked += stat(name) > 0 && stat(name) < 80u * 60u ? 1 : 0;
  }
  EXPECT_GT(looked, 0u) << "an eye's look came back: some pixels still grainy, not all";
  EXPECT_GE(stat("pixels over 1 level"), stat("pixels over 8 levels"));
}

// The environment is read when the place is made ready, so it is set before the fixture's create.
struct PinnedEnvironment {
  PinnedEnvironment() {
    environment.set("LUM_DEPARTURE_PINNED", "0");
    environment.set("LUM_DEPARTURE_EYE", "2");
  }
  testing::ScopedEnvironment environment;
};

class DeparturePinnedGpuTest : public PinnedEnvironment,
                               public testing::TracedJourneyTest<DepartureEffect, testing::ComputeDeviceTest> {};

TEST_F(DeparturePinnedGpuTest, TheBoardShowsTheFixedFactsAndTheAskedEyeStays) {
  Hearing hearing = screenHearing();
  hearing.dt = 0.5;
  hearing.clock = 1.7e9;
  for (int frame = 0; frame < 160; ++frame) {  // 80 bars, a section change every ten
    hearing.beats = 2.0 * frame;
    hearing.section = frame % 10 == 0 ? 1 : 0;
    place_->hear(hearing);
  }
  EXPECT_EQ(place_->shownEye(), 2);
  const DepartureBoard& board = place_->flaps().record;
  EXPECT_EQ(board.minuteOfDay, 10 * 60 + 10) << "10:10 whatever the clock";
  EXPECT_EQ(board.memoryGigabytes, 64);
  EXPECT_EQ(board.machineName, "LLVMPIPE");
  EXPECT_EQ(board.facts.computerName, "PINNED");
  EXPECT_EQ(board.facts.cores, 12);
}

}  // namespace
}  // namespace lum
