// The turns that making beside the frames shares: never more makers at once than turns, every maker through in
// the end, and a turn taken only by a thread put beneath the frames.
#include "render/MakingTurns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "os/ThreadPriority.h"

namespace lum::render {
namespace {

TEST(MakingTurns, NoMoreMakeAtOnceThanThereAreTurnsAndAllGetThrough) {
  for (const std::size_t turns : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    MakingTurns shared(turns);
    std::mutex counted;
    int inside = 0, most = 0, through = 0;
    std::vector<std::thread> makers;
    for (int i = 0; i < 6; ++i) {
      makers.emplace_back([&] {
        shared.take();
        {
          const std::lock_guard lock(counted);
          most = std::max(most, ++inside);
        }
        std::this_thread::yield();
        {
          const std::lock_guard lock(counted);
          --inside;
          ++through;
        }
        shared.giveBack();
      });
    }
    for (std::thread& maker : makers) maker.join();
    EXPECT_LE(most, static_cast<int>(std::max<std::size_t>(turns, 1))) << turns;
    EXPECT_EQ(through, 6) << turns;
    EXPECT_EQ(shared.held(), 0u) << turns;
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
