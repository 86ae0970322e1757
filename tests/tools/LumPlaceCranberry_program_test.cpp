// lum-place opening the Cranberry Harvest on the software graphics: over a click track rings go out on the
// water, at the small size and the large one; in silence none do, and the same frame differs.
#include <gtest/gtest.h>

#include <string>

#include "PngPicture.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceCranberry, RingsGoOutOnTheClicksAndNotInSilence) {
  TempFolder folder;
  const std::string clicks = folder.file("clicks.wav");
  ASSERT_EQ(runTool("lum-sounds", "'" + clicks + "' clicks 120 5").status, 0);
  const struct {
    const char* size;
    const char* sound;
    const char* frames;
    const char* grab;
  } runs[] = {{"320x180", "--sound", "120", "loud.png"}, {"320x180", "--silence", "120", "quiet.png"},
              {"1280x720", "--sound", "40", "large.png"}};
  for (const auto& r : runs) {
    SCOPED_TRACE(std::string(r.size) + " " + r.sound);
    const bool silent = std::string(r.sound) == "--silence";
    const std::string sound = std::string(r.sound) + (silent ? "" : " '" + clicks + "'");
    const ToolRun run = runTool("lum-place", std::string("cranberry --size ") + r.size + " --frames " + r.frames +
                                                 " " + sound + " --png '" + folder.file(r.grab) + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(says(run, "statistic: rings sent = 0\n"), silent) << run.output;
    EXPECT_TRUE(says(run, "statistic: crescents gathered = 0\n")) << "no louder section in a steady track";
    const auto grab = readPng(folder.file(r.grab));
    ASSERT_TRUE(grab);
    EXPECT_GT(grab->channelSpread(), 64) << "sky, water and berries, not a uniform picture";
  }
  const auto loud = readPng(folder.file("loud.png"));
  const auto quiet = readPng(folder.file("quiet.png"));
  ASSERT_TRUE(loud && quiet);
  EXPECT_GT(meanDifference(*loud, *quiet), 1.0) << "the same frame with the clicks and in silence";
}

}  // namespace
}  // namespace lum::testing
