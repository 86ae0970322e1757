// lum-place opening the Flight Deck on the software graphics at 400×300, a shape that traces at its own size:
// flat out it traces the most pixels a frame at the whole pace and, asked for, leaves the plate of its
// 200×150 traced picture when it closes; learning, it keeps within its bounds from the GPU's readings (on the
// processor its floor is 4,000 pixels a frame, where it starts); either way the grab is a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PngPicture.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

TEST(LumPlaceFlightDeck, FlatOutOrLearningThePaceKeepsItsBoundsAndTheGrabIsAPicture) {
  TempFolder folder;
  const std::string plates = folder.file("p");
  const std::string flatOutWithPlate = "LUM_RAYS_FLAT_OUT=1 LUM_RAYS_PLATE='" + plates + "'";
  struct Case {
    std::string environment;
    double least, most;
  } cases[] = {{flatOutWithPlate, 4000000, 4000000}, {"", 4000, 4000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    const std::string png = folder.file("fd.png");
    const ToolRun run =
        runTool(c.environment, "lum-place", "flightdeck --size 400x300 --frames 60 --silence --png '" + png + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const double pixels = statistic(run, "pixels a frame");
    EXPECT_GE(pixels, c.least) << run.output;
    EXPECT_LE(pixels, c.most);
    EXPECT_EQ(statistic(run, "share of the pace"), 1.0);
    if (c.environment.empty()) {
      EXPECT_GT(statistic(run, "gpu busy, of a frame"), 0.0) << "the pace learns from the GPU's readings";
    } else {
      EXPECT_TRUE(std::filesystem::exists(plates + "/journeys/flightdeck/200x150/plate.txt")) << run.output;
    }
    const auto grab = readPng(png);
    ASSERT_TRUE(grab) << run.output;
    EXPECT_GT(grab->channelSpread(), 64) << "the cloud, the panel and the luminous needles";
  }
}

}  // namespace
}  // namespace lum::testing
