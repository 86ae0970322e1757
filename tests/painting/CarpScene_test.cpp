// The carp print's whole moving scene: a new one starts from its initialisers, settling peoples the road and
// places the boat by the launch's seed, music moves it and a pause holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "painting/CarpScene.h"

namespace lum::testing {
namespace {

TEST(CarpScene, ANewSceneStartsFromItsOwnValues) {
  const auto scene = std::make_unique<CarpScene>();
  // The initialisers place the boat at route position 3 heading -1, at (-0.3, -0.74), the height
  // where its size is 1, with the pole at rest and beatTimer -1 for no push.
  EXPECT_EQ(scene->boat.position, 3.0f);
  EXPECT_EQ(scene->boat.direction, -1.0f);
  EXPECT_EQ(scene->boat.place, (std::array<float, 2>{-0.3f, -0.74f}));
  EXPECT_EQ(scene->boat.poleReach, 0.62f);
  EXPECT_EQ(scene->boat.reachAtPushEnd, 0.62f);
  EXPECT_EQ(scene->boat.poleLift, -0.18f);
  EXPECT_EQ(scene->boat.beatTimer, -1.0f);
  EXPECT_EQ(scene->walkers.groupLane, 0.3f);
  for (const CarpWalker& w : scene->walkers.walkers) {
    EXPECT_EQ(w.active, 0);
    EXPECT_EQ(w.facing, 1.0f);
    EXPECT_EQ(w.path.count, 0u);
  }
  EXPECT_EQ(scene->wind.gustsSent, 0u);
}

// One test, so that the two settlings (a couple of seconds each) are made once.
TEST(CarpScene, SettlingPeoplesTheRoadPlacesTheBoatByTheLaunchAndMusicThenMovesIt) {
  const auto first = std::make_unique<CarpScene>();
  const auto second = std::make_unique<CarpScene>();
  settleCarpScene(*first, 7);
  settleCarpScene(*second, 7);

  // The same seed must give the same boat position and direction in both scenes.
  EXPECT_EQ(first->boat.position, second->boat.position);
  EXPECT_EQ(first->boat.direction, second->boat.direction);
  EXPECT_GE(first->boat.position, 1.5f);
  EXPECT_LE(first->boat.position, 6.0f);
  // The boat's place is derived from its route position, not kept apart from it.
  EXPECT_EQ(first->boat.place, boatRoute(first->boat.position).position);

  EXPECT_GT(std::count_if(first->walkers.walkers.begin(), first->walkers.walkers.end(),
                          [](const CarpWalker& w) { return w.active == 1; }),
            0);
  for (const CarpStreamer& chain : first->chains) {
    for (const auto& p : chain.points) EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    // Point 24 of every chain lies below y = 0 once settled.
    EXPECT_LT(chain.points[24][1], 0.0f);
  }
  // Settling in the calm base wind of 0.22 leaves each clump within 2e-3 of its calm lean.
  for (const CarpClump& clump : first->clumps) EXPECT_NEAR(clump.lean, carpClumpTarget(0.22f), 2e-3f);

  CarpScene& scene = *first;
  const std::vector<float> loud(512, 0.3f);
  // A steady 0.3 tone has RMS 0.3 and so level 0.9; the level is taken at once, which on the base
  // wind's line from 0.22 to 1 gives 0.22 + 0.78 × 0.9 = 0.922, above 0.9, and the onset sends the
  // first gust.
  stepCarpScene(scene, {loud, true, 0.1, 1.0 / 60, 16.0f / 9.0f, false});
  EXPECT_EQ(scene.wind.gustsSent, 1u);
  EXPECT_GT(scene.wind.baseWind(), 0.9f);
  const auto held = std::make_unique<CarpScene>(scene);
  // The paused step crosses bar 4 with an onset, yet must leave gusts, the carp chain and the boat
  // exactly as they were.
  stepCarpScene(scene, {loud, true, 4.1, 1.0 / 60, 16.0f / 9.0f, true});
  EXPECT_EQ(scene.wind.gustsSent, held->wind.gustsSent);
  EXPECT_EQ(scene.chains[4].points, held->chains[4].points);
  EXPECT_EQ(scene.boat.position, held->boat.position);
  // Filling the block copies the boat's place, the clump leans and the banner poles; chain 4's
  // first point lies on its place's anchor.
  fillCarpSceneBlock(scene);
  EXPECT_EQ(scene.block.boat.placeX, scene.boat.place[0]);
  EXPECT_EQ(scene.block.leans[3], scene.clumps[3].lean);
  EXPECT_FLOAT_EQ(scene.block.chains[4].x[0], kCarpChainPlaces[4].anchor[0]);
  EXPECT_EQ(scene.block.banners[2][3], kCarpBannerPoles[2].fourth);
}

}  // namespace
}  // namespace lum::testing
