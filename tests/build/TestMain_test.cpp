// The test programs' own main answers as GoogleTest does, except that a run whose every chosen case skipped
// answers 77, which CTest shows as a skipped suite.
#include <gtest/gtest.h>

#include <string>

#include "testing/ChildProcess.h"

// Run only by the case below, in a process of its own.
TEST(TestMainPlanted, DISABLED_Skips) { GTEST_SKIP() << "planted"; }
TEST(TestMainPlanted, DISABLED_Passes) {}
TEST(TestMainPlanted, DISABLED_Fails) { ADD_FAILURE() << "planted"; }

// A suite whose cases all skip may still fail as a whole, in its tear-down.
class TestMainPlantedTearDown : public ::testing::Test {
 protected:
  static void TearDownTestSuite() { ADD_FAILURE() << "planted"; }
};

TEST_F(TestMainPlantedTearDown, DISABLED_Skips) { GTEST_SKIP() << "planted"; }

TEST(TestMain, AnswersSkippedOnlyWhenEveryChosenCaseSkipped) {
  const struct {
    const char* chosen;
    int status;
  } cases[] = {
      {"DISABLED_Skips", 77},
      {"DISABLED_Skips:TestMainPlanted.DISABLED_Passes", 0},
      {"DISABLED_Skips:TestMainPlanted.DISABLED_Fails", 1},
      {"DISABLED_Skips:TestMainPlantedTearDown.DISABLED_Skips", 1},
      {"DISABLED_Passes", 0},
      {"NoSuchCase", 0},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string output = lum::testing::commandOutput(
        "'" + lum::testing::thisProgram() +
        "' --gtest_also_run_disabled_tests --gtest_filter=TestMainPlanted." + c.chosen + " 2>&1", &status);
    EXPECT_EQ(status, c.status) << c.chosen << "\n" << output;
  }
}
