// Work beside the frames: how far below the frames it runs, on how many threads, and that lowering a thread
// touches that thread alone and never lowers it twice.
#include "os/ThreadPriority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace lum::os {
namespace {

int threadNiceness() { return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))); }
int framesNiceness() { return getpriority(PRIO_PROCESS, static_cast<id_t>(getpid())); }

TEST(ThreadPriority, WorkBesideTheFramesRunsTenStepsBelowThemWithinTheLeast) {
  const struct {
    int frames;
    int beneath;
  } cases[] = {{-20, -10}, {0, 10}, {5, 15}, {9, 19}, {10, 19}, {19, 19}};
  for (const auto& c : cases) EXPECT_EQ(nicenessBeneath(c.frames), c.beneath) << "frames at " << c.frames;
}

TEST(ThreadPriority, WorkBesideTheFramesLeavesThemAProcessor) {
  const struct {
    unsigned processors;
    unsigned threads;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {8, 7}};
  for (const auto& c : cases) EXPECT_EQ(threadsBesideFrames(c.processors), c.threads) << c.processors;
}

TEST(ThreadPriority, AThreadGoesBeneathTheFramesOnceAndAloneAndNeverClimbsBack) {
  const int before = threadNiceness();
  const int wanted = nicenessBeneath(framesNiceness());
  bool answered = false, again = false;
  int lowered = 0, afterAgain = 0;
  std::thread beside([&] {
    answered = beneathFramesForThisThread();
    lowered = threadNiceness();
    again = beneathFramesForThisThread();
    afterAgain = threadNiceness();
  });
  beside.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(lowered, wanted);
  EXPECT_TRUE(again);
  EXPECT_EQ(afterAgain, wanted) << "asked twice, it is not lowered twice";
  EXPECT_EQ(threadNiceness(), before) << "the calling thread only";

  int quiet = 0;
  std::thread lowest([&] {
    lowestPriorityForThisThread();
    answered = beneathFramesForThisThread();
    quiet = threadNiceness();
  });
  lowest.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(quiet, 19) << "a thread already lower stays where it is";
}

}  // namespace
}  // namespace lum::os
