// lum-place opening the Narrows on the software graphics: the beat count the environment gives sets how many
// bridges the ship has passed, and over a 120-beat drum pattern the grabs taken along the way are pictures, not
// a uniform fill, and differ from one another as the ship comes on and the cables meter the music.
#include <gtest/gtest.h>

#include <string>

#include "PngPicture.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceNarrows, TheBeatsGivenSetTheBridgesPassed) {
  struct Case {
    const char* beats;
    const char* bridges;
    const char* metres;
  };
  const Case cases[] = {{"130", "1", "1040.0000"}, {"128", "0", "1024.0000"}, {"nan", "0", "0.0000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beats);
    const ToolRun run = runTool(std::string("LUM_NARROWS_BEATS=") + c.beats, "lum-place",
                                "narrows --size 160x90 --frames 30 --silence");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(says(run, std::string("statistic: bridges passed = ") + c.bridges + "\n")) << run.output;
    EXPECT_TRUE(says(run, std::string("statistic: metres come = ") + c.metres + "\n")) << run.output;
  }
}

TEST(LumPlaceNarrows, OverADrumPatternTheGrabsArePicturesThatDiffer) {
  TempFolder folder;
  const std::string drums = folder.file("drums.wav");
  ASSERT_EQ(runTool("", "lum-sounds", "'" + drums + "' song 120 4").status, 0);
  const ToolRun run = runTool("", "lum-place",
                              "narrows --size 320x180 --frames 180 --sound '" + drums + "' --png '" +
                                  folder.file("narrows.png") + "' --every 90");
  ASSERT_EQ(run.status, 0) << run.output;
  const auto early = readPng(folder.file("narrows-0090.png"));
  const auto late = readPng(folder.file("narrows-0180.png"));
  ASSERT_TRUE(early && late) << run.output;
  EXPECT_GT(early->channelSpread(), 64) << "the strait, the bridges and the lit cables";
  EXPECT_GT(late->channelSpread(), 64);
  EXPECT_GT(meanDifference(*early, *late), 1.0) << "the ship comes on and the meters move";
}

}  // namespace
}  // namespace lum::testing
