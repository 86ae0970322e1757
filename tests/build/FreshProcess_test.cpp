// A story told in a fresh process: it runs in a process of its own that no earlier story touched, leaves this one
// as it was, and a check of it that fails fails the calling case, saying what failed.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "testing/FreshProcess.h"

namespace lum::testing {
namespace {

int storiesTold = 0;

void tellOneMore() { EXPECT_EQ(++storiesTold, 1) << "a story before this one in the same process"; }

TEST(FreshProcess, EachStoryMeetsTheProcessAsItStartedAndLeavesThisOneAlone) {
  tellInFreshProcess(tellOneMore);
  tellInFreshProcess(tellOneMore);
  EXPECT_EQ(storiesTold, 0);
}

TEST(FreshProcess, AFailedCheckOfTheStoryFailsTheCaseAndIsNamed) {
  EXPECT_NONFATAL_FAILURE(tellInFreshProcess([] { EXPECT_EQ(2 + 2, 5) << "planted sum"; }), "planted sum");
  EXPECT_NONFATAL_FAILURE(tellInFreshProcess([] { ASSERT_TRUE(false) << "planted stop"; }), "planted stop");
}

}  // namespace
}  // namespace lum::testing
