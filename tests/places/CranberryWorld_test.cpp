// The cranberry bog's world stepped from made-up hearings: what it hears, frames that must not move it, the
// rings and where they go, the boom's whole cycle timed by the beat clock, the mist without a melody, and the
// same seed evolving the same way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/vol8/CranberryWorld.h"

namespace lum {
namespace {

// One frame at 60 frames a second; the helpers below turn frame counts into beats at two beats a
// second.
constexpr double kFrame = 1.0 / 60;

// A frame of music at 120 beats a minute: steady bands and loudness, a kick on every beat.
CranberryHeard musicFrame(int frame, std::int32_t section = 0) {
  CranberryHeard heard;
  heard.dt = kFrame;
  // At 120 beats a minute the beat clock runs two beats a second: frame 30 is beat 1.0, frame 45
  // is beat 1.5.
  heard.beats = frame * kFrame * 2;
  heard.peak = 0.3f;
  heard.groupMeans = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.05f};
  heard.lowMean = 0.45f;
  // Every 30th frame is a whole beat, so frames 0, 30, 60 and so on carry the kick.
  heard.kick = frame % 30 == 0;
  heard.kickStrength = 0.5f;
  heard.section = section;
  heard.aspect = 16.0f / 9;
  return heard;
}

// Sets only the time step, the beat clock and the aspect, and leaves every other field at whatever
// CranberryHeard starts with.
CranberryHeard quietFrame(double beats) {
  CranberryHeard heard;
  heard.dt = kFrame;
  heard.beats = beats;
  heard.aspect = 16.0f / 9;
  return heard;
}

// The 192 bands fall into six groups of 32, so bands 100 and 101 both sit in group 3 (96 to 127).
TEST(CranberryHeard, ComposesGroupsLowMeanPitchAndSnapshot) {
  std::vector<float> bands(192, 0.0f);
  for (std::size_t i = 0; i < 32; ++i) bands[i] = 0.6f;       // group 0
  for (std::size_t i = 160; i < 192; ++i) bands[i] = 0.3f;    // group 5
  bands[100] = 0.9f;                                          // the loudest, in group 3
  bands[101] = 0.9f;                                          // as loud: the first keeps it
  bands[5] = std::numeric_limits<float>::quiet_NaN();         // counts as 0
  bands[6] = -1.0f;                                           // counts as 0
  const std::vector<float> wave = {0.2f, -1.5f, 0.1f};
  Heard snapshot;
  snapshot.kickStrength = 2.0f;
  snapshot.mid = true;
  snapshot.midStrength = std::numeric_limits<float>::infinity();
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.wave = wave;
  hearing.heard = &snapshot;
  hearing.melodyVoiced = true;
  hearing.melodyNote = std::numeric_limits<float>::quiet_NaN();
  hearing.aspect = std::numeric_limits<float>::infinity();
  hearing.dt = std::numeric_limits<double>::quiet_NaN();
  const CranberryHeard heard = CranberryHeard::compose(hearing);
  // Bands 5 and 6 count as 0, so 30 of group 0's 32 bands hold 0.6.
  EXPECT_FLOAT_EQ(heard.groupMeans[0], 0.6f * 30 / 32);
  EXPECT_FLOAT_EQ(heard.groupMeans[3], 1.8f / 32);
  EXPECT_FLOAT_EQ(heard.groupMeans[5], 0.3f);
  EXPECT_FLOAT_EQ(heard.groupMeans[1], 0.0f);
  // The low mean spans the first 48 bands: the 30 bands at 0.6 from group 0, and the first 16 of
  // group 1, which are silent.
  EXPECT_FLOAT_EQ(heard.lowMean, 0.6f * 30 / 48);
  // The place is the first loudest band's index over the last index: 100 / 191.
  EXPECT_FLOAT_EQ(heard.pitchPlace, 100.0f / 191);
  // The wave's largest magnitude is 1.5, from the sample -1.5, and it is held to 1.
  EXPECT_EQ(heard.peak, 1.0f) << "the largest magnitude, clamped";
  EXPECT_EQ(heard.kickStrength, 1.0f);
  EXPECT_TRUE(heard.presenceOnset);
  EXPECT_EQ(heard.presenceStrength, 0.0f) << "not finite counts as 0";
  EXPECT_FALSE(heard.voiced) << "a note that is not finite is not voiced";
  EXPECT_EQ(heard.note, 0.0f);
  // An infinite aspect comes out as 1.6 and a NaN time step as 0.
  EXPECT_EQ(heard.aspect, 1.6f);
  EXPECT_EQ(heard.dt, 0.0);

  // Five equal bands, no wave and no snapshot: the place falls back to the middle and the low mean
  // to 0.
  Hearing few;
  const float five[5] = {1, 1, 1, 1, 1};
  few.bands = five;
  few.bandCount = 5;
  const CranberryHeard centred = CranberryHeard::compose(few);
  EXPECT_EQ(centred.pitchPlace, 0.5f) << "five bands or fewer";
  EXPECT_EQ(centred.lowMean, 0.0f);
  EXPECT_FALSE(centred.presenceOnset) << "no snapshot";
  EXPECT_EQ(centred.peak, 0.0f) << "no samples";
}

TEST(CranberryWorld, MakingFollowsTheSeed) {
  const CranberryWorld zero(0), one(1), seven(7);
  // Seeds 0 and 1 must make the same phases; seed 7 must differ from seed 1.
  EXPECT_EQ(zero.heavePhases, one.heavePhases) << "a seed of 0 starts the random state at 1";
  EXPECT_NE(one.heavePhases, seven.heavePhases);
  for (const CranberryWorld* world : {&one, &seven}) {
    for (double phase : world->heavePhases) {
      EXPECT_GE(phase, 0.0);
      // 6.2832 lies just above 2π, so each heave phase must fall in [0, 2π).
      EXPECT_LT(phase, 6.2832);
    }
    // Whole numbers below 2^24 are the range in which a float holds every integer exactly.
    EXPECT_LT(world->sceneSeed, 16777216.0f);
    EXPECT_EQ(world->sceneSeed, std::floor(world->sceneSeed));
    EXPECT_LT(world->sceneOffsetX, 4000.0f);
    EXPECT_LT(world->sceneOffsetY, 600.0f);
    EXPECT_LT(world->mistPhase, 512.0);
    EXPECT_GE(world->raker.position, -20.0f);
    EXPECT_LT(world->raker.position, -8.0f);
    EXPECT_EQ(world->boomPosition, 124.0f);
    EXPECT_EQ(world->mistLift, 0.35f);
  }
}

TEST(CranberryWorld, FramesThatMustNotMoveIt) {
  CranberryWorld world(5);
  // Forty frames of section 1 hold the kicks at frames 0 and 30, which send rings, and section 1
  // starts the boom closing.
  for (int f = 0; f < 40; ++f) world.step(musicFrame(f, 1));
  ASSERT_GT(world.ringCount, 0u);
  ASSERT_EQ(world.boomMode, BoomMode::Closing);

  // A paused frame given to a copy must change its aspect and nothing else.
  CranberryWorld paused = world;
  CranberryHeard heard = musicFrame(40, 1);
  heard.paused = true;
  heard.aspect = 1.25f;
  paused.step(heard);
  EXPECT_EQ(paused.aspect, 1.25f) << "only the aspect";
  EXPECT_EQ(paused.rings[0].radius, world.rings[0].radius);
  EXPECT_EQ(paused.boomPosition, world.boomPosition);
  EXPECT_EQ(paused.ringsSent, world.ringsSent);
  EXPECT_EQ(paused.raker.lastBeats, world.raker.lastBeats);

  struct Case {
    const char* name;
    double dt;
    double growth;  // of every ring's radius
  };
  // With a growth of 0.26388887 a second, a 0.2 s frame counted as 0.05 s grows each radius about
  // 0.0132. A negative frame grows it nothing.
  const Case cases[] = {{"a long frame counts as 0.05 s", 0.2, 0.05 * 0.26388887},
                        {"a negative one as 0", -0.1, 0.0}};
  for (const Case& c : cases) {
    CranberryWorld copy = world;
    CranberryHeard frame = musicFrame(41, 1);
    frame.kick = false;
    frame.dt = c.dt;
    copy.step(frame);
    EXPECT_NEAR(copy.rings[0].radius - world.rings[0].radius, c.growth, 1e-6) << c.name;
  }

  CranberryWorld still = world;
  // Thirty frames all carry frame 39's beats, so the beat clock stands still while the time steps
  // still run.
  for (int f = 0; f < 30; ++f) {
    CranberryHeard frame = musicFrame(39, 1);
    frame.kick = false;
    still.step(frame);  // the beat clock stands
  }
  EXPECT_EQ(still.boomPosition, world.boomPosition) << "the boom moves only while the beat clock runs";
}

TEST(CranberryWorld, RingsFromTheHearing) {
  CranberryWorld world(9);
  CranberryHeard both = quietFrame(0);
  both.kick = true;
  both.kickStrength = 1;
  both.presenceOnset = true;
  both.presenceStrength = 1;
  // A kick and an onset in one frame make a single ring. It takes the kick's strength of 1 and
  // lies between 3 and 11 deep.
  world.step(both);
  ASSERT_EQ(world.ringsSent, 1u) << "a kick and an onset in one frame: one ring";
  EXPECT_FLOAT_EQ(world.rings[0].strength, 1.0f) << "the kick's";
  EXPECT_GE(world.rings[0].depth, 3.0f);
  EXPECT_LT(world.rings[0].depth, 11.0f);

  CranberryHeard onset = quietFrame(0);
  onset.presenceOnset = true;
  onset.presenceStrength = 1;
  // An onset alone makes a ring of 0.55 times its strength, lying at least 6 deep.
  world.step(onset);
  EXPECT_FLOAT_EQ(world.rings[1].strength, 0.55f);
  EXPECT_GE(world.rings[1].depth, 6.0f);

  struct Place {
    float pitchPlace;
    float across;  // x ÷ (0.384 × aspect × depth)
  };
  // The expected positions follow across = 1.5 × (pitchPlace − 0.5): place 0 gives −0.75, place 1
  // gives +0.75, and the middle gives 0.
  for (const Place place : {Place{0, -0.75f}, Place{1, 0.75f}, Place{0.5f, 0}}) {
    CranberryHeard kick = quietFrame(0);
    kick.kick = true;
    kick.pitchPlace = place.pitchPlace;
    world.step(kick);
    // The newest ring sits one slot behind the head in the 64-slot circle: (head + 63) % 64.
    const CranberryRing& ring = world.rings[(world.ringHead + 63) % 64];
    EXPECT_NEAR(ring.x / (0.384f * world.aspect * ring.depth), place.across, 1e-5) << place.pitchPlace;
  }
}

TEST(CranberryWorld, SixtyFourRingsTheNewestReplacingTheOldestUntilTheyFade) {
  CranberryWorld world(3);
  CranberryHeard kick = quietFrame(0);
  kick.kick = true;
  kick.dt = 0;
  // With a time step of 0 no ring grows, so all 70 kicks count as sent, but only 64 are kept. The
  // head wraps to 70 % 64 = 6.
  for (int i = 0; i < 70; ++i) world.step(kick);
  EXPECT_EQ(world.ringsSent, 70u);
  EXPECT_EQ(world.ringCount, 64u);
  EXPECT_EQ(world.ringHead, 70u % 64);
  CranberryHeard quiet = quietFrame(0);
  quiet.dt = 0.05;
  int frames = 0;
  while (world.ringCount > 0 && frames < 2000) {
    world.step(quiet);
    ++frames;
  }
  EXPECT_EQ(world.ringCount, 0u);
  // The expected life is 8 / 0.26388887 ≈ 30.3 s, about 606 quiet frames of 0.05 s each.
  EXPECT_NEAR(frames * 0.05, 8 / 0.26388887, 0.1) << "a ring lives about 30 s";
}

TEST(CranberryWorld, TheBoomGathersACrescentAndLetsItGo) {
  CranberryWorld world(11);
  int f = 0;
  // Section 0 leaves the boom open.
  world.step(musicFrame(f++, 0));
  EXPECT_EQ(world.boomMode, BoomMode::Open);
  float fastest = 0;
  double beatsClosing = 0;
  // Steps in section 1 until the boom has gathered, giving up after 400 s of frames.
  while (world.boomMode != BoomMode::Gathered && f < 60 * 400) {
    const float before = world.boomPosition;
    world.step(musicFrame(f++, 1));
    if (world.boomMode == BoomMode::Closing) beatsClosing += kFrame * 2;
    // Speed in m/s is the position lost in one frame divided by the frame's length.
    fastest = std::max(fastest, (before - world.boomPosition) / static_cast<float>(kFrame));
  }
  ASSERT_EQ(world.boomMode, BoomMode::Gathered);
  EXPECT_EQ(world.crescents, 1u);
  EXPECT_LE(fastest, 0.8f * 1.001f) << "at most 0.8 m a second";
  // The boom closes from 124 m to 6 m, which is 118 m. At no more than 0.4 m a beat that takes
  // over 295 beats.
  EXPECT_GT(beatsClosing, 118 / 0.4) << "at most 0.4 m a beat, slower at both ends";
  EXPECT_NEAR(world.boomFastest, fastest, 2e-3);
  EXPECT_EQ(world.boomPosition, 6.0f);

  // Gathered: 16 beats, then spreading once the section is not 0.
  const int gatheredAt = f;
  while (world.boomMode == BoomMode::Gathered) world.step(musicFrame(f++, 2));
  // Sixteen beats at two a second is 8 s, about 480 frames.
  EXPECT_NEAR((f - gatheredAt) * kFrame * 2, 16, 0.05);
  ASSERT_EQ(world.boomMode, BoomMode::Spreading);
  const int spreadAt = f;
  while (world.boomMode == BoomMode::Spreading) world.step(musicFrame(f++, 0));
  // At two beats a second, 32 beats take 16 s, so the 20 s minimum is the one that decides here:
  // at least 1200 frames.
  EXPECT_GE((f - spreadAt) * kFrame, 20 - 1e-6) << "at least 20 s and 32 beats";
  EXPECT_EQ(world.boomMode, BoomMode::Open);
  EXPECT_GT(world.spreadFastest, 0.0f);
  EXPECT_EQ(world.crescents, 1u);
  // A single frame of section 1 after the boom is open starts a second gathering.
  world.step(musicFrame(f++, 1));
  EXPECT_EQ(world.crescents, 2u) << "a section of 1 starts the next gathering";
}

TEST(CranberryWorld, GatheredWithoutASectionWaitsSixtyFourBeats) {
  CranberryWorld world(2);
  world.boomMode = BoomMode::Gathered;
  int f = 0;
  world.step(musicFrame(f++, 0));
  while (world.boomMode == BoomMode::Gathered && f < 60 * 60) world.step(musicFrame(f++, 0));
  EXPECT_NEAR(f * kFrame * 2, 64, 0.1);
}

TEST(CranberryWorld, TheMistSettlesWithoutAMelodyAndLiftsWithAHighOne) {
  CranberryWorld world(4);
  CranberryHeard sung = quietFrame(0);
  for (int f = 0; f < 60 * 20; ++f) {
    sung.voiced = true;
    // The note alternates between 84 and 85 on every frame, which must drive the note motion above
    // 0.5.
    sung.note = 84 + (f % 2);
    world.step(sung);
  }
  EXPECT_NEAR(world.mistLift, 2.2f, 0.05f) << "a note of 84 lifts it 2.2 m";
  EXPECT_GT(world.noteMotion, 0.5f);
  CranberryHeard quiet = quietFrame(0);
  // After 40 quiet seconds the mist must settle back to its starting lift of 0.35 and a density of
  // 0.45.
  for (int f = 0; f < 60 * 40; ++f) world.step(quiet);
  EXPECT_NEAR(world.mistLift, 0.35f, 1e-3f);
  EXPECT_NEAR(world.mistDensity, 0.45f, 1e-3f);
  const double phase = world.mistPhase;
  // Five more quiet seconds must leave the drift phase where it was.
  for (int f = 0; f < 60 * 5; ++f) world.step(quiet);
  EXPECT_NEAR(world.mistPhase, phase, 1e-3) << "its drift stops";
}

TEST(CranberryWorld, TheSameSeedEvolvesTheSameWay) {
  CranberryWorld a(77), b(77);
  for (int f = 0; f < 60 * 30; ++f) {
    // The section switches to 1 after frame 600, ten seconds in.
    const CranberryHeard heard = musicFrame(f, f > 600 ? 1 : 0);
    a.step(heard);
    b.step(heard);
  }
  // Compares the arrays byte for byte; sizeof takes the whole array, not one element.
  EXPECT_EQ(std::memcmp(a.drift.data(), b.drift.data(), sizeof a.drift), 0);
  EXPECT_EQ(std::memcmp(a.rings.data(), b.rings.data(), sizeof a.rings), 0);
  EXPECT_EQ(a.raker.position, b.raker.position);
  EXPECT_EQ(a.raker.strokes, b.raker.strokes);
  EXPECT_GT(a.raker.strokes, 0u);
  EXPECT_EQ(a.wildlife.goosePecks, b.wildlife.goosePecks);
  EXPECT_EQ(a.boomPosition, b.boomPosition);
  EXPECT_GT(a.driftFastest, 0.0f) << "the bands push the lanes";
  for (double lane : a.drift) {
    EXPECT_GE(lane, 0.0);
    // Each drift lane must stay in [0, 102.4).
    EXPECT_LT(lane, 102.4);
  }
}

}  // namespace
}  // namespace lum
