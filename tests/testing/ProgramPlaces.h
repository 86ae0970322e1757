#pragma once
// A test program one of whose files includes this hands the program's places to the registry before any of its
// cases runs, as the program hands them at its start. The registry takes its makers once, before its first use,
// so every case meets one table, whatever case ran before it: one that opens a place, one that reads the rows
// alone. A case that needs the places hands the same makers again, which answers true.
#include <gtest/gtest.h>

#include "effect/EffectRegistry.h"
#include "places/BuiltPlaces.h"

namespace lum::testing {

class ProgramPlaces : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(providePlaceMakers(builtPlaceMakers())) << "the registry was used before any case ran";
  }
};

inline ::testing::Environment* const programPlaces = ::testing::AddGlobalTestEnvironment(new ProgramPlaces);

}  // namespace lum::testing
