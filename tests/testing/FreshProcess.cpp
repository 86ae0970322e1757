#include "testing/FreshProcess.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace lum::testing {
namespace {

// A death test's child reports no check of its own, so the story's checks are gathered, each failed one printed
// where the death test shows it, and the child ends: 0 when every check held. The checks of the story's own
// thread are gathered apart from the others', as a gatherer of the calling case's (EXPECT_NONFATAL_FAILURE, say)
// would take them before one of every thread's.
[[noreturn]] void endWithFindings(const std::function<void()>& story) {
  using Gatherer = ::testing::ScopedFakeTestPartResultReporter;
  ::testing::TestPartResultArray findings;
  {
    const Gatherer everyThread(Gatherer::INTERCEPT_ALL_THREADS, &findings);
    const Gatherer thisThread(Gatherer::INTERCEPT_ONLY_CURRENT_THREAD, &findings);
    story();
  }
  int failed = 0;
  for (int i = 0; i < findings.size(); ++i) {
    const ::testing::TestPartResult& finding = findings.GetTestPartResult(i);
    if (!finding.failed()) continue;
    ++failed;
    std::fprintf(stderr, "%s:%d: %s\n", finding.file_name() != nullptr ? finding.file_name() : "(unknown file)",
                 finding.line_number(), finding.message());
  }
  std::fflush(stderr);
  std::exit(failed == 0 ? 0 : 1);
}

}  // namespace

void tellInFreshProcess(const std::function<void()>& story) {
  // The style lasts for the calling case alone: GoogleTest puts every flag back when a case ends.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(endWithFindings(story), ::testing::ExitedWithCode(0), "") << "the story told in a fresh process";
}

}  // namespace lum::testing
