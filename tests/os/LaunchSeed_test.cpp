// Launch seeds: reading LUM_LAUNCH_SEED's text, mixing a seed from a launch number and a tag, and the two
// process-wide switches as a fresh process reads them from its environment (once).
#include "os/LaunchSeed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace lum {
namespace {

// kPhot is a tag passed to mixSeed and seedFor. kRandom is what parseSeed is handed to return for
// "random" and, when orOne is false, for unusable text, so the table below can tell those answers
// apart from 1.
constexpr std::uint32_t kPhot = 0x50484f54;
constexpr std::uint32_t kRandom = 0xdeadbeef;

// Repeats the unfixed mix by hand, so the child's seeds can be checked against a formula. The
// launch number is multiplied and XORed into the tag, the result is multiplied again, the run is
// XORed in, and the final | 1 makes it odd. For launch 0, tag 0 and run 1: ((0 ^ 0) * 0x9e3779b1)
// ^ 1 = 1, then 1 | 1 = 1.
std::uint32_t expectedUnfixed(std::uint32_t launch, std::uint32_t tag, std::uint32_t run) {
  return (((tag ^ (launch * 0x85ebca6bu)) * 0x9e3779b1u) ^ run) | 1u;
}

// One parseSeed call. text is the variable's value, or nullopt when it is absent. orOne makes 1,
// rather than the random value, the answer for absent or unusable text.
struct ParseCase {
  const char* name;
  std::optional<std::string_view> text;
  bool orOne;
  std::uint32_t expected;
};

// The whole text must be a base-10 number, with optional leading blanks and a sign, or exactly the
// lower-case word random. A blank after, letters after, a bare sign or 0x10 (which stops after its
// 0) falls back. Negatives wrap as unsigned arithmetic does: -1 is 2^32 - 1 = 4294967295 and -5 is
// 4294967291. Values past 4294967295 in either direction give 4294967295.
TEST(ParseSeed, ReadsTheTextAsTheStandardConversionDoes) {
  const ParseCase cases[] = {
      {"absent", std::nullopt, true, 1},
      {"absent, not or-one", std::nullopt, false, kRandom},
      {"empty", std::string_view(""), true, 1},
      {"random", std::string_view("random"), true, kRandom},
      {"random in capitals", std::string_view("RANDOM"), true, 1},
      {"random with a blank after", std::string_view("random "), true, 1},
      {"a number", std::string_view("42"), true, 42},
      {"zero", std::string_view("0"), true, 0},
      {"leading blanks", std::string_view(" \t42"), true, 42},
      {"plus sign", std::string_view("+42"), true, 42},
      {"letters after", std::string_view("42x"), true, 1},
      {"letters after, not or-one", std::string_view("42x"), false, kRandom},
      {"blank after", std::string_view("42 "), true, 1},
      {"sign alone", std::string_view("-"), true, 1},
      {"minus one wraps", std::string_view("-1"), true, 4294967295u},
      {"minus five wraps", std::string_view("-5"), true, 4294967291u},
      {"largest", std::string_view("4294967295"), true, 4294967295u},
      {"one above the largest", std::string_view("4294967296"), true, 4294967295u},
      {"far above the largest", std::string_view("123456789012345678901234567890"), true, 4294967295u},
      {"far below, negative", std::string_view("-4294967296"), true, 4294967295u},
      {"hexadecimal is not read", std::string_view("0x10"), true, 1},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(parseSeed(c.text, c.orOne, kRandom), c.expected) << c.name;
  }
}

TEST(MixSeed, FollowsTheLaunchUnlessFixedAndIsAlwaysOdd) {
  // With launch 0 the launch term drops out of the unfixed mix, so the seed is the tag times the
  // second multiplier, XORed with the run and made odd; tags 0 and 0xffffffff sit at the ends of
  // the range.
  for (const std::uint32_t tag : {0u, 1u, kPhot, 0x50415353u, 0xffffffffu}) {
    EXPECT_EQ(mixSeed(0, tag, false, 1), ((tag * 0x9e3779b1u) ^ 1u) | 1u) << tag;
    EXPECT_NE(mixSeed(1, tag, false, 1), mixSeed(0, tag, false, 1)) << tag;
    // With fixed set, launches 7 and 123 give the same seed, but the run still changes it. In the
    // unfixed formula the final | 1 erases bit 0, so runs 42 and 43 would match there; 42 and 44
    // differ above that bit.
    EXPECT_EQ(mixSeed(7, tag, true, 1), mixSeed(123, tag, true, 1)) << tag;
    EXPECT_NE(mixSeed(7, tag, true, 42), mixSeed(7, tag, true, 44)) << tag;
    // Every launch and run, fixed or not, must give an odd seed, including the all-ones launch and
    // a run whose bit 0 is clear.
    for (const std::uint32_t launch : {0u, 1u, 99u, 0xffffffffu}) {
      for (const std::uint32_t run : {0u, 1u, 0xfffffffeu}) {
        EXPECT_EQ(mixSeed(launch, tag, false, run) % 2, 1u) << launch << " " << tag << " " << run;
        EXPECT_EQ(mixSeed(launch, tag, true, run) % 2, 1u) << launch << " " << tag << " " << run;
      }
    }
  }
  EXPECT_NE(mixSeed(5, kPhot, false, 1), mixSeed(5, 0x50415353u, false, 1)) << "different tags, different seeds";
}

// What a fresh process answered, first as it started and then after its environment was changed.
struct Probe {
  // Filled from the child's one printed line: the first four values before its environment
  // changes, the last two after.
  std::uint32_t launch = 0, seven = 0, hundred = 0, zero = 0;
  std::uint32_t launchAfter = 0, sevenAfter = 0;
};

// Runs only as the child of the tests below: prints the process-wide values, changes both variables, prints
// them again.
TEST(LaunchSeedProbe, DISABLED_PrintsTheValues) {
  // Read before the variables are touched; the calls after setenv show whether the process-wide
  // values were read again.
  const std::uint32_t launch = launchSeed();
  const std::uint32_t seven = seedFor(7, kPhot);
  const std::uint32_t hundred = seedFor(123, kPhot);
  const std::uint32_t zero = seedFor(0, 0);
  ::setenv("LUM_LAUNCH_SEED", "999", 1);
  // Flips LUM_FIXED_SEEDS to the opposite of what the child started with, so a second read of it
  // would change seedFor's answer in either case.
  const char* fixed = std::getenv("LUM_FIXED_SEEDS");
  ::setenv("LUM_FIXED_SEEDS", fixed != nullptr && std::string(fixed) == "1" ? "0" : "1", 1);
  // Printed to the error stream, which runProbe sends to a file and searches for the probe word.
  std::fprintf(stderr, "probe %u %u %u %u %u %u\n", launch, seven, hundred, zero, launchSeed(), seedFor(7, kPhot));
}

// readlink does not end the text with a zero, so its returned length sets the string's size. One
// byte of the buffer is left spare, and a failure gives an empty path.
std::string ownProgram() {
  char path[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Runs this same test program again with only the disabled probe selected and the two variables
// given, then reads the six numbers. Each of these gives nullopt, which the tests below fail on: a
// failed start, a nonzero exit or no exit within the 30.0 limit, a missing probe line, or fewer
// than six numbers.
std::optional<Probe> runProbe(const std::optional<std::string>& fixed, const std::optional<std::string>& launch) {
  testing::TempFolder folder;
  const std::string errors = folder.file("errors.txt");
  testing::ChildProcess child(ownProgram(),
                              {"--gtest_filter=LaunchSeedProbe.*", "--gtest_also_run_disabled_tests"},
                              {{"LUM_FIXED_SEEDS", fixed}, {"LUM_LAUNCH_SEED", launch}}, errors);
  if (!child.started() || child.waitForExit(30.0) != 0) return std::nullopt;
  const std::string text = testing::readFile(errors);
  // Anything the child writes before the probe line is skipped.
  const std::size_t at = text.find("probe ");
  if (at == std::string::npos) return std::nullopt;
  Probe probe;
  if (std::sscanf(text.c_str() + at, "probe %u %u %u %u %u %u", &probe.launch, &probe.seven, &probe.hundred,
                  &probe.zero, &probe.launchAfter, &probe.sevenAfter) != 6) {
    return std::nullopt;
  }
  return probe;
}

// With neither variable set, parseSeed's or-one fallback makes the run number 1, and seedFor(0, 0)
// gives 1, as in the worked example at expectedUnfixed. Launches 7 and 123 differ because the
// launch takes part in the mix.
TEST(LaunchSeedEnvironment, NeitherSetMixesTheLaunchNumberWithOne) {
  const std::optional<Probe> probe = runProbe(std::nullopt, std::nullopt);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->launch, 1u);
  EXPECT_EQ(probe->seven, expectedUnfixed(7, kPhot, 1));
  EXPECT_NE(probe->hundred, probe->seven);
  EXPECT_EQ(probe->zero, 1u) << "tag 0 and launch 0 still give an odd seed";
  EXPECT_EQ(probe->launchAfter, probe->launch) << "the environment is read once";
  EXPECT_EQ(probe->sevenAfter, probe->seven) << "the environment is read once";
}

// With fixed seeds, the launch passed to seedFor stops mattering, while the run number is still
// the launch seed, 1.
TEST(LaunchSeedEnvironment, FixedSeedsTakeOutTheLaunchNumber) {
  const std::optional<Probe> probe = runProbe("1", std::nullopt);
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->seven, probe->hundred);
  EXPECT_EQ(probe->seven, mixSeed(0, kPhot, true, 1));
  EXPECT_EQ(probe->sevenAfter, probe->seven) << "the environment is read once";
}

// Only the exact text 1 fixes seeds. A trailing blank, a leading zero or other words leave the
// unfixed mix, as if the variable were absent.
TEST(LaunchSeedEnvironment, OnlyTheSingleCharacterOneFixesSeeds) {
  for (const char* text : {"1 ", "true", "01", "yes", "0"}) {
    const std::optional<Probe> probe = runProbe(std::string(text), std::nullopt);
    ASSERT_TRUE(probe) << text;
    EXPECT_EQ(probe->seven, expectedUnfixed(7, kPhot, 1)) << text;
    EXPECT_NE(probe->seven, probe->hundred) << text;
  }
}

// The variable is parsed like the or-one rows of parseSeed's table, and its result becomes the run
// number in every seed: 42x falls back to 1, and -1 wraps to 4294967295.
TEST(LaunchSeedEnvironment, TheLaunchSeedVariableChoosesTheRunWideNumber) {
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"42", 42}, {"42x", 1}, {"", 1}, {"RANDOM", 1}, {"-1", 4294967295u}};
  for (const auto& [text, expected] : cases) {
    const std::optional<Probe> probe = runProbe(std::nullopt, std::string(text));
    ASSERT_TRUE(probe) << text;
    EXPECT_EQ(probe->launch, expected) << text;
    EXPECT_EQ(probe->seven, expectedUnfixed(7, kPhot, expected)) << text;
  }
  // Fixed seeds still take the run number, so runs with different launch seeds get different fixed
  // sets.
  const std::optional<Probe> fixed = runProbe("1", "42");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->seven, mixSeed(0, kPhot, true, 42)) << "the launch seed picks which fixed set a run gets";
}

// Each child draws its own number for random, and within one child the later call returns that
// same draw.
TEST(LaunchSeedEnvironment, RandomGivesAFreshNumberEachRun) {
  const std::optional<Probe> first = runProbe(std::nullopt, "random");
  const std::optional<Probe> second = runProbe(std::nullopt, "random");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->launch, second->launch);
  EXPECT_EQ(first->launchAfter, first->launch) << "drawn once";
}

}  // namespace
}  // namespace lum
