// The things around the hearth's fire: how they move (a chestnut's bounce coming to rest, the spout's steam owed,
// the ring of puffs, the cones easing to a new colour), how a frame of the follower's events acts on them, and the
// block the shaders read, checked by byte offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "places/vol8/WoodFireFollower.h"
#include "places/vol8/WoodFireHearth.h"
#include "places/vol8/WoodFireReaction.h"
#include "places/vol8/WoodFireSpots.h"
#include "testing/BlockWords.h"

namespace lum {
namespace {

using testing::floatAt;

// Compares the chestnut, puff and cone arrays byte for byte, and clock, idleDue, lidHeight and
// steamDue by value. Tallies such as puffCount and idleCount are not compared, so this checks the
// moving state only.
bool sameBytes(const WoodFireHearth& a, const WoodFireHearth& b) {
  return std::memcmp(a.chestnuts.data(), b.chestnuts.data(), sizeof a.chestnuts) == 0 &&
         std::memcmp(a.puffs.data(), b.puffs.data(), sizeof a.puffs) == 0 &&
         std::memcmp(a.cones.data(), b.cones.data(), sizeof a.cones) == 0 && a.clock == b.clock &&
         a.idleDue == b.idleDue && a.lidHeight == b.lidHeight && a.steamDue == b.steamDue;
}

TEST(WoodFireHearth, IsBuiltWithItsPanItsShuffledOrderAndItsFirstConeColours) {
  const WoodFireHearth hearth;
  std::set<int> order(hearth.order.begin(), hearth.order.end());
  // Thirty distinct entries whose least is 0 and greatest 29 means every index from 0 to 29
  // appears in order.
  EXPECT_EQ(order.size(), 30u);
  EXPECT_EQ(*order.begin(), 0);
  EXPECT_EQ(*order.rbegin(), 29);
  int moved = 0;
  for (int i = 0; i < 30; ++i) moved += hearth.order[i] != i;
  // Requiring more than 20 of the 30 entries to sit off their own index checks the shuffle
  // loosely, without pinning one exact permutation.
  EXPECT_GT(moved, 20) << "the order is shuffled";
  EXPECT_NEAR(hearth.chestnuts[0].place[0], 0.135f, 1e-6);
  EXPECT_NEAR(hearth.chestnuts[0].place[1], 0.175f, 1e-6);
  const float firstCones[3][3] = {{0.0035f, 0.3916f, 0.2656f}, {1.3873f, 0.0055f, 0.0154f},
                                  {0.5077f, 0.1352f, 1.3207f}};
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(hearth.cones[i].target[c], firstCones[i][c], 1e-4) << "cone " << i;
      EXPECT_EQ(hearth.cones[i].shown[c], hearth.cones[i].target[c]);
    }
  }
  // Written as not (age < life), this also passes when a NaN age or life makes the comparison
  // false.
  for (const WoodFirePuff& puff : hearth.puffs) EXPECT_FALSE(puff.age < puff.life) << "no puff is live";
}

TEST(WoodFireHearth, StepsThatCannotBeTakenLeaveEverythingAndLongStepsCountATenth) {
  WoodFireHearth moving;
  moving.chestnuts[3].rise = 0.6f;
  // Each of these steps is tried on a copy with a chestnut moving at rise 0.6 and a low band of
  // 1.0, so a step that ran would have something to change.
  for (const double dt : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()}) {
    WoodFireHearth hearth = moving;
    hearth.step(dt, 1.0f);
    EXPECT_TRUE(sameBytes(hearth, moving)) << dt;
  }
  WoodFireHearth longStep = moving;
  longStep.step(3.0, 0.0f);
  // A 3-second step advances the clock by only 0.1. The comparison with double(0.1f) shows the cap
  // is a float widened to double.
  EXPECT_DOUBLE_EQ(longStep.clock, double(0.1f));
}

TEST(WoodFireHearth, TheFirstStepSendsAFaintPuffAtOnce) {
  WoodFireHearth hearth;
  hearth.step(1.0 / 60, 0.0f);
  // puffCount and idleCount both at 1 show the single puff is the idle one, sent on the very first
  // step at opacity 0.15, with idleDue then at least 0.12.
  EXPECT_EQ(hearth.puffCount, 1u);
  EXPECT_EQ(hearth.idleCount, 1u);
  EXPECT_TRUE(hearth.puffs[0].age < hearth.puffs[0].life);
  EXPECT_FLOAT_EQ(hearth.puffs[0].opacity, 0.15f);
  EXPECT_GE(hearth.idleDue, 0.12f);
}

TEST(WoodFireHearth, TheSpoutOwesSteamByTheLowBand) {
  struct Case {
    float lowLevel;
    double perSecond;
  };
  for (const Case c : {Case{1.0f, 9.0}, Case{0.25f, 1.125}, Case{0.0f, 0.0}}) {
    WoodFireHearth hearth;
    // 800 steps of 0.01 s make 8 seconds. Puffs beyond the idle ones are the kettle's, so dividing
    // by 8 gives kettle puffs per second, held to within 0.15. The three cases fit 9 times the
    // level to the power 1.5: 0.25^1.5 is 0.125, and 9 × 0.125 is 1.125.
    for (int i = 0; i < 800; ++i) hearth.step(0.01, c.lowLevel);
    const double kettlePuffs = double(hearth.puffCount - hearth.idleCount);
    EXPECT_NEAR(kettlePuffs / 8.0, c.perSecond, 0.15) << c.lowLevel;
  }
}

TEST(WoodFireHearth, AChestnutSentUpBouncesOnceAndThenRests) {
  WoodFireHearth hearth;
  WoodFireChestnut& nut = hearth.chestnuts[5];
  nut.rise = 0.85f;
  float landing = 0, rebound = 0;
  int landings = 0;
  // A landing is a step where rise turns from negative to zero or more. Steps of 0.0005 s keep the
  // sampled landing speed close to the true one, and 2000 of them cap the run at one second.
  for (int i = 0; i < 2000 && landings < 3; ++i) {
    const float before = nut.rise;
    hearth.step(0.0005, 0.0f);
    if (before < 0 && nut.rise >= 0) {
      ++landings;
      if (landings == 1) {
        landing = -before;
        rebound = nut.rise;
      } else {
        EXPECT_EQ(nut.rise, 0.0f) << "the second rebound is too slow to leave the pan";
        break;
      }
    }
  }
  EXPECT_EQ(landings, 2);
  EXPECT_NEAR(landing, 0.85f, 0.01f);
  // A rebound of 0.255 after landing at 0.85 is 0.3 of the landing speed. The second, slower
  // landing must leave rise exactly 0 and height 0.
  EXPECT_NEAR(rebound, 0.255f, 0.005f);
  EXPECT_EQ(nut.height, 0.0f);
}

TEST(WoodFireHearth, TheThirtyThirdPuffOverwritesTheOldestSlot) {
  WoodFireHearth hearth;
  for (int i = 0; i < 33; ++i) hearth.addPuff({{float(i), 0, 0}, 0.01f, {}, 0.5f, 0, 2.0f, 0});
  EXPECT_EQ(hearth.puffs[0].position[0], 32.0f);
  EXPECT_EQ(hearth.puffs[1].position[0], 1.0f);
  const WoodFireScene scene = hearth.sceneBlock(0);
  // The float at 2220 is the live puff count. Puff records start at 1056 with a stride of 32
  // bytes: the oldest live puff (slot 1, x 1) comes first and the newest (x 32) last, at 1056 + 31
  // × 32 = 2048.
  EXPECT_EQ(floatAt(scene, 2220), 32.0f);
  EXPECT_EQ(floatAt(scene, 1056), 1.0f) << "packed in ring order from the oldest live puff";
  EXPECT_EQ(floatAt(scene, 1056 + 31 * 32), 32.0f);
}

TEST(WoodFireHearth, AConeTakesItsNewTargetAtOnceAndShowsItOverAboutASecond) {
  WoodFireHearth hearth;
  WoodFireFollower follower;
  follower.noteStruck = true;
  follower.pitchClass = 5;
  WoodFireReaction reaction;
  const auto spots = woodFireSpots();
  const std::array<float, 3> before = hearth.cones[0].shown, wanted = woodFireNoteColour(5);
  // react sets cone 0's target at once, leaves shown alone, and moves coneCursor on to 1.
  reaction.react(follower, 0.0, hearth, spots);
  EXPECT_EQ(hearth.cones[0].target, wanted);
  EXPECT_EQ(hearth.cones[0].shown, before);
  EXPECT_EQ(hearth.coneCursor, 1);
  for (int i = 0; i < 35; ++i) hearth.step(0.01, 0.0f);
  // After 35 steps of 0.01 s (0.35 s), the third channel has covered 1 − e^−1 ≈ 0.632 of its gap,
  // so the ease is exponential with a time constant near 0.35 s. After 1.35 s in all it lies
  // within 0.05 of the target.
  const float share = (hearth.cones[0].shown[2] - before[2]) / (wanted[2] - before[2]);
  EXPECT_NEAR(share, 1 - std::exp(-1.0f), 0.01f) << "one time constant";
  for (int i = 0; i < 100; ++i) hearth.step(0.01, 0.0f);
  EXPECT_NEAR(hearth.cones[0].shown[2], wanted[2], 0.05f);
}

TEST(WoodFireHearth, SplittingOpensEachChestnutOnceAndThenNothing) {
  WoodFireHearth hearth;
  // Thirty splits open all thirty chestnuts; a thirty-first changes neither the split count nor
  // the puff count.
  for (int i = 0; i < 30; ++i) hearth.split();
  EXPECT_EQ(hearth.splits, 30u);
  for (const WoodFireChestnut& nut : hearth.chestnuts) EXPECT_TRUE(nut.isSplit);
  const std::uint32_t puffs = hearth.puffCount;
  hearth.split();
  EXPECT_EQ(hearth.splits, 30u);
  EXPECT_EQ(hearth.puffCount, puffs);
  for (int i = 0; i < 20; ++i) hearth.step(0.01, 0.0f);
  // After 0.2 s of steps, the chestnut first in the shuffled order reads openness exactly 1.
  EXPECT_EQ(hearth.chestnuts[hearth.order[0]].openness, 1.0f);
}

TEST(WoodFireScene, CarriesTheHearthAtItsOffsets) {
  WoodFireHearth hearth;
  // With a clock of 6300.5, far from zero, the float at 2224 still comes out within 1e-3 of 0.5;
  // an infinite clock gives 0 there.
  hearth.clock = 6300.5;
  // Breath marks sit from 2080 in 16-byte records, with strength at +12. A strength of 0.0009
  // packs as 0, while 0.5 is kept.
  hearth.breaths[2] = {{0.1f, 0.2f, 0.3f}, 0.0009f};
  hearth.breaths[3] = {{0.1f, 0.2f, 0.3f}, 0.5f};
  hearth.lidHeight = 0.02f;
  hearth.chestnuts[1].height = 0.01f;
  const WoodFireScene empty = hearth.sceneBlock(1.0f);
  EXPECT_FLOAT_EQ(floatAt(empty, 0), -0.06f);
  EXPECT_FLOAT_EQ(floatAt(empty, 12), 0.086f);
  EXPECT_FLOAT_EQ(floatAt(empty, 28), 1.0f);
  // Chestnut records start at 96 with a stride of 32 bytes. The second float of chestnut 1 reads
  // 0.096 once its height is 0.01.
  EXPECT_FLOAT_EQ(floatAt(empty, 96 + 32 + 4), 0.096f);
  EXPECT_EQ(floatAt(empty, 2080 + 2 * 16 + 12), 0.0f) << "a mark of 0.001 or less is gone";
  EXPECT_EQ(floatAt(empty, 2080 + 3 * 16 + 12), 0.5f);
  EXPECT_EQ(floatAt(empty, 2208), 0.02f);
  EXPECT_EQ(floatAt(empty, 2220), 0.0f);
  EXPECT_NEAR(floatAt(empty, 2224), 0.5f, 1e-3);
  EXPECT_EQ(floatAt(empty, 2228), 1.0f);
  // With no live puff, the fields at 2240 and 2264 hold 1e9 and -1e9; one puff replaces them with
  // 0.3 and 0.6.
  EXPECT_EQ(floatAt(empty, 2240), 1e9f);
  EXPECT_EQ(floatAt(empty, 2256 + 8), -1e9f);
  hearth.addPuff({{0.5f, 0.4f, 0.3f}, 0.1f, {}, 1.0f, 0.04f, 1.0f, 0});
  const WoodFireScene one = hearth.sceneBlock(0.0f);
  EXPECT_EQ(floatAt(one, 2220), 1.0f);
  // The puff's 0.04 and 1.0 give 1 − 0.04 = 0.96, and the expected brightness 0.96 × √0.96 × 0.5
  // is about 0.470.
  EXPECT_NEAR(floatAt(one, 1056 + 16), 0.96f * std::sqrt(0.96f) * 0.5f, 1e-5) << "brightness rises and fades";
  EXPECT_NEAR(floatAt(one, 2240), 0.3f, 1e-6);
  EXPECT_NEAR(floatAt(one, 2256 + 4), 0.6f, 1e-6);
  hearth.clock = std::numeric_limits<double>::infinity();
  EXPECT_EQ(floatAt(hearth.sceneBlock(0.0f), 2224), 0.0f);
}

// A frame of events: the follower with only the named ones set.
WoodFireFollower events(float breath, bool pop, bool snarePop = false) {
  WoodFireFollower follower;
  follower.breath = breath;
  follower.pop = pop;
  follower.snarePop = snarePop;
  follower.popStrength = 0.5f;
  return follower;
}

TEST(WoodFireReaction, PopsAndBreathsNeverRepeatTheSpotsTheyMustAvoid) {
  WoodFireHearth hearth;
  WoodFireReaction reaction;
  const auto spots = woodFireSpots();
  int popBefore = -1, popLast = -1, breathLast = -1;
  // Every frame both pops and breathes, with a snare pop on even frames. The pop spot must differ
  // from the last two pop spots and the breath spot from the last one; -1 stands before any spot
  // is taken.
  for (int frame = 0; frame < 300; ++frame) {
    reaction.react(events(1.0f, true, frame % 2 == 0), 1.0 / 60, hearth, spots);
    EXPECT_NE(reaction.popSpot, popLast);
    EXPECT_NE(reaction.popSpot, popBefore);
    EXPECT_NE(reaction.breathSpot, breathLast);
    popBefore = popLast;
    popLast = reaction.popSpot;
    breathLast = reaction.breathSpot;
  }
  EXPECT_EQ(reaction.pops, 300u);
  EXPECT_EQ(reaction.breathCount, 300u);
}

TEST(WoodFireReaction, ASnarePopJetsAndBurstsMoreThanAHatPop) {
  const auto spots = woodFireSpots();
  struct Case {
    bool snare;
    float burst, size, jetTimer, jetStrength, mark;
  };
  // A snare pop gives burst 9.5, size 2.2, a jet of 0.8 for 0.2 s and a breath mark of 1.0 at the
  // pop spot. A hat pop gives burst 3, size 1, no jet and a mark of 0.5.
  for (const Case c : {Case{true, 5 + 4.5f, 2.2f, 0.2f, 0.8f, 1.0f}, Case{false, 3.0f, 1.0f, 0.0f, 0.0f, 0.5f}}) {
    WoodFireHearth hearth;
    WoodFireReaction reaction;
    reaction.react(events(0.0f, true, c.snare), 0.0, hearth, spots);
    EXPECT_FLOAT_EQ(reaction.popBurst, c.burst) << c.snare;
    EXPECT_FLOAT_EQ(reaction.popSize, c.size) << c.snare;
    EXPECT_FLOAT_EQ(reaction.jetTimer, c.jetTimer) << c.snare;
    EXPECT_FLOAT_EQ(reaction.jetStrength, c.jetStrength) << c.snare;
    // jetSpot follows popSpot even for a hat pop, whose jet strength is 0.
    EXPECT_EQ(reaction.jetSpot, reaction.popSpot);
    EXPECT_FLOAT_EQ(hearth.breaths[0].strength, c.mark) << c.snare;
    EXPECT_EQ(hearth.breaths[0].point, spots[reaction.popSpot].point);
  }
}

TEST(WoodFireReaction, AKickBreathesOnALogAndPuffsTheKettleAndAFlareOwesSparks) {
  WoodFireHearth hearth;
  WoodFireReaction reaction;
  WoodFireFollower follower = events(std::numeric_limits<float>::quiet_NaN(), false);
  follower.flare = true;
  reaction.react(follower, 0.0, hearth, woodFireSpots());
  // With no breath counted, breathBurst already reads 30 after the first frame.
  EXPECT_FLOAT_EQ(reaction.breathBurst, 30.0f) << "a breath that is not a number counts nothing";
  EXPECT_EQ(reaction.breathCount, 0u);
  reaction.react(events(2.4f, false), 0.0, hearth, woodFireSpots());
  // A breath of 2.4 raises the burst to 32.4, marks a log at strength 0.6 and sends one kettle
  // puff of opacity 0.6 + 0.3 × 0.8 = 0.84.
  EXPECT_FLOAT_EQ(reaction.breathBurst, 32.4f);
  EXPECT_FLOAT_EQ(hearth.breaths[0].strength, 0.6f);
  EXPECT_EQ(hearth.puffCount, 1u);
  EXPECT_FLOAT_EQ(hearth.puffs[0].opacity, 0.6f + 0.3f * 0.8f);
}

TEST(WoodFireReaction, HopsKnocksAndTheJetsTimer) {
  WoodFireHearth hearth;
  WoodFireReaction reaction;
  const auto spots = woodFireSpots();
  reaction.react(events(0.0f, true, true), 0.0, hearth, spots);
  WoodFireFollower follower;
  follower.hop = true;
  follower.hopStrength = 2.0f;
  follower.knock = std::numeric_limits<float>::infinity();
  reaction.react(follower, 0.01, hearth, spots);
  // The snare pop set jetTimer to 0.2, and a 0.01 s frame leaves 0.19.
  EXPECT_FLOAT_EQ(reaction.jetTimer, 0.19f);
  EXPECT_EQ(reaction.hops, 1u);
  EXPECT_EQ(hearth.hopCursor, 7);
  EXPECT_GT(hearth.chestnuts[hearth.order[0]].height, 0.0f) << "sent up at 0.85 m/s";
  EXPECT_EQ(hearth.knocks, 1u);
  // An infinite knock still counts once and lifts the lid above 0 but below 0.005.
  EXPECT_GT(hearth.lidHeight, 0.0f) << "an infinite knock still lifts the lid at the least rise";
  EXPECT_LT(hearth.lidHeight, 0.1f * 0.05f);
  follower.hop = false;
  follower.knock = 0;
  reaction.react(follower, 0.5, hearth, spots);
  // A 0.5 s frame counts as 0.1, taking the timer from 0.19 to 0.09. The next such frame stops it
  // at 0 rather than below.
  EXPECT_NEAR(reaction.jetTimer, 0.09f, 1e-6) << "a long frame counts a tenth of a second";
  reaction.react(follower, 0.5, hearth, spots);
  EXPECT_EQ(reaction.jetTimer, 0.0f);
}

}  // namespace
}  // namespace lum
