// The Spark's net: how it is built, how charge spreads through it with the music and stops in silence, and the
// sprites it writes.
#include "places/vol2/SparkSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "places/vol2/Blackbody.h"

namespace lum {
namespace {

constexpr double kNoBeats = 0;
constexpr double kNoRate = 0;

SparkHits sound() { return SparkHits{false, 0, false, 0, false, 0.5f}; }

SparkHits kick(float strength) { return SparkHits{true, strength, false, 0, true, 0.5f}; }

std::vector<std::size_t> litNodes(const SparkSystem& system) {
  std::vector<std::size_t> lit;
  for (std::size_t i = 0; i < system.nodes().size(); ++i)
    if (system.nodes()[i].charge > 0) lit.push_back(i);
  return lit;
}

void chargeAll(SparkSystem& system, float charge) {
  for (std::size_t i = 0; i < SparkSystem::kNodes; ++i) system.node(i).charge = charge;
}

// Seed zero must give the same generator state, the same home positions and the same charges as
// the seed 2654435769u, while seed 7 must move the first point.
TEST(SparkSystem, ASeedOfZeroIsTheGoldenSeed) {
  const SparkSystem zero(0);
  const SparkSystem golden(2654435769u);
  const SparkSystem other(7);
  EXPECT_EQ(zero.generatorState(), golden.generatorState());
  ASSERT_EQ(zero.nodes().size(), golden.nodes().size());
  for (std::size_t i = 0; i < zero.nodes().size(); ++i) {
    EXPECT_EQ(zero.nodes()[i].homeX, golden.nodes()[i].homeX);
    EXPECT_EQ(zero.nodes()[i].charge, golden.nodes()[i].charge);
  }
  EXPECT_NE(zero.nodes()[0].homeX, other.nodes()[0].homeX);
}

// Builds one net and checks that it fits the box |x| ≤ 1.6, |y| ≤ 0.88 with every point resting at
// home. Each point must have six links that run both ways at one hop, listed nearest first and
// truly the six nearest. Between one and five points must be lit at charge 1 with litAt 0.
TEST(SparkSystem, TheNetIsSpreadLinkedAndLitInFivePlaces) {
  const SparkSystem system(12345);
  ASSERT_EQ(system.nodes().size(), 160u);
  // 10 is longer than the diagonal of the 3.2 by 1.76 box (about 3.65), so the first real distance
  // always replaces it.
  float nearestPair = 10;
  for (std::size_t i = 0; i < 160; ++i) {
    const SparkNode& node = system.nodes()[i];
    EXPECT_LE(std::fabs(node.homeX), 1.6f);
    EXPECT_LE(std::fabs(node.homeY), 0.88f);
    EXPECT_EQ(node.x, node.homeX);
    const std::uint16_t* near = system.neighboursOf(i);
    // Starting at 0 lets the first neighbour pass the nearest-first check, since no distance is
    // negative.
    float last = 0;
    for (int k = 0; k < 6; ++k) {
      ASSERT_NE(near[k], i);
      EXPECT_EQ(system.hops(i, near[k]), 1);
      EXPECT_EQ(system.hops(near[k], i), 1) << "links go both ways";
      const float d =
          std::hypot(system.nodes()[near[k]].homeX - node.homeX, system.nodes()[near[k]].homeY - node.homeY);
      EXPECT_GE(d, last) << "nearest first";
      last = d;
    }
    nearestPair = std::min(nearestPair, std::hypot(system.nodes()[near[0]].homeX - node.homeX,
                                                   system.nodes()[near[0]].homeY - node.homeY));
    // No point is nearer than the sixth neighbour unless it is one of the six.
    const std::set<std::uint16_t> six(near, near + 6);
    // A brute-force pass over all 160 points, skipping the point itself and its six, confirms that
    // none is closer than the sixth neighbour's distance.
    for (std::size_t j = 0; j < 160; ++j) {
      if (j == i || six.count(std::uint16_t(j)) != 0) continue;
      EXPECT_GE(std::hypot(system.nodes()[j].homeX - node.homeX, system.nodes()[j].homeY - node.homeY), last);
    }
    EXPECT_EQ(system.hops(i, i), 0);
  }
  EXPECT_GT(nearestPair, 0.03f) << "the relaxation pushes crowded points apart";
  const std::vector<std::size_t> lit = litNodes(system);
  EXPECT_GE(lit.size(), 1u);
  EXPECT_LE(lit.size(), 5u);
  for (const std::size_t i : lit) {
    EXPECT_EQ(system.nodes()[i].charge, 1.0f);
    EXPECT_EQ(system.nodes()[i].litAt, 0.0);
  }
}

// With beats and rate at zero there is no beat clock, so the kick bursts inside this same advance.
// A strength of 0.8 gives two leaps, each from a point that was lit before, landing two or three
// hops away and taking exactly one second to arrive.
TEST(SparkSystem, AKickWithoutABeatClockLeapsTwiceFromLitPoints) {
  SparkSystem system(99);
  const std::vector<std::size_t> lit = litNodes(system);
  system.feed(kick(0.8f));
  system.advance(1 / 60.0f, kNoBeats, kNoRate);
  ASSERT_EQ(system.jumps().size(), 2u);
  for (const SparkJump& jump : system.jumps()) {
    EXPECT_EQ(jump.kind, SparkSystem::kLeap);
    EXPECT_NE(std::find(lit.begin(), lit.end(), jump.from), lit.end());
    const int hops = system.hops(jump.from, jump.to);
    EXPECT_TRUE(hops == 2 || hops == 3) << hops;
    EXPECT_NEAR(jump.arrive - jump.start, 1.0, 1e-9) << "a second's flight without a beat clock";
    EXPECT_LE(std::fabs(jump.bend), 0.3f);
  }
}

TEST(SparkSystem, StrongerKicksLeapMoreOften) {
  struct Case {
    float strength;
    std::size_t leaps;
  };
  // Leap counts step at strengths 1 and 2: below 1 gives two, 1 up to 2 gives three, and 2 or more
  // gives four. Strength 7 still gives four, so the count stops there.
  const Case cases[] = {{0.0f, 2}, {0.99f, 2}, {1.0f, 3}, {1.99f, 3}, {2.0f, 4}, {7.0f, 4}};
  for (const Case& c : cases) {
    SparkSystem system(5);
    // Every point charged to 1 means the count is limited only by strength and never by a shortage
    // of sources.
    chargeAll(system, 1.0f);
    system.feed(kick(c.strength));
    system.advance(0.01f, kNoBeats, kNoRate);
    EXPECT_EQ(system.jumps().size(), c.leaps) << c.strength;
  }
}

// With a beat clock, kicks are gathered through a beat and spent when the next beat is crossed,
// using the strongest kick heard in that beat.
TEST(SparkSystem, EveryBeatBurstsOnceWithTheStrongestKickOfTheBeat) {
  SparkSystem system(3);
  chargeAll(system, 1.0f);
  const double rate = 2.0;
  system.feed(sound());
  system.advance(0.01f, 0.5, rate);  // the first beat seen only sets the clock
  EXPECT_TRUE(system.jumps().empty());
  system.feed(sound());
  system.advance(0.01f, 1.1, rate);  // crossed without a kick: strength 0.5, two leaps
  EXPECT_EQ(system.jumps().size(), 2u);
  // Rate 2 means two beats a second. The leap leaves at beat 1.1 and must land on beat 2, so the
  // flight is (2 − 1.1) / 2 = 0.45 s.
  const double flight = system.jumps()[0].arrive - system.jumps()[0].start;
  EXPECT_NEAR(flight, 0.45, 1e-6) << "a leap lands on the next beat";
  system.feed(kick(2.5f));
  system.advance(0.01f, 1.5, rate);  // a kick within the beat is held, no burst yet
  EXPECT_EQ(system.jumps().size(), 2u);
  system.feed(sound());
  system.advance(0.01f, 2.05, rate);  // the next beat carries it: four leaps
  EXPECT_EQ(system.jumps().size(), 6u);
}

// A dt above 0.1 is cut to 0.1, and 0.05 passes unchanged. Negative, NaN and infinite steps
// advance the clock by nothing.
TEST(SparkSystem, TheStepIsHeldToATenthOfASecond) {
  struct Case {
    float dt;
    double clock;
  };
  const Case cases[] = {{5.0f, 0.1},
                        {0.05f, 0.05},
                        {-1.0f, 0.0},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0},
                        {std::numeric_limits<float>::infinity(), 0.0}};
  for (const Case& c : cases) {
    SparkSystem system(1);
    system.advance(c.dt, kNoBeats, kNoRate);
    EXPECT_NEAR(system.clock(), c.clock, 1e-7) << c.dt;
  }
}

// All points at 1.6 keep every source charged, so only the cap on flying jumps stops the loop.
// After 64 launches a crawl is refused too, and a strong kick's burst adds nothing.
TEST(SparkSystem, AtMostSixtyFourJumpsFly) {
  SparkSystem system(11);
  chargeAll(system, 1.6f);
  int launched = 0;
  while (system.launch(SparkSystem::kLeap, 1, kNoBeats, kNoRate, -1, 0, -1)) ++launched;
  EXPECT_EQ(launched, 64);
  EXPECT_FALSE(system.launch(SparkSystem::kCrawl, 1, kNoBeats, kNoRate, -1, 0, -1));
  std::set<std::uint16_t> destinations;
  // Gathering the targets into a set proves that no two of the 64 jumps are bound for the same
  // point.
  for (const SparkJump& jump : system.jumps()) destinations.insert(jump.to);
  EXPECT_EQ(destinations.size(), 64u) << "no two jumps fly to one point";
  system.feed(kick(3.0f));
  system.advance(0.01f, kNoBeats, kNoRate);
  EXPECT_EQ(system.jumps().size(), 64u) << "a burst with no room launches nothing";
}

TEST(SparkSystem, LaunchRefusesWhatItCannotCarry) {
  SparkSystem system(21);
  // Only point 10 holds charge, at 0.5, so each case below fails for the single reason in its
  // label.
  chargeAll(system, 0.0f);
  system.node(10).charge = 0.5f;
  struct Case {
    const char* label;
    std::int32_t from;
    float amount;
  };
  // Point indices run 0 to 159, so 160 is outside the net. Point 11 holds 0, which is below the
  // 0.3 a derived amount needs.
  const Case cases[] = {
      {"a point that is not in the net", 160, -1},
      {"more than the point holds", 10, 0.6f},
      {"nothing at all", 10, 0.0f},
      {"a derived amount from a point below 0.3", 11, -1},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(system.launch(SparkSystem::kLeap, 1, kNoBeats, kNoRate, c.from, 0, c.amount)) << c.label;
  // At 0.2 point 10 is still the only charged point, yet launch cannot pick it on its own. Naming
  // it and asking for exactly its 0.2 succeeds and empties it.
  system.node(10).charge = 0.2f;
  EXPECT_FALSE(system.launch(SparkSystem::kLeap, 1, kNoBeats, kNoRate, -1, 0, -1)) << "no charged point to pick";
  EXPECT_TRUE(system.jumps().empty());
  EXPECT_TRUE(system.launch(SparkSystem::kLeap, 1, kNoBeats, kNoRate, 10, 0, 0.2f)) << "all it holds";
  EXPECT_EQ(system.nodes()[10].charge, 0.0f);
}

// Neighbour 3 is set to 0.1 against 0.5 for the rest, so the first crawl must choose it. A crawl
// takes 0.2 s. Each further crawl from the same source takes another neighbour that is not yet a
// target, and the seventh finds none.
TEST(SparkSystem, ACrawlFindsTheDarkestFreeNeighbourUntilNoneIsLeft) {
  SparkSystem system(8);
  chargeAll(system, 0.5f);
  const std::size_t source = 40;
  // 1.6 lets the source pay 0.1 six times over without running dry.
  system.node(source).charge = 1.6f;
  const std::uint16_t* near = system.neighboursOf(source);
  system.node(near[3]).charge = 0.1f;
  ASSERT_TRUE(system.launch(SparkSystem::kCrawl, 1, kNoBeats, kNoRate, std::int32_t(source), 0, 0.1f));
  EXPECT_EQ(system.jumps().back().to, near[3]);
  EXPECT_NEAR(system.jumps().back().arrive - system.jumps().back().start, 0.2, 1e-9);
  for (int k = 1; k < 6; ++k)
    ASSERT_TRUE(system.launch(SparkSystem::kCrawl, 1, kNoBeats, kNoRate, std::int32_t(source), 0, 0.1f)) << k;
  EXPECT_FALSE(system.launch(SparkSystem::kCrawl, 1, kNoBeats, kNoRate, std::int32_t(source), 0, 0.1f))
      << "every neighbour is already being jumped to";
  EXPECT_EQ(system.jumps().size(), 6u);
}

// A crawl of 1.0 lands on a point already at 1.6. The expected values record the charge held to
// 1.6 and then leaked at 0.05 a second over one 0.1 s step, the flash decayed with a 0.35 s time
// constant, and litAt equal to the current clock.
TEST(SparkSystem, ALandingFlaresThePointAndItsChargeStopsAtTheMost) {
  SparkSystem system(8);
  chargeAll(system, 1.6f);
  const std::size_t source = 7;
  ASSERT_TRUE(system.launch(SparkSystem::kCrawl, 1, kNoBeats, kNoRate, std::int32_t(source), 0, 1.0f));
  const std::uint16_t to = system.jumps().back().to;
  // The 0.2 s flight lands within the first few 0.1 s steps, and the bound of five stops the loop
  // if it never lands.
  for (int n = 0; n < 5 && !system.jumps().empty(); ++n) {
    system.feed(sound());
    system.advance(0.1f, kNoBeats, kNoRate);
  }
  ASSERT_TRUE(system.jumps().empty()) << "a crawl lands in a fifth of a second";
  const SparkNode& landed = system.nodes()[to];
  EXPECT_NEAR(landed.charge, 1.6f * std::exp(-0.1f * 0.05f), 1e-5f) << "held to 1.6, then one step's leak";
  EXPECT_NEAR(landed.flash, std::exp(-0.1f / 0.35f), 1e-5f);
  EXPECT_NEAR(landed.litAt, system.clock(), 1e-9);
}

// At 0.29 no point can give a derived amount, so the kick launches nothing. Instead exactly one
// point is relit to charge 1 and flash 1, with its mark cleared.
TEST(SparkSystem, ADarkNetIsRelitAtOnePoint) {
  SparkSystem system(17);
  chargeAll(system, 0.29f);
  system.feed(kick(1.5f));
  system.advance(0.01f, kNoBeats, kNoRate);
  EXPECT_TRUE(system.jumps().empty());
  int relit = 0;
  for (const SparkNode& node : system.nodes()) {
    if (node.charge == 1.0f) {
      ++relit;
      EXPECT_EQ(node.flash, 1.0f);
      EXPECT_EQ(node.mark, 0);
    }
  }
  EXPECT_EQ(relit, 1);
}

// A second of silence stops every new launch; what flies still lands and the points keep fading, and echoes due
// in the silence wait for the sound.
TEST(SparkSystem, SilenceStopsTheSpreadingButNotTheLandings) {
  SparkSystem system(4);
  chargeAll(system, 1.0f);
  // A kick whose peak is only 0.001, so each frame fed with it counts toward the quiet time.
  SparkHits silent = kick(1.0f);
  silent.peak = 0.001f;
  system.feed(silent);
  system.advance(0.1f, kNoBeats, kNoRate);
  // Quiet time is still under a second here, so a kick of strength 1 still bursts three leaps.
  ASSERT_EQ(system.jumps().size(), 3u) << "the first tenth of silence still counts as sound";
  // Kicks go on in the silence: they burst until it has lasted a second, and a second later all has landed.
  for (int n = 0; n < 25; ++n) {
    system.feed(silent);
    system.advance(0.1f, kNoBeats, kNoRate);
  }
  EXPECT_GE(system.quiet(), 1.0f);
  EXPECT_TRUE(system.jumps().empty()) << "every leap landed and no new one left";
  const float before = system.nodes()[0].charge;
  // Every flag is set with a strength of 2, but at a silent peak, to show that neither a burst nor
  // a crawl leaves.
  SparkHits hat{true, 2.0f, true, 1.0f, true, 0.001f};
  system.feed(hat);
  system.advance(0.1f, kNoBeats, kNoRate);
  EXPECT_TRUE(system.jumps().empty()) << "no burst and no crawl in silence";
  EXPECT_LT(system.nodes()[0].charge, before) << "the points keep fading";

  // Echoes wait through the silence and leave with the sound's return.
  SparkSystem echoing(4);
  chargeAll(echoing, 1.0f);
  std::size_t echoes = 0;
  // Kicks are fed until the first echo appears, capped at 40 frames (4 s).
  for (int n = 0; n < 40 && echoes == 0; ++n) {
    echoing.feed(kick(1.0f));
    echoing.advance(0.1f, kNoBeats, kNoRate);
    echoes = echoing.echoes().size();
  }
  ASSERT_GT(echoes, 0u) << "a landing in sound leaves an echo";
  // Three seconds at peak 0 lets every jump land while the echoes stay queued.
  for (int n = 0; n < 30; ++n) {
    echoing.feed(SparkHits{false, 0, false, 0, false, 0.0f});
    echoing.advance(0.1f, kNoBeats, kNoRate);
  }
  EXPECT_TRUE(echoing.jumps().empty());
  EXPECT_FALSE(echoing.echoes().empty()) << "due, but waiting";
  // One frame at peak 0.5 ends the silence, and the waiting echoes leave as jumps.
  echoing.feed(sound());
  echoing.advance(0.01f, kNoBeats, kNoRate);
  EXPECT_FALSE(echoing.jumps().empty()) << "the sound is back: the echoes leap";
}

// writeSprites returns how many it wrote. A null buffer or zero room writes nothing, and otherwise
// it stops at the room given (4).
TEST(SparkSprites, NothingIsWrittenWithoutRoom) {
  const SparkSystem system(1);
  SparkSprite sprites[4];
  EXPECT_EQ(system.writeSprites(nullptr, 1312, 1.7f), 0u);
  EXPECT_EQ(system.writeSprites(sprites, 0, 1.7f), 0u);
  EXPECT_EQ(system.writeSprites(sprites, 4, 1.7f), 4u);
}

TEST(SparkSprites, PointsGlowWithTheColourOfTheirAge) {
  SparkSystem system(6);
  // Point 0 is never reached (litAt far in the past) and holds no charge. Point 1 was reached at
  // clock 0 and is overcharged to 2.0 with flash and mark set.
  chargeAll(system, 0.0f);
  system.node(0).litAt = -1e9;
  system.node(1).litAt = 0;
  system.node(1).charge = 2.0f;
  system.node(1).flash = 1;
  system.node(1).mark = 1;
  std::vector<SparkSprite> sprites(SparkSystem::kMostSprites);
  // No jumps fly, so exactly one sprite is written per point, 160 in all.
  ASSERT_EQ(system.writeSprites(sprites.data(), sprites.size(), 16.0f / 9.0f), 160u);
  const BlackbodyRgb ember = blackbodyColour(1200);
  EXPECT_NEAR(sprites[0].r / 0.05f, ember.r, 1e-5f) << "a point never reached glows at 1,200 K";
  EXPECT_NEAR(sprites[0].g / 0.05f, ember.g, 1e-5f);
  EXPECT_EQ(sprites[0].opacity, 0.0f);
  EXPECT_NEAR(sprites[0].size, 0.02f, 1e-7f);
  const BlackbodyRgb hot = blackbodyColour(12000);
  // The charge of 2.0 is counted as 1.6 here, so the glow factor is 0.05 + 2.2 × 1.6 = 3.57, and
  // the colour divided by it must match 12,000 K.
  const float glow = 0.05f + 2.2f * 1.6f;
  EXPECT_NEAR(sprites[1].b / glow, hot.b, 1e-5f) << "a point reached now glows at 12,000 K";
  EXPECT_NEAR(sprites[1].r / glow, hot.r, 1e-5f);
  EXPECT_EQ(sprites[1].opacity, 1.0f);
  EXPECT_NEAR(sprites[1].size, (0.02f + 0.03f * 1.6f + 0.03f) * 1.35f, 1e-6f);
  EXPECT_EQ(sprites[1].mark, 1.0f);
  // Sprite x is scaled by aspect / 1.6 × 0.95: for 16:9 that is about 1.056 times the point's x.
  // Sprite y is left unscaled.
  EXPECT_NEAR(sprites[1].x, (16.0f / 9.0f) / 1.6f * 0.95f * system.nodes()[1].x, 1e-6f);
  EXPECT_EQ(sprites[1].y, system.nodes()[1].y);
}

// Zero, negative, NaN and infinite aspects all give a scale of 0.95, which is what an aspect of
// exactly 1.6 would give.
TEST(SparkSprites, AnAspectThatIsNoNumberSpreadsTheNetAtItsOwnWidth) {
  const SparkSystem system(6);
  for (const float aspect :
       {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SparkSprite sprite;
    ASSERT_EQ(system.writeSprites(&sprite, 1, aspect), 1u);
    EXPECT_FLOAT_EQ(sprite.x, 0.95f * system.nodes()[0].x) << aspect;
  }
}

// An aspect of 1.6 / 0.95 makes the x scale exactly 1, so head sprites can be compared with point
// positions directly.
TEST(SparkSprites, AJumpShowsItsHeadAndTheTrailBehindIt) {
  SparkSystem system(13);
  chargeAll(system, 1.0f);
  ASSERT_TRUE(system.launch(SparkSystem::kLeap, 1, kNoBeats, kNoRate, 20, 0, 0.5f));
  const SparkJump jump = system.jumps()[0];
  std::vector<SparkSprite> sprites(SparkSystem::kMostSprites);
  // At launch the jump adds one head sprite at its source, after the 160 point sprites.
  ASSERT_EQ(system.writeSprites(sprites.data(), sprites.size(), 1.6f / 0.95f), 161u) << "at launch: the head alone";
  EXPECT_NEAR(sprites[160].x, system.nodes()[20].x, 1e-6f);
  EXPECT_NEAR(sprites[160].y, system.nodes()[20].y, 1e-6f);
  EXPECT_EQ(sprites[160].opacity, 1.0f);
  // 0.9 + 0.0999 = 0.9999 s, just short of the one-second flight.
  for (int n = 0; n < 9; ++n) system.advance(0.1f, kNoBeats, kNoRate);
  system.advance(0.0999f, kNoBeats, kNoRate);
  ASSERT_EQ(system.jumps().size(), 1u) << "about to land";
  // Near landing the jump draws its head plus 17 trail sprites. Each trail sprite has opacity 0.3
  // and is smaller and dimmer than the one before it.
  ASSERT_EQ(system.writeSprites(sprites.data(), sprites.size(), 1.6f / 0.95f), 160u + 18u);
  EXPECT_NEAR(sprites[160].x, system.nodes()[jump.to].x, 2e-3f) << "the head at the destination";
  EXPECT_NEAR(sprites[160].y, system.nodes()[jump.to].y, 2e-3f);
  for (std::size_t j = 161; j < 178; ++j) {
    EXPECT_EQ(sprites[j].opacity, 0.3f);
    EXPECT_LT(sprites[j].size, sprites[j - 1].size) << "the trail narrows";
    EXPECT_LT(sprites[j].r + sprites[j].g + sprites[j].b, sprites[j - 1].r + sprites[j - 1].g + sprites[j - 1].b);
  }
}

// 64 jumps near landing at 18 sprites each, plus 160 points: 160 + 64 × 18 = 1312 sprites, the
// whole budget even when more room is offered.
TEST(SparkSprites, AFullSkyFillsTheBudgetExactly) {
  SparkSystem system(29);
  chargeAll(system, 1.6f);
  while (system.launch(SparkSystem::kLeap, 1, kNoBeats, kNoRate, -1, 0, -1)) {
  }
  for (int n = 0; n < 9; ++n) system.advance(0.1f, kNoBeats, kNoRate);
  ASSERT_EQ(system.jumps().size(), 64u);
  std::vector<SparkSprite> sprites(SparkSystem::kMostSprites + 10);
  EXPECT_EQ(system.writeSprites(sprites.data(), sprites.size(), 1.0f), 1312u);
  // Given room for only 1000 sprites, it writes exactly 1000.
  EXPECT_EQ(system.writeSprites(sprites.data(), 1000, 1.0f), 1000u);
}

}  // namespace
}  // namespace lum
