// The environment tunables and the verbose switch: values taken, values refused with their one line, and unset
// or empty variables left to the default without a word.
#include "os/Tunables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "os/Log.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// Every case in this file writes only this one variable, through a ScopedEnvironment built inside
// its own loop pass or test.
constexpr const char* kName = "LUM_TEST_TUNABLE";

// A nullopt value leaves the variable unset, which differs from setting it to the empty string.
// `expected` is what tunableNumber must return in either case.
struct NumberCase {
  std::optional<std::string> value;
  double expected;
  const char* line;  // what standard error says; empty for nothing
};

TEST(Tunables, ANumberIsTakenOnlyWholeAndInRange) {
  const NumberCase cases[] = {
      {std::nullopt, 2.5, ""},
      {"", 2.5, ""},
      {"7.25", 7.25, ""},
      {"10", 10, ""},
      {"11", 2.5, "frames: LUM_TEST_TUNABLE='11' is not a number between 1 and 10, so 2.5 is used.\n"},
      {"4x", 2.5, "frames: LUM_TEST_TUNABLE='4x' is not a number between 1 and 10, so 2.5 is used.\n"},
      {"nan", 2.5, "frames: LUM_TEST_TUNABLE='nan' is not a number between 1 and 10, so 2.5 is used.\n"},
  };
  for (const NumberCase& c : cases) {
    // Built per case, so each case's setting is made on its own object rather than on one shared
    // across the table.
    testing::ScopedEnvironment environment;
    environment.set(kName, c.value);
    ::testing::internal::CaptureStderr();
    // The first argument is the label that opens the refusal line, and 2.5 is returned whenever
    // the value is not taken.
    const double got = tunableNumber("frames", kName, 1, 10, 2.5);
    // Standard error is compared whole, trailing newline included, so an extra or doubled line
    // fails the case.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.value.value_or("(unset)");
    EXPECT_EQ(got, c.expected) << c.value.value_or("(unset)");
  }
}

// tunableWhole has no fallback value: unset, empty and refused all come back as nullopt. "8.0" is
// refused even though it is whole, because only digits count, and "-3" is refused for its sign.
TEST(Tunables, AWholeNumberIsTakenOnlyAsDigitsInRange) {
  const struct {
    std::optional<std::string> value;
    std::optional<unsigned long> expected;
    const char* line;
  } cases[] = {
      {std::nullopt, std::nullopt, ""},
      {"", std::nullopt, ""},
      {"64", 64, ""},
      {"65", std::nullopt, "cache: LUM_TEST_TUNABLE='65' is not a whole number between 2 and 64, so it is ignored.\n"},
      {"-3", std::nullopt, "cache: LUM_TEST_TUNABLE='-3' is not a whole number between 2 and 64, so it is ignored.\n"},
      {"8.0", std::nullopt, "cache: LUM_TEST_TUNABLE='8.0' is not a whole number between 2 and 64, so it is ignored.\n"},
  };
  for (const auto& c : cases) {
    testing::ScopedEnvironment environment;
    environment.set(kName, c.value);
    ::testing::internal::CaptureStderr();
    // The bounds are 2 and 64, and 64 itself is taken.
    const std::optional<unsigned long> got = tunableWhole("cache", kName, 2, 64);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line) << c.value.value_or("(unset)");
    EXPECT_EQ(got, c.expected) << c.value.value_or("(unset)");
  }
}

// decimalIn only reads text and does no range check, so "-1" comes back as -1. A trailing space is
// allowed ("1e6 "), but text with a space between two numbers is not.
TEST(Tunables, ADecimalIsReadOnlyFromTextThatIsWhollyANumber) {
  const struct {
    const char* text;
    std::optional<double> expected;
  } cases[] = {
      {"0", 0.0},  // a written 0 keeps its meaning
      {"0.05", 0.05},
      {"1e6 ", 1e6},
      {"-1", -1.0},
      {"", std::nullopt},
      {"half", std::nullopt},
      {"4x", std::nullopt},
      {" 2 3", std::nullopt},
  };
  // Each result is printed quoted, so a case with a space shows where the space was.
  for (const auto& c : cases) EXPECT_EQ(decimalIn(c.text), c.expected) << "'" << c.text << "'";
}

// Unlike verboseWanted, a set switch needs only some text: "0" counts as set.
TEST(Tunables, ASwitchIsSetByAnyTextButAnEmptyOne) {
  testing::ScopedEnvironment environment;
  environment.set(kName, std::nullopt);
  EXPECT_FALSE(tunableSet(kName));
  environment.set(kName, "");
  EXPECT_FALSE(tunableSet(kName));
  environment.set(kName, "0");
  EXPECT_TRUE(tunableSet(kName));
}

// This takes the raw C string, so nullptr stands for an unset variable. Only the first character
// decides: "0" and "00" are off, while "10" is on.
TEST(Verbose, AskedForBySomeTextThatDoesNotStartWithZero) {
  const struct {
    const char* value;
    bool wanted;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"00", false}, {"1", true}, {"yes", true}, {"10", true}};
  // A null value is printed as "(unset)" so the stream is never handed a null pointer.
  for (const auto& c : cases) EXPECT_EQ(verboseWanted(c.value), c.wanted) << (c.value ? c.value : "(unset)");
}

}  // namespace
}  // namespace lum
