// lum-place opening Terminal B on the software graphics at 400×300: a share of the picture's sides out of range
// is reported once and ignored, the 84 first cases stand in silence, the fountain records 240 moments a second,
// and the grab is a picture.
#include <gtest/gtest.h>

#include <string>

#include "PngPicture.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceTerminal, AScaleOutOfRangeIsIgnoredAndTheFountainRecordsItsMoments) {
  TempFolder folder;
  const std::string png = folder.file("terminal.png");
  const ToolRun run = runTool("LUM_TERMINAL_SCALE=0.2", "lum-place",
                              "terminal --size 400x300 --frames 60 --silence --png '" + png + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string refused = "TerminalEffect 1.0: LUM_TERMINAL_SCALE=0.2 is ignored; it must lie between 0.25 and 1.";
  const std::size_t first = run.output.find(refused);
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(refused, first + 1), std::string::npos) << "reported once";
  EXPECT_EQ(statistic(run, "picture's share of its sides"), 1.0);
  EXPECT_EQ(statistic(run, "cases afoot"), 84.0);
  EXPECT_NEAR(statistic(run, "moments recorded"), 240.0, 8.0) << run.output;
  EXPECT_EQ(statistic(run, "files kept this run"), 0.0);
  const auto grab = readPng(png);
  ASSERT_TRUE(grab) << run.output;
  EXPECT_GT(grab->channelSpread(), 64) << "the hall's skylights, shops and dusk";
}

}  // namespace
}  // namespace lum::testing
