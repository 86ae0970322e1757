// The dinosaur's hand-chosen start: the visitor and the time of day held to their ranges, text that is no number
// read as 0, and a day that is not a finite number refused so that it never reaches the picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "places/vol7/DinosaurStart.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// This is the seeded start the cases fall back to: time of day 1.25, visitor 2.
constexpr DinosaurStart kSeeded{1.25, 2};

TEST(DinosaurStart, HoldsTheChosenVisitorAndTimeOfDayToTheirRanges) {
  struct Case {
    std::optional<std::string> day;
    std::optional<std::string> visitor;
    double timeOfDay;
    int visitorChosen;
    bool dayRefused;
  };
  // The visitor is held to 0..3 (7 → 3, -2 → 0, text → 0) and the day to 0..5.999 (9 → 5.999, -1 →
  // 0). A NaN or infinite day, or 1e999, which overflows a double, keeps the seeded 1.25 and
  // raises the flag. A visitor asked beside it still applies, so inf with 3 gives visitor 3.
  const Case cases[] = {
      {std::nullopt, "7", 1.25, 3, false},  {std::nullopt, "-2", 1.25, 0, false},
      {std::nullopt, "abc", 1.25, 0, false}, {std::nullopt, "1", 1.25, 1, false},
      {"9", std::nullopt, 5.999, 2, false},  {"-1", std::nullopt, 0, 2, false},
      {"2.5", std::nullopt, 2.5, 2, false},  {"6", "0", 5.999, 0, false},
      {"nan", std::nullopt, 1.25, 2, true},  {"inf", "3", 1.25, 3, true},
      {"-inf", std::nullopt, 1.25, 2, true}, {"1e999", std::nullopt, 1.25, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "day " << c.day.value_or("unset") << ", visitor "
                                    << c.visitor.value_or("unset"));
    bool dayRefused = false;
    const std::optional<DinosaurStart> start = dinosaurStartFrom({c.day, c.visitor}, kSeeded, dayRefused);
    // Every case yields a start, a refused day included.
    ASSERT_TRUE(start);
    EXPECT_DOUBLE_EQ(start->timeOfDay, c.timeOfDay);
    EXPECT_EQ(start->visitor, c.visitorChosen);
    EXPECT_EQ(dayRefused, c.dayRefused);
  }
  // The flag starts true, so the call must clear it when nothing is asked.
  bool dayRefused = true;
  EXPECT_FALSE(dinosaurStartFrom({}, kSeeded, dayRefused)) << "nothing asked, the seeded start stands";
  EXPECT_FALSE(dayRefused);
}

// The variables change between calls, so each call must see the current values. An empty visitor
// stays the seeded 2, and a refused day still yields a start.
TEST(DinosaurStart, ReadsBothVariablesAtEachCallAndTakesEmptyOnesAsUnset) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_DINOSAUR_DAY", "9");
  environment.set("LUM_DINOSAUR_VISITOR", "7");
  const std::optional<DinosaurStart> start = dinosaurStart("test", kSeeded);
  ASSERT_TRUE(start);
  EXPECT_DOUBLE_EQ(start->timeOfDay, 5.999);
  EXPECT_EQ(start->visitor, 3);
  environment.set("LUM_DINOSAUR_DAY", "nan");
  environment.set("LUM_DINOSAUR_VISITOR", "");
  const std::optional<DinosaurStart> refused = dinosaurStart("test", kSeeded);
  ASSERT_TRUE(refused);
  EXPECT_DOUBLE_EQ(refused->timeOfDay, kSeeded.timeOfDay);
  EXPECT_EQ(refused->visitor, kSeeded.visitor);
  environment.set("LUM_DINOSAUR_DAY", "");
  // With both now empty, both count as unset, so nothing is asked.
  EXPECT_FALSE(dinosaurStart("test", kSeeded));
}

}  // namespace
}  // namespace lum
