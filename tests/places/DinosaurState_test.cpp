// The dinosaur's body and its lake: nods and chomps on kicks, the quiet that closes its eyes, the blink at each
// phrase, the sections that bring new things (the wade, the next visitor, the day moving on), the jumper's
// leaps, the deck of visitors, the rings on the lake and the feet that make them, and the seeded start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "places/vol7/DinosaurState.h"

namespace lum {
namespace {

// One frame at sixty frames a second; playKicks compares sinceNod with it exactly, so its value
// must match the dt that music() sets.
constexpr float kFrame = 1.0f / 60;

// drawing holds groups of four floats, so group g, value i is drawing[g * 4 + i]; for example
// group 3, value 0 is drawing[12]. The third value means different things in different groups:
// tail and neck circles, plates, or the eyelid of group 6.
float group(const DinosaurState& s, std::size_t g, std::size_t i) { return s.drawing[g * 4 + i]; }

// A frame of music at 120 beats a minute, `seconds` into the song.
DinosaurInput music(double seconds, double beatsPerSecond = 2) {
  // beats is seconds times beatsPerSecond, so music(1.5) at the default 2 gives beat 3. A peak of
  // 0.3 counts as music, while the quiet test drops it to 0.009.
  DinosaurInput in;
  in.dt = kFrame;
  in.low = 0.02f;
  in.mid = 0.01f;
  in.high = 0.004f;
  in.peak = 0.3f;
  in.rms = 0.1f;
  in.beats = seconds * beatsPerSecond;
  in.centroid = 0.3f;
  return in;
}

// Steps `seconds` of music from `start`, kicking at the given times; answers the nods seen.
int playKicks(DinosaurState& s, const std::vector<double>& kicks, double seconds, double beatsPerSecond,
              float strength = 0.5f) {
  int nods = 0;
  for (int f = 0; f < int(seconds * 60); ++f) {
    const double t = f / 60.0;
    DinosaurInput in = music(t, beatsPerSecond);
    // A kick matches a frame when it lies within half a frame of that frame's time, so each kick
    // lands on exactly one frame; a kick at 1.0 s falls on frame 60.
    in.kick = std::any_of(kicks.begin(), kicks.end(), [&](double k) { return std::fabs(k - t) < 0.5 / 60; });
    in.kickStrength = strength;
    s.step(in);
    // A nod begun on this step shows afterwards as sinceNod equal to exactly one frame, so each
    // new nod is counted once.
    nods += s.sinceNod == kFrame;
  }
  return nods;
}

TEST(DinosaurState, StartsAsleepWithTheRestingShape) {
  const DinosaurState s;
  // A fresh state begins asleep, with ten seconds of quiet counted and rest at 1.
  EXPECT_EQ(s.quietSeconds, 10);
  EXPECT_EQ(s.rest, 1);
  EXPECT_FLOAT_EQ(group(s, 3, 0), -0.3f) << "the body's centre x";
  EXPECT_FLOAT_EQ(group(s, 3, 1), -0.21f);
  EXPECT_FLOAT_EQ(group(s, 3, 2), 0.5f);
  EXPECT_FLOAT_EQ(group(s, 3, 3), 0.3f);
  // Tail values are rounded to four places, which is why the check below allows 5e-5.
  const float tail[9] = {0.15f, 0.1362f, 0.1222f, 0.1079f, 0.0934f, 0.0785f, 0.063f, 0.0468f, 0.028f};
  for (std::size_t k = 0; k < 9; ++k) {
    EXPECT_NEAR(group(s, 18 + k, 2), tail[k], 5e-5) << "tail circle " << k;
    // The neck circles shrink in a straight line from 0.155 to 0.088 over nine circles; k = 4
    // gives 0.155 - 0.0335 = 0.1215.
    EXPECT_NEAR(group(s, 9 + k, 2), 0.155f - 0.067f * float(k) / 8, 1e-6) << "neck circle " << k;
  }
  const float plates[10] = {0.024f, 0.032f, 0.040f, 0.046f, 0.050f, 0.050f, 0.050f, 0.044f, 0.038f, 0.032f};
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(group(s, 35 + k, 2), plates[k]) << "plate " << k;
  EXPECT_EQ(group(s, 6, 2), 1) << "the eyelid shut at rest";
  EXPECT_EQ(group(s, 59, 0), 0.62f);
  // The neck runs from the body's front up to just below the head.
  EXPECT_GT(group(s, 17, 1), group(s, 9, 1));
  // The last neck circle sits 0.08 to the left of group 5's x.
  EXPECT_NEAR(group(s, 17, 0), group(s, 5, 0) - 0.08f, 1e-5);
}

TEST(DinosaurState, NodsAndChompsOnKicksWithTheirRests) {
  struct Case {
    const char* what;
    std::vector<double> kicks;
    double beatsPerSecond;
    int nods;
    unsigned chomps;
  };
  // Each row plays 7 s. Between them the rows show what decides a chomp. At 1 s apart, one beat
  // between the kicks denies the second chomp and two beats grant it. At 2.5 s apart and half a
  // beat a second, only 1.25 beats apart, every kick still chomps. So the gate looks at elapsed
  // seconds as well as beats. The first row shows that a kick 0.5 s after a nod gets no nod of its
  // own.
  const Case cases[] = {
      {"0.5 s apart: the second kick comes too soon to nod", {1.0, 1.5}, 2, 1, 1},
      {"1 s apart, one beat between: two nods, one chomp", {1.0, 2.0}, 1, 2, 1},
      {"1 s apart, two beats between: two chomps", {1.0, 2.0}, 2, 2, 2},
      {"2.5 s apart chomp every time", {1.0, 3.5, 6.0}, 0.5, 3, 3},
  };
  for (const Case& c : cases) {
    DinosaurState s;
    EXPECT_EQ(playKicks(s, c.kicks, 7, c.beatsPerSecond), c.nods) << c.what;
    EXPECT_EQ(s.chomps, c.chomps) << c.what;
  }
}

TEST(DinosaurState, HoldsTheKickStrengthToItsRange) {
  struct Case {
    float strength;
    float nod;
  };
  // The rows fit a strength of 0.6 plus half the kick strength, held to 0.6..1, with NaN taken as
  // none: 0.4 gives 0.8, 2 gives 1, and -1 and NaN give 0.6. Nod and chomp get the same value.
  const Case cases[] = {{2, 1}, {-1, 0.6f}, {0.4f, 0.8f}, {std::numeric_limits<float>::quiet_NaN(), 0.6f}};
  for (const Case& c : cases) {
    DinosaurState s;
    playKicks(s, {0.5}, 1, 2, c.strength);
    EXPECT_FLOAT_EQ(s.nodStrength, c.nod) << c.strength;
    EXPECT_FLOAT_EQ(s.chompStrength, c.nod) << c.strength;
  }
}

TEST(DinosaurState, DroopsAndClosesItsEyesInTheQuiet) {
  DinosaurState s;
  playKicks(s, {}, 6, 2);
  EXPECT_GT(s.presence, 0.95f);
  EXPECT_LT(s.rest, 0.01f);
  EXPECT_LT(group(s, 6, 2), 0.05f) << "eyes open to the music";
  const float liftWithMusic = s.lift.position;
  // Five seconds at a peak of 0.009 count as quiet, although every other band keeps its music()
  // level.
  for (int f = 0; f < 300; ++f) {
    DinosaurInput in = music(6 + f / 60.0);
    in.peak = 0.009f;
    s.step(in);
  }
  EXPECT_LT(s.presence, 0.05f);
  EXPECT_GT(s.rest, 0.8f);
  EXPECT_GT(group(s, 6, 2), 0.8f) << "eyes shut";
  EXPECT_LT(s.lift.position, liftWithMusic - 0.3f) << "the head sinks";
}

TEST(DinosaurState, TakesOnlyGoodTimeAndIgnoresAPausedFrame) {
  DinosaurState tenth;
  DinosaurState second;
  DinosaurInput in = music(1);
  in.dt = 0.1f;
  tenth.step(in);
  // A one-second frame must be held to a tenth, so both states must end identical, down to the
  // quiet counter.
  in.dt = 1;
  second.step(in);
  EXPECT_EQ(tenth.drawing, second.drawing) << "a second's frame is stepped as a tenth";
  EXPECT_EQ(tenth.quietSeconds, second.quietSeconds);

  // The copy is taken after second's frame, so any change made by the paused step, even with a
  // kick, would show against second.
  DinosaurState paused = second;
  in.paused = true;
  in.kick = true;
  paused.step(in);
  EXPECT_EQ(paused.drawing, second.drawing);
  EXPECT_EQ(paused.sinceNod, second.sinceNod);

  const float bad = std::numeric_limits<float>::quiet_NaN();
  DinosaurInput broken = music(2);
  broken.dt = bad;
  broken.low = bad;
  broken.mid = -1;
  broken.rms = std::numeric_limits<float>::infinity();
  broken.beats = std::numeric_limits<double>::quiet_NaN();
  broken.melodyVoiced = true;
  broken.melodyNote = bad;
  broken.centroid = bad;
  // Ten frames with NaN dt come first, then 120 proper frames carrying the same broken bands,
  // beats, melody and centroid; the drawing must stay finite through both.
  for (int f = 0; f < 10; ++f) second.step(broken);
  broken.dt = kFrame;
  for (int f = 0; f < 120; ++f) second.step(broken);
  for (const float v : second.drawing) ASSERT_TRUE(std::isfinite(v));
  // The last good beat position is 2, from music(1) stepped earlier at two beats a second.
  EXPECT_EQ(second.lastBeats, 2.0) << "a beat position that is no number keeps the last one";
}

TEST(DinosaurState, BlinksWhenANewPhraseBegins) {
  struct Case {
    double from;
    double to;
    bool blinks;
  };
  // A blink needs the beat position to move forward across a multiple of 16. Crossing 16 or 32
  // blinks. Crossing 15 does not, and going back over 16 does not.
  const Case cases[] = {{15.9, 16.1, true}, {16.1, 15.9, false}, {14.9, 15.1, false}, {31.95, 32.05, true}};
  for (const Case& c : cases) {
    DinosaurState s;
    DinosaurInput in = music(0);
    in.beats = c.from;
    s.step(in);
    in.beats = c.to;
    s.step(in);
    EXPECT_EQ(s.sinceBlink == 0, c.blinks) << c.from << " to " << c.to;
  }
}

TEST(DinosaurState, LeansWithTheMelodyOrElseWithTheBandsWeight) {
  struct Case {
    bool voiced;
    float note;
    bool byMelody;
  };
  // A voiced note of 72 is taken as melody, but a voiced 20 and an unvoiced 72 are not. In those
  // two cases the centroid rising from 0.3 to 0.6 halfway through must lean the head up instead.
  const Case cases[] = {{true, 72, true}, {true, 20, false}, {false, 72, false}};
  for (const Case& c : cases) {
    DinosaurState s;
    for (int f = 0; f < 120; ++f) {
      DinosaurInput in = music(f / 60.0);
      in.melodyVoiced = c.voiced;
      in.melodyNote = c.note;
      in.centroid = f < 60 ? 0.3f : 0.6f;
      s.step(in);
    }
    EXPECT_EQ(s.melodySeen, c.byMelody) << c.note;
    if (!c.byMelody) {
      EXPECT_GT(s.lean, 0.5f) << "a rise of the bands' weight leans the head up";
    }
  }
}

// A frame of music that changes section, twenty seconds of music after the last new thing when `due`.
void changeSection(DinosaurState& s, std::int32_t section, bool due = true) {
  // Twenty seconds of music since the last new thing makes the next section change bring one; due
  // = false leaves the counter as it is. music(100) is beat 200.
  if (due) s.musicSinceNewThing = 20;
  DinosaurInput in = music(100);
  in.section = section;
  s.step(in);
}

TEST(DinosaurState, BringsANewThingOnlyAfterTwentySecondsOfMusic) {
  DinosaurState s;
  changeSection(s, 1);
  // Only about ten seconds of music pass here, under the twenty needed, so section 2 is heard but
  // brings nothing new.
  playKicks(s, {}, 10, 2);
  changeSection(s, 2, false);
  EXPECT_EQ(s.sectionsHeard, 2u);
  EXPECT_EQ(s.newThings, 1u);
  for (int f = 0; f < 1800; ++f) {
    DinosaurInput quiet = music(f / 60.0);
    // Thirty seconds with peak 0 must leave the counter near the ten seconds already played.
    quiet.peak = 0;
    s.step(quiet);
  }
  EXPECT_LT(s.musicSinceNewThing, 10.5f) << "silence does not count towards the next new thing";
}

TEST(DinosaurState, WadesInOrOutByTheSection) {
  struct Case {
    float before;
    std::int32_t section;
    float after;
  };
  // Sections 1 and 3 send it into the lake and 2 sends it out. Section 4 flips whatever it was.
  // Section -7 from the lake leaves it out.
  const Case cases[] = {{0, 1, 1}, {0, 3, 1}, {1, 2, 0}, {0, 2, 0}, {0, 4, 1}, {1, 4, 0}, {1, -7, 0}};
  for (const Case& c : cases) {
    DinosaurState s;
    s.wadeTarget = c.before;
    changeSection(s, c.section);
    EXPECT_EQ(s.wadeTarget, c.after) << "section " << c.section << " from " << c.before;
  }
  DinosaurState s;
  changeSection(s, 1);
  playKicks(s, {}, 3, 2);
  // Wading moves a quarter of the way each second, so three seconds of walking reach 0.75.
  EXPECT_NEAR(s.wade, 0.25f * 3, 0.02f) << "a quarter of the way a second";
  EXPECT_GT(s.walking, 0.9f);
  EXPECT_EQ(s.walkDirection, 1);
}

TEST(DinosaurState, BringsTheVisitorsInTheirFixedOrderWithoutASeed) {
  DinosaurState s;
  EXPECT_EQ(s.visitor, 0);
  // With no seed, the same twelve visitors follow one another in this order, each made due by
  // changeSection.
  const std::int32_t expected[12] = {1, 2, 3, 2, 0, 3, 1, 3, 2, 1, 0, 0};
  for (const std::int32_t visitor : expected) {
    changeSection(s, 4);
    EXPECT_EQ(s.visitor, visitor) << "new thing " << s.newThings;
  }
}

TEST(DinosaurState, MovesTheDayOnByHalfAnHourForEachNewThingButKeepsAtMostOneAndAHalfWaiting) {
  DinosaurState s;
  const float start = s.timeOfDay;
  for (int k = 0; k < 4; ++k) changeSection(s, 4);
  // The four section frames themselves move the day on by a little each, making room for that little more.
  constexpr float kFourFrames = 4 * 0.1f / 60;
  // Three new things add 1.5 hours. The fourth is held by the cap of 1.5 waiting, applied before
  // its own frame moves the day on. The sum is therefore 1.5 plus the three frames already spent.
  EXPECT_NEAR(s.dayBudget + (s.timeOfDay - start), 1.5f + 3 * 0.1f / 60, 1e-4) << "the fourth new thing adds little";
  playKicks(s, {}, 5, 2);
  // At 0.1 hour a second, five seconds move the day 0.5 hour, plus the four section frames.
  EXPECT_NEAR(s.timeOfDay - start, 0.1f * 5 + kFourFrames, 1e-3) << "0.1 an hour a second";
  playKicks(s, {}, 15, 2);
  EXPECT_NEAR(s.timeOfDay - start, 1.5f + 3 * 0.1f / 60, 1e-4);
  // After twenty seconds in all, the whole budget has been spent and the day stops at 1.5 hours
  // plus three frames.
  EXPECT_EQ(s.dayBudget, 0);
}

TEST(DinosaurState, DealsDecksThatDoNotBeginWithTheLastVisitor) {
  DinosaurState s;
  s.random = 12345;
  for (int deal = 0; deal < 200; ++deal) {
    const std::int32_t avoid = deal % 4;
    // avoid cycles through 0..3. Each deal must be a full ordering of the four visitors, must
    // start at position 0, and must not open with the avoided one.
    s.dealVisitors(avoid);
    EXPECT_NE(s.visitorDeck[0], avoid);
    std::array<std::int32_t, 4> sorted = s.visitorDeck;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(s.deckPosition, 0);
  }
}

TEST(DinosaurState, ResetsWithASeedToDrawnChoices) {
  const DinosaurState fresh;
  DinosaurState zero;
  zero.step(music(1));
  // reset(0) returns to the unseeded start, with the same drawing as a fresh state and this fixed
  // generator value.
  zero.reset(0);
  EXPECT_EQ(zero.drawing, fresh.drawing);
  EXPECT_FALSE(zero.seeded);
  EXPECT_EQ(zero.random, 0x44494E4Fu);
  for (std::uint32_t seed : {1u, 7u, 0xDEADBEEFu, 3199023662u}) {
    DinosaurState s;
    s.reset(seed);
    EXPECT_TRUE(s.seeded);
    // A seeded reset has already drawn its first visitor from the deck, so the position is 1.
    EXPECT_EQ(s.deckPosition, 1);
    EXPECT_EQ(s.visitor, s.visitorDeck[0]);
    EXPECT_EQ(std::fmod(s.timeOfDay * 2, 1.0f), 0) << "half hours";
    EXPECT_LT(s.timeOfDay, 6);
    EXPECT_TRUE(s.wade == 0 || s.wade == 1);
    EXPECT_EQ(s.wade, s.wadeTarget);
    // The beat offset is a whole number of 16-beat phrases, and the last beat position starts
    // there.
    EXPECT_EQ(std::fmod(s.beatOffset, 16.0), 0);
    EXPECT_EQ(s.lastBeats, s.beatOffset);
    EXPECT_EQ(float(s.variantOffset), s.variant);
    DinosaurState again;
    again.reset(seed);
    EXPECT_EQ(again.drawing, s.drawing) << "a seed gives the same start";
    // The seeded deck is dealt anew when used up, never beginning with the visitor that ended the last one.
    for (int k = 0; k < 3; ++k) changeSection(s, 4);
    const std::int32_t last = s.visitor;
    changeSection(s, 4);
    EXPECT_EQ(s.deckPosition, 1);
    EXPECT_NE(s.visitor, last);
  }
}

TEST(DinosaurState, ReplacesTheWeakestRingWhenTheLakeIsFull) {
  DinosaurState s;
  // Six splashes fill the lake, with strengths 0.5 to 0.75 in steps of 0.05.
  for (int k = 0; k < 6; ++k) s.splash(float(k), -0.8f, 0.5f + 0.05f * float(k), false);
  s.ripples[3].strength = 0.1f;
  // Slot 3 was set to 0.1, the weakest, so the visitor's splash takes it.
  s.splash(9, -0.8f, 0.7f, true);
  EXPECT_EQ(s.ripples[3].x, 9);
  EXPECT_TRUE(s.ripples[3].byVisitor);
  // Slot 3 now holds 0.7, which leaves slot 0, at 0.5, the weakest.
  s.splash(10, -0.8f, 0.7f, false);
  EXPECT_EQ(s.ripples[0].x, 10) << "then the weakest left, the first";
  // Rings fade and empty their slots.
  for (int f = 0; f < 600; ++f) s.step(music(f / 60.0));
  for (const DinosaurRipple& r : s.ripples) EXPECT_EQ(r.strength, 0);
}

// rings is how many ripple slots are live; counted is the state's own footfall counter.
struct Footfalls {
  int rings;
  unsigned counted;
};

// The near front foot comes down (the stride at three quarters) `times` times after it was lifted.
Footfalls footfallsAt(float wade, int times) {
  DinosaurState s;
  s.wade = wade;
  s.walking = 1;
  s.stridePhase = 0.75f;
  for (int k = 0; k < times; ++k) {
    // Lifting every foot before each pose lets the stride at 0.75 bring the near front foot down
    // again every time.
    s.footLift = {0.05f, 0.05f, 0.05f, 0.05f};
    s.pose();
  }
  Footfalls seen{0, s.footfalls};
  for (const DinosaurRipple& r : s.ripples) seen.rings += r.strength > 0;
  return seen;
}

TEST(DinosaurState, FeetComingDownInTheLakeStartRings) {
  struct Case {
    const char* what;
    float wade;
    int times;
    int rings;
    unsigned counted;
  };
  const Case cases[] = {{"on the shore", 0, 1, 0, 0},
                        {"in the lake", 1, 1, 1, 1},
                        {"seven footfalls leave six rings", 1, 7, 6, 7}};
  for (const Case& c : cases) {
    const Footfalls seen = footfallsAt(c.wade, c.times);
    EXPECT_EQ(seen.rings, c.rings) << c.what;
    EXPECT_EQ(seen.counted, c.counted) << c.what;
  }
  DinosaurState s;
  s.wade = 1;
  s.pose();
  EXPECT_GT(s.frontFootWet, 0.5f);
  EXPECT_EQ(s.frontFootY, -0.66f);
  // The front foot's x must equal the third value of group 30 in the drawing.
  EXPECT_EQ(s.frontFootX, group(s, 30, 2));
}

TEST(DinosaurState, TheJumperLeapsOnEveryThirdKickWhileItIsTheVisitor) {
  DinosaurState s;
  s.visitor = 1;
  s.met = true;
  // Kicks while it is still coming do not count.
  playKicks(s, {0.1, 0.8}, 1, 2);
  EXPECT_EQ(s.kicksToLeap, 0);
  playKicks(s, {}, 8, 2);
  ASSERT_GT(s.visitorLevels[1], 0.6f);
  // The third kick, at 1.6 s, starts the leap; the fourth, at 2.4 s, comes during it and is not
  // counted.
  playKicks(s, {0.2, 0.9, 1.6, 1.7 + 0.7}, 2.5, 2);
  EXPECT_GE(s.leap, 0) << "the third kick starts a leap";
  EXPECT_EQ(s.kicksToLeap, 0) << "a kick during the leap does not count";
  EXPECT_EQ(s.leapDirection, 1);
  int visitorRings = 0;
  for (const DinosaurRipple& r : s.ripples) visitorRings += r.byVisitor && r.strength > 0;
  EXPECT_EQ(visitorRings, 1) << "the splash where it leaves the water";
  // Mid-leap, group 57's y is above the water line.
  EXPECT_GT(group(s, 57, 1), DinosaurState::kWaterLine);
  playKicks(s, {}, 2, 2);
  EXPECT_EQ(s.leap, -1);
  visitorRings = 0;
  for (const DinosaurRipple& r : s.ripples) visitorRings += r.byVisitor && r.strength > 0;
  EXPECT_EQ(visitorRings, 2) << "and where it comes back in";
}

TEST(DinosaurState, LightsThePlatesInAWaveFromTheTailToTheNeck) {
  DinosaurState s;
  DinosaurInput in = music(0);
  in.midHighOnset = true;
  s.step(in);
  EXPECT_EQ(s.sinceHighOnset, 0);
  const float plates[10] = {0.024f, 0.032f, 0.040f, 0.046f, 0.050f, 0.050f, 0.050f, 0.044f, 0.038f, 0.032f};
  for (std::size_t k = 0; k < 10; ++k) EXPECT_EQ(group(s, 35 + k, 2), plates[k]) << "no swell yet";
  std::size_t earlyPeak = 0, latePeak = 0;
  float earlyMost = 0, lateMost = 0;
  for (int f = 1; f <= 24; ++f) {
    s.step(music(f / 60.0));
    for (std::size_t k = 0; k < 10; ++k) {
      // Each plate's size is divided by its resting size to give its swell.
      const float swell = group(s, 35 + k, 2) / plates[k];
      if (f == 8 && swell > earlyMost) earlyMost = swell, earlyPeak = k;
      if (f == 24 && swell > lateMost) lateMost = swell, latePeak = k;
    }
  }
  EXPECT_GT(earlyMost, 1.1f);
  // Plate 0 is at the tail end, so the most swollen plate's index must grow from frame 8 to frame
  // 24.
  EXPECT_LT(earlyPeak, latePeak) << "the swell runs towards the neck";
}

}  // namespace
}  // namespace lum
