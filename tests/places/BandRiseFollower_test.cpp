// The band-rise follower through scripted runs of frames: the bass limit on kicks and low onsets, high onsets
// without a limit, bass rises caught on their own or held back by a kick, narrow band spans, and the frames
// and band values it refuses or counts as silence.
#include "places/common/BandRiseFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lum {
namespace {

// Each frame lasts a sixtieth of a second unless a script gives its own time step.
constexpr double kFrame = 1.0 / 60.0;
// Not a number and infinity are written into single bands to spoil them.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The bands of one frame: `count` bands at 0 with the bands from `first` up to `end` at `level`.
struct Bands {
  // The bands form the half-open span [first, end), so the default end of 0 leaves every band at
  // 0.
  std::size_t count = 192;
  std::size_t first = 0;
  std::size_t end = 0;
  float level = 0;

  // A span that runs past `count` is cut at `count`, and a count of 0 gives an empty vector.
  std::vector<float> values() const {
    std::vector<float> bands(count, 0.0f);
    for (std::size_t i = first; i < end && i < count; ++i) bands[i] = level;
    return bands;
  }
};

// One scripted step: its bands, onset and kick flags, time step, and the answer `step` must
// return, where -1 means no answer.
struct Frame {
  Bands bands;
  bool onset = false;
  bool kick = false;
  double dt = kFrame;
  std::int32_t answer = -1;
};

// kNoBands has no bands at all, kGroupFive sets bands 120 to 143, kBass bands 0 to 47, and kLoud
// every band.
constexpr Bands kQuiet{};
constexpr Bands kNoBands{0};
constexpr Bands kGroupFive{192, 120, 144, 0.8f};
constexpr Bands kBass{192, 0, 48, 0.8f};
constexpr Bands kLoud{192, 0, 192, 0.8f};

struct Script {
  std::string name;
  std::vector<Frame> frames;
};

TEST(BandRiseFollower, ScriptedFramesGiveTheirAnswers) {
  const Script scripts[] = {
      {"kicks 0.05 s apart answer once; a third 0.2 s after the first answers again",
       {{kQuiet, false, true, 0.05, 1}, {kQuiet, false, true, 0.05, -1}, {kQuiet, false, false, 0.05, -1},
        {kQuiet, false, true, 0.1, 1}}},
      {"an empty band span answers only kicks",
       {{kNoBands, true, false, kFrame, -1}, {kNoBands, false, true, kFrame, 1}, {kNoBands, true, false, 0.2, -1}}},
      {"an onset in group 5 answers 5 on every frame it comes",
       {{kQuiet, false, false, kFrame, -1}, {kGroupFive, true, false, kFrame, 5}, {kGroupFive, true, false, kFrame, 5},
        {kGroupFive, true, false, kFrame, 5}}},
      {"an onset in the lowest group answers the bass, once per 0.12 s",
       {{Bands{192, 0, 24, 0.8f}, true, false, kFrame, 1}, {Bands{192, 0, 24, 0.8f}, true, false, kFrame, -1},
        {Bands{192, 0, 24, 0.8f}, true, false, 0.1, -1}, {Bands{192, 0, 24, 0.8f}, true, false, kFrame, 1}}},
      {"an onset in group 1 answers the bass", {{Bands{192, 24, 48, 0.8f}, true, false, kFrame, 1}}},
      {"a bass rise without a kick answers the bass",
       {{kQuiet, false, false, kFrame, -1}, {kBass, false, false, kFrame, 1}, {kBass, false, false, kFrame, -1}}},
      {"a bass rise just after a kick gives no answer of its own",
       {{kQuiet, false, true, kFrame, 1}, {kBass, false, false, kFrame, -1}}},
      {"an onset while every group falls answers nothing",
       {{kLoud, false, false, 0.1, 1}, {kLoud, false, false, 0.1, -1}, {kLoud, false, false, 0.1, -1},
        {kQuiet, true, false, 0.1, -1}}},
      {"four bands: band 1 is covered by groups 2 and 3, and the higher weight wins",
       {{Bands{4}, false, false, kFrame, -1}, {Bands{4, 1, 2, 0.8f}, true, false, kFrame, 3}}},
      {"refused time steps answer nothing, even with a kick",
       {{kQuiet, false, true, 0.0, -1}, {kQuiet, false, true, -1.0, -1},
        {kQuiet, false, true, std::numeric_limits<double>::infinity(), -1},
        {kQuiet, false, true, std::numeric_limits<double>::quiet_NaN(), -1}, {kQuiet, false, true, kFrame, 1}}},
  };
  // Each script runs on a fresh follower, so no level, peak or timer carries over from the
  // previous script.
  for (const Script& script : scripts) {
    SCOPED_TRACE(script.name);
    BandRiseFollower follower;
    for (std::size_t i = 0; i < script.frames.size(); ++i) {
      const Frame& frame = script.frames[i];
      const std::vector<float> bands = frame.bands.values();
      // The frame index in the message points at the step that went wrong inside the named script.
      EXPECT_EQ(follower.step(bands, frame.onset, frame.kick, frame.dt), frame.answer) << "frame " << i;
    }
  }
}

TEST(BandRiseFollower, TheBassDetectorRisesOnceAndFallsBackUnderItsPeak) {
  BandRiseFollower follower;
  // The second frame is the first with bass after quiet, so it is the only frame before the quiet
  // spell that may rise.
  const std::vector<float> quiet = kQuiet.values(), bass = kBass.values();
  EXPECT_EQ(follower.step(quiet, false, false, kFrame), -1);
  follower.step(bass, false, false, kFrame);
  EXPECT_TRUE(follower.rose());
  EXPECT_GT(follower.bassFast(), follower.bassSlow()) << "the fast level leads";
  for (int i = 0; i < 10; ++i) {
    follower.step(bass, false, false, kFrame);
    EXPECT_FALSE(follower.rose()) << "still up, frame " << i;
  }
  // Half a second of quiet lets the bass level sink before the bass returns.
  for (int i = 0; i < 30; ++i) follower.step(quiet, false, false, kFrame);
  follower.step(bass, false, false, kFrame);
  EXPECT_TRUE(follower.rose()) << "fell under 0.6 of its peak, then rose again";
}

// Runs the same frames through two followers that differ only in what the tweak does to the second one before
// the last frame; compares what both found.
void expectSameAs(const std::vector<float>& bandsA, const std::vector<float>& bandsB, double dtA, double dtB,
                  bool refusedFrameBetween) {
  // Both followers get the same 20 frames first: bass on 3 of every 7, an onset every 5th and a
  // kick every 9th, so the compared frame meets a follower already in motion.
  BandRiseFollower a, b;
  const std::vector<float> bass = kBass.values(), quiet = kQuiet.values();
  for (int i = 0; i < 20; ++i) {
    const std::vector<float>& bands = i % 7 < 3 ? bass : quiet;
    EXPECT_EQ(a.step(bands, i % 5 == 0, i % 9 == 0, kFrame), b.step(bands, i % 5 == 0, i % 9 == 0, kFrame));
  }
  // The refused frame carries bass, an onset and a kick with a time step of 0, yet must answer -1
  // and leave b matching a.
  if (refusedFrameBetween) {
    EXPECT_EQ(b.step(bass, true, true, 0.0), -1);
  }
  // After the last frame the answer, the best group, the rise flag and both bass levels must all
  // agree.
  EXPECT_EQ(a.step(bandsA, true, false, dtA), b.step(bandsB, true, false, dtB));
  EXPECT_EQ(a.best(), b.best());
  EXPECT_EQ(a.rose(), b.rose());
  EXPECT_DOUBLE_EQ(a.bassFast(), b.bassFast());
  EXPECT_DOUBLE_EQ(a.bassSlow(), b.bassSlow());
}

TEST(BandRiseFollower, RefusedFramesLongStepsAndBadBandValuesActAsTheirSafeForms) {
  // `spoiled` puts not a number, infinity and -2 into bands 120 to 122 and not a number into band
  // 0, which lies in the bass range.
  std::vector<float> clean = kGroupFive.values();
  std::vector<float> spoiled = clean;
  spoiled[120] = kNan;
  spoiled[121] = kInf;
  spoiled[122] = -2.0f;
  spoiled[0] = kNan;
  // `clean` sets those bands to 0 but keeps them inside the span, so the group still divides by
  // all 24 bands.
  clean[120] = clean[121] = clean[122] = 0.0f;
  {
    SCOPED_TRACE("a refused time step changes nothing");
    expectSameAs(clean, clean, kFrame, kFrame, true);
  }
  {
    SCOPED_TRACE("half a second is stepped as a tenth");
    // a steps 0.1 s and b steps 0.5 s, so the longer step must give exactly what a tenth of a
    // second gives.
    expectSameAs(clean, clean, 0.1, 0.5, false);
  }
  {
    SCOPED_TRACE("not a number, infinite and negative bands count as 0 within their group's divisor");
    expectSameAs(clean, spoiled, kFrame, kFrame, false);
  }
}

}  // namespace
}  // namespace lum
