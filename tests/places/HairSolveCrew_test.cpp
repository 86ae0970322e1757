// The threads the cousins' hair is solved on: started once and reused, every worker's share done exactly once a
// frame, and a worker whose thread the system refuses done on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "places/vol1/cousins/HairSolveCrew.h"

namespace lum {
namespace {

TEST(HairSolveCrew, WorkersStartOnceAndARefusedOneIsDoneOnTheCallingThread) {
  struct Case {
    std::uint32_t workers;
    int refused;  // the start that fails, counting from 1; 0 none
    std::uint32_t threads;
    std::size_t onCaller;
  };
  for (const Case& c : {Case{1, 0, 0, 1}, Case{6, 0, 5, 1}, Case{6, 2, 4, 2}, Case{3, 1, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << c.workers << " workers, start " << c.refused << " refused");
    int starts = 0;
    std::string said;
    std::vector<std::thread::id> ran;
    {
      HairSolveCrew crew([&](std::function<void()> body) {
        if (++starts == c.refused) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(body));
      });
      std::mutex mutex;
      ran.assign(c.workers, std::thread::id());
      std::vector<int> counts(c.workers, 0);
      const HairSolveCrew::Job job = [&](std::uint32_t w) {
        const std::lock_guard lock(mutex);
        ++counts[w];
        ran[w] = std::this_thread::get_id();
      };
      ::testing::internal::CaptureStderr();
      for (int frame = 0; frame < 3; ++frame) crew.run(c.workers, job);
      said = ::testing::internal::GetCapturedStderr();
      EXPECT_EQ(crew.threads(), c.threads);
      for (const int count : counts) EXPECT_EQ(count, 3) << "each share once a frame";
    }
    EXPECT_EQ(starts, int(c.workers) - 1) << "started once, not every frame";
    std::size_t onCaller = 0;
    for (const auto id : ran) onCaller += id == std::this_thread::get_id() ? 1 : 0;
    EXPECT_EQ(onCaller, c.onCaller);
    if (c.refused > 0) {
      EXPECT_NE(said.find("HairEffect 1.0: hair solve worker " + std::to_string(c.refused) +
                          " could not be started ("),
                std::string::npos)
          << said;
      EXPECT_NE(said.find("so its heads are solved on the drawing thread.\n"), std::string::npos);
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

}  // namespace
}  // namespace lum
