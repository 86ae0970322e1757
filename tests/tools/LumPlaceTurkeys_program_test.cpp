// lum-place opening the Wild Turkeys on the software graphics: over a click track the field is baked once and
// the birds peck, at the small size and the large one; the same frame with the clicks and in silence differs.
#include <gtest/gtest.h>

#include <string>

#include "PngPicture.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceTurkeys, TheFieldIsBakedOnceAndTheBirdsPeckOnTheClicks) {
  TempFolder folder;
  const std::string clicks = folder.file("clicks.wav");
  ASSERT_EQ(runTool("lum-sounds", "'" + clicks + "' clicks 120 5").status, 0);
  const struct {
    const char* size;
    const char* sound;
    const char* frames;
    const char* grab;
  } runs[] = {{"320x180", "--sound", "120", "loud.png"}, {"320x180", "--silence", "120", "quiet.png"},
              {"1280x720", "--sound", "60", "large.png"}};
  for (const auto& r : runs) {
    SCOPED_TRACE(std::string(r.size) + " " + r.sound);
    const std::string sound = std::string(r.sound) + (std::string(r.sound) == "--sound" ? " '" + clicks + "'" : "");
    const ToolRun run = runTool("lum-place", std::string("turkeys --size ") + r.size + " --frames " + r.frames + " " + sound +
                                                 " --png '" + folder.file(r.grab) + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(says(run, "statistic: turkeys fields drawn = 1\n")) << run.output;
    EXPECT_EQ(says(run, "statistic: turkeys pecks = 0\n"), std::string(r.sound) == "--silence") << run.output;
    const auto grab = readPng(folder.file(r.grab));
    ASSERT_TRUE(grab);
    EXPECT_GT(grab->channelSpread(), 64) << "field and birds, not a uniform picture";
  }
  const auto loud = readPng(folder.file("loud.png"));
  const auto quiet = readPng(folder.file("quiet.png"));
  ASSERT_TRUE(loud && quiet);
  EXPECT_GT(meanDifference(*loud, *quiet), 1.0) << "the same frame with the clicks and in silence";
}

}  // namespace
}  // namespace lum::testing
