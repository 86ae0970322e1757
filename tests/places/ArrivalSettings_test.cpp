// The 1906 arrival's environment settings.
#include "places/vol5/ArrivalSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lum {
namespace {

// skipFrom clamps to 0..31 and reads a non-number as 0; divisorFrom accepts 2 and 8 and rejects 9,
// 0, words and trailing text; raisedFrom clamps to 0..1, reads a word as 0, and gives -1 for NaN,
// infinity and 1e39, which is past a float's range.
TEST(ArrivalSettings, EachVariableIsClampedOrIgnoredAsItsRangeSays) {
  struct Skip {
    const char* text;
    std::uint32_t skip;
  };
  for (const Skip& c : {Skip{"-5", 0}, Skip{"40", 31}, Skip{"8", 8}, Skip{"many", 0}}) {
    EXPECT_EQ(ArrivalSettings::skipFrom(c.text), c.skip) << c.text;
  }
  struct Divisor {
    const char* text;
    std::optional<std::uint32_t> divisor;
  };
  for (const Divisor& c : {Divisor{"2", 2u}, Divisor{"8", 8u}, Divisor{"9", std::nullopt}, Divisor{"0", std::nullopt},
                           Divisor{"two", std::nullopt}, Divisor{"2x", std::nullopt}}) {
    EXPECT_EQ(ArrivalSettings::divisorFrom(c.text), c.divisor) << c.text;
  }
  struct Raised {
    const char* text;
    float raised;
  };
  for (const Raised& c : {Raised{"1.7", 1}, Raised{"0.5", 0.5f}, Raised{"-3", 0}, Raised{"up", 0}, Raised{"nan", -1},
                          Raised{"inf", -1}, Raised{"1e39", -1}}) {
    EXPECT_EQ(ArrivalSettings::raisedFrom(c.text), c.raised) << c.text;
  }
}

// Environment variables belong to the whole process, so the test sets, reads and unsets them; only
// an accepted divisor writes a line to stderr, prefixed with read's argument, and setting
// LUM_NO_PRIMITIVE_ID turns carried on.
TEST(ArrivalSettings, ReadingTheEnvironmentTellsOfAnAcceptedDivisorOnly) {
  setenv("LUM_ARRIVAL_DIVISOR", "2", 1);
  setenv("LUM_NO_PRIMITIVE_ID", "1", 1);
  testing::internal::CaptureStderr();
  const ArrivalSettings chosen = ArrivalSettings::read("ArrivalEffect 0.2");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ArrivalEffect 0.2: drawn at 1/2 size each way (LUM_ARRIVAL_DIVISOR).\n");
  EXPECT_TRUE(chosen.divisorFixed);
  EXPECT_TRUE(chosen.carried);
  // A rejected divisor of 9 prints nothing and leaves the divisor at 1, unfixed; with no raised
  // override set, the value read is -1.
  setenv("LUM_ARRIVAL_DIVISOR", "9", 1);
  unsetenv("LUM_NO_PRIMITIVE_ID");
  testing::internal::CaptureStderr();
  const ArrivalSettings ignored = ArrivalSettings::read("ArrivalEffect 0.2");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(ignored.divisorFixed);
  EXPECT_EQ(ignored.divisor, 1u);
  EXPECT_FALSE(ignored.carried);
  EXPECT_EQ(ignored.raisedOverride, -1.0f);
  unsetenv("LUM_ARRIVAL_DIVISOR");
}

}  // namespace
}  // namespace lum
