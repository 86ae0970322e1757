// What completed frames hand the station hall: a grain look in flight blocks another of the same eye, a complete
// read-back becomes a fresh result with its counts in place (pixels looked at and showing grain swapped, the
// most grain in levels), an incomplete or short one only ends the flight; and the comparison line needs all 56
// bytes of its counters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "places/vol5/DepartureWatch.h"

namespace lum {
namespace {

std::vector<std::byte> words(const std::vector<std::uint32_t>& values) {
  std::vector<std::byte> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

TEST(DepartureWatchTest, ALookInFlightBlocksAnotherAndItsCompletionHandsOverTheCounts) {
  DepartureWatch watch;
  EXPECT_TRUE(watch.startLook(1));
  EXPECT_FALSE(watch.startLook(1));
  EXPECT_TRUE(watch.startLook(2));
  EXPECT_FALSE(watch.startLook(3));
  const std::vector<std::byte> grain = words({7, 921600, 2500, 0, 40, 20, 10, 5});
  std::array<GrainLook, 3> seen{};
  watch.finishLook(2, 600, 1, false, grain);
  watch.finishLook(1, 600, 1, true, std::span(grain).first(31));
  watch.takeFresh(seen);
  EXPECT_EQ(seen[1].rays, 0u) << "a short read-back gives no result";
  EXPECT_EQ(seen[2].rays, 0u) << "an incomplete one neither";
  EXPECT_FALSE(watch.inFlight(1));
  EXPECT_FALSE(watch.inFlight(2));

  ASSERT_TRUE(watch.startLook(1));
  watch.finishLook(1, 600, 2, true, grain);
  watch.takeFresh(seen);
  EXPECT_EQ(seen[1].rays, 600u);
  EXPECT_EQ(seen[1].carries, 2u);
  EXPECT_EQ(seen[1].looked, 921600u);
  EXPECT_EQ(seen[1].grainy, 7u);
  EXPECT_FLOAT_EQ(seen[1].most, 2.5f);
  EXPECT_EQ(seen[1].over, (std::array<std::uint32_t, 4>{40, 20, 10, 5}));
  seen[1] = {};
  watch.takeFresh(seen);
  EXPECT_EQ(seen[1].rays, 0u) << "a result is taken over once";
}

TEST(DepartureWatchTest, TheComparisonLineNeedsEveryCounter) {
  std::vector<std::uint32_t> counts(14);
  for (std::uint32_t i = 0; i < 14; ++i) counts[i] = 100 + i;
  const std::vector<std::byte> bytes = words(counts);
  EXPECT_EQ(mapsComparisonLine("DepartureEffect 0.1", 1, 320, 240, true, bytes),
            "DepartureEffect 0.1: eye 1 at 320x240, the drawn maps set against the traced: pixels 100; met or not "
            "differs 101; material 102; distance over 1 cm 103; normal 104; polished 105: mirrored met or not 106, "
            "its material 107, its distance over 5 cm 108; letters or rings mirrored (traced) 109, differ in the "
            "floor 110, stone 111, dado 112, night 113.\n");
  EXPECT_EQ(mapsComparisonLine("T", 1, 1, 1, true, std::span(bytes).first(55)), "");
  EXPECT_EQ(mapsComparisonLine("T", 1, 1, 1, false, bytes), "");
}

}  // namespace
}  // namespace lum
