// Whether the software graphics keep what they compile on disk, read from the value of the driver's switch that
// turns that off, as the driver reads it: only a yes turns it off.
#include "effect/OpeningRehearsal.h"

#include <gtest/gtest.h>

namespace lum::win {
namespace {

TEST(OpeningRehearsalTest, OnlyAYesToTheDriversSwitchTurnsItsCacheOff) {
  struct Case {
    const char* value;
    bool keeps;
  };
  for (const Case& asked : {Case{nullptr, true}, Case{"", true}, Case{"0", true}, Case{"false", true},
                            Case{"no", true}, Case{"off", true}, Case{"2", true}, Case{"truth", true},
                            Case{"tru", true}, Case{"1", false}, Case{"true", false}, Case{"TRUE", false},
                            Case{"True", false}, Case{"yes", false}, Case{"Y", false}, Case{"t", false},
                            Case{"on", false}}) {
    EXPECT_EQ(driverKeepsCompiledCode(asked.value), asked.keeps) << (asked.value ? asked.value : "(not set)");
  }
}

}  // namespace
}  // namespace lum::win
