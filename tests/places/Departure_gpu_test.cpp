// The Zurevadiv Uzazi on the software graphics at 320×240 (its own size is traced): dark until the shown eye has
// something to show, then the hall with its board; the tree made once for every eye, its size counted; the board
// turning with the beat.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/StatLine.h"
#include "places/TracedJourneyTest.h"
#include "places/vol5/DepartureEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

class DepartureGpuTest : public testing::TracedJourneyTest<DepartureEffect> {
 protected:
  std::uint64_t stat(const std::string& name) {
    std::vector<StatLine> lines;
    place_->statistics(lines);
    for (const StatLine& line : lines) {
      if (line.name == name) return line.count;
    }
    ADD_FAILURE() << "no statistic " << name;
    return 0;
  }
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

}  // namespace
}  // namespace lum
