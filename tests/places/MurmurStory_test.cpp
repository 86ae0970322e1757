// The murmuration's story stepped on the processor: when its episodes come, how the melody lifts the flock, how
// beats start ripples, where the lobes may go, and what a pause leaves standing.
#include "places/vol2/MurmurStory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// The step length in seconds that run gives every step.
constexpr double kFrame = 1.0 / 60;

// Steps the story at 60 frames a second from `from` to `to` seconds, with the same input otherwise.
void run(MurmurStory& story, double from, double to, MurmurStoryInput input = {}) {
  // dt is forced to one frame whatever the caller passed. The clock handed to each step is the
  // step's start, counted up from `from` while still below `to`.
  input.dt = kFrame;
  for (double clock = from; clock < to; clock += kFrame) {
    input.clock = clock;
    story.step(input);
  }
}

// Seed 0x1234. Before 59.9 s no episode has begun, away is 0 and skim is −1.
TEST(MurmurStory, EpisodesBeginAfterAMinuteAndNeverWithinFortySecondsOfTheLast) {
  MurmurStory story(0x1234);
  run(story, 0, 59.9);
  EXPECT_EQ(story.episodes(), 0u);
  EXPECT_EQ(story.away(), 0.0f);
  EXPECT_EQ(story.skim(), -1.0f);
  run(story, 59.9, 69.5);
  ASSERT_EQ(story.episodes(), 1u);
  // The first episode starts within a frame of 60 s.
  EXPECT_NEAR(story.episodeStart(), 60, kFrame + 1e-9);
  EXPECT_GT(story.away(), 0.99f) << "the episode has faded in after nine seconds";
  EXPECT_EQ(story.skim(), -1.0f) << "the skim begins at the episode's tenth second";
  run(story, 69.5, 90);
  // The skim runs from the episode's tenth second over 20 s. The last step starts at 90 − 1/60, so
  // skim ≈ (90 − 1/60 − 60 − 10)/20 ≈ 0.999.
  EXPECT_NEAR(story.skim(), (90 - kFrame - story.episodeStart() - 10) / 20, 0.01);
  EXPECT_GE(story.nextEpisode(), story.episodeStart() + 120);
  EXPECT_LE(story.nextEpisode(), story.episodeStart() + 180);
  double last = story.episodeStart();
  std::uint64_t seen = story.episodes();
  // Quarter-second steps reach 900 s. Each new start is checked against the previous one, and more
  // than three episodes must appear.
  for (double clock = 90; clock < 900; clock += 0.25) {
    story.step({clock, 0.25});
    if (story.episodes() == seen) continue;
    EXPECT_GE(story.episodeStart() - last, 120) << "the next starts 120 to 180 s after the last";
    last = story.episodeStart();
    seen = story.episodes();
  }
  EXPECT_GT(seen, 3u);
}

TEST(MurmurStory, TheMelodyLiftsTheCentreAndLetsItDownWhenItStops) {
  MurmurStory story(7);
  MurmurStoryInput singing;
  singing.voiced = true;
  singing.note = 60;
  // One second at note 60 settles the middle on 60.
  run(story, 0, 1, singing);
  EXPECT_NEAR(story.middle(), 60, 1e-4);
  singing.note = 72;  // far above the slow middle
  run(story, 1, 3, singing);
  // The lift follows note 72 with a 1 s constant towards 0.22. After 2 s it is 0.22 × (1 − e⁻²) ≈
  // 0.190.
  EXPECT_NEAR(story.lift(), 0.22f * (1 - std::exp(-2.0f)), 0.01) << "the full lift, reached with a 1 s constant";
  const float lifted = story.lift();
  run(story, 3, 6);
  // With no voice, the lift decays with a 3 s constant. Three seconds leave lifted × e⁻¹ ≈ 0.070.
  EXPECT_NEAR(story.lift(), lifted * std::exp(-1.0f), 0.01) << "unvoiced, back to 0 with a 3 s constant";
}

TEST(MurmurStory, BeatsStartRipplesAndAStrongBeatFromExactlyPointFiftyFive) {
  struct Case {
    float hit;
    bool strong;
  };
  // The strong-beat threshold sits exactly at 0.55, so 0.54 stays a plain beat.
  for (const Case c : {Case{0.55f, true}, Case{0.54f, false}}) {
    MurmurStory story(3);
    run(story, 0, 2);
    story.step({2.0, kFrame, true, 0.5f, c.hit});
    EXPECT_EQ(story.rippleSign(), -1.0f) << "the sign changes at every beat";
    // For a hit of 0.55 the amplitude is 1.25 × (0.45 + 0.3025) ≈ 0.941. A strong beat also sets
    // its centre 0.75 across and 0.2625 up from the flock's centre.
    EXPECT_NEAR(story.beatAmplitude(), 1.25f * (0.45f + 0.55f * c.hit), 1e-5);
    EXPECT_EQ(story.strongAmplitude() > 0, c.strong) << c.hit;
    if (c.strong) {
      EXPECT_NEAR(story.strongCentre().x, story.centre().x + 0.75f, 1e-5);
      EXPECT_NEAR(story.strongCentre().y, story.centre().y + 0.2625f, 1e-5);
    }
    // The clock 3.01 is just over a second after the beat at 2.0, so the ripple has ended.
    story.step({3.01, kFrame});
    EXPECT_EQ(story.beatAmplitude(), 0.0f) << "a ripple runs one second";
  }
}

// A zero dt freezes lift, gain and velocityA, even though energy drops and the note jumps to 80.
TEST(MurmurStory, APauseLeavesLiftGainAndVelocitiesButTheStoryFollowsTheClock) {
  MurmurStory story(11);
  MurmurStoryInput loud;
  loud.energy = 1;
  loud.voiced = true;
  loud.note = 50;
  run(story, 0, 5, loud);
  const float lift = story.lift(), gain = story.gain();
  const MurmurPoint va = story.velocityA();
  MurmurStoryInput paused = loud;
  paused.clock = 5;
  paused.dt = 0;
  paused.energy = 0;
  paused.note = 80;
  story.step(paused);
  EXPECT_EQ(story.lift(), lift);
  EXPECT_EQ(story.gain(), gain);
  EXPECT_EQ(story.velocityA().x, va.x);
  EXPECT_EQ(story.velocityA().y, va.y);
  const MurmurPoint before = story.centre();
  // Moving the clock from 5 to 9 while still paused moves the centre. The sway is computed from
  // the clock given, not from the steps taken.
  paused.clock = 9;
  story.step(paused);
  EXPECT_NE(story.centre().x, before.x) << "the sway is evaluated at the clock given";
}

TEST(MurmurStory, LobesStayAboveTheWaterAndOneSeedTellsOneStory) {
  // Stories 42 and again share a seed and every input, so their lobes must match exactly at every
  // step. Story 43 only has to end elsewhere.
  MurmurStory story(42), again(42), other(43);
  float lowest = 1;
  float widest = 0;
  MurmurStoryInput input;
  input.dt = 0.05;
  for (double clock = 0; clock < 600; clock += 0.05) {
    input.clock = clock;
    input.voiced = true;
    // The note swings between 10 and 70 over ten minutes of 0.05 s steps.
    input.note = 40 + 30 * float(std::sin(clock));
    story.step(input);
    again.step(input);
    other.step(input);
    lowest = std::min({lowest, story.lobeA().y, story.lobeB().y});
    widest = std::max(widest, std::hypot(story.lobeA().x - story.lobeB().x, story.lobeA().y - story.lobeB().y));
    ASSERT_EQ(story.lobeA().x, again.lobeA().x) << clock;
    ASSERT_EQ(story.lobeB().y, again.lobeB().y) << clock;
  }
  // The lobes must stay at 0.2 or above throughout. More than twelve splits fit in 600 s.
  EXPECT_GE(lowest, 0.2f);
  EXPECT_GT(widest, 0.3f) << "splits pull the lobes apart";
  EXPECT_GT(story.splits(), 12u) << "a split every 23 to 42 seconds";
  EXPECT_NE(story.centre().x, other.centre().x) << "another seed, another story";
}

}  // namespace
}  // namespace lum
