// Jobs on every core: each index runs once, on as many threads as the cores the process may use (and no more
// than jobs; one core fewer beneath the frames), and a job's exception reaches the caller only once every other
// job has run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "os/MachineFacts.h"
#include "os/ThreadPriority.h"
#include "painting/EachOnCores.h"

namespace lum::testing {
namespace {

std::uint64_t cores() { return os::usableProcessors(); }

// Runs `count` jobs that each wait (a while at most) until as many threads as `workers` allows have taken one;
// answers the threads that ran jobs and how often each index ran.
std::set<std::thread::id> threadsFor(std::uint64_t count, std::vector<int>& runs, std::uint64_t workers = cores()) {
  const std::uint64_t expected = std::min(count, workers);
  std::mutex mutex;
  std::set<std::thread::id> seen;
  std::vector<std::atomic<int>> counted(count);
  eachOnCores(count, [&](std::uint64_t i) {
    ++counted[i];
    {
      const std::lock_guard lock(mutex);
      seen.insert(std::this_thread::get_id());
    }
    for (int wait = 0; wait < 2000; ++wait) {
      {
        const std::lock_guard lock(mutex);
        if (seen.size() >= expected) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  runs.assign(count, 0);
  for (std::uint64_t i = 0; i < count; ++i) runs[i] = counted[i];
  return seen;
}

TEST(EachOnCores, EveryIndexRunsOnceOnNoMoreThreadsThanCoresOrJobs) {
  for (std::uint64_t count : {std::uint64_t{1}, std::uint64_t{2}, cores() + 5}) {
    std::vector<int> runs;
    const std::set<std::thread::id> threads = threadsFor(count, runs);
    EXPECT_EQ(threads.size(), std::min(count, cores())) << count;
    EXPECT_EQ(runs, std::vector<int>(count, 1)) << count;
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u) << "the caller works too";
  }
  bool ran = false;
  eachOnCores(0, [&](std::uint64_t) { ran = true; });
  EXPECT_FALSE(ran);
}

TEST(EachOnCores, BeneathTheFramesOneCoreIsLeftToThem) {
  const std::uint64_t beside = os::threadsBesideFrames(static_cast<unsigned>(cores()));
  const std::uint64_t count = cores() + 5;
  std::vector<int> runs;
  std::set<std::thread::id> threads;
  std::thread::id opening;
  std::thread([&] {
    os::beneathFramesForThisThread();
    opening = std::this_thread::get_id();
    threads = threadsFor(count, runs, beside);
  }).join();
  EXPECT_EQ(threads.size(), std::min(count, beside));
  EXPECT_EQ(runs, std::vector<int>(count, 1));
  EXPECT_EQ(threads.count(opening), 1u) << "the caller works too";
}

TEST(EachOnCores, AFailingJobStopsNoOtherAndReachesTheCallerAtTheEnd) {
  constexpr std::uint64_t kJobs = 200;
  std::vector<std::atomic<int>> runs(kJobs);
  try {
    eachOnCores(kJobs, [&](std::uint64_t i) {
      ++runs[i];
      if (i % 50 == 7) throw std::runtime_error("job " + std::to_string(i));
    });
    ADD_FAILURE() << "nothing was rethrown";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_TRUE(what == "job 7" || what == "job 57" || what == "job 107" || what == "job 157") << what;
  }
  for (std::uint64_t i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i], 1) << i;
}

}  // namespace
}  // namespace lum::testing
