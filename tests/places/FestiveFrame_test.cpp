// What the festive paintings share: the gate that lets a clock coast into a silence and then holds it, the days
// to Christmas by the local calendar, the seeded variant, the loudness, and the record a hearing publishes.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <vector>

#include "places/vol8/CabinAir.h"
#include "places/vol8/FestiveFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct SpanCall {
  bool sounding;
  float clock;
  bool answer;
};

// Each case steps one gate through its calls with a period of 64 and a limit of 10.
struct SpanCase {
  const char* what;
  HeldSpans start;
  std::vector<SpanCall> calls;
  HeldSpans end;
};

TEST(HeldSpans, SilencesAreLimitedRememberedAndAgedOut) {
  const SpanCase cases[] = {
      {"a first silence opens a span and runs until it is limit old", {},
       {{false, 5, true}, {false, 14.9f, true}, {false, 15, false}}, {6, 0, 0, 0}},
      {"a silence is measured across the clock's wrap", {},
       {{false, 60, true}, {false, 5, true}, {false, 6, false}}, {61, 0, 0, 0}},
      {"sound closes the open span and runs", {},
       {{false, 5, true}, {true, 8, true}}, {6, 9, 0, 0}},
      {"a closed span older than limit is forgotten and a new silence starts afresh", {6, 9, 0, 0},
       {{false, 30, true}}, {31, 0, 0, 0}},
      {"two silences within limit fill both slots", {6, 9, 0, 0},
       {{false, 12, true}}, {13, 0, 6, 9}},
      {"a third silence while both are remembered is not limited", {13, 15, 6, 9},
       {{false, 16, true}, {false, 40, true}}, {0, 0, 0, 0}},
      {"a stamp that is not finite reads as no span", {kNaN, kNaN, 0, 0},
       {{false, 3, true}}, {4, 0, 0, 0}},
      {"a clock that is not finite changes nothing", {6, 0, 0, 0},
       {{false, kNaN, false}}, {6, 0, 0, 0}},
      {"the start of the silence a fresh painting opens with is already past its limit", {54.9f, 0, 0, 0},
       {{false, 0, false}}, {54.9f, 0, 0, 0}},
  };
  for (const SpanCase& c : cases) {
    // Each case starts from its own copy, so no state carries over between cases.
    HeldSpans spans = c.start;
    for (const SpanCall& call : c.calls) {
      // The period is 64 and the limit 10 in every call. A silence first seen at clock 5 answers
      // true through 14.9 and false at 15. Across the wrap, 60 then 5 is 9 apart and still true,
      // while 6 is 10 apart and false.
      EXPECT_EQ(spans.step(call.sounding, call.clock, 64, 10), call.answer) << c.what << " at " << call.clock;
    }
    EXPECT_FLOAT_EQ(spans.currentStart, c.end.currentStart) << c.what;
    EXPECT_FLOAT_EQ(spans.currentEnd, c.end.currentEnd) << c.what;
    EXPECT_FLOAT_EQ(spans.previousStart, c.end.previousStart) << c.what;
    EXPECT_FLOAT_EQ(spans.previousEnd, c.end.previousEnd) << c.what;
  }
}

// A clock's seconds at midday of a date, by the calendar of the zone the test set.
double midday(int year, int month, int day) {
  // `tm_isdst` of −1 lets `mktime` work out daylight saving itself. Midday keeps the clock well
  // inside the day, whatever the offset.
  std::tm date{};
  date.tm_year = year - 1900, date.tm_mon = month - 1, date.tm_mday = day, date.tm_hour = 12, date.tm_isdst = -1;
  return static_cast<double>(std::mktime(&date));
}

TEST(DaysToChristmas, CountsByTheLocalCalendarToTheNextTwentyFifth) {
  testing::ScopedEnvironment environment;
  environment.set("TZ", "UTC");
  // `tzset` makes the C library reread `TZ` before any calendar calls use it.
  tzset();
  // Clock 0 is 1 January 1970 in UTC, day 1 of the year, and 25 December is day 359, so 358 days
  // remain.
  EXPECT_EQ(daysToChristmas(0), 358);
  const struct {
    double clock;
    std::int32_t days;
  } cases[] = {{midday(2026, 12, 25), 0},  {midday(2026, 12, 26), 364}, {midday(2027, 12, 26), 365},
               {midday(2024, 2, 29), 300}, {midday(2026, 12, 14), 11},  {-1, 0},
               {4.1e10, 0},                {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& c : cases) EXPECT_EQ(daysToChristmas(c.clock), c.days) << c.clock;
  // `XST8` is a POSIX zone eight hours behind UTC, so clock 0 there is 16:00 on the previous day.
  environment.set("TZ", "XST8");
  tzset();
  EXPECT_EQ(daysToChristmas(0), 359) << "still 31 December 1969 there";
  // UTC is set and reread again, so later tests do not inherit the eight-hour zone.
  environment.set("TZ", "UTC");
  tzset();
}

TEST(FestiveVariant, TakesTheTopTwelveBitsOfTheGoldenProductAndNeverGivesZeroOr4096) {
  const std::uint32_t inverse = 0x0E8B2F51u;  // 0x9E3779B1 times this is 1 modulo 2^32
  const struct {
    std::uint32_t top;
    std::int32_t variant;
  } cases[] = {{0, 1}, {1, 2}, {2000, 2001}, {4094, 4095}, {4095, 1}};
  for (const auto& c : cases) {
    // Multiplying by the inverse means `seed × 0x9E3779B1` gives back `top << 20` with some lower
    // bits. The top twelve bits are therefore exactly `top`.
    const std::uint32_t seed = (c.top << 20 | 0x5A5A5u) * inverse;
    ASSERT_EQ((seed * 0x9E3779B1u) >> 20, c.top);
    // The variant is top + 1, except that top 4095 wraps to 1, so every result lies between 1 and
    // 4095.
    EXPECT_EQ(festiveVariant(seed), c.variant) << c.top;
  }
}

TEST(FestiveHearing, LoudnessAndHeardFlag) {
  const std::vector<float> samples = {0.5f, -0.5f, kNaN, 0.5f, std::numeric_limits<float>::infinity()};
  // The finite samples are 0.5, −0.5 and 0.5. Their mean square is 0.25, so the loudness is 0.5.
  EXPECT_FLOAT_EQ(festiveLoudness(samples), 0.5f) << "the square root of the mean square of the finite samples";
  EXPECT_EQ(festiveLoudness({}), 0.0f);
  EXPECT_TRUE(liveThingsHeard(true, false, false));
  EXPECT_TRUE(liveThingsHeard(false, true, true)) << "a paused frame keeps what the last heard";
  EXPECT_FALSE(liveThingsHeard(false, false, true));
}

TEST(FestiveHearing, APublishedRecordIsPutBackWhenTheHearingThrows) {
  const CabinHeard outer{1, 1.6f}, inner{2, 3.0f};
  const CabinHeard* slot = &outer;
  try {
    // The scope publishes `inner` into `slot` while it lives. Its destructor still runs during
    // stack unwinding, which is what puts `outer` back.
    const HeardScope<CabinHeard> scope(slot, &inner);
    EXPECT_EQ(slot, &inner);
    throw std::runtime_error("hearing failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(slot, &outer);
}

TEST(CabinAspect, OrdinaryAndWidePictures) {
  EXPECT_FLOAT_EQ(cabinAspect(false), 1.6f);
  // The wide aspect is 4266 / 1200, about 3.555.
  EXPECT_FLOAT_EQ(cabinAspect(true), 4266.0f / 1200.0f);
  EXPECT_NEAR(cabinAspect(true), 3.555, 0.0001);
}

}  // namespace
}  // namespace lum
