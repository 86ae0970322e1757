// The orchard's animals from made-up hearings and perches: the start state drawn from the seed, seating the
// songbirds, frames in which nothing may move, the deer following the melody (its thirds, the step after a
// pause, the turns back into the meadow) and their blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol8/OrchardWorld.h"

namespace lum {
namespace {

// One frame at 60 a second. musicAt uses it as dt, and frame counts below convert to seconds by
// it: 12 frames are 0.2 s and 30 frames are 0.5 s.
constexpr double kFrame = 1.0 / 60;

// Apples hang on every tree of the grid from spot `firstHanging` on, 1 m above the cell's column and row.
OrchardPerchLookup perchesFrom(std::int32_t firstHanging) {
  // Spots below firstHanging and columns from 32 on give a default OrchardPerch, which the seating
  // checks treat as no apple there.
  return [firstHanging](std::int32_t column, std::int32_t row, std::int32_t spot) {
    OrchardPerch perch;
    if (spot >= firstHanging && column < 32) {
      perch.position = {static_cast<float>(column), 1, static_cast<float>(row), 0};
      perch.size = 0.04f;
    }
    return perch;
  };
}

// Builds one non-silent frame at loudness 0.5. beats is absolute, so callers advance it
// themselves, and every other field keeps its default.
OrchardAnimalsHeard musicAt(double beats, bool voiced = false, float note = 0) {
  OrchardAnimalsHeard heard;
  heard.beats = beats;
  heard.dt = kFrame;
  heard.silent = false;
  heard.loudness = 0.5f;
  heard.melodyVoiced = voiced;
  heard.melodyNote = note;
  return heard;
}

TEST(OrchardAnimals, TheStartIsDrawnFromTheSeedInItsBands) {
  OrchardAnimals zero, one, other;
  zero.reset(0);
  one.reset(1);
  other.reset(0x9E3779B9u);
  // Seeds 0 and 1 must give the same start and the same generator state, while seed 0x9E3779B9
  // moves deer 0.
  EXPECT_EQ(zero.deer[0].x, one.deer[0].x) << "a mixed seed of 0 starts the draws at 1";
  EXPECT_EQ(zero.rng, one.rng);
  EXPECT_NE(other.deer[0].x, one.deer[0].x);
  // For two seeds: deer 0 sits near z -6.5, deer 1 near 6.5, and deer 2 from x 36. Every deer lies
  // in x 30 to 46 with |cos heading| equal to cos 0.75. Hooves 0 and 3 sit hypot(0.82, 0.22)
  // apart.
  for (const OrchardAnimals& animals : {one, other}) {
    EXPECT_NEAR(animals.deer[0].z, -6.5f, 1.2f);
    EXPECT_NEAR(animals.deer[1].z, 6.5f, 0.6f);
    EXPECT_GE(animals.deer[2].x, 36.0f);
    for (const OrchardDeer& deer : animals.deer) {
      EXPECT_GE(deer.x, 30.0f);
      EXPECT_LT(deer.x, 46.0f);
      EXPECT_NEAR(std::fabs(std::cos(deer.heading)), std::cos(0.75f), 1e-5f);
      EXPECT_NEAR(std::hypot(deer.hooves[0].now.x - deer.hooves[3].now.x,
                             deer.hooves[0].now.z - deer.hooves[3].now.z),
                  std::hypot(0.82f, 0.22f), 1e-5f);
    }
    for (const OrchardTurkey& turkey : animals.turkeys) {
      EXPECT_GE(turkey.x, 22.0f);
      EXPECT_LE(std::fabs(turkey.z), 1.2f);
    }
    for (const OrchardSongbird& bird : animals.songbirds) {
      EXPECT_GE(bird.spot, 0);
      EXPECT_LT(bird.spot, 40);
    }
    // These seats are fixed by the code, not drawn from the seed: songbird 0 is a robin at column
    // 4, row -1, and songbird 5 is not a robin, at column 6 on side -1.
    EXPECT_EQ(animals.songbirds[0].column, 4);
    EXPECT_EQ(animals.songbirds[0].row, -1);
    EXPECT_TRUE(animals.songbirds[0].robin);
    EXPECT_EQ(animals.songbirds[5].column, 6);
    EXPECT_EQ(animals.songbirds[5].side, -1.0f);
    EXPECT_FALSE(animals.songbirds[5].robin);
    EXPECT_EQ(animals.foxes[1].lane, 40.0f);
    EXPECT_FALSE(animals.placed);
  }
}

TEST(OrchardAnimals, TheFirstStepSeatsTheBirdsEvenInSilenceAndStillnessOnlyReseatsThem) {
  OrchardAnimals animals;
  animals.reset(5);
  // Every bird is put on spot 3, below the first hanging spot of 10, so seating must search
  // forward.
  for (OrchardSongbird& bird : animals.songbirds) bird.spot = 3;
  animals.songbirds[5].column = 40;  // no tree there: never seated
  OrchardAnimalsHeard hush = musicAt(2.0);
  hush.silent = true;
  animals.step(hush, perchesFrom(10));
  EXPECT_TRUE(animals.placed);
  EXPECT_EQ(animals.lastBeats, 2.0);
  EXPECT_EQ(animals.songbirds[0].spot, 10) << "the first apple from its spot on that hangs";
  // The perch hangs at height 1 on row -1. The seated bird sits at y 1.01 and z -1 + 0.115.
  EXPECT_FLOAT_EQ(animals.songbirds[0].position.y, 1.01f);
  EXPECT_FLOAT_EQ(animals.songbirds[0].position.z, -1 + 0.115f);
  // Column 40 has no apples at all: the bird is parked at y -10 and its spot wraps back to 3.
  EXPECT_EQ(animals.songbirds[5].position.y, -10.0f);
  EXPECT_EQ(animals.songbirds[5].spot, 3) << "48 failed tries come back to the spot";

  // The beat clock going back, standing still, or no time: nothing moves but the seats.
  const float deerX = animals.deer[0].x;
  // The beats go from 2.0 back to 1.0, then stay at 1.0, then come with a NaN dt at 3.0. None of
  // these frames may step a deer, though each one reseats the birds.
  for (double beats : {1.0, 1.0}) animals.step(musicAt(beats, true, 60), perchesFrom(0));
  OrchardAnimalsHeard timeless = musicAt(3.0, true, 60);
  timeless.dt = std::numeric_limits<double>::quiet_NaN();
  animals.step(timeless, perchesFrom(0));
  EXPECT_EQ(animals.deerSteps, 0u);
  EXPECT_EQ(animals.deer[0].x, deerX);
  // lastBeats still moves to 3.0, so the next real frame measures its beat step from there.
  EXPECT_EQ(animals.lastBeats, 3.0) << "the clock is followed even when nothing moves";
  EXPECT_FLOAT_EQ(animals.songbirds[0].position.y, 1.01f);
}

TEST(OrchardAnimals, DeerStepWhenTheMelodyReturnsAndLiftTheHeadOfTheirThird) {
  OrchardAnimals animals;
  animals.reset(5);
  double beats = 0;
  // Each frame advances the beat clock by 0.03 and steps once, so a count of frames is also a
  // length of time in kFrame units.
  const auto play = [&](int frames, bool voiced, float note) {
    for (int i = 0; i < frames; ++i) animals.step(musicAt(beats += 0.03, voiced, note), perchesFrom(0));
  };
  play(60, false, 0);
  EXPECT_EQ(animals.deerSteps, 0u) << "no melody, no steps";
  play(1, true, 60);
  EXPECT_EQ(animals.deerSteps, 1u) << "the first voiced note starts a step at once";
  play(120, true, 60);
  EXPECT_EQ(animals.deerSteps, 1u) << "a held melody starts no further step";
  // An unvoiced gap of 12 frames (0.2 s) is too short for the returning note to start a step. The
  // gap of 30 frames (0.5 s) below is long enough.
  play(12, false, 0);
  play(1, true, 60);
  EXPECT_EQ(animals.deerSteps, 1u) << "a pause of 0.2 s is too short";
  play(30, false, 0);
  play(1, true, 60);
  EXPECT_EQ(animals.deerSteps, 2u);

  // The range is at least 6 wide around its middle: low, middle and high notes pick deer 0, 1 and 2.
  struct Case {
    float note;
    std::size_t deer;
  };
  // The range 59 to 61 is widened to 57 to 63 around 60, giving thirds split at 59 and 61. So 58.5
  // goes to deer 0, 59.2 and 60.9 to deer 1, and 61.6 to deer 2.
  for (const Case& c : {Case{58.5f, 0}, Case{59.2f, 1}, Case{60.9f, 1}, Case{61.6f, 2}}) {
    OrchardAnimals fresh;
    fresh.reset(5);
    // The range is set by hand so the thirds come from 59 to 61 rather than from notes heard. Only
    // alertTarget is checked after the single voiced frame.
    fresh.noteRangeSet = true;
    fresh.noteLow = 59;
    fresh.noteHigh = 61;
    fresh.unvoicedTime = 0;
    fresh.placed = true;
    fresh.step(musicAt(0.03, true, c.note), perchesFrom(0));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(fresh.deer[i].alertTarget, i == c.deer ? 1.0f : 0.0f) << c.note;
  }
}

TEST(OrchardAnimals, ADeersStepTakesItAlongItsHeadingAndBackIntoItsBand) {
  OrchardAnimals animals;
  animals.reset(5);
  OrchardDeer& deer = animals.deer[1];
  deer.x = 35;
  deer.z = 0;
  deer.heading = 0.3f;
  // startDeerStep begins a step directly, with no melody needed.
  animals.startDeerStep(deer);
  EXPECT_TRUE(deer.walking);
  EXPECT_TRUE(deer.hooves[0].moving && deer.hooves[3].moving) << "a diagonal pair swings";
  EXPECT_FALSE(deer.hooves[1].moving || deer.hooves[2].moving);
  double beats = 0;
  float highest = 0;
  // These frames carry no melody, so only the started step advances. 50 frames of 1/60 s outlast
  // its 0.7 s.
  for (int i = 0; i < 50 && deer.walking; ++i) {
    animals.step(musicAt(beats += 0.03), perchesFrom(0));
    highest = std::max(highest, deer.hooves[0].now.y);
  }
  EXPECT_FALSE(deer.walking) << "a step lasts 0.7 s";
  // The step carries the deer 0.4 along its heading from (35, 0), and the hooves are back on the
  // ground at the end.
  EXPECT_NEAR(std::hypot(deer.x - 35, deer.z), 0.4f, 1e-5f);
  EXPECT_NEAR(highest, 0.09f, 0.005f) << "the hooves lift at mid-step";
  EXPECT_EQ(deer.hooves[0].now.y, 0.0f);

  struct Case {
    float x, z, heading;
    float towardX, towardZ;  // the sign the new heading's cos and sin must take
  };
  const Case cases[] = {
      {41, 0, 0.2f, -1, 0},  // beyond the meadow, heading out: turns back, by at most 0.45 a step
      {35, 1.6f, 1.2f, 0, -1},  // off the near band's centre heading away: turns back
      {35, 3.4f, 1.2f, 0, -1},  // beyond 3.25 the far band holds it: still turned toward negative z
  };
  // Steps are restarted from the same spot, feeding each turned heading back in, until its cos and
  // sin have the required signs. From heading 0.2, turns of at most 0.45 need (π/2 - 0.2)/0.45 ≈
  // 3.05 tries before cos goes negative, so more than two.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    deer.x = c.x;
    deer.z = c.z;
    float turned = c.heading;
    int steps = 0;
    for (; steps < 12; ++steps) {
      deer.heading = turned;
      // walking is cleared so that startDeerStep will start again. No frame is stepped, so the
      // position does not change between tries.
      deer.walking = false;
      animals.startDeerStep(deer);
      EXPECT_LE(std::fabs(deer.heading - turned), 0.45f + 1e-6f);
      turned = deer.heading;
      const bool done = (c.towardX == 0 || std::cos(turned) * c.towardX > 0) &&
                        (c.towardZ == 0 || std::sin(turned) * c.towardZ > 0);
      if (done) break;
    }
    EXPECT_LT(steps, 12);
    EXPECT_GT(steps, c.towardX != 0 ? 2 : 0) << "turning round takes several steps";
  }
}

TEST(OrchardAnimals, TurkeysStepEachSlotOfTheirTempoAndPeckOnEveryFourth) {
  struct Case {
    double beatPeriod;
    double beats;
    std::uint64_t steps;  // steps begun by the four turkeys
  };
  // Slow music: a slot a beat, three steps and a peck in every four. Fast music: a slot every fourth beat,
  // which is always turkey 3's peck.
  for (const Case& c : {Case{0.6, 8, 4 * 6}, Case{0.25, 16, 3 * 4}}) {
    SCOPED_TRACE(c.beatPeriod);
    OrchardAnimals animals;
    animals.reset(5);
    animals.placed = true;
    // With beatPeriod set, beats rise by kFrame / beatPeriod each frame, so the run plays c.beats
    // beats in real time.
    animals.beatPeriod = c.beatPeriod;
    const double perFrame = kFrame / c.beatPeriod;
    double beats = 0;
    while (beats < c.beats - 0.5 * perFrame) animals.step(musicAt(beats += perFrame), perchesFrom(0));
    // At the slow tempo, 8 beats give 8 slots, and 3 of the 4 turkeys step in each: 24. At the
    // fast tempo, 16 beats give 4 slots, and in each the 3 turkeys other than turkey 3 step: 12.
    EXPECT_NEAR(static_cast<double>(animals.turkeySteps), static_cast<double>(c.steps), 4.0);
    for (const OrchardTurkey& turkey : animals.turkeys) {
      EXPECT_GE(turkey.x, 18.0f);
      EXPECT_LE(turkey.x, 30.0f);
    }
  }

  // Walking into the fence: the step ends on it, and the turkey turns back by at most 0.6, the positive way.
  OrchardAnimals animals;
  animals.reset(5);
  animals.beatPeriod = 0.6;
  OrchardTurkey& turkey = animals.turkeys[0];
  turkey.x = 29.9f;
  turkey.heading = 0;
  // Starting at x 29.9 heading +x, the step ends on the fence at x 30 and the heading target
  // becomes 0 + 0.6.
  animals.startTurkeySlot(turkey, 0, 4.0);
  ASSERT_TRUE(turkey.stepping);
  EXPECT_FLOAT_EQ(turkey.headingTo, 0.6f);
  EXPECT_EQ(turkey.stepTo[0], 30.0f);
  // Slot 3 of turkey 0 is a peck, and the step after it eases in from rest.
  turkey.stepping = false;
  // Beat 7 is turkey 0's peck slot. It pecks with stepBeats 0.8 and takes no step.
  animals.startTurkeySlot(turkey, 0, 7.0);
  EXPECT_TRUE(turkey.pecking);
  EXPECT_FALSE(turkey.stepping);
  EXPECT_FLOAT_EQ(turkey.stepBeats, 0.8f);
  turkey.pecking = false;
  // The slot after the peck starts its step with easeIn.
  animals.startTurkeySlot(turkey, 0, 8.0);
  EXPECT_TRUE(turkey.easeIn);
}

TEST(OrchardAnimals, CrowsHopOnWholeBeatsAndCircleAwayWhenTheMusicTurnsQuieter) {
  OrchardAnimals animals;
  animals.reset(5);
  animals.placed = true;
  // Beat 2.5 is only recorded. Beat 3.01 then crosses a whole beat, and each of the five crows
  // hops once.
  animals.step(musicAt(2.5), perchesFrom(0));
  EXPECT_EQ(animals.crowHops, 0u) << "the first frame only learns the beat";
  animals.step(musicAt(3.01), perchesFrom(0));
  EXPECT_EQ(animals.crowHops, 5u);
  // Jumping back to 1.2 lowers crowBeat to 1.0, so the crows hop again without waiting for beat 3
  // to come round.
  animals.step(musicAt(1.2), perchesFrom(0));
  animals.step(musicAt(1.25), perchesFrom(0));
  EXPECT_EQ(animals.crowBeat, 1.0) << "a clock that jumps back lowers the crows' beat";
  EXPECT_EQ(animals.crowHops, 5u);
  for (double beats = 1.3; beats < 3.1; beats += 0.05) animals.step(musicAt(beats), perchesFrom(0));
  EXPECT_EQ(animals.crowHops, 10u) << "and they hop again on the next whole beat";

  OrchardAnimalsHeard quieter = musicAt(3.15);
  // Section 2 sends the crows up. Each such frame counts a flight even when all crows are already
  // flying.
  quieter.section = 2;
  animals.step(quieter, perchesFrom(0));
  EXPECT_EQ(animals.crowFlights, 1u);
  for (const OrchardCrow& crow : animals.crows) EXPECT_GE(crow.flight, 0.0f);
  quieter.beats = 3.2;
  animals.step(quieter, perchesFrom(0));
  EXPECT_EQ(animals.crowFlights, 2u) << "counted even with every crow already up";
  const std::array<OrchardCrow, 5> up = animals.crows;
  // Against the resting total of the last test, the crows' term grows from 5 × 4 to 5 × 6.
  EXPECT_EQ(animals.blobCount, 35u + 27u + 27u + 4 * 7u + 5 * 6u + 3 * 5u + 3 * 8u) << "flying crows spread wings";

  double beats = 3.2, highest = 0;
  int frames = 0;
  // The loop runs until crow 0 lands, capped at 8 s. The flight must last 7 s and peak at a height
  // of 5.
  for (; frames < 60 * 8 && animals.crows[0].flight >= 0; ++frames) {
    animals.step(musicAt(beats += 0.03), perchesFrom(0));
    highest = std::max(highest, static_cast<double>(animals.crows[0].position.y));
  }
  EXPECT_NEAR(frames * kFrame, 7.0, 0.05);
  EXPECT_NEAR(highest, 5.0, 0.05);
  EXPECT_EQ(animals.crowHops, 10u) << "no hops in flight";
  for (std::size_t i = 0; i < 5; ++i) {
    const OrchardCrow& crow = animals.crows[i];
    EXPECT_EQ(crow.flight, -1.0f) << "landed after 7 s";
    EXPECT_NEAR(crow.position.x, 13.5f, 2.0f);
    EXPECT_NEAR(crow.position.z, 0.0f, 1.6f);
    // Each crow lands exactly on the target it held when it took off.
    EXPECT_EQ(crow.position.x, up[i].to.x);
  }
}

TEST(OrchardAnimals, RobinsPeckOnHatsInTurnAndHopEverySixthPeck) {
  OrchardAnimals animals;
  animals.reset(5);
  double beats = 0;
  // One plain frame seats the birds before any hat arrives.
  animals.step(musicAt(beats += 0.03), perchesFrom(0));
  OrchardAnimalsHeard hat = musicAt(0);
  hat.hat = true;
  int hats = 0;
  // Each hat frame advances robinTurn by one. A robin still pecking lets its turn pass, so
  // robinPecks falls behind the hats.
  while (animals.songbirds[0].pecks < 6 && hats < 200) {
    hat.beats = beats += 0.03;
    animals.step(hat, perchesFrom(0));
    ++hats;
  }
  EXPECT_EQ(animals.robinTurn, static_cast<std::uint64_t>(hats));
  EXPECT_LT(animals.robinPecks, static_cast<std::uint64_t>(hats)) << "a robin still pecking lets its turn pass";
  EXPECT_GE(animals.songbirds[0].flight, 0.0f) << "the sixth peck starts a hop";
  // After the sixth peck, songbird 0 has its peck cleared to -1 and flies to another apple in
  // column 4, its own tree.
  EXPECT_EQ(animals.songbirds[0].peck, -1.0f);
  EXPECT_EQ(animals.songbirds[0].toColumn, 4) << "to another apple of its own tree";
  // 30 frames (0.5 s) outlast the 0.4 s hop, after which spot equals toSpot.
  for (int i = 0; i < 30; ++i) animals.step(musicAt(beats += 0.03), perchesFrom(0));
  EXPECT_EQ(animals.songbirds[0].flight, -1.0f) << "a hop lasts 0.4 s";
  EXPECT_EQ(animals.songbirds[0].spot, animals.songbirds[0].toSpot);
}

TEST(OrchardAnimals, WaxwingsFlitOnOnsetsOnlyAfterSittingAndOnlyToAFreeApple) {
  OrchardAnimals animals;
  animals.reset(5);
  double beats = 0;
  animals.step(musicAt(beats += 0.03), perchesFrom(0));
  OrchardAnimalsHeard onset = musicAt(beats += 0.03);
  onset.onset = true;
  animals.step(onset, perchesFrom(0));
  EXPECT_EQ(animals.waxwingTurn, 1u);
  // The first onset advances waxwingTurn but flits nothing yet. About 1.7 s of frames later, the
  // next onset sets songbird 4 flying.
  EXPECT_EQ(animals.waxwingFlits, 0u) << "a waxwing sits 1.5 s before it flits";
  for (int i = 0; i < 100; ++i) animals.step(musicAt(beats += 0.03), perchesFrom(0));
  onset.beats = beats += 0.03;
  animals.step(onset, perchesFrom(0));
  EXPECT_EQ(animals.waxwingFlits, 1u);
  EXPECT_GE(animals.songbirds[4].flight, 0.0f);

  // Only the apple it sits by hangs on its tree: no flight and no flit.
  OrchardSongbird& waxwing = animals.songbirds[5];
  const std::int32_t only = waxwing.spot;
  // Only the apple the bird already sits by hangs on its tree, so choosePerch finds nowhere to go.
  const OrchardPerchLookup lonely = [only](std::int32_t column, std::int32_t row, std::int32_t spot) {
    OrchardPerch perch;
    if (spot == only) perch = {{static_cast<float>(column), 1, static_cast<float>(row), 0}, 0.04f};
    return perch;
  };
  animals.choosePerch(waxwing, false, lonely);
  EXPECT_EQ(waxwing.flight, -1.0f);

  // A target that falls mid-flight: the bird lands back where it started, on the target's keys.
  animals.choosePerch(waxwing, false, perchesFrom(0));
  ASSERT_GE(waxwing.flight, 0.0f);
  const orchard::Point start = waxwing.from;
  // perchesFrom(100) takes every apple away while the bird is in flight. It lands back at from,
  // yet takes the target's spot.
  for (int i = 0; i < 30; ++i) animals.step(musicAt(beats += 0.03), perchesFrom(100));
  EXPECT_EQ(waxwing.flight, -1.0f);
  EXPECT_FLOAT_EQ(waxwing.position.x, start.x);
  EXPECT_FLOAT_EQ(waxwing.position.z, start.z);
  EXPECT_EQ(waxwing.spot, waxwing.toSpot);
}

TEST(OrchardAnimals, AHushSendsAFoxAcrossTheFarFieldAtMostOneInTenSeconds) {
  OrchardAnimals animals;
  animals.reset(5);
  animals.placed = true;
  double beats = 0;
  const auto play = [&](float loudness, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      OrchardAnimalsHeard heard = musicAt(beats += 0.03);
      heard.loudness = loudness;
      animals.step(heard, perchesFrom(0));
    }
  };
  // After 20 s at 0.05, a drop to 0.01 counts as near-silence and sends no fox. A drop to 0.1
  // after loud play sends foxes on lanes 55 and then 65, and a third drop within ten seconds sends
  // none.
  play(0.05f, 20);
  play(0.01f, 2);
  EXPECT_EQ(animals.foxRuns, 0u) << "near-silence sends no fox";
  play(0.7f, 20);
  play(0.1f, 1);
  EXPECT_EQ(animals.foxRuns, 1u);
  EXPECT_TRUE(animals.foxes[0].running);
  EXPECT_EQ(animals.foxes[0].lane, 55.0f);
  play(0.7f, 1);
  play(0.1f, 1);
  EXPECT_EQ(animals.foxRuns, 2u) << "the second hush within ten seconds sends the other fox";
  EXPECT_EQ(animals.foxes[1].lane, 65.0f);
  play(0.7f, 1);
  play(0.1f, 1);
  EXPECT_EQ(animals.foxRuns, 2u) << "a third sends nobody";
  // 137 is the resting total from the last test: 35 + 27 + 27 + 4 × 7 + 5 × 4.
  EXPECT_EQ(animals.blobCount, 137u + 3 * 5u + 3 * 8u + 2 * 14u);
  play(0.7f, 15);
  // Fox 0 has been running about 4 s before these 15 s, about 19 s in all. That outlasts the 18 s
  // of a 54 m run at 3 m/s, and the fox ends near |along| = 30.
  EXPECT_FALSE(animals.foxes[0].running) << "a run of 54 m at 3 m/s";
  EXPECT_NEAR(std::fabs(animals.foxes[0].along), 30.0f, 0.06f) << "it ends at the far edge";
}

TEST(OrchardAnimals, TheStagHasAntlersAndTheBlobListNeverOverflows) {
  OrchardAnimals animals;
  animals.reset(5);
  // On a freshly reset scene, makeBlobs lists 137 blobs, all between y -0.05 and 1.6, with no
  // negative red.
  animals.makeBlobs();
  EXPECT_EQ(animals.blobCount, 35u + 27u + 27u + 4 * 7u + 5 * 4u);
  for (std::size_t i = 0; i < animals.blobCount; ++i) {
    const OrchardBlob& blob = animals.blobs[i];
    ASSERT_GE(blob.centreY, -0.05f) << "a grazing muzzle reaches the grass";
    ASSERT_LT(blob.centreY, 1.6f);
    ASSERT_GE(blob.red, 0.0f);
  }
  // 300 more boxes on top of the 137 push blobCount to kMostBlobs and no further.
  for (int i = 0; i < 300; ++i) animals.addBox({}, {}, {}, {}, orchard::kCrowBlack);
  EXPECT_EQ(animals.blobCount, OrchardAnimals::kMostBlobs);
}

}  // namespace
}  // namespace lum
