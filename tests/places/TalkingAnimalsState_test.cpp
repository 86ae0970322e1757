// The talking animals: the five-band split, the fence for each picture shape, the section events and what
// they change, the first star, kicks pushing every mouth, silence and sleep, seeds, pauses, the verbose lines,
// the block's head and no allocation in a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/vol7/TalkingAnimalsEffect.h"
#include "places/vol7/TalkingAnimalsState.h"
#include "testing/CountingNew.h"

namespace lum {
namespace {

// Frames are 1/64 s and advance the beat clock by 1/32, so the music runs at 2 beats a second.
// Both are powers of two, so beat sums stay exact and events land exactly on whole or half beats.
constexpr double kFrame = 1.0 / 64;
constexpr double kBeatsPerFrame = 1.0 / 32;

// Steady music at 120 beats a minute, every band at the same level.
struct Music {
  double beats = 0;
  // Every band gets this level each frame, and setting it to 0 plays silence.
  float level = 0.3f;

  // The beat clock moves before the input is built, so the first frame reports beat 1/32, not 0.
  TalkingAnimalsInput frame(std::int32_t section = 0) {
    beats += kBeatsPerFrame;
    TalkingAnimalsInput input;
    input.bandLevel.fill(level);
    input.beats = beats;
    input.dt = kFrame;
    input.section = section;
    return input;
  }
  void play(TalkingAnimalsState& state, double seconds) {
    // Plays floor(seconds × 64) frames: 1 s is 64 frames or 2 beats, and 1.2 s is 76 frames.
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) state.step(frame());
  }
  // Plays until the beat clock reaches `beat`; the event frame then lands exactly on it.
  void playTo(TalkingAnimalsState& state, double beat) {
    while (beats + kBeatsPerFrame < beat) state.step(frame());
  }
};

TEST(TalkingAnimalsBands, SplitsTheLevelsIntoFiveLogarithmicBands) {
  std::vector<float> ramp(192);
  std::iota(ramp.begin(), ramp.end(), 0.0f);
  AnimalFloats level{}, tilt{};
  // A ramp of band numbers 0 to 191 makes each band's level the mean of its own band numbers.
  splitFiveBands(ramp, level, tilt);
  // Means of the band numbers 0-48, 49-85, 86-119, 120-152 and 153-191.
  const float means[5] = {24, 67, 102.5f, 136, 172};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(level[i], means[i]) << i;

  struct Case {
    const char* what;
    std::vector<float> bands;
    float level0;
    float tilt0;
  };
  std::vector<float> halves(192, 0.0f);
  std::fill(halves.begin(), halves.begin() + 24, 0.1f);
  std::fill(halves.begin() + 24, halves.begin() + 49, 0.3f);
  std::vector<float> unusable(192, std::numeric_limits<float>::infinity());
  unusable[0] = -1;
  // Band 0 holds 49 values, 24 in its lower part and 25 in its upper. Tilt is the upper part's
  // share of the band's sum, here 7.5/(2.4 + 7.5) ≈ 0.758. A band with nothing usable reads level
  // 0 and tilt 0.5.
  const Case cases[] = {
      {"0.1 below and 0.3 above", halves, (24 * 0.1f + 25 * 0.3f) / 49, 25 * 0.3f / (24 * 0.1f + 25 * 0.3f)},
      {"silent", std::vector<float>(192, 0.0f), 0, 0.5f},
      {"non-finite and negative", unusable, 0, 0.5f},
      {"no bands", {}, 0, 0.5f},
  };
  for (const Case& c : cases) {
    splitFiveBands(c.bands, level, tilt);
    EXPECT_NEAR(level[0], c.level0, 1e-6) << c.what;
    EXPECT_NEAR(tilt[0], c.tilt0, 1e-6) << c.what;
  }
  std::vector<float> even(192, 0.0f);
  // Band 1 holds 37 values, 18 below its split and 19 above, so the tilt is 5.7/(1.8 + 5.7) =
  // 0.76.
  std::fill(even.begin() + 49, even.begin() + 67, 0.1f);
  std::fill(even.begin() + 67, even.begin() + 86, 0.3f);
  splitFiveBands(even, level, tilt);
  EXPECT_NEAR(level[1], (18 * 0.1f + 19 * 0.3f) / 37, 1e-6);
  EXPECT_NEAR(tilt[1], 19 * 0.3f / (18 * 0.1f + 19 * 0.3f), 1e-6);
}

TEST(TalkingAnimalsState, LaysTheFenceOutForThePicturesShape) {
  struct Case {
    float aspect;
    float places[5];
    float cowScale;
  };
  // At 16:9 the places sit b apart about the middle, with the centre one nudged right by 0.123 ×
  // b. A NaN aspect lays out as 16:9.
  const float b = 0.3222222f;
  // A narrow 0.5 picture closes the spacing to 0.08 and the cow's scale to 0.136 × 0.3125. A wide
  // 3.0 only widens them to 0.3335 and 0.136 × 1.15.
  const Case cases[] = {
      {1920.0f / 1080.0f, {-2 * b, -b, 0.123f * b, b, 2 * b}, 0.136f * 1.1111111f},
      {std::numeric_limits<float>::quiet_NaN(), {-2 * b, -b, 0.123f * b, b, 2 * b}, 0.136f * 1.1111111f},
      {0.5f, {-0.16f, -0.08f, 0.123f * 0.08f, 0.08f, 0.16f}, 0.136f * 0.3125f},
      {3.0f, {-2 * 0.3335f, -0.3335f, 0.123f * 0.3335f, 0.3335f, 2 * 0.3335f}, 0.136f * 1.15f},
  };
  for (const Case& c : cases) {
    TalkingAnimalsState state = TalkingAnimalsState::make(0);
    state.layout(c.aspect);
    for (int k = 0; k < 5; ++k) {
      EXPECT_NEAR(state.placeX[k], c.places[k], 1e-5) << c.aspect << " place " << k;
      EXPECT_EQ(state.animalX[k], state.placeX[k]) << "unseeded animals stand in order";
    }
    EXPECT_NEAR(state.scale[0], c.cowScale, 1e-6) << c.aspect;
    // Head heights follow scale: the duck's head sits 0.36 plus 2.15 times its scale.
    EXPECT_NEAR(state.headY[4], 0.36f + 2.15f * state.scale[4], 1e-6);
  }
}

TEST(TalkingAnimalsState, SectionEventsBringTheirNewThingsOnlyFortyBeatsApart) {
  Music music;
  TalkingAnimalsState state = TalkingAnimalsState::make(0);
  // One second of music, 64 frames, brings the beat clock to 2.
  music.play(state, 1);
  const double start = state.lastNewThing;

  // Quieter at beat 101: the star hides until the first bar line 8 beats on.
  music.playTo(state, 101);
  // Section 2 counts as a new thing, so lastNewThing moves to 101, and later events measure their
  // 40 beats from there.
  state.step(music.frame(2));
  EXPECT_TRUE(state.hidden);
  EXPECT_EQ(state.hiddenUntil, 112.0);
  EXPECT_EQ(state.lastNewThing, 101.0);
  EXPECT_NE(start, 101.0);

  // Louder 3.5 beats later only unhides: the chorus waits for 40 beats after the last new thing.
  music.playTo(state, 104.5);
  const float starJaw = state.jawSpeed[state.star];
  state.step(music.frame(1));
  EXPECT_FALSE(state.hidden);
  EXPECT_LT(state.jawSpeed[state.star], starJaw - 5) << "the star's mouth snaps as it comes back";
  EXPECT_LT(state.chorusUntil, 104.5);
  EXPECT_EQ(state.lastNewThing, 101.0);

  // 40 beats on, louder brings the chorus: every animal sings.
  music.playTo(state, 141);
  // 141 − 101 = 40 beats, so section 1 starts a chorus lasting 8 beats, to 149. The 2 s played
  // next are 4 beats inside it.
  state.step(music.frame(1));
  EXPECT_EQ(state.chorusUntil, 149.0);
  music.play(state, 2);
  for (int i = 0; i < 5; ++i) EXPECT_GT(state.singing[i], 0.8f) << i;

  // Back after a pause: the next outfit, 40 beats later.
  music.playTo(state, 181);
  // Section 3, 40 beats after 141, moves to the next outfit in the seeded order.
  state.step(music.frame(3));
  EXPECT_EQ(state.outfitIndex, 1);
  EXPECT_EQ(state.outfit, state.outfitOrder[1]);

  // A long stretch: the cow and the sheep change places, the one hopping high by the parity.
  music.playTo(state, 221);
  // Section 4, another 40 beats on, swaps places 0 and 1 and makes the cow the leaper.
  state.step(music.frame(4));
  EXPECT_EQ(state.place[0], 1);
  EXPECT_EQ(state.place[1], 0);
  EXPECT_EQ(state.leaper, 0);
  EXPECT_EQ(state.swapCount, 1);
  EXPECT_EQ(state.outfitIndex, 1) << "the first long stretch keeps the outfit";
  music.playTo(state, 222);
  // At beat 222 the leaping cow has risen past half its scale. By 224 it stands exactly on place 1
  // with its hop back to 0.
  EXPECT_GT(state.changeHop[0], 0.5f * state.scale[0]) << "half way the leaper is high";
  music.playTo(state, 224);
  EXPECT_FLOAT_EQ(state.animalX[0], state.placeX[1]);
  EXPECT_NEAR(state.changeHop[0], 0.0f, 1e-6);
}

TEST(TalkingAnimalsState, TheFirstLoudBarMakesTheMostDrivenAnimalTheStarTheCowOnATie) {
  Music music;
  TalkingAnimalsState state = TalkingAnimalsState::make(0);
  // Up to beat 3.5 there is no star yet. The bar line at beat 4 picks one, and with every band at
  // the same level the tie goes to the cow, animal 0.
  music.playTo(state, 3.5);
  EXPECT_FALSE(state.hasStar);
  music.playTo(state, 4.5);
  ASSERT_TRUE(state.hasStar);
  EXPECT_EQ(state.star, 0);
  EXPECT_EQ(state.lastStarChange, 4.0);
}

TEST(TalkingAnimalsState, AKickGivesTheCowItsHitAndPushesEveryMouth) {
  struct Case {
    float strength;
    float cowGlow;
  };
  // Strength 2 gives the cow a full glow of 1, 0 and NaN both give 0.55, and −4 gives 0.
  const Case cases[] = {{2, 1.0f}, {0, 0.55f}, {std::numeric_limits<float>::quiet_NaN(), 0.55f}, {-4, 0.0f}};
  for (const Case& c : cases) {
    Music music;
    TalkingAnimalsState state = TalkingAnimalsState::make(0);
    music.play(state, 1);
    const TalkingAnimalsState before = state;
    TalkingAnimalsInput input = music.frame();
    input.dt = 0;  // springs hold still, so the push shows as it is
    input.kick = true;
    input.kickStrength = c.strength;
    state.step(input);
    EXPECT_FLOAT_EQ(state.hitGlow[0], std::max(c.cowGlow, before.hitGlow[0])) << c.strength;
    for (int i = 1; i < 5; ++i) {
      // Each other animal's jaw speed rises by (0.75 × singing + 0.25) × 4 × the cow's glow. A
      // silent animal under a full kick gains 0.25 × 4 × 1 = 1.
      const float push = (0.75f * before.singing[i] + 0.25f) * 4 * c.cowGlow;
      EXPECT_NEAR(state.jawSpeed[i] - before.jawSpeed[i], push, 1e-5) << c.strength << " animal " << i;
    }
  }
}

// The upper bands sound in hits a frame long (a hat on every half beat), silent between: the dog and the duck
// still listen about as much as the cow does to its steady bass, rather than a tenth of it.
TEST(TalkingAnimalsState, AnimalsWhoseBandsComeInShortHitsStillTalk) {
  Music music;
  TalkingAnimalsState state = TalkingAnimalsState::make(0);
  AnimalFloats heard{};
  const int frames = 256;
  // Runs 512 frames, 8 s, and averages smoothLevel only over the last 256, once the levels have
  // settled.
  for (int n = 0; n < 2 * frames; ++n) {
    TalkingAnimalsInput input = music.frame();
    // Bands 3 and 4 sound only on every 16th frame, half a beat apart, at levels far under the
    // cow's steady 0.1.
    input.bandLevel = {0.1f, 0.02f, 0.01f, n % 16 == 0 ? 0.006f : 0.0f, n % 16 == 0 ? 0.008f : 0.0f};
    state.step(input);
    if (n < frames) continue;
    for (int i = 0; i < 5; ++i) heard[i] += state.smoothLevel[i] / frames;
  }
  EXPECT_GT(heard[0], 0.9f) << "the cow hears its steady band";
  EXPECT_GT(heard[3], 0.6f) << "the dog hears its hits";
  EXPECT_GT(heard[4], 0.6f) << "the duck hears its hits";
}

TEST(TalkingAnimalsState, SilenceQuietensThenPutsEveryoneToSleep) {
  Music music;
  TalkingAnimalsState state = TalkingAnimalsState::make(0);
  music.play(state, 4);
  const float loud = state.loudness;
  ASSERT_GT(loud, 0.9f);
  music.level = 0;
  // 1.2 s of silence is 76 frames, or 1.1875 s. That is close enough to one fall time that
  // loudness sits within 0.01 of loud/e.
  music.play(state, 1.2);
  EXPECT_NEAR(state.loudness, loud * std::exp(-1.0), 0.01) << "loudness falls with 1.2 s";
  EXPECT_LT(state.sleep, 0.05f);
  // Sleep is still under 0.05 after 1.2 s of silence, yet passes 0.9 after about 11 s, with
  // loudness below 0.06 by 5.2 s.
  music.play(state, 4);
  const float quiet = state.loudness;
  ASSERT_LT(quiet, 0.06f);
  music.play(state, 6);
  EXPECT_GT(state.sleep, 0.9f);
  std::array<float, TalkingAnimalsState::kBlockFloats> block{};
  state.fillUniforms(block);
  for (int i = 0; i < 5; ++i) {
    EXPECT_LT(state.mouth[i], 0.05f) << i;
    // The block gives each animal 20 floats after a first 20. Float 10 of an animal's 20 reads as
    // how far its eyes are shut.
    EXPECT_GT(block[20 + 20 * i + 10], 0.9f) << "eyes shut, animal " << i;
  }
}

TEST(TalkingAnimalsState, SeedsChooseRepeatablePlacesOutfitsAndTwirls) {
  const TalkingAnimalsState plain = TalkingAnimalsState::make(0);
  // Seed 0 leaves the animals in order, wearing outfit 0.
  EXPECT_EQ(plain.place, (AnimalInts{0, 1, 2, 3, 4}));
  EXPECT_EQ(plain.outfit, 0);
  bool someShuffle = false;
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    const TalkingAnimalsState a = TalkingAnimalsState::make(seed);
    const TalkingAnimalsState b = TalkingAnimalsState::make(seed);
    EXPECT_EQ(a.place, b.place);
    EXPECT_EQ(a.outfitOrder, b.outfitOrder);
    EXPECT_EQ(a.flyX, b.flyX);
    EXPECT_EQ(a.place[4], 4) << "the duck keeps the last place";
    AnimalInts places = a.place;
    // Sorting must give back 0 to 4, so places and outfit orders are each a permutation with no
    // repeats.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (AnimalInts{0, 1, 2, 3, 4})) << seed;
    AnimalInts order = a.outfitOrder;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (AnimalInts{0, 1, 2, 3, 4})) << seed;
    EXPECT_EQ(a.outfit, a.outfitOrder[0]);
    EXPECT_TRUE(a.twirlCount >= 0 && a.twirlCount <= 2);
    EXPECT_TRUE(a.flyY >= 0.7f && a.flyY < 0.9f);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.animalX[i], a.placeX[a.place[i]]);
    // Across seeds 1 to 39, at least one must move some animal from its plain place.
    someShuffle = someShuffle || a.place != plain.place;
  }
  EXPECT_TRUE(someShuffle);
}

TEST(TalkingAnimalsState, APausedFrameOnlyLaysTheFenceAgain) {
  Music music;
  TalkingAnimalsState state = TalkingAnimalsState::make(5);
  music.play(state, 2);
  TalkingAnimalsInput input = music.frame(1);
  // The paused frame carries a kick, section 1 and a new aspect of 1. Only the fence is laid out
  // again for that aspect, while beats, jaws, mouths and the chorus stay as they were.
  input.paused = true;
  input.kick = true;
  input.aspect = 1.0f;
  const TalkingAnimalsState before = state;
  state.step(input);
  EXPECT_EQ(state.aspect, 1.0f);
  EXPECT_NE(state.placeX[0], before.placeX[0]);
  EXPECT_EQ(state.lastBeats, before.lastBeats);
  EXPECT_EQ(state.jaw, before.jaw);
  EXPECT_EQ(state.mouth, before.mouth);
  EXPECT_EQ(state.chorusUntil, before.chorusUntil);
}

// The place without a render device: its hearing, block and verbose lines.
struct VerboseOn {
  // Turns verbose logging on for this object's lifetime and off again when it goes, so one case's
  // setting cannot leak into the next.
  VerboseOn() { setVerbose(true); }
  ~VerboseOn() { setVerbose(false); }
};

// Frame n sits at beat n/32 with dt 1/64, the same 2 beats a second as the music above. The width
// of 0 checks that the block counts it as 1.
Hearing hearingAt(int frame, std::span<const float> bands, std::int32_t section) {
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.beats = frame / 32.0;
  hearing.dt = 1.0 / 64;
  hearing.section = section;
  hearing.aspect = 16.0f / 9.0f;
  hearing.width = 0;
  hearing.height = 180;
  return hearing;
}

int linesStartingWith(const std::string& text, const std::string& start) {
  int count = 0;
  std::size_t at = 0;
  while ((at = text.find(start, at)) != std::string::npos) {
    // Counts a match only at the start of the text or just after a newline, then skips past it so
    // that matches never overlap.
    if (at == 0 || text[at - 1] == '\n') ++count;
    at += start.size();
  }
  return count;
}

TEST(TalkingAnimalsEffect, VerboseLinesComeOncePerSectionEventAndEveryFiveSecondsOfFrames) {
  const std::vector<float> bands(192, 0.3f);
  struct Case {
    bool verbose;
    int sections;
    int heard;
  };
  for (const Case& c : {Case{false, 0, 0}, Case{true, 2, 2}}) {
    TalkingAnimalsEffect effect;
    // Holds no object when verbose is off, so verbose stays off for that case.
    const auto on = c.verbose ? std::make_unique<VerboseOn>() : nullptr;
    ::testing::internal::CaptureStdout();
    // 704 frames of 1/64 s are 11 s, which hold two whole five-second spans and so two heard
    // lines. The sections at frames 100 and 400 give two section lines.
    for (int frame = 1; frame <= 64 * 11; ++frame) {
      const std::int32_t section = frame == 100 || frame == 400 ? 1 : 0;
      effect.hear(hearingAt(frame, bands, section));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesStartingWith(out, "TalkingAnimalsEffect 1.0: section 1 at "), c.sections) << out;
    EXPECT_EQ(linesStartingWith(out, "TalkingAnimalsEffect 1.0: heard "), c.heard) << out;
    EXPECT_EQ(effect.block()[0], 1.0f) << "a width of 0 counts as 1";
    EXPECT_EQ(effect.block()[1], 180.0f);
    EXPECT_EQ(effect.block()[9], 0.36f);
  }
}

TEST(TalkingAnimalsState, AFrameStepsAndFillsItsBlockWithoutAllocating) {
  Music music;
  TalkingAnimalsState state = TalkingAnimalsState::make(9);
  std::array<float, TalkingAnimalsState::kBlockFloats> block{};
  testing::CountingNew counting;
  for (int i = 0; i < 64 * 30; ++i) {
    // Over 30 s a section event comes every 700 frames, cycling through 1 to 4. Kicks fall on
    // every beat and hats half a beat after them, and the voiced melody note rises each second
    // through 60 to 64.
    TalkingAnimalsInput input = music.frame(i % 700 == 0 ? 1 + (i / 700) % 4 : 0);
    input.kick = i % 32 == 0;
    input.hat = i % 16 == 8;
    input.melodyVoiced = true;
    input.melodyNote = 60.0f + static_cast<float>(i / 64 % 5);
    state.step(input);
    state.fillUniforms(block);
  }
  // CountingNew counts allocations made while it lives, and stepping and filling must make none.
  EXPECT_EQ(counting.count(), 0u);
}

}  // namespace
}  // namespace lum
