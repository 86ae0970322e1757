// Terminal B on the software graphics at 320×240: its hall as it is traced from the first frame, then the
// upside-down hall whose fountain plays and whose suitcases walk with the music, while a paused hearing holds
// everything; and the settings read when it opens: a figure and parts left out held within their ranges, the live
// frame drawn at a share of the picture's sides, and the bakes stopped after three seconds while the live passes
// go on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "places/TracedJourneyTest.h"
#include "places/vol5/TerminalEffect.h"
#include "render/Resources.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class TerminalGpuTest : public testing::TracedJourneyTest<TerminalEffect> {};

TEST_F(TerminalGpuTest, BuiltFromTheFirstFrameThenAHallWhoseFountainPlaysAndCasesWalkWithTheMusic) {
  EXPECT_GT(testing::lumaSpread(frames(1, 0.0f)), 0.05) << "the picture being built, coarse: never a dark window";
  const testing::LinearPicture silent = frames(10, 0.0f);
  EXPECT_GT(testing::lumaSpread(silent), 0.2);
  for (float value : silent) ASSERT_TRUE(std::isfinite(value));
  EXPECT_EQ(place_->cases().afoot(), 84) << "nobody comes in while the music is silent";
  const testing::LinearPicture music = frames(20, 0.5f);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < music.size(); i += 4) {
    if (std::abs(music[i] - silent[i]) + std::abs(music[i + 2] - silent[i + 2]) > 0.05f) ++changed;
  }
  EXPECT_GT(changed, music.size() / 4 / 100) << "the water leaps and the pool glows";
  EXPECT_EQ(place_->fountain().momentsRecorded, 4u * (1 + 10 + 20)) << "240 moments a second";
  EXPECT_GT(place_->cases().comeIn, 84u) << "the music asks for more cases";
  const TerminalCases before = place_->cases();
  Hearing paused = screenHearing();
  paused.paused = true;
  paused.dt = 1.0 / 60;
  paused.beats = beats_ + 1;
  place_->hear(paused);
  EXPECT_EQ(place_->fountain().rows, 0u);
  EXPECT_EQ(place_->fountain().momentsRecorded, 4u * (1 + 10 + 20));
  EXPECT_EQ(place_->cases().slots[0].position, before.slots[0].position) << "a paused hearing holds the cases";

  // Frames of a twelfth of a second bring 20 moments each: 380 more reach row 504, and the next frame's rows run
  // 504..511, then wrap to 0..11, each holding its moment's beat.
  frames(19, 0.5f, kScreen, 1.0 / 12);
  frames(1, 0.5f, kScreen, 1.0 / 12);
  ASSERT_EQ(place_->fountain().firstRow, 504u);
  const std::vector<float> record = readHalves(*place_->valvesRecord());
  ASSERT_EQ(record.size(), 512u * 512u * 4u);
  const auto beatOfRow = [&](std::size_t row) { return record[row * 512 * 4 + 3]; };
  EXPECT_GT(beatOfRow(504), beatOfRow(495)) << "the frame's first row is newer than those before it";
  EXPECT_GT(beatOfRow(511), beatOfRow(504));
  EXPECT_GT(beatOfRow(3), beatOfRow(511)) << "the rows wrap to the top";
  EXPECT_GT(beatOfRow(11), beatOfRow(3));
  EXPECT_LT(beatOfRow(12), beatOfRow(504) - 3.0f) << "row 12 still holds a moment from the start";
}

// Music in the lowest bands alone still runs every jet of both rings: each jet's column of the newest row of the
// valves' record is open at least a little, and the jets of the loud bands far more; silence closes them all.
TEST_F(TerminalGpuTest, WhileTheMusicPlaysBothRingsOfJetsRun) {
  std::vector<float> bass(192, 0.0f);
  for (std::size_t i = 0; i < 12; ++i) bass[i] = 0.5f;
  frames(10, bass);
  const auto newestRow = [&] {
    const std::vector<float> record = readHalves(*place_->valvesRecord());
    const std::size_t row = (place_->fountain().firstRow + place_->fountain().rows + 511) % 512;
    std::vector<float> open(32);
    for (std::size_t jet = 0; jet < 32; ++jet) open[jet] = record[(row * 512 + jet) * 4];
    return open;
  };
  const std::vector<float> playing = newestRow();
  for (std::size_t jet = 0; jet < 32; ++jet) EXPECT_GT(playing[jet], 0.1f) << "jet " << jet;
  EXPECT_GT(playing[0], playing[8] + 0.3f) << "the bass's jet runs far higher than a quiet band's";
  frames(40, 0.0f);
  const std::vector<float> silent = newestRow();
  for (std::size_t jet = 0; jet < 32; ++jet) EXPECT_EQ(silent[jet], 0.0f) << "jet " << jet;
}

// The settings are read when the place opens, so they are set before the fixture opens it.
class TerminalSettingsGpuTest : public testing::TracedJourneyTest<TerminalEffect> {
 protected:
  void SetUp() override {
    setenv("LUM_TERMINAL_FIGURE", "20", 1);
    setenv("LUM_TERMINAL_SKIP", "99999", 1);
    setenv("LUM_TERMINAL_SCALE", "0.5", 1);
    TracedJourneyTest::SetUp();
  }
  void TearDown() override {
    unsetenv("LUM_TERMINAL_FIGURE");
    unsetenv("LUM_TERMINAL_SKIP");
    unsetenv("LUM_TERMINAL_SCALE");
    TracedJourneyTest::TearDown();
  }
};

TEST_F(TerminalSettingsGpuTest, SettingsAreHeldInTheirRangesAndTheLiveFrameIsDrawnAtItsShare) {
  EXPECT_EQ(place_->fixedFigure(), 12);
  EXPECT_EQ(place_->partsLeftOut(), 8191u);
  const testing::LinearPicture picture = frames(8, 0.5f);
  EXPECT_EQ(place_->pictureShare(), 0.5);
  ASSERT_NE(place_->liveFrame(), nullptr);
  EXPECT_EQ(place_->liveFrame()->description().width, 160u);
  EXPECT_EQ(place_->liveFrame()->description().height, 120u);
  EXPECT_GT(testing::lumaSpread(picture), 0.2) << "the half-size frame is scaled up to the whole screen";
  frames(4, 0.5f, kScreen, 1.0);
  ASSERT_GE(place_->bake().progress.seconds, 3.0);
  const std::uint64_t traced = place_->bake().totalRays;
  const testing::LinearPicture later = frames(2, 0.5f);
  EXPECT_EQ(place_->bake().totalRays, traced) << "bit 10 stops the bakes after 3 seconds of building";
  EXPECT_GT(testing::lumaSpread(later), 0.2) << "while the live passes go on";
}

}  // namespace
}  // namespace lum
