// The 1906 arrival's environment settings and the size it draws at.
#include "places/vol5/ArrivalSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lum {
namespace {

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

TEST(ArrivalSettings, ReadingTheEnvironmentTellsOfAnAcceptedDivisorOnly) {
  setenv("LUM_ARRIVAL_DIVISOR", "2", 1);
  setenv("LUM_NO_PRIMITIVE_ID", "1", 1);
  testing::internal::CaptureStderr();
  const ArrivalSettings chosen = ArrivalSettings::read("ArrivalEffect 0.2");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ArrivalEffect 0.2: drawn at 1/2 size each way (LUM_ARRIVAL_DIVISOR).\n");
  EXPECT_TRUE(chosen.divisorFixed);
  EXPECT_TRUE(chosen.carried);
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

TEST(ArrivalSettings, TheDrawingSizeFollowsTheMeasureTheDivisorAndTheCap) {
  struct Case {
    const char* name;
    PixelSize frame;
    bool measuring;
    std::uint32_t pixels, divisor, allowed;
    PixelSize drawn;
  };
  const Case cases[] = {
      {"halved", {1920, 1080}, false, 0, 2, 0, {960, 540}},
      {"capped from the whole frame", {1920, 1080}, false, 0, 1, 518400, {960, 540}},
      {"a cap above the divided size", {1920, 1080}, false, 0, 2, 2000000, {960, 540}},
      {"measuring", {1280, 720}, true, 230400, 4, 0, {640, 360}},
      {"sides shorter than the divisor", {5, 3}, false, 0, 4, 0, {1, 1}},
      {"measuring nothing", {1280, 720}, true, 0, 1, 0, {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(arrivalDrawingSize(c.frame, c.measuring, c.pixels, c.divisor, c.allowed), c.drawn) << c.name;
  }
}

}  // namespace
}  // namespace lum
