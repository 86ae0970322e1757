// lum-place opening the steam train on the software graphics: the haze divisor the environment asks for is
// logged and used, a value out of range leaves the haze at a quarter, and the same frame over a drum pattern and
// in silence differs (dark smoke and a waving plume against thin steam).
#include <gtest/gtest.h>

#include <string>

#include "PngPicture.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceLocomotive, TheHazeIsDrawnAtTheSizeAsked) {
  struct Case {
    const char* environment;
    const char* smaller;
    bool logged;
  };
  const Case cases[] = {{"LUM_LOCO_HAZE_DIVISOR=2", "2", true},
                        {"LUM_LOCO_HAZE_DIVISOR=9", "4", false},
                        {"LUM_LOCO_HAZE_DIVISOR=0", "0", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const ToolRun run = runTool(c.environment, "lum-place", "locomotive --size 160x90 --frames 3 --silence");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(says(run, std::string("statistic: the haze drawn smaller by = ") + c.smaller + ".0000\n"))
        << run.output;
    EXPECT_EQ(says(run, std::string("LocomotiveEffect 0.2: the haze drawn at 1/") + c.smaller +
                            " size each way (LUM_LOCO_HAZE_DIVISOR; 0: none, all in one pass).\n"),
              c.logged)
        << run.output;
  }
}

TEST(LumPlaceLocomotive, TheSameFrameWithMusicAndInSilenceDiffers) {
  TempFolder folder;
  const std::string drums = folder.file("drums.wav");
  ASSERT_EQ(runTool("", "lum-sounds", "'" + drums + "' song 120 3").status, 0);
  const struct {
    const char* sound;
    const char* grab;
  } runs[] = {{"--sound", "loud.png"}, {"--silence", "quiet.png"}};
  for (const auto& r : runs) {
    const std::string sound = std::string(r.sound) + (std::string(r.sound) == "--sound" ? " '" + drums + "'" : "");
    const ToolRun run = runTool("LUM_LOCO_VIEW=0", "lum-place",
                                "locomotive --size 320x180 --frames 60 " + sound + " --png '" +
                                    folder.file(r.grab) + "'");
    ASSERT_EQ(run.status, 0) << run.output;
  }
  const auto loud = readPng(folder.file("loud.png"));
  const auto quiet = readPng(folder.file("quiet.png"));
  ASSERT_TRUE(loud && quiet);
  EXPECT_GT(loud->channelSpread(), 64) << "the engine, its lamp and the dusk";
  EXPECT_GT(quiet->channelSpread(), 64);
  EXPECT_GT(meanDifference(*loud, *quiet), 1.0);
}

}  // namespace
}  // namespace lum::testing
