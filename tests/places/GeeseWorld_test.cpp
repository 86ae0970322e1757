// The geese's world stepped from made-up hearings: what it hears, frames it must not step, launches, the
// wingbeat's lock to the beat, the rings on the water, leaders changing, takeoff's order, and a whole run of
// drums in which skeins land on kicks, swim, and take off again on a quieter section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol8/GeeseWorld.h"

namespace lum {
namespace {

// Each made-up hearing steps by a 60th of a second.
constexpr double kFrame = 1.0 / 60;

// A frame of a 120-beat-a-minute drum pattern: a kick and an onset on every beat, steady loudness and bands.
GeeseHeard drumFrame(int frame, float loudness = 0.5f) {
  GeeseHeard heard;
  heard.dt = kFrame;
  // Two beats a second: frame 30 is beat 1.0, so the kick on every 30th frame, frame 0 included,
  // falls on each whole beat.
  heard.beats = frame * kFrame * 2;
  heard.rate = 2;
  heard.kick = heard.onset = frame % 30 == 0;
  heard.aspect = 16.0f / 9;
  heard.loudness = loudness;
  heard.bass = 0.6f;
  heard.lowMid = 0.4f;
  heard.mid = 0.35f;
  heard.high = 0.25f;
  return heard;
}

TEST(GeeseWorld, TheFirstStateFollowsTheSeed) {
  const GeeseWorld zero(0);
  const GeeseWorld fifteen(15);
  EXPECT_EQ(zero.heading, fifteen.heading) << "a seed of 0 starts the generators at 15";
  EXPECT_EQ(zero.shaderSeeds, fifteen.shaderSeeds);
  EXPECT_NE(zero.reeds[0].rest, fifteen.reeds[0].rest) << "but the reeds are placed from the raw seed";
  for (const GeeseWorld* world : {&zero, &fifteen}) {
    // The heading stays within 0.3 either side of one fixed value, whatever the seed.
    EXPECT_GE(world->heading, 2.3915927f - 0.3f);
    EXPECT_LE(world->heading, 2.3915927f + 0.3f);
    // Only the first four waves are short.
    for (std::size_t i = 0; i < world->waves.size(); ++i) EXPECT_EQ(world->waves[i].isShort, i < 4) << i;
    EXPECT_EQ(world->urge, 0.75f);
    // lastLandingBeats starts at -1e9, the same value that drums below uses for its own last
    // landing.
    EXPECT_EQ(world->lastLandingBeats, -1e9);
  }
}

TEST(GeeseWorld, TheHeardRecordTakesTheSamplesAndFourBandRanges) {
  struct Case {
    const char* name;
    float sample;
    std::size_t from, to;  // the bands set to 0.1
    float loudness, bass, lowMid, mid, high;
  };
  // The 192 bands split into the ranges 0–23, 23–57, 57–105 and 105–192, and each case fills
  // exactly one of them.
  const Case cases[] = {
      {"quiet bass", 0.1f, 0, 23, 0.3f, 0.5f, 0, 0, 0},
      {"low middle", 0.2f, 23, 57, 0.6f, 0, 0.5f, 0, 0},
      {"middle", 1.0f, 57, 105, 3.0f, 0, 0, 0.5f, 0},
      {"high", -0.05f, 105, 192, 0.15f, 0, 0, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> wave(512, c.sample);
    wave[7] = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> bands(192, 0.0f);
    for (std::size_t i = c.from; i < c.to; ++i) bands[i] = 0.1f;
    bands[c.from] = std::numeric_limits<float>::infinity();  // counts 0
    Hearing hearing;
    hearing.wave = wave;
    hearing.bands = bands.data();
    hearing.bandCount = bands.size();
    hearing.aspect = std::numeric_limits<float>::infinity();
    const GeeseHeard heard = GeeseHeard::compose(hearing);
    // This is 5 × the range's mean: for bass, 22 of 23 bands at 0.1 give 0.5 × 22 / 23 ≈ 0.478,
    // the infinite band counting 0 but still dividing.
    const float fullBand = 0.5f * static_cast<float>(c.to - c.from - 1) / static_cast<float>(c.to - c.from);
    // 3 × the root mean square, the not-a-number sample counting 0 but still counted.
    EXPECT_NEAR(heard.loudness, std::min(c.loudness * std::sqrt(511.0f / 512), 1.0f), 1e-4f);
    EXPECT_NEAR(heard.bass, c.bass > 0 ? fullBand : 0, 1e-5f);
    EXPECT_NEAR(heard.lowMid, c.lowMid > 0 ? fullBand : 0, 1e-5f);
    EXPECT_NEAR(heard.mid, c.mid > 0 ? fullBand : 0, 1e-5f);
    EXPECT_NEAR(heard.high, c.high > 0 ? fullBand : 0, 1e-5f);
    // An infinite aspect comes out as 1.6.
    EXPECT_EQ(heard.aspect, 1.6f);
  }
}

// What a step can change, as bytes to compare.
std::vector<float> snapshot(const GeeseWorld& world) {
  // The vector is compared with == element by element, so a step that moves any listed value at
  // all fails.
  std::vector<float> values = {static_cast<float>(world.rng), world.urge,  world.loudness, world.drift,
                               static_cast<float>(world.lastBeats), world.gust, world.wind,
                               world.windScroll[0], world.gustPhase, world.waves[0].phase};
  for (const GeeseReed& reed : world.reeds) values.push_back(reed.angle);
  for (const GeeseBird& bird : world.birds) {
    values.insert(values.end(), {bird.position.x, bird.position.y, bird.position.z, bird.wingPhase});
  }
  return values;
}

TEST(GeeseWorld, AFrameThatCannotBeSteppedChangesNothing) {
  struct Case {
    const char* name;
    bool paused;
    double dt;
  };
  const Case cases[] = {{"paused", true, kFrame}, {"no time", false, 0}, {"backwards", false, -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeeseWorld world(77);
    // Two seconds of drums come first, four beats, so the world is already moving before the frame
    // that must not step.
    for (int f = 0; f < 120; ++f) world.step(drumFrame(f));
    const std::vector<float> before = snapshot(world);
    GeeseHeard heard = drumFrame(120);
    heard.paused = c.paused;
    // dt of 0 and -0.5 are tried unpaused, so they must be refused on time alone.
    heard.dt = c.dt;
    world.step(heard);
    EXPECT_EQ(snapshot(world), before);
  }
}

TEST(GeeseWorld, ALongStepIsSimulatedAsATenthOfASecond) {
  GeeseWorld longStep(5), tenth(5);
  GeeseHeard heard = drumFrame(0);
  // Both worlds share the seed and the first frame; only dt differs, and 0.25 must end exactly
  // where 0.1 does.
  heard.dt = 0.25;
  longStep.step(heard);
  heard.dt = 0.1;
  tenth.step(heard);
  EXPECT_EQ(snapshot(longStep), snapshot(tenth));
}

TEST(GeeseWorld, AnOnsetInTheMusicLaunchesTheFirstSkein) {
  GeeseWorld world(3);
  GeeseHeard heard = drumFrame(1);
  heard.onset = heard.kick = false;
  // The same heard frame is stepped 19 times, so beats never advance and only loudness builds the
  // urge.
  for (int f = 1; f < 20; ++f) world.step(heard);
  EXPECT_EQ(world.birdsInUse(), 0) << "loudness alone builds the urge only slowly";
  heard.onset = true;
  world.step(heard);
  // One onset launches between 6 and 11 birds and spends the whole urge.
  ASSERT_GE(world.birdsInUse(), 6);
  EXPECT_LE(world.birdsInUse(), 11);
  EXPECT_EQ(world.urge, 0.0f);
  const GeeseSkein& skein = world.skeins[0];
  EXPECT_TRUE(skein.inUse);
  EXPECT_EQ(skein.path.pointCount, 26) << "25 points along the route and the exit";
  EXPECT_LE(skein.state, 3);
}

TEST(GeeseWorld, TheWingsBeatAtAPowerOfTwoOfTheBeatRate) {
  struct Case {
    double rate;
    float lock, flaps;
  };
  // Where a lock is found, flaps = rate × lock (1.5 × 2 = 3, 4 × 0.5 = 2); rates of 0.3, 9 and 0
  // get lock 0 and flaps 2.6.
  const Case cases[] = {{2, 1, 2}, {1, 2, 2}, {4, 0.5f, 2}, {1.5, 2, 3}, {0.3, 0, 2.6f}, {9, 0, 2.6f}, {0, 0, 2.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    // Both start at -1, so a case that leaves either one unwritten fails.
    float lock = -1, flaps = -1;
    GeeseWorld::flapLock(c.rate, lock, flaps);
    EXPECT_EQ(lock, c.lock);
    EXPECT_FLOAT_EQ(flaps, c.flaps);
  }
}

TEST(GeeseWorld, ANewRingTakesAFreeOneElseReplacesOnlyAWeakerOne) {
  GeeseWorld world(1);
  // Every ring is filled at x = i with strength 0.5 and aged to 1.
  for (int i = 0; i < GeeseWorld::kRings; ++i) {
    world.addRing(static_cast<float>(i), 0, 0.5f);
    world.rings[static_cast<std::size_t>(i)].age = 1;
  }
  world.rings[9].age = 6;  // the weakest after decay
  world.rings[4].strength = 0;  // a free ring
  world.addRing(100, 1, 0.2f);
  EXPECT_EQ(world.rings[4].x, 100) << "the first free ring is taken";
  // Together with the step after it, this puts ring 9's decayed strength somewhere between 0.1 and
  // 0.2.
  world.addRing(200, 2, 0.1f);
  EXPECT_EQ(world.rings[9].x, 9) << "a ring weaker than every decayed one is dropped";
  world.addRing(300, 3, 0.2f);
  EXPECT_EQ(world.rings[9].x, 300) << "a stronger one replaces the weakest";
  EXPECT_EQ(world.rings[9].age, 0);
}

// A world holding one skein of `count` birds on the water in a row along x.
GeeseWorld worldWithSkeinOnWater(std::int32_t count) {
  GeeseWorld world(11);
  // Skein 2 is put in state 5, the state drums treats as resting on the water; split = (count - 1)
  // / 2 gives 2 for six birds and 6 for thirteen.
  GeeseSkein& skein = world.skeins[2];
  skein.inUse = true;
  skein.state = 5;
  skein.birdCount = count;
  skein.split = (count - 1) / 2;
  // 77 and 99 are marks that the takeoff must overwrite.
  skein.runnersStarted = 77;
  skein.takeoffOrder.fill(99);
  for (std::int32_t i = 0; i < count; ++i) {
    GeeseBird& bird = world.birds[static_cast<std::size_t>(i)];
    bird.inUse = true;
    bird.onWater = true;
    bird.skein = 2;
    // Birds spread along x from -3 and stagger over three z rows, so the takeoff order has real
    // distances to sort.
    bird.position = {static_cast<float>(i) - 3, 0, -30 - static_cast<float>(i % 3)};
    skein.members[static_cast<std::size_t>(i)] = i;
  }
  return world;
}

TEST(GeeseWorld, TakeoffFillsItsOrderWithoutTouchingTheRunnersCount) {
  for (const std::int32_t count : {6, 13}) {
    SCOPED_TRACE(count);
    GeeseWorld world = worldWithSkeinOnWater(count);
    // takeOff answers the index of the skein it sent off, here 2, or -1 for the fresh world below.
    ASSERT_EQ(world.takeOff(), 2);
    const GeeseSkein& skein = world.skeins[2];
    EXPECT_EQ(skein.state, 6);
    // The preset 77 comes back as 0.
    EXPECT_EQ(skein.runnersStarted, 0);
    std::vector<std::int32_t> order(skein.takeoffOrder.begin(), skein.takeoffOrder.begin() + count);
    std::sort(order.begin(), order.end());
    for (std::int32_t i = 0; i < count; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    // Slots past the last bird are zeroed, not left at 99.
    for (std::size_t i = static_cast<std::size_t>(count); i < GeeseSkein::kMembers; ++i) EXPECT_EQ(skein.takeoffOrder[i], 0);
    // Front to back along the takeoff direction.
    const auto along = [&](std::int32_t b) {
      const GeeseVector& p = world.birds[static_cast<std::size_t>(b)].position;
      return p.x * skein.takeoffDir.x + p.z * skein.takeoffDir.z;
    };
    for (std::int32_t i = 1; i < count; ++i) {
      // The projection onto takeoffDir never rises from one bird in the order to the next.
      EXPECT_GE(along(skein.takeoffOrder[static_cast<std::size_t>(i - 1)]), along(skein.takeoffOrder[static_cast<std::size_t>(i)]));
    }
    EXPECT_EQ(skein.members[0], skein.takeoffOrder[0]) << "the bird furthest along leads";
  }
  GeeseWorld empty(11);
  EXPECT_EQ(empty.takeOff(), -1);
}

TEST(GeeseWorld, TheOldLeaderEndsLastOnTheShorterArmSwingingOut) {
  struct Case {
    std::int32_t count, split;
    std::int32_t newSplit;
    float swing;
  };
  // Left arm at least as long as the right: its first bird leads and the old leader joins the right arm.
  const Case cases[] = {{3, 1, 0, 1}, {6, 3, 2, 1}, {7, 2, 3, -1}, {2, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    GeeseWorld world = worldWithSkeinOnWater(c.count);
    GeeseSkein& skein = world.skeins[2];
    skein.state = 0;
    skein.split = c.split;
    skein.path.append({0, 20, -100});
    skein.path.append({-50, 20, -100});
    const auto before = skein.members;
    world.rotateLeaders();
    if (c.count < 3) {
      EXPECT_EQ(skein.members, before) << "a skein of two never rotates";
      continue;
    }
    EXPECT_EQ(skein.split, c.newSplit);
    const std::int32_t last = c.swing > 0 ? c.count - 1 : c.newSplit;
    EXPECT_EQ(skein.members[static_cast<std::size_t>(last)], before[0]);
    EXPECT_EQ(skein.members[0], c.swing > 0 ? before[1] : before[static_cast<std::size_t>(c.split + 1)]);
    const GeeseBird& old = world.birds[static_cast<std::size_t>(before[0])];
    EXPECT_EQ(old.swingSide, c.swing);
    // The old leader's slot blend restarts from 0.
    EXPECT_EQ(old.slotBlend, 0);
    EXPECT_EQ(old.slotTo.x > 0, c.swing > 0) << "it goes to the arm it swings toward";
  }
}

// The record of one whole run: what happened, and the first broken rule seen.
struct DrumRun {
  // Landing starts seen, each counted once.
  int landings = 0;
  // The most skeins in state 4 on any one frame.
  int mostLanding = 0;
  int mostOnWater = 0;
  int takeoffs = 0;
  bool offOnTheQuieterSection = false;
  // This counts frames, not birds: a bird adds one on every frame it stays at takeoffStage 4 with
  // liftoffDistance equal to runDistance.
  int liftoffs = 0;
  // The smallest gap in beats between two counted landings.
  double closestLandings = 1e9;
  std::vector<float> end;
  std::string broken;
};

// Drums, and a quieter section two seconds after a skein first rests on the water.
DrumRun drums(std::uint32_t seed, int frames) {
  GeeseWorld world(seed);
  DrumRun run;
  double lastLanding = -1e9;
  int quieterAt = -1;
  for (int f = 0; f < frames; ++f) {
    GeeseHeard heard = drumFrame(f);
    // quieterAt is set only once, 120 frames (two seconds) after the first frame on which any
    // skein is in state 5.
    if (quieterAt < 0 && std::any_of(world.skeins.begin(), world.skeins.end(),
                                     [](const GeeseSkein& s) { return s.inUse && s.state == 5; })) {
      quieterAt = f + 120;
    }
    // section 2 is heard on that single frame only.
    if (f == quieterAt) heard.section = 2;
    world.step(heard);
    int landing = 0;
    for (const GeeseSkein& skein : world.skeins) {
      if (!skein.inUse) continue;
      landing += skein.state == 4 ? 1 : 0;
      // A landing is counted only on a frame where the skein's stateBeats equals the world's
      // lastBeats, not on every frame it spends in state 4.
      if (skein.state == 4 && skein.stateBeats == world.lastBeats) {
        ++run.landings;
        // The first landing's gap is about 1e9 because of the start value, so only later pairs can
        // bring this down.
        run.closestLandings = std::min(run.closestLandings, world.lastBeats - lastLanding);
        lastLanding = world.lastBeats;
      }
      if (skein.state == 6 && skein.stateBeats == world.lastBeats) {
        ++run.takeoffs;
        // Set when a takeoff starts on the very frame of the quieter section.
        run.offOnTheQuieterSection = run.offOnTheQuieterSection || f == quieterAt;
      }
    }
    run.mostLanding = std::max(run.mostLanding, landing);
    run.mostOnWater = std::max(run.mostOnWater, world.birdsOnWater());
    for (const GeeseBird& bird : world.birds) {
      if (bird.inUse && bird.takeoffStage == 4 && bird.run.liftoffDistance == bird.run.runDistance) ++run.liftoffs;
      // Each check fills broken only while it is empty, so the first broken rule seen is the one
      // kept.
      if (bird.inUse && bird.onWater && bird.position.y < 0 && run.broken.empty()) run.broken = "a goose sank";
    }
    for (const GeeseReed& reed : world.reeds) {
      if (std::fabs(reed.angle) > 0.45f && run.broken.empty()) run.broken = "a reed bent too far";
    }
    for (float scroll : world.windScroll) {
      // Every wind scroll must stay within [0, 8192).
      if ((scroll < 0 || scroll >= 8192) && run.broken.empty()) run.broken = "the wind left its field";
    }
    if (world.urge > 1.5f && run.broken.empty()) run.broken = "the urge passed its cap";
  }
  run.end = snapshot(world);
  return run;
}

TEST(GeeseWorld, DrumsLandSkeinsOnKicksThatSwimAndTakeOffAgain) {
  // 7200 frames are 120 seconds, or 240 beats.
  const DrumRun run = drums(1161830751u, 7200);
  EXPECT_EQ(run.broken, "");
  EXPECT_GE(run.landings, 1);
  EXPECT_EQ(run.mostLanding, 1) << "one landing at a time";
  // Sixteen beats are 480 frames, or eight seconds.
  EXPECT_GE(run.closestLandings, 16) << "at most one landing every sixteen beats";
  EXPECT_GT(run.mostOnWater, 0);
  EXPECT_TRUE(run.offOnTheQuieterSection) << "the quieter section sends a skein on the water off";
  EXPECT_GE(run.takeoffs, 1);
  EXPECT_GT(run.liftoffs, 0);
  // A second run from scratch must end with an equal snapshot.
  EXPECT_EQ(drums(1161830751u, 7200).end, run.end) << "the same seed and hearing fly the same";
}

}  // namespace
}  // namespace lum
