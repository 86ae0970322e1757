// A test program that crashes prints the stack of each of its threads when the run asks for it (LUM_CRASH_STACKS),
// so that a crash seen once in a long run names its thread and where it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "testing/ChildProcess.h"

namespace {

[[gnu::noinline]] void abortOnASecondThread() { std::abort(); }

[[gnu::noinline]] void waitForTheAbortingThread(std::thread& aborting) { aborting.join(); }

std::string thisProgram() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// Runs this program's planted abort in a child process, with the variable as given ("" leaves it unset).
std::string outputOfThePlantedAbort(const std::string& asked) {
  const std::string variable = asked.empty() ? "env -u LUM_CRASH_STACKS" : "env LUM_CRASH_STACKS=" + asked;
  return lum::testing::commandOutput(variable + " '" + thisProgram() +
                                     "' --gtest_also_run_disabled_tests"
                                     " --gtest_filter=CrashStacksPlanted.DISABLED_AbortsOnASecondThread 2>&1");
}

}  // namespace

// Run only by the cases below, in a process of its own.
TEST(CrashStacksPlanted, DISABLED_AbortsOnASecondThread) {
  std::thread aborting(abortOnASecondThread);
  waitForTheAbortingThread(aborting);
}

TEST(CrashStacks, AnAbortOnASecondThreadShowsBothThreadsStacks) {
  const std::string output = outputOfThePlantedAbort("1");
  EXPECT_NE(output.find("the stack of each of its threads follows"), std::string::npos) << output;
  EXPECT_NE(output.find("Thread 2"), std::string::npos) << output;
  EXPECT_NE(output.find("abortOnASecondThread"), std::string::npos) << output;
  EXPECT_NE(output.find("waitForTheAbortingThread"), std::string::npos) << output;
}

TEST(CrashStacks, WithoutTheVariableSetToOneTheProcessEndsWithoutStacks) {
  for (const std::string asked : {"", "0", "yes"}) {
    const std::string output = outputOfThePlantedAbort(asked);
    EXPECT_EQ(output.find("waitForTheAbortingThread"), std::string::npos) << "LUM_CRASH_STACKS=" << asked << "\n"
                                                                          << output;
    EXPECT_EQ(output.find("[  PASSED  ]"), std::string::npos) << "the planted abort did not end the process";
  }
}
