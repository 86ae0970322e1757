// The main of every test program: GoogleTest's own, with the stacks of a crash printed when the run asks.
#include <gtest/gtest.h>

#include "testing/CrashStacks.h"

namespace {

// What a run answers when every case it chose was skipped: CTest runs a whole suite as one test and, told so,
// shows the suite as skipped rather than passed, so that a case that cannot tell on this machine is seen.
constexpr int kEveryCaseSkipped = 77;

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  lum::testing::printStacksOnCrashWhenAsked();
  const int failed = RUN_ALL_TESTS();
  const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
  if (failed == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count()) {
    return kEveryCaseSkipped;
  }
  return failed;
}
