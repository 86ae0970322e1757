// The Orchestra's model without the graphics: which bands each player hears, the meters' bars, hold marks and
// peaks, when the orchestra plays, the conductor's baton at rest and on the beat, phrases of 32 beats, and the
// values handed to the shaders.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol4/OrchestraStage.h"

namespace lum {
namespace {

constexpr std::size_t kBands = 192;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A hearing of `dt` seconds in which the bands of the players in `sounding` are at `level`.
struct Frame {
  std::vector<float> bands = std::vector<float>(kBands, 0.0f);
  Hearing hearing;

  Frame(double dt, double beats) {
    hearing.dt = dt;
    hearing.beats = beats;
    hearing.aspect = 16.0f / 9.0f;
    hearing.bands = bands.data();
    hearing.bandCount = bands.size();
  }
  Frame& sound(std::size_t player, float level) {
    const OrchestraBandRange range = orchestraBandRange(kBands, player);
    for (std::size_t i = range.first; i < range.end; ++i) bands[i] = level;
    return *this;
  }
};

TEST(OrchestraBands, EachPlayerHearsItsOwnBands) {
  const std::array<OrchestraBandRange, 8> of192 = {
      {{0, 56}, {56, 78}, {78, 90}, {90, 96}, {96, 102}, {102, 108}, {108, 156}, {156, 192}}};
  // With few bands several players share one, and none is left empty.
  const std::array<OrchestraBandRange, 8> of8 = {{{0, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 5}, {4, 5}, {5, 6}, {6, 8}}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(orchestraBandRange(192, i).first, of192[i].first) << i;
    EXPECT_EQ(orchestraBandRange(192, i).end, of192[i].end) << i;
    EXPECT_EQ(orchestraBandRange(8, i).first, of8[i].first) << i;
    EXPECT_EQ(orchestraBandRange(8, i).end, of8[i].end) << i;
  }
}

TEST(OrchestraBands, AGroupLevelIsTheMeanOfItsBandsClamped) {
  std::vector<float> bands(kBands, 0.0f);
  EXPECT_EQ(orchestraGroupLevel({}, 0), 0.0);
  EXPECT_FALSE(orchestraAnyGroupHeard(bands));
  // Player 3 hears bands 90 to 95: one over full scale, one not a number, one negative, three at 0.3.
  bands[90] = 4.0f;
  bands[91] = std::numeric_limits<float>::quiet_NaN();
  bands[92] = -2.0f;
  bands[93] = bands[94] = bands[95] = 0.3f;
  EXPECT_NEAR(orchestraGroupLevel(bands, 3), (1.0 + 0.9) / 6, 1e-6);
  EXPECT_EQ(orchestraGroupLevel(bands, 2), 0.0);
  EXPECT_TRUE(orchestraAnyGroupHeard(bands));
  std::vector<float> faint(kBands, 0.004f);
  EXPECT_FALSE(orchestraAnyGroupHeard(faint));
}

void expectAtRest(const OrchestraBaton& pose) {
  EXPECT_NEAR(pose.hand[0], 0, 1e-12);
  EXPECT_NEAR(pose.hand[1], 1.52, 1e-12);
  EXPECT_NEAR(pose.hand[2], 1.2, 1e-12);
  EXPECT_NEAR(pose.tip[0], 0, 1e-12);
  EXPECT_NEAR(pose.tip[1], 1.52 - 0.48 * 0.5226872289306592, 1e-9);
  EXPECT_NEAR(pose.tip[2], 1.2 + 0.48 * 0.8525245220595057, 1e-9);
}

TEST(OrchestraStage, InSilenceTheBatonRests) {
  OrchestraStage stage;
  for (int i = 0; i < 120; ++i) stage.hear(Frame(1.0 / 60, i * 0.05).hearing);
  EXPECT_EQ(stage.play, 0.0);
  EXPECT_GT(stage.silence, 1.9);
  EXPECT_FALSE(stage.phraseStarted);
  expectAtRest(stage.baton());
}

TEST(OrchestraStage, PlayIsFullFourTenthsOfASecondAfterABandIsHeard) {
  OrchestraStage stage;
  double playing = 0;
  int frames = 0;
  while (stage.play < 1.0 && frames < 100) {
    stage.hear(Frame(0.02, 0).sound(0, 0.5f).hearing);
    playing += 0.02;
    ++frames;
  }
  EXPECT_NEAR(playing, 0.4, 0.021);
  EXPECT_EQ(stage.silence, 0.0);
  // Then 0.6 s of silence before it fades, by e every 1.5 s.
  for (int i = 0; i < 29; ++i) stage.hear(Frame(0.02, 0).hearing);
  EXPECT_EQ(stage.play, 1.0);
  for (int i = 0; i < 75; ++i) stage.hear(Frame(0.02, 0).hearing);
  EXPECT_NEAR(stage.play, std::exp(-1.0), 0.02);
}

TEST(OrchestraStage, ALongFrameCountsAsATenthForTheModelButNotTheClock) {
  OrchestraStage stage;
  stage.hear(Frame(0.5, 0).sound(2, 0.4f).hearing);
  EXPECT_NEAR(stage.clock, 0.5, 1e-12);
  EXPECT_NEAR(stage.play, 0.1 / 0.4, 1e-12);
  // The bar rises up to 20 a second, so a tenth of a second takes it all the way to its target.
  EXPECT_NEAR(stage.meters[2].level, 0.95, 1e-6);
  EXPECT_NEAR(stage.silence, 0.0, 0);
  OrchestraStage clockOnly;
  for (const double dt : {-1.0, kNaN, std::numeric_limits<double>::infinity()}) {
    clockOnly.hear(Frame(dt, 0).sound(2, 0.4f).hearing);
    EXPECT_EQ(clockOnly.clock, 0.0) << dt;
    EXPECT_EQ(clockOnly.meters[2].level, 0.0f) << dt;
  }
}

TEST(OrchestraStage, AQuietBandKeepsItsPeak) {
  OrchestraStage stage;
  for (int i = 0; i < 30; ++i) stage.hear(Frame(0.05, 0).sound(5, 0.8f).hearing);
  const double peak = stage.meters[5].peak;
  EXPECT_NEAR(peak, 0.8, 0.01);
  for (int i = 0; i < 200; ++i) stage.hear(Frame(0.05, 0).hearing);
  EXPECT_EQ(stage.meters[5].peak, peak);
  EXPECT_EQ(stage.meters[5].level, 0.0f);
  // A quieter note is then measured against the old peak.
  for (int i = 0; i < 10; ++i) stage.hear(Frame(0.05, 0).sound(5, 0.2f).hearing);
  EXPECT_NEAR(stage.meters[5].level, 0.95 * 0.2 / (peak * std::exp(-0.5 / 6)), 1e-4);
}

TEST(OrchestraStage, TheHoldMarkStandsThenFallsNeverBelowTheBar) {
  OrchestraStage stage;
  for (int i = 0; i < 20; ++i) stage.hear(Frame(0.01, 0).sound(1, 0.6f).hearing);
  const float top = stage.meters[1].hold;
  ASSERT_NEAR(top, 0.95f, 1e-6);
  struct Step {
    double seconds;
    double hold;
  };
  // Silent from here: the bar falls 0.9 a second, the mark stands 0.12 s, then falls as fast.
  const Step steps[] = {{0.10, 0.95}, {0.12, 0.95}, {0.22, 0.95 - 0.09}, {0.5, 0.95 - 0.9 * 0.38}};
  double at = 0;
  for (const Step& step : steps) {
    while (at < step.seconds - 1e-9) {
      stage.hear(Frame(0.01, 0).hearing);
      at += 0.01;
    }
    EXPECT_NEAR(stage.meters[1].hold, step.hold, 0.0095) << step.seconds;
    EXPECT_GE(stage.meters[1].hold, stage.meters[1].level);
  }
}

TEST(OrchestraStage, PhrasesAnchorOnlyWhileMusicIsHeard) {
  OrchestraStage stage;
  stage.hear(Frame(0.1, 3).hearing);
  EXPECT_FALSE(stage.phraseStarted);
  stage.hear(Frame(0.1, 4).sound(0, 0.5f).hearing);
  ASSERT_TRUE(stage.phraseStarted);
  EXPECT_EQ(stage.phraseStart, 4.0);
  EXPECT_EQ(stage.flourish(), -1.0);
  // Crossing 32 beats starts a flourish that ramps over a beat and a half.
  stage.hear(Frame(0.1, 36.75).sound(0, 0.5f).hearing);
  EXPECT_EQ(stage.phraseStart, 36.0);
  EXPECT_EQ(stage.flourishBeat, 36.75);
  EXPECT_EQ(stage.flourish(), 0.0);
  stage.hear(Frame(0.1, 37.5).sound(0, 0.5f).hearing);
  EXPECT_DOUBLE_EQ(stage.flourish(), 0.5);
  stage.hear(Frame(0.1, 38.5).sound(0, 0.5f).hearing);
  EXPECT_EQ(stage.flourish(), -1.0);
  // A beat clock that goes back (a new song) waits for music before it anchors again.
  for (int i = 0; i < 8; ++i) stage.hear(Frame(0.1, 38.5).hearing);
  stage.hear(Frame(0.1, 2).hearing);
  EXPECT_EQ(stage.phraseStart, 36.0);
  stage.hear(Frame(0.1, kNaN).sound(0, 0.5f).hearing);
  EXPECT_EQ(stage.beats, 2.0);
  EXPECT_EQ(stage.phraseStart, 2.0);
  EXPECT_EQ(stage.flourishBeat, -1.0);
}

TEST(OrchestraStage, APausedFrameChangesOnlyTheAspect) {
  OrchestraStage stage;
  Frame frame(0.1, 7);
  frame.sound(4, 1.0f);
  frame.hearing.paused = true;
  frame.hearing.aspect = 2.0f;
  stage.hear(frame.hearing);
  EXPECT_EQ(stage.aspect, 2.0f);
  EXPECT_EQ(stage.clock, 0.0);
  EXPECT_EQ(stage.beats, 0.0);
  EXPECT_EQ(stage.meters[4].level, 0.0f);
  frame.hearing.aspect = 0;
  stage.hear(frame.hearing);
  EXPECT_EQ(stage.aspect, 1.0f);
}

TEST(OrchestraStage, TheBatonBeatsFourToTheBarAndReachesWithTheMelody) {
  OrchestraStage stage;
  stage.play = 1;
  stage.power = 1;
  struct Case {
    double beats;
    double handX;
    double handY;
  };
  // On each beat the hand is at that beat's point: amp = 0.16, so x = -0.35 * 0.16 * X, y = 1.52 + 0.35 * 0.16 Y.
  const Case cases[] = {{0, 0, 1.52 - 0.056}, {1, 0.042, 1.52 - 0.0308}, {2, -0.0476, 1.52 - 0.0308},
                        {3, -0.0084, 1.52 + 0.014}, {4, 0, 1.52 - 0.056}, {-1, -0.0084, 1.52 + 0.014}};
  for (const Case& c : cases) {
    stage.beats = c.beats;
    const OrchestraBaton pose = stage.baton();
    EXPECT_NEAR(pose.hand[0], c.handX, 1e-9) << c.beats;
    EXPECT_NEAR(pose.hand[1], c.handY, 1e-9) << c.beats;
    const double length = std::hypot(pose.tip[0] - pose.hand[0], pose.tip[1] - pose.hand[1], pose.tip[2] - 1.2);
    EXPECT_NEAR(length, 0.48, 1e-9);
  }
  // A melody above its centre lifts the reach on a spring, which settles within a second.
  stage.beats = 0;
  for (int i = 0; i < 2; ++i) stage.hear(Frame(0.05, 0).sound(0, 0.5f).hearing);
  Frame high(0.25, 0);
  high.sound(0, 0.5f);
  high.hearing.melodyVoiced = high.hearing.melodyArrived = true;
  high.hearing.melodyNote = 60;
  stage.hear(high.hearing);
  high.hearing.melodyNote = 84;
  for (int i = 0; i < 20; ++i) stage.hear(high.hearing);
  EXPECT_GT(stage.follower.height, 0.9f);
  EXPECT_NEAR(stage.reach, 2 * stage.follower.height - 1, 0.01);
  EXPECT_LE(stage.reach, 1.0);
}

TEST(OrchestraStage, ValuesCarryTheBatonTheFlourishAndEveryMeter) {
  OrchestraStage stage;
  stage.aspect = 1.5f;
  stage.clock = 12.5;
  stage.meters[6].level = 0.25f;
  stage.meters[6].hold = 0.5f;
  OrchestraValues values;
  values.words.fill(7);
  stage.fillValues(values);
  const auto row = [&](std::size_t r) {
    return std::array<float, 4>{values.words[4 * r], values.words[4 * r + 1], values.words[4 * r + 2],
                                values.words[4 * r + 3]};
  };
  EXPECT_EQ(row(0), (std::array<float, 4>{1.5f, 8, 12.5f, 0}));
  EXPECT_EQ(row(1), (std::array<float, 4>{}));
  EXPECT_EQ(row(2), (std::array<float, 4>{0, 1.52f, 1.2f, 0}));
  EXPECT_EQ(row(4)[0], -1.0f);
  EXPECT_EQ(row(11), (std::array<float, 4>{0.25f, 0.5f, 2.0714285f, 3.4214284f}));
  EXPECT_EQ(row(5)[2], -2.9f);
  for (std::size_t r = 13; r < 17; ++r) EXPECT_EQ(row(r), (std::array<float, 4>{})) << r;
}

}  // namespace
}  // namespace lum
