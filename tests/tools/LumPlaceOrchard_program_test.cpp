// lum-place opening the Orchard in the Wind on the software graphics through the program's list of places: two
// frames (each places and draws half a million leaves) give a picture, not a fill, and the orchard's thirteen
// statistics in their fixed order.
#include <gtest/gtest.h>

#include <string>

#include "PngPicture.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceOrchard, OpensAndReportsItsStatisticsInOrder) {
  TempFolder folder;
  const ToolRun run =
      runTool("lum-place", "orchard --size 160x90 --frames 2 --silence --png '" + folder.file("orchard.png") + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const char* names[] = {"apples_fallen", "apples_down", "leaves_torn",  "leaves_on_wind", "trees_drawn",
                         "deer_steps",    "turkey_steps", "crow_hops",   "crow_flights",   "robin_pecks",
                         "waxwing_flits", "foxes",        "wind"};
  std::size_t after = 0;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::size_t at = run.output.find(std::string("statistic: ") + name + " = ", after);
    ASSERT_NE(at, std::string::npos) << run.output;
    after = at + 1;
  }
  EXPECT_TRUE(says(run, "statistic: apples_fallen = 0\n")) << "no kick in silence";
  EXPECT_FALSE(says(run, "statistic: trees_drawn = 0\n"));
  const auto grab = readPng(folder.file("orchard.png"));
  ASSERT_TRUE(grab);
  EXPECT_GT(grab->channelSpread(), 64) << "trees, grass and sky, not a uniform picture";
}

}  // namespace
}  // namespace lum::testing
