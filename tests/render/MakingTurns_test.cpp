// The turns that making beside the frames shares: never more makers at once than turns, every maker through in
// the end, and a turn taken only by a thread put beneath the frames.
#include "render/MakingTurns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "os/ThreadPriority.h"

namespace lum::render {
namespace {

// Every maker holds its turn until each of the others is inside, through or waiting for a turn: by then one
// maker too many let in is inside beside the holders for sure, whatever order the threads ran in.
TEST(MakingTurns, NoMoreMakeAtOnceThanThereAreTurnsAndAllGetThrough) {
  constexpr int makerCount = 6;
  for (const std::size_t turns : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    MakingTurns shared(turns);
    std::mutex counted;
    int inside = 0, most = 0, through = 0;
    const auto everyOtherMakerSettled = [&] {
      const std::lock_guard lock(counted);
      return inside + through + static_cast<int>(shared.waiting()) >= makerCount;
    };
    std::vector<std::thread> makers;
    for (int i = 0; i < makerCount; ++i) {
      makers.emplace_back([&] {
        shared.take();
        {
          const std::lock_guard lock(counted);
          most = std::max(most, ++inside);
        }
        while (!everyOtherMakerSettled()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        {
          const std::lock_guard lock(counted);
          --inside;
          ++through;
        }
        shared.giveBack();
      });
    }
    for (std::thread& maker : makers) maker.join();
    const int allowed = static_cast<int>(std::max<std::size_t>(turns, 1));
    EXPECT_EQ(most, allowed) << turns << " turns: as many makers inside at once as there are turns, never more";
    EXPECT_EQ(through, makerCount) << turns << " turns";
    EXPECT_EQ(shared.held(), 0u) << turns << " turns";
    EXPECT_EQ(shared.waiting(), 0u) << turns << " turns";
  }
}

TEST(MakingTurns, OnlyAThreadBeneathTheFramesTakesATurn) {
  MakingTurns& turns = MakingTurns::forMaking();
  const std::size_t before = turns.held();
  std::size_t framesHeld = 0, besideHeld = 0;
  std::thread([&] {
    const MakingTurn turn;
    framesHeld = turns.held();
  }).join();
  std::thread([&] {
    os::beneathFramesForThisThread();
    {
      const MakingTurn turn;
      besideHeld = turns.held();
    }
  }).join();
  EXPECT_EQ(framesHeld, before);
  EXPECT_EQ(besideHeld, before + 1);
  EXPECT_EQ(turns.held(), before) << "the turn is given back";
}

}  // namespace
}  // namespace lum::render
