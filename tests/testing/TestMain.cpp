// The main of every test program: GoogleTest's own, with the stacks of a crash printed when the run asks.
#include <gtest/gtest.h>

#include "testing/CrashStacks.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  lum::testing::printStacksOnCrashWhenAsked();
  return RUN_ALL_TESTS();
}
