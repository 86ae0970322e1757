// The change pacer through frame sequences: sound starting, dipping, coming back too soon, sections changing.
#include "places/common/ChangePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lum {
namespace {

// Steps one sixtieth of a second apart, so sixty steps make a second of sound.
constexpr double kFrame = 1.0 / 60.0;
// Well above the level the threshold test shows as quiet: 0.004 and below never fire.
constexpr float kLoud = 0.1f;

// The three arguments of one update call.
struct Step {
  double time;
  float level;
  std::uint64_t section;
};

// Feeds the steps in order; answers the times at which events fired.
std::vector<double> eventsOf(ChangePacer& pacer, const std::vector<Step>& steps) {
  std::vector<double> times;
  for (const Step& step : steps) {
    // Only calls where update answers true add their time, so an empty result means no event
    // fired.
    if (pacer.update(step.time, step.level, step.section)) times.push_back(step.time);
  }
  return times;
}

// One step a frame from `from` up to, not including, `to`.
void append(std::vector<Step>& steps, double from, double to, float level, std::uint64_t section = 0) {
  // The 1e-9 guard absorbs the rounding from adding kFrame again and again: from 0 to 1, sixty
  // additions can land a hair below 1.0, and without the guard that would add an extra step at
  // `to`.
  for (double time = from; time < to - 1e-9; time += kFrame) steps.push_back({time, level, section});
}

TEST(ChangePacer, TheFirstSoundFiresAndSilenceAloneNever) {
  ChangePacer loud;
  // A first loud call fires at once, counts one change and leaves quietFor at zero.
  EXPECT_TRUE(loud.update(0.0, kLoud, 0));
  EXPECT_EQ(loud.changes(), 1u);
  EXPECT_EQ(loud.quietFor(), 0.0);

  ChangePacer silent;
  std::vector<Step> steps;
  append(steps, 0.0, 20.0, 0.0f);
  EXPECT_TRUE(eventsOf(silent, steps).empty());
  // With no loud call at all, quietFor stays at 1e9 as the never-heard value.
  EXPECT_EQ(silent.quietFor(), 1e9);
  EXPECT_EQ(silent.changes(), 0u);
}

TEST(ChangePacer, SoundStartsCountOnlyAfterASecondOfQuietAndFourSecondsApart) {
  struct Case {
    const char* name;
    double quietFrom, loudAgainAt;
    std::vector<double> expected;
  };
  // In the second case the sound stops after about 0.1 s and the quiet lasts about 1.9 s, long
  // enough, but 2.0 s is within four seconds of the event at 0, so it is refused; because the
  // sound then runs on without a new quiet, nothing later fires. In the third, 5.0 s is past four
  // seconds and follows 4.9 s of quiet, so it fires.
  const Case cases[] = {
      {"a dip of 0.9 s is no new start", 1.0, 1.9, {0.0}},
      {"gone at 1.1 s, back at 2.0 s: too soon, and lost", 0.1, 2.0, {0.0}},
      {"gone, back after 4 s: a new start", 0.1, 5.0, {0.0, 5.0}},
  };
  for (const Case& c : cases) {
    ChangePacer pacer;
    std::vector<Step> steps;
    // Loud, then quiet, then loud again until 12 s.
    append(steps, 0.0, c.quietFrom, kLoud);
    append(steps, c.quietFrom, c.loudAgainAt, 0.0f);
    append(steps, c.loudAgainAt, 12.0, kLoud);
    const std::vector<double> events = eventsOf(pacer, steps);
    ASSERT_EQ(events.size(), c.expected.size()) << c.name;
    // Times are sums of kFrame, so they are compared with a tolerance.
    for (std::size_t i = 0; i < events.size(); ++i) EXPECT_NEAR(events[i], c.expected[i], 1e-9) << c.name;
  }
}

TEST(ChangePacer, SectionChangesFireAtMostEveryFourSeconds) {
  ChangePacer pacer;
  std::vector<Step> steps;
  // The section changes on every frame and the sound is loud for the first second of each two, so
  // only the four-second spacing holds events back: ten seconds leave room for three.
  for (int frame = 0; frame < 60 * 10; ++frame) {
    steps.push_back({frame * kFrame, frame % 120 < 60 ? kLoud : 0.0f, static_cast<std::uint64_t>(frame)});
  }
  const std::vector<double> events = eventsOf(pacer, steps);
  ASSERT_EQ(events.size(), 3u);
  for (std::size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i] - events[i - 1], 4.0);
}

TEST(ChangePacer, ASectionChangeFiresInSilenceAndWithASoundStartMakesOneEvent) {
  ChangePacer pacer;
  // A first call in silence with section 0 does not fire.
  EXPECT_FALSE(pacer.update(0.0, 0.0f, 0));
  // Section 0 to 7 fires even though no sound is heard.
  EXPECT_TRUE(pacer.update(1.0, 0.0f, 7)) << "in silence";
  // A sound start and a new section at the same call make a single event, so changes reaches 2,
  // not 3.
  EXPECT_TRUE(pacer.update(6.0, kLoud, 8)) << "a start and a new section together";
  EXPECT_EQ(pacer.changes(), 2u);
  // Half a second later, same section and still loud: nothing.
  EXPECT_FALSE(pacer.update(6.5, kLoud, 8));
  // At 10.0, four seconds after the last event, the largest unsigned value still differs from
  // section 8 and fires.
  EXPECT_TRUE(pacer.update(10.0, kLoud, 0xFFFFFFFFFFFFFFFFull)) << "the whole unsigned range is a section";
}

TEST(ChangePacer, AThresholdLevelAndNotANumberAreQuiet) {
  // Exactly 0.004 and NaN both count as quiet, and hearing stays false.
  for (const float quiet : {0.004f, std::numeric_limits<float>::quiet_NaN()}) {
    ChangePacer pacer;
    EXPECT_FALSE(pacer.update(0.0, quiet, 0)) << quiet;
    EXPECT_FALSE(pacer.hearing()) << quiet;
  }
  ChangePacer above;
  // The next float above 0.004 fires, so the threshold is strict.
  EXPECT_TRUE(above.update(0.0, std::nextafter(0.004f, 1.0f), 0));
}

TEST(ChangePacer, QuietForGrowsInSilenceAndIsZeroOnLoudCalls) {
  ChangePacer pacer;
  // quietFor is measured from the last loud call: 2.5 − 2.0 = 0.5, then 5.0 − 2.0 = 3.0, and it
  // drops back to zero on the loud call at 5.5.
  pacer.update(2.0, kLoud, 0);
  EXPECT_EQ(pacer.quietFor(), 0.0);
  pacer.update(2.5, 0.0f, 0);
  EXPECT_DOUBLE_EQ(pacer.quietFor(), 0.5);
  pacer.update(5.0, 0.0f, 0);
  EXPECT_DOUBLE_EQ(pacer.quietFor(), 3.0);
  pacer.update(5.5, kLoud, 0);
  EXPECT_EQ(pacer.quietFor(), 0.0);
  ChangePacer early;
  early.update(-1.0, kLoud, 0);
  EXPECT_EQ(early.quietFor(), 1e9) << "a negative time keeps the never-heard value";
}

}  // namespace
}  // namespace lum
