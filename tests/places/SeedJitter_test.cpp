// Seed jitter: the launch seed's fraction of a range, and nothing at all when runs must repeat, as a fresh
// process reads LUM_FIXED_SEEDS.
#include "places/common/SeedJitter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "os/LaunchSeed.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

// Tag used by every launch in the first test and by the probe's first call.
constexpr std::uint32_t kCamr = 0x43414D52;

// The jitter from its seed: the seed spread by the golden ratio, its top 24 bits as a fraction.
double expectedJitter(std::uint32_t seed, double range) {
  // Shifting the 32-bit product right by 8 keeps its top 24 bits, and dividing by 2^24 puts them
  // in [0, 1). A seed of 1 keeps 0x9E3779, about 0.618, so a range of 1200 gives about 741.6.
  return static_cast<double>((seed * 0x9E3779B1u) >> 8) / 16777216.0 * range;
}

// Holds whichever way the switch is set, since the expected value follows seedsFixed(). Across
// 2000 launches the jitter stays at or above zero and below the range.
TEST(SeedJitter, IsTheSeedsFractionOfTheRangeAndNeverReachesIt) {
  for (std::uint32_t launch = 0; launch < 2000; ++launch) {
    const double jitter = seedJitter(launch, kCamr, 1200.0);
    ASSERT_EQ(jitter, seedsFixed() ? 0.0 : expectedJitter(seedFor(launch, kCamr), 1200.0)) << launch;
    ASSERT_GE(jitter, 0.0);
    ASSERT_LT(jitter, 1200.0);
  }
}

// Disabled, so only the child that probeWith starts runs it. %.17g prints each double with enough
// digits to read back the same value, which the exact comparisons below need.
TEST(SeedJitterProbe, DISABLED_PrintsTheJitters) {
  std::fprintf(stderr, "probe %.17g %.17g %.17g\n", seedJitter(7, kCamr, 1200.0), seedJitter(8, 0x5A55u, 1.0),
               seedJitter(9, 0, 1e6));
}

std::string ownProgram() {
  char path[4096] = {};
  // readlink writes no terminator, so the length it returns bounds the string, and the size passed
  // leaves the last byte zero. A failure yields an empty path.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

std::optional<std::array<double, 3>> probeWith(const std::string& fixedSeeds) {
  testing::TempFolder folder;
  const std::string errors = folder.file("errors.txt");
  testing::ChildProcess child(ownProgram(), {"--gtest_filter=SeedJitterProbe.*", "--gtest_also_run_disabled_tests"},
                              {{"LUM_FIXED_SEEDS", fixedSeeds}, {"LUM_LAUNCH_SEED", std::nullopt}}, errors);
  // A child that does not start or exits with anything but 0 gives nullopt. So do captured errors
  // without three numbers after "probe ".
  if (!child.started() || child.waitForExit(30.0) != 0) return std::nullopt;
  const std::string text = testing::readFile(errors);
  const std::size_t at = text.find("probe ");
  std::array<double, 3> values{};
  if (at == std::string::npos ||
      std::sscanf(text.c_str() + at, "probe %lf %lf %lf", &values[0], &values[1], &values[2]) != 3) {
    return std::nullopt;
  }
  return values;
}

TEST(SeedJitterEnvironment, OnlyTheSingleCharacterOneTakesTheJitterAway) {
  const std::optional<std::array<double, 3>> fixed = probeWith("1");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(*fixed, (std::array<double, 3>{0.0, 0.0, 0.0}));
  for (const char* text : {"10", "true", ""}) {
    const std::optional<std::array<double, 3>> free = probeWith(text);
    ASSERT_TRUE(free) << text;
    EXPECT_EQ((*free)[0], expectedJitter(mixSeed(7, kCamr, false, 1), 1200.0)) << text;
    EXPECT_EQ((*free)[1], expectedJitter(mixSeed(8, 0x5A55u, false, 1), 1.0)) << text;
    EXPECT_EQ((*free)[2], expectedJitter(mixSeed(9, 0, false, 1), 1e6)) << text;
  }
}

}  // namespace
}  // namespace lum
