// lum-place opening the Coach on the software graphics: a drum pattern at 120 beats a minute drives it along the
// road and its grabs differ as it goes; a pinned position holds; and with LUM_RAYS_PLATE the plate of its traced
// size lands in the journeys' folder when it closes, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PngPicture.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceCoach, ADrumPatternDrivesTheCoachAlongAndTheGrabsDiffer) {
  TempFolder folder;
  const std::string drums = folder.file("drums.wav");
  ASSERT_EQ(runTool("", "lum-sounds", "'" + drums + "' song 120 10").status, 0);
  const ToolRun run = runTool("LUM_FIXED_SEEDS=1", "lum-place",
                              "coach --size 320x240 --frames 480 --sound '" + drums + "' --png '" +
                                  folder.file("coach.png") + "' --every 240");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_GT(statistic(run, "metres gone"), 100.0) << run.output;
  EXPECT_EQ(statistic(run, "files kept this run"), 0.0) << "the journeys keep nothing";
  EXPECT_GT(statistic(run, "gpu busy, of a frame"), 0.0) << "the pace learns from the GPU's readings";
  // How far above the processor's floor the pace climbs follows the machine's speed and load, so only its bounds
  // are held here.
  const double pixels = statistic(run, "pixels a frame");
  EXPECT_GE(pixels, 4000.0);
  EXPECT_LE(pixels, 4000000.0);
  const auto early = readPng(folder.file("coach-0240.png"));
  const auto late = readPng(folder.file("coach-0480.png"));
  ASSERT_TRUE(early && late) << run.output;
  EXPECT_GT(early->channelSpread(), 64) << "the dusk, the coach and the road";
  EXPECT_GT(meanDifference(*early, *late), 0.5) << "the road slides by and the windows follow the music";
}

// How the text reads is CoachMotion's test; here the variable reaches the place and holds it over a drum pattern.
TEST(LumPlaceCoach, APinnedPositionHolds) {
  TempFolder folder;
  const std::string drums = folder.file("drums.wav");
  ASSERT_EQ(runTool("", "lum-sounds", "'" + drums + "' song 120 2").status, 0);
  const ToolRun run = runTool("LUM_COACH_GONE=7300", "lum-place",
                              "coach --size 160x120 --frames 60 --sound '" + drums + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(statistic(run, "metres gone"), 100.0) << run.output;
}

// The plate writer traces its probes and shadow maps whatever the picture's size: this takes some seconds.
TEST(LumPlaceCoach, ThePlateLandsInTheJourneysFolderOnce) {
  TempFolder folder;
  const std::string plates = folder.file("p");
  const ToolRun run = runTool("LUM_RAYS_FLAT_OUT=1 LUM_RAYS_PLATE='" + plates + "'", "lum-place",
                              "coach --size 160x120 --frames 20 --silence");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(statistic(run, "pixels a frame"), 4000000.0);
  EXPECT_EQ(statistic(run, "share of the pace"), 1.0);
  EXPECT_TRUE(std::filesystem::exists(plates + "/journeys/coach/80x60/plate.txt")) << run.output;
  const std::string written = "its plate written";
  const std::size_t first = run.output.find(written);
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(written, first + 1), std::string::npos) << "closed, then destroyed: written once";
}

}  // namespace
}  // namespace lum::testing
