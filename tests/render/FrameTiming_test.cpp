// A frame's GPU time from its time stamps: frames that overlap on the graphics are given only their time after
// the previous frame's end, a wrapping counter is read modulo its bits, and pieces are plain differences.
#include <gtest/gtest.h>

#include "render/vulkan/GpuTiming.h"

namespace lum::vulkan::detail {
namespace {

TEST(FrameTiming, OverlappingFramesAreGivenOnlyTheirTimeAfterThePreviousEnd) {
  const TimestampCounter counter{64, 1.0};
  std::uint64_t lastEnd = 0;
  EXPECT_DOUBLE_EQ(timedFrameSeconds(counter, 1'000'000, 1'500'000, lastEnd), 0.0005);
  EXPECT_EQ(lastEnd, 1'500'000u);
  EXPECT_DOUBLE_EQ(timedFrameSeconds(counter, 1'400'000, 2'000'000, lastEnd), 0.0005);
  EXPECT_EQ(lastEnd, 2'000'000u);
  EXPECT_DOUBLE_EQ(timedFrameSeconds(counter, 2'100'000, 2'300'000, lastEnd), 0.0002);
  EXPECT_EQ(lastEnd, 2'300'000u);
}

TEST(FrameTiming, AFrameWhollyInsideThePreviousOneTakesNoTime) {
  const TimestampCounter counter{64, 1.0};
  std::uint64_t lastEnd = 3'000'000;
  EXPECT_DOUBLE_EQ(timedFrameSeconds(counter, 2'500'000, 2'800'000, lastEnd), 0.0);
  EXPECT_EQ(lastEnd, 3'000'000u);
}

TEST(FrameTiming, AnOverlapOfMoreThanASecondCountsAsNone) {
  const TimestampCounter counter{64, 1.0};
  std::uint64_t lastEnd = 5'000'000'000;
  EXPECT_DOUBLE_EQ(timedFrameSeconds(counter, 1'000'000'000, 1'000'500'000, lastEnd), 0.0005);
  EXPECT_EQ(lastEnd, 1'000'500'000u);
}

TEST(FrameTiming, AWrappingCounterIsReadModuloItsBits) {
  const TimestampCounter counter{36, 1.0};
  std::uint64_t lastEnd = 0;
  EXPECT_DOUBLE_EQ(timedFrameSeconds(counter, 68'719'476'000, 1'000, lastEnd), 1736e-9);
  EXPECT_DOUBLE_EQ(pieceSeconds(counter, 68'719'476'000, 1'000), 1736e-9);
}

TEST(FrameTiming, ThePeriodScalesTicks) {
  const TimestampCounter counter{64, 2.5};
  std::uint64_t lastEnd = 0;
  EXPECT_DOUBLE_EQ(timedFrameSeconds(counter, 0, 400, lastEnd), 1e-6);
}

}  // namespace
}  // namespace lum::vulkan::detail
