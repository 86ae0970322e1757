// lum-place opening the Filling Station on the software graphics at 400×300: with LUM_RAYS_NOTICE the countdown
// of its first minute shows in the bottom strip of the grab, and without it the grab is the same picture with
// nothing there; flat out and with fixed seeds two runs trace alike, so the strip is all that differs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PngPicture.h"
#include "testing/TempFolder.h"
#include "ToolRun.h"

namespace lum::testing {
namespace {

// The mean absolute difference of two grabs' colour bytes over the rows from `top` to `bottom` (fractions).
double rowsDifference(const PngPicture& a, const PngPicture& b, double top, double bottom) {
  double sum = 0;
  std::size_t count = 0;
  for (auto y = std::uint32_t(top * a.height); y < std::uint32_t(bottom * a.height); ++y) {
    for (std::uint32_t x = 0; x < a.width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = (std::size_t(y) * a.width + x) * 4 + c;
        sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        ++count;
      }
    }
  }
  return count > 0 ? sum / double(count) : 0.0;
}

TEST(LumPlaceStation, TheCountdownShowsInTheBottomStripWhenAskedFor) {
  TempFolder folder;
  const std::string arguments = "station --size 400x300 --frames 30 --silence --png '";
  const ToolRun plain = runTool("LUM_RAYS_FLAT_OUT=1 LUM_FIXED_SEEDS=1", "lum-place",
                                arguments + folder.file("plain.png") + "'");
  const ToolRun noticed = runTool("LUM_RAYS_FLAT_OUT=1 LUM_FIXED_SEEDS=1 LUM_RAYS_NOTICE=1", "lum-place",
                                  arguments + folder.file("noticed.png") + "'");
  ASSERT_EQ(plain.status, 0) << plain.output;
  ASSERT_EQ(noticed.status, 0) << noticed.output;
  const auto without = readPng(folder.file("plain.png"));
  const auto with = readPng(folder.file("noticed.png"));
  ASSERT_TRUE(without && with);
  EXPECT_GT(without->channelSpread(), 64) << "the diner, the pumps and the lamp";
  EXPECT_LT(rowsDifference(*without, *with, 0.0, 0.85), 0.5) << "the picture above the strip is the same";
  EXPECT_GT(rowsDifference(*without, *with, 0.91, 0.95), 3.0) << "the words of the countdown, 0.0275 high at 0.93";
}

}  // namespace
}  // namespace lum::testing
