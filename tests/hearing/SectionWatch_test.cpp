#include "hearing/SectionWatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double dt = 1.0 / 60;

// Runs the watch for `seconds` at two beats a second; answers the codes seen, with the beat position of each.
struct Seen {
  std::vector<std::int32_t> codes;
  std::vector<double> at;
};

// Music whose long-term loudness has settled at 0.1 (both averages start at 0, so fresh music would first be
// heard as getting louder).
class Music {
 public:
  Music() { watch.fast = watch.slow = 0.1; }

  Seen play(double seconds, double rms, double peak) {
    Seen seen;
    for (int i = 0; i < int(std::round(seconds / dt)); ++i) {
      beats_ += 2 * dt;
      const std::int32_t code = watch.step(dt, rms, peak, beats_);
      if (code != 0) {
        seen.codes.push_back(code);
        seen.at.push_back(beats_);
      }
    }
    return seen;
  }
  double beats() const { return beats_; }
  lum::SectionWatch watch;

 private:
  double beats_ = 0;
};

TEST(SectionWatch, MusicAfterOpeningIsBackAfterHalfASecond) {
  Music music;
  const Seen seen = music.play(2, 0.1, 0.4);
  ASSERT_EQ(seen.codes, (std::vector<std::int32_t>{3}));
  EXPECT_NEAR(seen.at[0], 1.0, 1e-9);  // half a second at two beats a second
}

TEST(SectionWatch, LouderAndQuieterOnlySixteenBeatsAfterTheLastChange) {
  Music music;
  EXPECT_EQ(music.play(20, 0.1, 0.4).codes, (std::vector<std::int32_t>{3}));
  Seen seen = music.play(3, 0.4, 0.9);
  ASSERT_FALSE(seen.codes.empty());
  EXPECT_EQ(seen.codes[0], 1);
  const double louderAt = seen.at[0];
  // Quieter at once: held back until sixteen beats have passed since the louder change.
  music.play(1, 0.4, 0.9);
  seen = music.play(20, 0.02, 0.1);
  ASSERT_FALSE(seen.codes.empty());
  EXPECT_EQ(seen.codes[0], 2);
  EXPECT_GE(seen.at[0] - louderAt, 16);
}

TEST(SectionWatch, ABreakOfTwoAndAHalfSecondsIsAlwaysReported) {
  struct Case {
    double silence;
    bool reported;
  };
  for (const Case c : {Case{2.6, true}, Case{1.8, false}}) {
    Music music;
    music.play(3, 0.1, 0.4);  // `back` at 1 beat, so a break now falls within sixteen beats of it
    music.play(c.silence, 0, 0);
    const Seen seen = music.play(2, 0.1, 0.4);
    EXPECT_EQ(!seen.codes.empty() && seen.codes[0] == 3, c.reported) << c.silence;
  }
}

TEST(SectionWatch, ALongSectionEndsAtABarAfter128Beats) {
  Music music;
  const Seen seen = music.play(80, 0.1, 0.4);
  ASSERT_EQ(seen.codes.size(), 2u);
  EXPECT_EQ(seen.codes[1], 4);
  EXPECT_GE(seen.at[1] - seen.at[0], 128);
  EXPECT_LT(std::fmod(seen.at[1], 4), 2 * dt + 1e-9);  // the first frame of a bar
}

TEST(SectionWatch, IgnoresFramesItCannotUse) {
  lum::SectionWatch watch;
  for (const auto& [step, rms, beats] : {std::tuple{0.0, 0.1, 1.0}, std::tuple{1.5, 0.1, 1.0},
                                         std::tuple{dt, std::nan(""), 1.0}, std::tuple{dt, 0.1, double(INFINITY)}}) {
    EXPECT_EQ(watch.step(step, rms, 0.5, beats), 0);
    EXPECT_EQ(watch.fast, 0);
    EXPECT_EQ(watch.soundInBreak, 0);
  }
}

}  // namespace
