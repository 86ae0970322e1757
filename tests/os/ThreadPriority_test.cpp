// Work beside the frames: how far below the frames it runs, on how many threads, and that lowering a thread
// touches that thread alone, counts from the frames and never lowers it twice.
#include "os/ThreadPriority.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>
#include <tuple>
#include <utility>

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

// Runs `step` on a thread of its own and answers what it left.
template <typename Step>
auto onAThreadOfItsOwn(Step step) {
  decltype(step()) left{};
  std::thread([&] { left = step(); }).join();
  return left;
}

TEST(ThreadPriority, AThreadGoesBeneathTheFramesAlone) {
  const int frames = framesNiceness();
  const int wanted = nicenessBeneath(frames);
  if (wanted == frames) GTEST_SKIP() << "at niceness " << frames << " the frames already run at the least";
  const auto [answered, lowered] = onAThreadOfItsOwn([] {
    const bool answer = beneathFramesForThisThread();
    return std::pair{answer, threadNiceness()};
  });
  EXPECT_TRUE(answered);
  EXPECT_EQ(lowered, wanted);
  EXPECT_EQ(threadNiceness(), frames) << "the calling thread only";
}

// A thread lowered already, or started lower than the frames, goes where the frames' niceness says: ten steps
// below the frames, not ten below itself, and never back up. Where the frames run within ten steps of the
// least, lowering the thread from its own niceness lands on the least as well, and these cannot tell.
TEST(ThreadPriorityCountedFromTheFrames, AThreadAlreadyLowerGoesTenStepsBelowTheFramesAndNoFurther) {
  const int frames = framesNiceness();
  const int wanted = nicenessBeneath(frames);
  if (nicenessBeneath(wanted) == wanted) {
    GTEST_SKIP() << "at niceness " << frames << " work beside the frames runs at the least (" << wanted
                 << "): a thread lowered twice, or from its own niceness, lands there too, so this cannot tell";
  }
  const struct {
    const char* start;
    int startNiceness;
    int after;
  } cases[] = {
      {"lowered once already", wanted, wanted},
      {"three steps below the frames", frames + 3, wanted},
      {"at the least", 19, 19},
  };
  for (const auto& c : cases) {
    const auto [started, answered, after] = onAThreadOfItsOwn([&] {
      // A thread may always lower itself.
      const bool start = setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), c.startNiceness) == 0;
      const bool answer = beneathFramesForThisThread();
      return std::tuple{start, answer, threadNiceness()};
    });
    ASSERT_TRUE(started) << c.start;
    EXPECT_TRUE(answered) << c.start;
    EXPECT_EQ(after, c.after) << "a thread " << c.start << " goes ten steps below the frames (at " << frames
                              << "), not below itself";
  }
}

}  // namespace
}  // namespace lum::os
