// The turns that making beside the frames shares: never more makers at once than turns, every maker through in
// the end, a thread counted as waiting while it waits for a turn, and a turn taken only by a thread put beneath
// the frames.
#include "render/MakingTurns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/ThreadPriority.h"
#include "testing/BoundedWait.h"

namespace lum::render {
namespace {

using testing::endStuck;
using testing::waitLimit;
using testing::waitUntil;

// Every maker holds its turn until each of the others is inside, through or waiting for a turn: by then one
// maker too many let in is inside beside the holders for sure, whatever order the threads ran in. A count that
// never gets there ends every maker's hold at one shared limit, so that the case fails naming the counts.
TEST(MakingTurns, NoMoreMakeAtOnceThanThereAreTurnsAndAllGetThrough) {
  constexpr int makerCount = 6;
  const auto giveUpAt = std::chrono::steady_clock::now() + waitLimit;
  for (const std::size_t turns : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
    MakingTurns shared(turns);
    std::mutex counted;
    int inside = 0, most = 0, through = 0;
    std::string unsettled;
    const auto everyOtherMakerSettled = [&] {
      const std::lock_guard lock(counted);
      return inside + through + static_cast<int>(shared.waiting()) >= makerCount;
    };
    const auto giveUp = [&] {
      const std::lock_guard lock(counted);
      if (unsettled.empty()) {
        unsettled = "inside " + std::to_string(inside) + ", through " + std::to_string(through) + ", waiting " +
                    std::to_string(shared.waiting());
      }
    };
    std::vector<std::thread> makers;
    for (int i = 0; i < makerCount; ++i) {
      makers.emplace_back([&] {
        shared.take();
        {
          const std::lock_guard lock(counted);
          most = std::max(most, ++inside);
        }
        while (!everyOtherMakerSettled()) {
          if (std::chrono::steady_clock::now() > giveUpAt) {
            giveUp();
            break;
          }
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        {
          const std::lock_guard lock(counted);
          --inside;
          ++through;
        }
        shared.giveBack();
      });
    }
    const bool allThrough = waitUntil(
        [&] {
          const std::lock_guard lock(counted);
          return through == makerCount;
        },
        giveUpAt + waitLimit / 2 - std::chrono::steady_clock::now());
    if (!allThrough) {
      const std::lock_guard lock(counted);
      endStuck(std::to_string(turns) + " turns: makers still wait for a turn given back (through " +
               std::to_string(through) + " of " + std::to_string(makerCount) + ", held " +
               std::to_string(shared.held()) + ")");
    }
    for (std::thread& maker : makers) maker.join();
    ASSERT_EQ(unsettled, "") << turns << " turns: the makers were not all inside, through or waiting for a turn "
                             << "within " << waitLimit.count() << " s";
    const int allowed = static_cast<int>(std::max<std::size_t>(turns, 1));
    EXPECT_EQ(most, allowed) << turns << " turns: as many makers inside at once as there are turns, never more";
    EXPECT_EQ(through, makerCount) << turns << " turns";
    EXPECT_EQ(shared.held(), 0u) << turns << " turns";
    EXPECT_EQ(shared.waiting(), 0u) << turns << " turns";
  }
}

// A thread that finds no turn free is counted as waiting until a turn given back lets it take one.
TEST(MakingTurns, AThreadIsCountedAsWaitingOnlyWhileItWaitsForATurn) {
  MakingTurns turns(1);
  turns.take();
  EXPECT_EQ(turns.held(), 1u);
  EXPECT_EQ(turns.waiting(), 0u) << "a turn taken while free is not waited for";
  std::atomic<bool> taken{false};
  std::thread second([&] {
    turns.take();
    taken = true;
  });
  EXPECT_TRUE(waitUntil([&] { return turns.waiting() == 1; }))
      << "a thread in take() while the one turn is held was not counted as waiting within " << waitLimit.count()
      << " s: " << turns.waiting() << " waiting";
  EXPECT_FALSE(taken) << "a second thread took the one turn while it was held";
  turns.giveBack();
  if (!waitUntil([&] { return taken.load(); })) {
    endStuck("the waiting thread did not take the turn given back within " + std::to_string(waitLimit.count()) +
             " s");
  }
  second.join();
  EXPECT_EQ(turns.waiting(), 0u);
  EXPECT_EQ(turns.held(), 1u);
  turns.giveBack();
  EXPECT_EQ(turns.held(), 0u);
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
