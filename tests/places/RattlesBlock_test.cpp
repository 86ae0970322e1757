// The rattles' block of values and the place's hearing: the stage and the spots for wide and tall pictures,
// a hop across the quilt while changing spots, the back row drawn first, the rest state's block in place of
// any non-finite value, and a paused frame that changes nothing but the picture's size.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol7/RattlesBlock.h"
#include "places/vol7/RattlesEffect.h"

namespace lum {
namespace {

RattlesState seeded() {
  RattlesState state;
  state.reset(0x52A77135u);
  return state;
}

// Each case fills a block at aspect width over height and checks the half width at block[92], the
// widen factor at block[92 + 1], block[1] as twice the widen over the height, and spot x at a
// stride of four from block[8]. For 800×1200 the widen factor is 2, so block[1] must be 4 / 1200.
TEST(RattlesBlock, TheStageAndTheSpotsFollowThePicturesShape) {
  struct Case {
    float width;
    float height;
    float halfWidth;  // a'·w
    float widen;      // w
    float spotEdge;   // E
  };
  const Case cases[] = {
      {1920, 1080, 1.7777778f, 1, 1.1377778f},
      {800, 1200, 1.3333333f, 2, 0.8533333f},
      {1000, 1000, 1.3333333f, 1.3333333f, 0.8533333f},
      {4000, 1000, 4, 1, 1.25f},  // very wide pictures keep the spots within reach
  };
  for (const Case& c : cases) {
    RattlesState state = seeded();
    // With spot and fromSpot alike, every rattle starts and ends its move on the same spot, so its
    // drawn x is that spot's place whatever its move progress.
    state.spot = state.fromSpot = {0, 1, 2, 3, 4, 5};
    RattlesBlock block;
    // The last argument is carried unchanged into block[6], as the final check in the loop
    // asserts.
    fillRattlesBlock(state, c.width / c.height, c.height, 0.25f, block);
    EXPECT_NEAR(block[92], c.halfWidth, 1e-6) << c.width;
    EXPECT_NEAR(block[93], c.widen, 1e-6) << c.width;
    EXPECT_NEAR(block[1], 2 * c.widen / c.height, 1e-9) << c.width;
    EXPECT_NEAR(block[8], -c.spotEdge, 1e-6) << "spot 0 at -E";
    EXPECT_NEAR(block[8 + 4 * 3], 0.7f * c.spotEdge, 1e-6) << "spot 3 at 0.7·E";
    EXPECT_EQ(block[8 + 4 * 4], 0) << "the featured spot is in the middle";
    EXPECT_NEAR(block[10 + 4 * kBarrel], 0.155f * 0.8f, 1e-7) << "the barrel is drawn smaller";
    EXPECT_EQ(block[6], 0.25f);
  }
  RattlesBlock block;
  // A fresh seeded state is filled here with no picture set, to read the picture rectangle it
  // starts with.
  fillRattlesBlock(seeded(), 16.0f / 9.0f, 1080, 0, block);
  // Spot 3 lies at 0.7·E, so for the 16:9 edge 0.7 × 1.1377778 gives 0.7964444, the same value the
  // loop expects at block[8 + 4·3].
  EXPECT_NEAR(rattleSpot(3, 1.1377778).x, 0.7964444f, 1e-6);
  EXPECT_EQ((std::array<float, 4>{block[2], block[3], block[4], block[5]}), (std::array<float, 4>{0, 0, 1, 1}))
      << "no picture until the place sets one";
}

// Rattle 0 and rattle 4 trade spots 0 and 4 and are both halfway through the move. Rattle 0 runs
// from −E toward 0, so its x is −E/2. Its hop value at block[32] is its own height of 0.1 plus the
// 1.2 the hop across adds at half progress. The ring, which is not moving, gets 0 at its hop slot.
TEST(RattlesBlock, ARattleChangingSpotsHopsAcrossAndTheBackRowIsDrawnFirst) {
  RattlesState state = seeded();
  state.spot = {4, 1, 2, 3, 0, 5};
  state.fromSpot = {0, 1, 2, 3, 4, 5};
  state.moveProgress = {0.5, 1, 1, 1, 0.5, 1};
  state.hopHeight[kBall] = 0.1;
  RattlesBlock block;
  fillRattlesBlock(state, 16.0f / 9.0f, 1080, 0, block);
  const float edge = 1.1377778f;
  EXPECT_NEAR(block[8], -edge / 2, 1e-6) << "halfway from spot 0 to spot 4";
  EXPECT_NEAR(block[32], 0.1 + 1.2, 1e-6) << "the hop across is added to its own";
  EXPECT_NEAR(block[32 + 4 * kRing], 0, 1e-9);
  // Back row (larger y) first; the two rattles on their way down in front come last.
  const std::vector<float> order(block.begin() + 76, block.begin() + 82);
  for (std::size_t i = 1; i < order.size(); ++i) {
    EXPECT_GE(block[9 + 4 * int(order[i - 1])], block[9 + 4 * int(order[i])]) << i;
  }
  // A sum of 4 with a product of 0 leaves only the pair {0, 4}: the two moving rattles are drawn
  // last.
  EXPECT_EQ(order[4] + order[5], 4.0f);
  EXPECT_EQ(order[4] * order[5], 0.0f);
}

TEST(RattlesBlock, ANonFiniteValueSendsTheRestStatesBlock) {
  const RattlesState rest = rattlesRestState();
  RattlesBlock expected;
  // Every spoiled state below must give exactly this block, which is filled from the rest state
  // with the same shape and time.
  fillRattlesBlock(rest, 2, 720, 0.5f, expected);
  EXPECT_NEAR(expected[56], -0.4386644f, 1e-7);
  EXPECT_EQ(expected[60 + 2 * 4], -1.2584779f);
  EXPECT_EQ(expected[84], 4.0f) << "the ball's marks";
  struct Case {
    const char* what;
    void (*spoil)(RattlesState&);
  };
  // Each case makes one different field NaN or infinite in an otherwise valid seeded state.
  const Case cases[] = {
      {"a bead", [](RattlesState& s) { s.beads[3].x = NAN; }},
      {"the barrel", [](RattlesState& s) { s.barrelAngle = INFINITY; }},
      {"a hop", [](RattlesState& s) { s.hopHeight[2] = NAN; }},
      {"the marks", [](RattlesState& s) { s.marksShown[5] = NAN; }},
  };
  for (const Case& c : cases) {
    RattlesState state = seeded();
    c.spoil(state);
    RattlesBlock block;
    fillRattlesBlock(state, 2, 720, 0.5f, block);
    EXPECT_EQ(block, expected) << c.what;
  }
  // A NaN roll is passed together with NaN aspect, height and time. Every value in the block must
  // still be finite, with the aspect taken as 1.
  RattlesState state = seeded();
  state.ballRoll = NAN;
  RattlesBlock block;
  fillRattlesBlock(state, NAN, NAN, NAN, block);
  for (const float v : block) ASSERT_TRUE(std::isfinite(v));
  EXPECT_EQ(block[0], 1.0f) << "a non-finite aspect counts as 1";
}

// Kick and section 1 are set so that an unpaused frame steps the simulation, which the test
// confirms through hasLastBeats.
Hearing frameOf(float aspect, std::uint32_t height, bool paused) {
  Hearing hearing;
  hearing.aspect = aspect;
  hearing.height = height;
  hearing.paused = paused;
  hearing.dt = 0.05;
  hearing.kick = true;
  hearing.section = 1;
  return hearing;
}

// The paused second frame uses another shape. The simulation fields must stay equal while block[0]
// takes the new aspect. For aspect 0, −2 or NaN, and for height 0, the block falls back to aspect
// 1 and height 1. That gives block[1] = 2·(4/3) / 1, the same widen of 4/3 the square case uses.
TEST(RattlesPlace, APausedFrameKeepsTheStateButNotThePictureSize) {
  RattlesEffect place;
  place.hear(frameOf(16.0f / 9.0f, 1080, false));
  const RattlesState before = place.state();
  ASSERT_TRUE(before.hasLastBeats);
  place.hear(frameOf(0.75f, 600, true));
  EXPECT_EQ(place.state().hopSpeed, before.hopSpeed);
  EXPECT_EQ(place.state().pendingTime, before.pendingTime);
  EXPECT_EQ(place.block()[0], 0.75f) << "the aspect is refreshed while paused";
  for (const float aspect : {0.0f, -2.0f, NAN}) {
    place.hear(frameOf(aspect, 0, true));
    EXPECT_EQ(place.block()[0], 1.0f) << aspect << ": 1, not the previous aspect";
    EXPECT_EQ(place.block()[1], 2 * (4.0f / 3.0f) / 1.0f) << "a height of 0 counts as 1";
  }
}

}  // namespace
}  // namespace lum
