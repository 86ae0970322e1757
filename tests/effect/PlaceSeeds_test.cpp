// Where an opened place's clocks start: the time and beat offsets drawn from its launch number, as a fresh
// process reads LUM_FIXED_SEEDS.
#include "effect/PlaceSeeds.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "os/LaunchSeed.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum::win {
namespace {

// Launch numbers from zero to the largest 32-bit value, so both ends of the unsigned range are
// drawn from.
constexpr std::uint32_t kLaunches[] = {0, 1, 2, 3, 1000, 123456789, 0xffffffffu};

// The product wraps modulo 2^32, the shift keeps its top 24 bits, and dividing by 2^24 gives a
// value in [0, 1).
double unitOf(std::uint32_t seed) { return static_cast<double>((seed * 0x9E3779B1u) >> 8) / 16777216.0; }

// Runs only as the child of the tests below: prints each launch's offsets.
TEST(PlaceSeedsProbe, DISABLED_PrintsTheOffsets) {
  for (const std::uint32_t launch : kLaunches) {
    const PlaceSeeds seeds = placeSeeds(launch);
    const double expectedTime = 600.0 * unitOf(seedFor(launch, 0xC10CC10Cu));
    // trunc(256 × unit) is a whole number from 0 to 255, so the offset runs 0 to 4080 in steps of
    // 16; a unit of 0.5 gives 128 × 16 = 2048.
    const double expectedBeat = 16.0 * std::trunc(256.0 * unitOf(seedFor(launch, 0xBEA7BEA7u)));
    // The last field is 1 when seeds are fixed or both offsets equal the formulas above exactly;
    // the parent checks it only when seeds are not fixed.
    std::fprintf(stderr, "seeds %u %u %.17g %.17g %d\n", launch, seeds.launch, seeds.seedTimeOffset,
                 seeds.beatOffset,
                 seedsFixed() || (seeds.seedTimeOffset == expectedTime && seeds.beatOffset == expectedBeat) ? 1 : 0);
  }
}

// One parsed probe line; kept is the launch number as the returned seeds carry it.
struct Offsets {
  std::uint32_t launch = 0;
  std::uint32_t kept = 0;
  double time = 0;
  double beats = 0;
  int asMixed = 0;
};

std::string ownProgram() {
  char path[4096] = {};
  // readlink writes no terminator and returns -1 on failure, so the length builds the string and a
  // failure gives an empty path.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::vector<Offsets> offsetsWith(const std::optional<std::string>& fixed, const std::optional<std::string>& run) {
  testing::TempFolder folder;
  const std::string errors = folder.file("errors.txt");
  // The child reruns this same program with only the disabled probe selected and the two variables
  // taken from the arguments; its errors go to the folder's file.
  testing::ChildProcess child(ownProgram(), {"--gtest_filter=PlaceSeedsProbe.*", "--gtest_also_run_disabled_tests"},
                              {{"LUM_FIXED_SEEDS", fixed}, {"LUM_LAUNCH_SEED", run}}, errors);
  std::vector<Offsets> all;
  // A child that fails to start or exits non-zero yields no lines, which the size checks then
  // report.
  if (!child.started() || child.waitForExit(30.0) != 0) return all;
  const std::string text = testing::readFile(errors);
  // Other output in the file that does not parse as five fields is passed over.
  for (std::size_t at = text.find("seeds "); at != std::string::npos; at = text.find("seeds ", at + 1)) {
    Offsets offsets;
    if (std::sscanf(text.c_str() + at, "seeds %u %u %lf %lf %d", &offsets.launch, &offsets.kept, &offsets.time,
                    &offsets.beats, &offsets.asMixed) == 5) {
      all.push_back(offsets);
    }
  }
  return all;
}

TEST(PlaceSeeds, FixedSeedsStartEveryClockAtZero) {
  const std::vector<Offsets> all = offsetsWith("1", std::nullopt);
  ASSERT_EQ(all.size(), std::size(kLaunches));
  for (const Offsets& offsets : all) {
    EXPECT_EQ(offsets.kept, offsets.launch);
    EXPECT_EQ(offsets.time, 0.0) << offsets.launch;
    EXPECT_EQ(offsets.beats, 0.0) << offsets.launch;
  }
}

TEST(PlaceSeeds, EachLaunchStartsElsewhereWithinTheRanges) {
  // Once without a launch seed variable and once with "42".
  for (const std::optional<std::string>& run : {std::optional<std::string>(), std::optional<std::string>("42")}) {
    const std::vector<Offsets> all = offsetsWith(std::nullopt, run);
    ASSERT_EQ(all.size(), std::size(kLaunches));
    for (std::size_t i = 0; i < all.size(); ++i) {
      const Offsets& offsets = all[i];
      EXPECT_EQ(offsets.kept, offsets.launch);
      EXPECT_EQ(offsets.asMixed, 1) << offsets.launch << ": drawn from the launch seeds";
      EXPECT_GE(offsets.time, 0.0) << offsets.launch;
      EXPECT_LT(offsets.time, 600.0) << offsets.launch;
      EXPECT_GE(offsets.beats, 0.0) << offsets.launch;
      // 4080 is 16 × 255, the largest beat offset.
      EXPECT_LE(offsets.beats, 4080.0) << offsets.launch;
      EXPECT_EQ(std::fmod(offsets.beats, 16.0), 0.0) << offsets.launch << ": a whole multiple of 16 beats";
      if (i > 0) {
        // Neighbouring launch numbers must not share a time offset.
        EXPECT_NE(offsets.time, all[i - 1].time) << offsets.launch;
      }
    }
    // A second fresh process must give the same offsets, so nothing in them depends on the process
    // itself.
    const std::vector<Offsets> again = offsetsWith(std::nullopt, run);
    ASSERT_EQ(again.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(again[i].time, all[i].time) << "the same launch number gives the same offsets";
      EXPECT_EQ(again[i].beats, all[i].beats);
    }
  }
}

}  // namespace
}  // namespace lum::win
