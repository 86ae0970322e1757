// The flight deck's start: the pass kind LUM_FLIGHTDECK_PASS names, and the seeded flight offset.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol5/FlightDeckEffect.h"

namespace lum::testing {
namespace {

// The cases expect only leading digits to count. A number past the kinds folds back into range: 7
// gives 1 and 12 gives 0. An over-long run of digits still yields a kind. No digit, an empty
// string, a leading space or null all give -1.
TEST(FlightDeckEffectTest, ThePassVariableNamesAKindByItsLeadingDigits) {
  struct Case {
    const char* text;
    std::int32_t kind;
  } cases[] = {{"7", 1}, {"3", 3}, {"12x", 0}, {"x", -1}, {"", -1}, {" 4", -1}, {"99999999999999999999", 3}};
  for (const Case& c : cases) EXPECT_EQ(FlightDeckEffect::passKindFrom(c.text), c.kind) << c.text;
  EXPECT_EQ(FlightDeckEffect::passKindFrom(nullptr), -1);
}

// For every seed, including 0 and the largest 32-bit value, the offset must land in the first 30 s
// of one of 6000 periods of 300 s.
TEST(FlightDeckEffectTest, TheFlightOffsetFallsEarlyInOneOfSixThousandPeriods) {
  for (std::uint32_t seed : {0u, 1u, 12345u, 0xFFFFFFFFu}) {
    const double offset = FlightDeckEffect::offsetFor(seed);
    EXPECT_GE(offset, 0.0) << seed;
    EXPECT_LT(offset, 1'800'000.0) << seed;
    EXPECT_LT(std::fmod(offset, 300.0), 30.0) << "before the period's pass begins at 45 s: " << seed;
  }
  // Neighbouring seeds must not share a start.
  EXPECT_NE(FlightDeckEffect::offsetFor(1), FlightDeckEffect::offsetFor(2));
}

}  // namespace
}  // namespace lum::testing
