// The road's crowd: how busy the music measures, how many walkers that wants, and that walkers are sent one a
// step while fewer are on show, and not at all when none are wanted.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "painting/CarpCrowd.h"

namespace lum::testing {
namespace {

TEST(CarpCrowd, BusynessWantsUpToTwentyWalkersRoundedHalfUp) {
  struct Case {
    double busy;
    int wanted;
  };
  // Walkers wanted are 20 × busyness clamped to [0, 1], rounded half up: 0.025 gives 0.5 and so 1,
  // 0.02 gives 0.4 and so 0, and 3 is capped at 20.
  const Case cases[] = {{0.5, 10}, {0.03, 1}, {0.025, 1}, {0.02, 0}, {0.0, 0}, {-1.0, 0}, {1.0, 20}, {3.0, 20}};
  for (const Case& c : cases) EXPECT_EQ(carpWalkersWanted(c.busy), c.wanted) << c.busy;
}

TEST(CarpCrowd, BusynessFollowsLoudAndChangingMusicAndIgnoresNumbersNotFinite) {
  const std::vector<float> loud(256, 0.4f), quiet(256, 0.02f);
  std::vector<float> broken(256, 0.3f);
  broken[7] = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    const std::vector<float>* a;
    const std::vector<float>* b;
    double least, most;
  };
  // Frames alternate the two waves; loud and quiet by turns should read busier than steady loud,
  // and an infinite sample anywhere yields exactly 0.
  const Case cases[] = {
      {"silence", &quiet, &quiet, 0.0, 0.01},
      {"steady loud", &loud, &loud, 0.6, 0.7},
      {"loud and quiet by turns", &loud, &quiet, 0.75, 1.0},
      {"not finite", &broken, &broken, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    CarpBusy busy;
    double b = 0;
    for (int frame = 0; frame < 1800; ++frame) b = busy.step(frame % 2 == 0 ? *c.a : *c.b, 1.0 / 60);
    EXPECT_GE(b, c.least) << c.what;
    EXPECT_LE(b, c.most) << c.what;
    const CarpBusy held = busy;
    // A step with dt 0, even with loud input, returns the last busyness and leaves slow as it was.
    EXPECT_EQ(busy.step(loud, 0.0), b) << c.what;
    EXPECT_EQ(busy.slow, held.slow) << c.what;
  }
}

int active(const CarpWalkers& crowd) {
  return static_cast<int>(std::count_if(crowd.walkers.begin(), crowd.walkers.end(),
                                        [](const CarpWalker& w) { return w.active == 1; }));
}

TEST(CarpCrowd, SendsAtMostOneAStepWhileFewerAreOnShow) {
  // Busyness 0.5 wants 10 walkers; over 10 s of steps, no single step may add more than one on
  // show.
  CarpWalkers crowd(0x1234);
  for (int step = 0; step < 600; ++step) {
    const int before = active(crowd);
    stepCarpWalkers(crowd, 0.5, 1.0 / 60);
    EXPECT_LE(active(crowd), before + 1);
  }
  EXPECT_GT(crowd.sent, 0u);
  EXPECT_GT(active(crowd), 0);
  const CarpWalkers still = crowd;
  // Busyness 1 would want 20, yet a step with no time must send none and move none.
  stepCarpWalkers(crowd, 1.0, 0.0);
  EXPECT_EQ(crowd.sent, still.sent);
  EXPECT_EQ(crowd.walkers[0].distance, still.walkers[0].distance);
}

TEST(CarpCrowd, NoneAreSentWhenNoneAreWantedNotEvenToFinishAGroup) {
  CarpWalkers crowd(0x1234);
  // Two more of a group are pending; with busyness 0 none go out and the pending count stays at 2.
  crowd.groupLeft = 2;
  for (int step = 0; step < 120; ++step) stepCarpWalkers(crowd, 0.0, 1.0 / 60);
  EXPECT_EQ(crowd.sent, 0u);
  EXPECT_EQ(crowd.groupLeft, 2);
}

}  // namespace
}  // namespace lum::testing
