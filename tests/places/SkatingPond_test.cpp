// The skating pond's own arithmetic: the dusk's light records, the learner's track and step, the skaters' levels
// and strides, and the rectangles cuts are laid into.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol8/PondLearner.h"
#include "places/vol8/PondSkaters.h"
#include "places/vol8/PondSky.h"
#include "places/vol8/PondView.h"

namespace lum {
namespace {

// Each row checks three consecutive terms of a light record, at offset 0 or 24, against recorded
// values to within 6e-5; the ice record is derived from the sky record with 0.3.
TEST(SkatingPondLight, SkyAndIceRecordsMatchTheirKnownTerms) {
  const PondLight sky = duskSkyLight();
  const PondLight ice = iceLight(sky, 0.3f);
  struct Row {
    const PondLight* light;
    int first;
    float expected[3];
  };
  const Row rows[] = {{&sky, 0, {0.3398f, 0.3461f, 0.4575f}},
                      {&sky, 24, {0.1286f, 0.0972f, 0.0688f}},
                      {&ice, 0, {0.1904f, 0.1790f, 0.2178f}},
                      {&ice, 24, {0.0834f, 0.0696f, 0.0699f}}};
  for (const Row& row : rows) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR((*row.light)[row.first + c], row.expected[c], 6e-5) << row.first << c;
  }
}

TEST(SkatingPondLight, SkyIsRedderLowTowardsTheSunsetThanOverhead) {
  // A direction just above the horizon (height 0.04) at angle 0.3 about the vertical, scaled just
  // under unit length, is compared with straight up.
  const auto low = duskSkyRadiance(std::sin(0.3f) * 0.999f, 0.04f, std::cos(0.3f) * 0.999f);
  const auto top = duskSkyRadiance(0, 1, 0);
  EXPECT_GT(low[0], 3 * top[0]);
  EXPECT_GT(low[0], low[2]);
  EXPECT_LT(top[0], top[2]);
}

// A learner at rest in the middle of its near straight, at the given aspect's track.
PondLearner restingLearner() {
  // Seed 7 fixes the track; the learner is then set at x = 0 on its near lane, facing -π/2, with
  // its blades placed to match that pose.
  PondLearner learner;
  resetLearner(learner, 7);
  learner.x = 0;
  learner.z = learner.track.nearLane;
  learner.heading = -1.5707963f;
  placeLearnerBlades(learner, 0);
  return learner;
}

PondHearing heardStep(double step, bool kick = false) {
  PondHearing heard;
  heard.step = step;
  heard.kick = kick;
  // A loudness of 0.2 keeps these steps from counting as silence.
  heard.loudness = 0.2f;
  return heard;
}

PondLevels loudLevels() {
  PondLevels levels;
  // Zero quiet and zero time since a kick make these levels loud, which the push tests need.
  levels.quiet = 0;
  levels.sinceKick = 0;
  return levels;
}

TEST(SkatingPondLearner, TrackFollowsThePictureWidth) {
  struct Row {
    float aspect;
    float halfLength;
  };
  // Aspects 1 and 1.5 share one half-length, as do 3.33 and 5, so the track is held at both ends
  // of the range; 16:9 falls between them.
  const Row rows[] = {
      {1.0f, 2.331603f}, {1.5f, 2.331603f}, {16.0f / 9.0f, 2.9856f}, {3.33f, 6.618493f}, {5.0f, 6.618493f}};
  for (const Row& row : rows) {
    PondLearner learner = restingLearner();
    stepLearner(learner, heardStep(0), loudLevels(), row.aspect);
    EXPECT_NEAR(learner.track.halfLength, row.halfLength, 2e-4) << row.aspect;
  }
  // The picture's half-width at aspect 1.5 is halfHeight(1.5) × 1.5 = 0.405.
  EXPECT_NEAR(pond::halfHeight(1.5f) * 1.5f, 0.405f, 1e-6);
  // An aspect that is not a number, or too small, counts as 1.6.
  PondLearner usual = restingLearner(), odd = restingLearner(), narrow = restingLearner();
  stepLearner(usual, heardStep(0), loudLevels(), 1.6f);
  stepLearner(odd, heardStep(0), loudLevels(), std::nanf(""));
  stepLearner(narrow, heardStep(0), loudLevels(), 0.05f);
  // Exact equality shows that a NaN or too-small aspect takes the same path as 1.6.
  EXPECT_EQ(odd.track.halfLength, usual.track.halfLength);
  EXPECT_EQ(narrow.track.halfLength, usual.track.halfLength);
}

TEST(SkatingPondLearner, LongStepIsCutToATenthInSubstepsOf240th) {
  PondLearner stepped = restingLearner();
  stepped.speed = 0.5f;
  PondLearner glided = stepped;
  // A 0.25 step is cut to 0.1 and run as 24 substeps of 1/240 each; the zero step on the copy only
  // sets its track, after which the same 24 glides by hand must match to float precision.
  stepLearner(stepped, heardStep(0.25), loudLevels(), 1.6f);
  stepLearner(glided, heardStep(0), loudLevels(), 1.6f);  // the same track, nothing moved
  for (int i = 0; i < 24; ++i) glided.glide(loudLevels(), 0.1 / 24);
  EXPECT_FLOAT_EQ(stepped.x, glided.x);
  EXPECT_FLOAT_EQ(stepped.z, glided.z);
  EXPECT_FLOAT_EQ(stepped.speed, glided.speed);
  EXPECT_FLOAT_EQ(stepped.heading, glided.heading);
}

TEST(SkatingPondLearner, KickDuringAPushIsRememberedForTheNext) {
  PondLearner learner = restingLearner();
  const PondLevels levels = loudLevels();
  // The first kick starts a push at once, and pushPhase is not negative while that push is under
  // way.
  stepLearner(learner, heardStep(1.0 / 60, true), levels, 1.6f);
  ASSERT_EQ(learner.pushes, 1u);
  ASSERT_GE(learner.pushPhase, 0);
  // A second kick during the push is not acted on; it is only recorded in pushAsked.
  stepLearner(learner, heardStep(1.0 / 60, true), levels, 1.6f);
  EXPECT_EQ(learner.pushes, 1u);
  EXPECT_EQ(learner.pushAsked, 1);
  // Frames with no kick, at most 60, give the remembered request time to become the second push.
  for (int frame = 0; frame < 60 && learner.pushes < 2; ++frame) stepLearner(learner, heardStep(1.0 / 60), levels, 1.6f);
  EXPECT_EQ(learner.pushes, 2u);
  EXPECT_EQ(learner.pushesAsked, 2u);
  EXPECT_GT(learner.speed, 0);
}

TEST(SkatingPondLearner, QuietMusicAsksNoPushAndStopsASlowLearner) {
  PondLearner learner = restingLearner();
  learner.speed = 0.015f;
  PondLevels quiet;
  // Default-built levels count as quiet here, so the kick asks no push and the slow speed of 0.015
  // is brought to zero.
  stepLearner(learner, heardStep(1.0 / 60, true), quiet, 1.6f);
  EXPECT_EQ(learner.pushes, 0u);
  EXPECT_EQ(learner.speed, 0);
}

TEST(SkatingPondLearner, LeftBehindTheViewItComesBackWithoutACut) {
  struct Row {
    float x;
    float lane;
    float heading;
  };
  // From x = -20 the learner comes back on lane 9.8 facing +π/2; from x = 20 it comes back on lane
  // 8.3 facing -π/2. Either way it ends within 6 of the middle and leaves no cut.
  const Row rows[] = {{-20, 9.8f, 1.5707963f}, {20, 8.3f, -1.5707963f}};
  for (const Row& row : rows) {
    PondLearner learner = restingLearner();
    learner.x = row.x;
    stepLearner(learner, heardStep(1.0 / 60), loudLevels(), 1.0f);
    EXPECT_EQ(learner.returns, 1u);
    EXPECT_FLOAT_EQ(learner.z, row.lane);
    EXPECT_FLOAT_EQ(learner.heading, row.heading);
    EXPECT_LT(std::fabs(learner.x), 6.0f);
    EXPECT_TRUE(learner.cuts.empty()) << row.x;
  }
}

TEST(SkatingPondLearner, TrackLookupFindsEachPieceOfTheTrack) {
  const LearnerTrack track;
  for (float s : {0.5f, 3.0f, 5.5f, 9.0f, 13.0f}) {
    const auto at = track.pointAt(s);
    // Facing along the track there: the way to a point a little further on.
    const auto on = track.pointAt(s + 0.01f);
    // atan2 takes the x step first, so heading is measured from the z axis, matching how the
    // learner's heading is used; learnerTrack must then recover s within 1e-3.
    const float heading = std::atan2(on[0] - at[0], on[1] - at[1]);
    EXPECT_NEAR(learnerTrack(track, at[0], at[1], heading), s, 1e-3) << s;
  }
}

PondHearing loudHearing(double step, bool kick) {
  PondHearing heard = heardStep(step, kick);
  heard.bass = heard.mids = heard.treble = 0.5f;
  heard.beatRate = 2;
  return heard;
}

TEST(SkatingPondSkaters, StepThatIsNotPositiveMovesNothing) {
  PondSkaters skaters;
  resetPondSkaters(skaters, 11);
  // Thirty frames with a kick every tenth give the skaters moved state before the bad steps.
  for (int frame = 0; frame < 30; ++frame) skaters.step(loudHearing(1.0 / 60, frame % 10 == 0));
  // Zero, negative, infinite and NaN steps must each leave random state, positions, blades and
  // levels exactly as they were, and lay no cut.
  for (double step : {0.0, -0.1, double(INFINITY), double(NAN)}) {
    PondSkaters before = skaters;
    skaters.step(loudHearing(step, true));
    EXPECT_TRUE(skaters.cuts.empty());
    EXPECT_EQ(skaters.random, before.random);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(skaters.skaterList[i].x, before.skaterList[i].x);
      EXPECT_EQ(skaters.skaterList[i].blades[0].position[0], before.skaterList[i].blades[0].position[0]);
    }
    EXPECT_EQ(skaters.levels.bass, before.levels.bass);
  }
}

TEST(SkatingPondSkaters, SilenceOfEightTenthsMakesItQuietAndOneLoudFrameEndsIt) {
  PondSkaters skaters;
  resetPondSkaters(skaters, 3);
  PondHearing loud = loudHearing(0.1, false);
  skaters.step(loud);
  EXPECT_EQ(skaters.levels.quiet, 0);
  PondHearing silent = loud;
  silent.loudness = 0.001f;
  // Seven silent steps of 0.1 add up to 0.7 s, which is still not quiet; the eighth reaches 0.8 s.
  for (int i = 0; i < 7; ++i) skaters.step(silent);
  EXPECT_EQ(skaters.levels.quiet, 0);
  skaters.step(silent);
  EXPECT_EQ(skaters.levels.quiet, 1);
  skaters.step(loud);
  EXPECT_EQ(skaters.levels.quiet, 0);
}

TEST(SkatingPondSkaters, KicksMakeThemPushAndCutTheIce) {
  PondSkaters skaters;
  resetPondSkaters(skaters, 5);
  std::size_t cuts = 0;
  for (int frame = 0; frame < 600; ++frame) {
    // cuts holds only the cuts laid in this step, so the total adds each step's count over 600
    // frames with a kick every 30th.
    skaters.step(loudHearing(1.0 / 60, frame % 30 == 0));
    cuts += skaters.cuts.size();
    for (const IceCut& cut : skaters.cuts) {
      EXPECT_GE(cut.pixels[0], 0);
      EXPECT_LE(cut.pixels[0] + cut.pixels[2], pond::kLayerWidth);
      EXPECT_LE(cut.pixels[1] + cut.pixels[3], pond::kLayerHeight);
    }
  }
  EXPECT_GT(cuts, 100u);
  for (const SkaterGroup& group : skaters.groups) {
    EXPECT_GT(group.speed, 0.5f);
    // Each group must end inside the ellipse centred at x = 0, z = 42, with half-axes 24 in x and
    // 34 in z.
    EXPECT_LE(std::pow(group.x / 24, 2) + std::pow((group.z - 42) / 34, 2), 1.0001);
  }
}

TEST(SkatingPondSkaters, SprayOfAnAmountThrowsItsCountOfParticles) {
  struct Row {
    float amount;
    int particles;
  };
  // Amounts 1.0 and 0.8 throw three live particles; 0.3 and 0.35 throw one.
  const Row rows[] = {{1.0f, 3}, {0.3f, 1}, {0.35f, 1}, {0.8f, 3}};
  for (const Row& row : rows) {
    PondSkaters skaters;
    resetPondSkaters(skaters, 9);
    Skater& skater = skaters.skaterList[0];
    skaters.throwSpray(skater, 1, row.amount, 1);
    int live = 0;
    for (const IceSpray& particle : skater.sprays) live += particle.live;
    EXPECT_EQ(live, row.particles) << row.amount;
  }
}

TEST(SkatingPondCuts, RectangleCoversTheLineAndStaysInTheLayer) {
  struct Row {
    float from[2], to[2];
    bool made;
  };
  // A short slanted cut and a zero-length one get rectangles; one far off at x = 200 and one at
  // negative z do not, and iceCutPixels returns false for those.
  const Row rows[] = {{{0, 30}, {0.2f, 30.1f}, true},
                      {{1, 10}, {1, 10}, true},
                      {{200, 30}, {201, 30}, false},  // wholly outside the layer
                      {{0, -5}, {0, -4}, false}};     // behind the eye
  for (const Row& row : rows) {
    IceCut cut;
    cut.from[0] = row.from[0];
    cut.from[1] = row.from[1];
    cut.to[0] = row.to[0];
    cut.to[1] = row.to[1];
    cut.width = 0.01f;
    ASSERT_EQ(iceCutPixels(cut), row.made) << row.from[0] << "," << row.from[1];
    if (!row.made) continue;
    EXPECT_GT(cut.pixels[2], 0);
    EXPECT_GT(cut.pixels[3], 0);
    const pond::ViewPoint middle = pond::seen(row.from[0], 0, row.from[1]);
    // Uses the same mapping as the layer-pixel helper in the ice test; the cut's start point must
    // land inside its rectangle, edges included.
    const float column = (middle.u + 0.66f) / 1.32f * 3072, line = (0.045f - middle.v) / 0.465f * 1536;
    EXPECT_GE(column, cut.pixels[0]);
    EXPECT_LE(column, cut.pixels[0] + cut.pixels[2]);
    EXPECT_GE(line, cut.pixels[1]);
    EXPECT_LE(line, cut.pixels[1] + cut.pixels[3]);
  }
}

}  // namespace
}  // namespace lum
