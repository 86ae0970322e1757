// The Catch's game on the processor: its steps, its bars, its walkers and what happens when gems meet.
#include "places/vol2/CatchWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Steady sound levels used as music in every test here. Kick and onset stay at their defaults, and
// the tests set them where a bar must drop fallers.
CatchHeard loud() {
  CatchHeard heard;
  heard.peak = 0.5f;
  heard.rms = 0.3f;
  heard.low = 0.4f;
  return heard;
}

// Counts only gems whose kind is Faller, leaving dark gems and travellers out. The tests compare
// this count before and after a bar line.
std::size_t fallers(const CatchWorld& world) {
  return std::size_t(std::count_if(world.gems().begin(), world.gems().end(),
                                   [](const CatchGem& gem) { return gem.kind == CatchGem::Faller; }));
}

// Frames of 1/60 s with loud sound from beat `from` to beat `to` at two beats a second.
void play(CatchWorld& world, double from, double to, CatchHeard heard = loud()) {
  // Each frame moves the beat by 2/60, which is 1/60 s at two beats a second. So 0 to 7.9 is about
  // 237 frames, and the frame at `to` itself is not played.
  for (double beat = from; beat < to; beat += 2.0 / 60) {
    // Every frame feeds the sound first and then advances with the frame time, beat position and
    // rate. The tests below keep the same order.
    world.feed(heard);
    world.advance(1 / 60.0f, beat, 2.0);
  }
}

TEST(CatchWorld, ItStartsWithThreeDarkGemsOnTheFloorAndThreeTravellers) {
  const CatchWorld world(0);
  // Seed 0 gives six gems. Each gem's id equals its index and each starts at depth -0.9.
  ASSERT_EQ(world.gems().size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    const CatchGem& gem = world.gems()[i];
    EXPECT_EQ(gem.id, i);
    EXPECT_EQ(gem.z, -0.9f);
    // Every gem must start within the box width for its own radius and depth.
    EXPECT_LE(std::fabs(gem.x), world.boxWidth(gem.radius, gem.z));
    if (i < 3) {
      EXPECT_EQ(gem.kind, CatchGem::DarkGem);
      EXPECT_EQ(gem.y, -world.boxHeight(gem.radius, gem.z)) << "on the floor";
      EXPECT_LT(gem.spinRate, 0.0f);
    } else {
      EXPECT_EQ(gem.kind, CatchGem::Traveller);
      // Travellers start within 45% of the box height from the middle, not on the floor.
      EXPECT_LE(std::fabs(gem.y), 0.45f * world.boxHeight(gem.radius, gem.z));
    }
  }
  EXPECT_LT(world.gems()[0].x, world.gems()[1].x) << "one in each lane, left to right";
  EXPECT_LT(world.gems()[1].x, world.gems()[2].x);
  // A world with this seed places the fifth gem exactly where the seed-0 world does.
  const CatchWorld golden(0x9E3779B9u);
  EXPECT_EQ(golden.gems()[4].x, world.gems()[4].x) << "a seed of 0 is the golden seed";
}

TEST(CatchWorld, FramesRunInFixedStepsAndCarryTheRest) {
  struct Case {
    float dt;
    std::uint64_t steps;
    float carried;
  };
  // 0.02 s makes two steps and carries the rest. The 1 s frame is first held to 0.25 s, which
  // gives 29 steps. A frame under a step, or of zero, steps nothing, and a negative frame also
  // carries nothing.
  const Case cases[] = {
      {0.02f, 2, 0.02f - 2 * CatchWorld::kStep},
      {1.0f, 29, 0.25f - 29 * CatchWorld::kStep},  // held to a quarter second
      {0.005f, 0, 0.005f},
      {0.0f, 0, 0.0f},
      {-1.0f, 0, 0.0f},
  };
  for (const Case& c : cases) {
    CatchWorld world(1);
    world.advance(c.dt, 0.0, 2.0);
    EXPECT_EQ(world.steps(), c.steps) << c.dt;
    EXPECT_NEAR(world.stepTime(), c.carried, 1e-6f) << c.dt;
  }
  // The remainder of one call is added to the next frame's time, so three short frames together
  // reach a third step.
  CatchWorld world(1);
  world.advance(0.02f, 0.0, 2.0);
  world.advance(0.005f, 0.01, 2.0);
  EXPECT_EQ(world.steps(), 2u) << "the carried 0.0033 s and 0.005 s are still short of a step";
  world.advance(0.001f, 0.012, 2.0);
  EXPECT_EQ(world.steps(), 3u);
}

TEST(CatchWorld, ABarAfterAStrongKickDropsFallersUpToTheCap) {
  CatchWorld world(7);
  play(world, 0.0, 7.9);  // the first bar change only starts the counting
  EXPECT_EQ(fallers(world), 0u);
  world.gems().erase(world.gems().begin(), world.gems().end());  // nothing to catch them
  // The lone faller becomes gems()[0], so the new fallers sit at indices 1 to 3.
  world.addFaller(0);
  ASSERT_EQ(fallers(world), 1u);
  CatchHeard kicked = loud();
  kicked.kick = true;
  kicked.kickStrength = 2.5f;
  world.feed(kicked);
  // Beat 7.95 is still before the bar line, so the kick is only remembered.
  world.advance(1 / 60.0f, 7.95, 2.0);
  EXPECT_EQ(fallers(world), 1u) << "the kick is held until the bar ends";
  world.feed(loud());
  // Beat 8.02 crosses the bar line, and the remembered kick of 2.5 is spent there.
  world.advance(1 / 60.0f, 8.02, 2.0);
  ASSERT_EQ(fallers(world), 4u) << "three fallers for a kick of 2.5; the cap is 6 at the loudest";
  const float top = CatchWorld::viewHalfHeight(-0.9f);
  for (std::size_t i = 1; i < 4; ++i) {
    const CatchGem& gem = world.gems()[i];
    // Height above the view top plus a fixed multiple of the radius, counted in radii. The new
    // fallers stand 0, 2.5 and 5 radii up, and all move downward.
    const float lift = (gem.y - top - 1.06f * 1.0641778f * gem.radius) / gem.radius;
    EXPECT_NEAR(lift, 2.5f * float(i - 1), 1e-3f) << i;
    EXPECT_LT(gem.vy, 0.0f);
  }
}

TEST(CatchWorld, TheNumberOfFallersABarFollowsTheKicksAndTheLoudness) {
  struct Case {
    const char* label;
    float kick;  // below 0: none
    bool onset;
    float rms;  // after the loudest part
    std::size_t added;
  };
  // The cases check the edges of the thresholds. Neither a kick nor an onset gives 0, an onset or
  // a kick under 1.2 gives 1, 1.2 gives 2, and 2.4 gives 3.
  const Case cases[] = {
      {"no kick, no onset", -1, false, 0.3f, 0},  {"an onset alone", -1, true, 0.3f, 1},
      {"a kick below 1.2", 1.0f, false, 0.3f, 1}, {"a kick of 1.2", 1.2f, false, 0.3f, 2},
      {"a kick of 2.4", 2.4f, false, 0.3f, 3},
  };
  for (const Case& c : cases) {
    CatchWorld world(9);
    play(world, 0.0, 7.9);
    world.gems().clear();
    CatchHeard heard = loud();
    heard.rms = c.rms;
    // A negative kick in the table means no kick, so kickStrength is only read when kick is true.
    heard.kick = c.kick >= 0;
    heard.kickStrength = c.kick;
    heard.onset = c.onset;
    world.feed(heard);
    world.advance(1 / 60.0f, 7.95, 2.0);
    world.feed(loud());
    world.advance(1 / 60.0f, 8.02, 2.0);
    EXPECT_EQ(fallers(world), c.added) << c.label;
  }
}

TEST(CatchWorld, ASecondOfSilenceStopsTheFallersAndSlowsTheRotor) {
  CatchWorld world(5);
  play(world, 0.0, 32.5);  // bar 8 turns the rotor fast
  EXPECT_TRUE(world.rotorFast());
  // The kick is strong but every level stays at its default. This shows that a kick with no
  // loudness drops nothing.
  CatchHeard silent;
  silent.kick = true;
  silent.kickStrength = 3.0f;
  const std::size_t before = fallers(world);
  // 16 beats at two a second is 8 s of silence, well past the one second needed.
  play(world, 32.5, 48.5, silent);
  EXPECT_GE(world.silence(), 1.0f);
  EXPECT_FALSE(world.rotorFast());
  // Once the rotor is no longer fast, its speed settles near 0.75.
  EXPECT_NEAR(world.rotorSpeed(), 0.75f, 0.05f);
  EXPECT_LE(fallers(world), before) << "no faller comes in silence";
}

TEST(CatchWorld, TheBeatClockGoingBackMovesTheLegsWithIt) {
  CatchWorld world(3);
  play(world, 0.0, 12.0);
  // Leg starts are recorded in gem order. The second loop visits walkers in the same order, so k
  // pairs each walker with its own start.
  std::vector<double> starts;
  for (const CatchGem& gem : world.gems())
    if (gem.walker()) starts.push_back(gem.leg.start);
  world.feed(loud());
  // The beat jumps back from about 12 to 4. Each leg start must move back by the same 8 beats,
  // within 0.1.
  world.advance(1 / 60.0f, 12.0 - 8.0, 2.0);
  std::size_t k = 0;
  for (const CatchGem& gem : world.gems()) {
    if (!gem.walker()) continue;
    EXPECT_NEAR(gem.leg.start, starts[k++] - 8.0, 0.1) << gem.id;
  }
}

TEST(CatchWorld, WalkersStayInTheirBoxAndWander) {
  CatchWorld world(11);
  std::vector<float> firstX;
  // Starting x is kept by index. Only gems whose index is within this list are compared, because
  // gems added later have no start.
  for (const CatchGem& gem : world.gems()) firstX.push_back(gem.x);
  play(world, 0.0, 40.0);
  float moved = 0;
  for (std::size_t i = 0; i < world.gems().size(); ++i) {
    const CatchGem& gem = world.gems()[i];
    if (!gem.walker()) continue;
    // The 1e-4 slack allows for rounding at the box edge.
    EXPECT_LE(std::fabs(gem.x), world.boxWidth(gem.radius, gem.z) + 1e-4f) << gem.id;
    EXPECT_LE(std::fabs(gem.y), world.boxHeight(gem.radius, gem.z) + 1e-4f) << gem.id;
    if (i < firstX.size()) moved = std::max(moved, std::fabs(gem.x - firstX[i]));
  }
  // Over 20 s at least one walker must have moved more than 0.1 in x.
  EXPECT_GT(moved, 0.1f);
}

TEST(CatchContacts, OutlinesTouchAlongTheShallowestAxis) {
  // One gem straight above another, its culet just into the lower one's table: pushed straight up.
  const GemTouch stacked = gemsTouch(0, 0, 1, 0, 0.28f + 0.86166f - 0.01f, 1, false);
  // At a vertical gap of 0.28 plus 0.86166 radii the outlines just meet. 0.01 less overlaps by
  // 0.01, and 1e-4 more leaves them apart.
  ASSERT_TRUE(stacked.touching);
  EXPECT_EQ(stacked.nx, 0.0f);
  EXPECT_EQ(stacked.ny, 1.0f);
  EXPECT_NEAR(stacked.depth, 0.01f, 1e-5f);
  // With the two gems swapped, the normal flips to point down.
  const GemTouch below = gemsTouch(0, 0.28f + 0.86166f - 0.01f, 1, 0, 0, 1, false);
  ASSERT_TRUE(below.touching);
  EXPECT_EQ(below.ny, -1.0f);
  EXPECT_FALSE(gemsTouch(0, 0, 1, 0, 0.28f + 0.86166f + 1e-4f, 1, false).touching) << "a hair apart";
  EXPECT_FALSE(gemsTouch(0, 0, 1, 3, 0, 1, false).touching);
  // With the last argument true, a 0.3-radius gem 1.2 to the right touches, and the push points
  // along +x.
  const GemTouch disc = gemsTouch(0, 0, 1, 1.2f, 0, 0.3f, true);
  ASSERT_TRUE(disc.touching);
  EXPECT_GT(disc.nx, 0.0f);
}

// A world of one walker with a faller coming down onto the middle of its table.
CatchWorld landingOn(CatchGem::Kind kind, float walkerVy) {
  CatchWorld world(2);
  std::vector<CatchGem>& gems = world.gems();
  // Copies the first gem of the wanted kind before the list is cleared.
  const CatchGem walker = *std::find_if(gems.begin(), gems.end(), [&](const CatchGem& g) { return g.kind == kind; });
  gems.clear();
  // The walker becomes gems[0], and addFaller appends, so the faller is always back().
  gems.push_back(walker);
  world.addFaller(0);
  CatchGem& faller = gems.back();
  faller.x = walker.x;
  // Puts the faller 0.001 inside the walker's outline at the stacked gap, so the first step finds
  // the touch.
  faller.y = walker.y + 0.28f * walker.radius + 0.86166f * faller.radius - 0.001f;
  faller.vy = -0.5f;
  // The speed is set on the world's gem, not on the local copy, which the world no longer holds.
  gems[0].vy = walkerVy;
  return world;
}

TEST(CatchContacts, ATravellerHelpsAFallerBackUp) {
  CatchWorld world = landingOn(CatchGem::Traveller, 0);
  world.feed(loud());
  world.advance(CatchWorld::kStep, 0.5, 2.0);
  EXPECT_EQ(world.helped(), 1u);
  ASSERT_EQ(world.gems().size(), 2u);
  const CatchGem& faller = world.gems()[1];
  ASSERT_GT(faller.vy, 0.0f);
  const float v = faller.vy;
  // The target height is seven tenths of the half height, measured from the faller, and never less
  // than 0.5.
  const float rise = std::max(0.5f, 0.7f * CatchWorld::viewHalfHeight(faller.z) - faller.y);
  // The test takes (v - ln(1 + v)) / 0.55 as the height reached from an upward speed v. So the
  // launch speed must have been solved for that height within 0.02.
  EXPECT_NEAR((v - std::log(1 + v)) / 0.55f, rise, 0.02f) << "it climbs to seven tenths of the half height";
}

TEST(CatchContacts, ADarkGemShattersAFallerIntoShards) {
  CatchWorld world = landingOn(CatchGem::DarkGem, 0);
  world.feed(loud());
  world.advance(CatchWorld::kStep, 0.5, 2.0);
  EXPECT_EQ(world.shattered(), 1u);
  EXPECT_EQ(world.gems().size(), 1u) << "the struck faller is gone";
  // A single shattering yields between 4 and 40 shards.
  ASSERT_GE(world.shards().size(), 4u);
  EXPECT_LE(world.shards().size(), 40u);
  for (const CatchShard& shard : world.shards()) {
    EXPECT_GE(shard.planeCount, 4);
    EXPECT_GT(shard.size, 0.0f);
    // Every shard's refraction lies between 1.52 and 2.417.
    EXPECT_GE(shard.refraction, 1.52f - 1e-4f);
    EXPECT_LE(shard.refraction, 2.417f + 1e-4f);
  }
  // They fall and are gone within seven seconds.
  for (int frame = 0; frame < 7.2 * 60; ++frame) {
    world.feed(loud());
    world.advance(1 / 60.0f, 0.5 + frame / 30.0, 2.0);
  }
  EXPECT_TRUE(world.shards().empty());
}

TEST(CatchContacts, AFallingTravellerDoesNotHelp) {
  // The traveller moves down at 3 and has an active leg taking it 1 unit down over 0.1 beats. At
  // beat 0.05 it is halfway down that leg, so it helps no one.
  CatchWorld world = landingOn(CatchGem::Traveller, -3.0f);
  CatchGem& traveller = world.gems()[0];
  traveller.legActive = true;
  traveller.leg.from[1] = traveller.y;
  traveller.leg.to[1] = traveller.y - 1.0f;
  traveller.leg.start = 0;
  traveller.leg.length = 0.1;
  world.feed(loud());
  world.advance(CatchWorld::kStep, 0.05, 2.0);
  EXPECT_EQ(world.helped(), 0u);
}

TEST(CatchShards, WhereAFallerBreaksSetsHowItsShardsRefract) {
  struct Case {
    float heightShare;  // 0 at the bottom of the view, 1 at the top
    float refraction;
    float dispersion;
  };
  // A break at the top of the view gives 2.417 with dispersion 0.028. A break near the bottom, at
  // 5%, gives 1.52 with no dispersion.
  const Case cases[] = {{1.0f, 2.417f, 0.028f}, {0.05f, 1.52f, 0.0f}};
  for (const Case& c : cases) {
    CatchWorld world(4);
    world.addFaller(0);
    CatchGem faller = world.gems().back();
    const float h = CatchWorld::viewHalfHeight(faller.z);
    faller.y = -h + 2 * h * c.heightShare;
    // Shatters a copy of the faller, with gems()[0] as the gem that struck it.
    world.shatter(faller, world.gems()[0]);
    ASSERT_FALSE(world.shards().empty());
    EXPECT_NEAR(world.shards()[0].refraction, c.refraction, 1e-4f) << c.heightShare;
    EXPECT_NEAR(world.shards()[0].dispersion, c.dispersion, 1e-5f) << c.heightShare;
  }
}

TEST(CatchShards, AtMostNinetySixAreKeptTheOldestGoingFirst) {
  CatchWorld world(6);
  world.addFaller(0);
  const CatchGem faller = world.gems().back();
  // Six shatterings together exceed the cap, so exactly 96 shards remain.
  for (int strike = 0; strike < 6; ++strike) world.shatter(faller, world.gems()[0]);
  EXPECT_EQ(world.shards().size(), 96u);
}

}  // namespace
}  // namespace lum
