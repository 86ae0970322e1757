// A test program that crashes prints the stack of each of its threads when the run asks for it (LUM_CRASH_STACKS),
// so that a crash seen once in a long run names its thread and where it was; then it ends by the same signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "testing/ChildProcess.h"

namespace {

[[gnu::noinline]] void abortOnASecondThread() { std::abort(); }

// Writes to a page that may not be touched (a write through a null pointer the compiler may leave out).
[[gnu::noinline]] void segfaultOnASecondThread() {
  void* untouchable = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(untouchable) = 1;
}

[[gnu::noinline]] void waitForTheCrashingThread(std::thread& crashing) { crashing.join(); }

// A planted crash, run in a child process of its own: the case that crashes, the function that does and the
// signal it ends by.
struct PlantedCrash {
  const char* test;
  const char* crashing;
  int signal;
};

constexpr PlantedCrash kPlanted[] = {
    {"DISABLED_AbortsOnASecondThread", "abortOnASecondThread", SIGABRT},
    {"DISABLED_SegfaultsOnASecondThread", "segfaultOnASecondThread", SIGSEGV},
};

// A child whose handler runs again and again never ends: it is stopped after this long, and the case fails.
constexpr int kChildSeconds = 45;
// What the shell answers for a command the time limit stopped.
constexpr int kTimedOut = 124;

struct ChildEnd {
  std::string output;
  int status = 0;  // the shell's: 128 and the signal for a child a signal ended
};

// Runs the planted crash in a child, with the variable as given ("" leaves it unset).
ChildEnd runThePlantedCrash(const PlantedCrash& planted, const std::string& asked) {
  const std::string variable = asked.empty() ? "env -u LUM_CRASH_STACKS" : "env LUM_CRASH_STACKS=" + asked;
  const std::string command = "timeout -k 5 " + std::to_string(kChildSeconds) + " " + variable + " '" +
                              lum::testing::thisProgram() +
                              "' --gtest_also_run_disabled_tests --gtest_filter=CrashStacksPlanted." + planted.test +
                              " 2>&1";
  ChildEnd end;
  end.output = lum::testing::commandOutput(command, &end.status);
  return end;
}

std::string childName(const PlantedCrash& planted, const std::string& asked) {
  return std::string("the child running ") + planted.test + " with LUM_CRASH_STACKS" +
         (asked.empty() ? " unset" : "=" + asked);
}

}  // namespace

// Run only by the cases below, in a process of its own.
TEST(CrashStacksPlanted, DISABLED_AbortsOnASecondThread) {
  std::thread crashing(abortOnASecondThread);
  waitForTheCrashingThread(crashing);
}

TEST(CrashStacksPlanted, DISABLED_SegfaultsOnASecondThread) {
  std::thread crashing(segfaultOnASecondThread);
  waitForTheCrashingThread(crashing);
}

TEST(CrashStacks, ACrashOnASecondThreadShowsBothThreadsStacksAndEndsBySignal) {
  for (const PlantedCrash& planted : kPlanted) {
    const ChildEnd end = runThePlantedCrash(planted, "1");
    const std::string child = childName(planted, "1");
    ASSERT_NE(end.status, kTimedOut) << child << " did not end within " << kChildSeconds
                                     << " s: its crash handler ran again and again\n"
                                     << end.output;
    EXPECT_NE(end.output.find("the stack of each of its threads follows"), std::string::npos) << child << "\n"
                                                                                              << end.output;
    EXPECT_NE(end.output.find("Thread 2"), std::string::npos) << child << "\n" << end.output;
    EXPECT_NE(end.output.find(planted.crashing), std::string::npos) << child << "\n" << end.output;
    EXPECT_NE(end.output.find("waitForTheCrashingThread"), std::string::npos) << child << "\n" << end.output;
    EXPECT_EQ(end.status, 128 + planted.signal) << child << " did not end by its own signal";
  }
}

TEST(CrashStacks, WithoutTheVariableSetToOneTheProcessEndsWithoutStacks) {
  for (const PlantedCrash& planted : kPlanted) {
    for (const std::string asked : {"", "0", "yes"}) {
      const ChildEnd end = runThePlantedCrash(planted, asked);
      const std::string child = childName(planted, asked);
      ASSERT_NE(end.status, kTimedOut) << child << " did not end within " << kChildSeconds << " s\n" << end.output;
      EXPECT_EQ(end.output.find("waitForTheCrashingThread"), std::string::npos) << child << "\n" << end.output;
      // Without the handler the crash ends the process as it would anyway: by the signal, or under a sanitizer
      // by the sanitizer's own report.
      EXPECT_EQ(end.output.find("[  PASSED  ]"), std::string::npos) << child << ": the planted crash did not end it";
      EXPECT_NE(end.status, 0) << child << "\n" << end.output;
    }
  }
}
