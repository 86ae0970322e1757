#include "hearing/ParticleFilter.h"

#include <gtest/gtest.h>


#include "hearing/BeatNetModel.h"
#include "hearing/BeatNetWeightsFile.h"
#include "testing/TempFolder.h"

namespace {

std::shared_ptr<const lum::BeatNetModel> shipped() {
  return lum::loadBeatNetModel(lum::testing::buildFolder() + "/beatnet_ballroom.bin");
}

// Beat probabilities of a steady pulse: strong on two frames every `period` frames (as the network's peaks
// span a frame or two), weak between. A beat is reported when the bulk of the particles has just passed a beat
// state and the frame is strong, so a one-frame peak, which moves the bulk onto the beat, reports nothing.
std::vector<float> pulses(int frames, int period, float strong, float weak = 0.01f) {
  std::vector<float> p(std::size_t(frames), weak);
  for (int i = 0; i + 1 < frames; i += period) p[std::size_t(i)] = p[std::size_t(i + 1)] = strong;
  return p;
}

std::vector<double> run(const lum::BeatNetModel& model, const std::vector<float>& beat) {
  lum::BeatParticleFilter filter;
  filter.reset(model);
  for (const float p : beat) filter.step(model, p, 0.0f);
  return filter.beats();
}

TEST(BeatParticleFilter, FindsASteadyPulseAtItsTempo) {
  const auto model = shipped();
  ASSERT_NE(model, nullptr);
  // 25 frames a beat: 120 beats a minute at 50 frames a second.
  const std::vector<double> beats = run(*model, pulses(1000, 25, 0.9f));
  ASSERT_GT(beats.size(), 30u);
  int onPulse = 0;
  for (const double t : beats) {
    const double phase = std::fmod(t, 0.5);
    if (std::min(phase, 0.5 - phase) <= 0.06 + 1e-9) ++onPulse;
  }
  EXPECT_GE(onPulse, int(beats.size()) - 3);
}

TEST(BeatParticleFilter, WeakFramesReportNothingAndLeaveThePopulationAlone) {
  const auto model = shipped();
  ASSERT_NE(model, nullptr);
  lum::BeatParticleFilter filter;
  filter.reset(*model);
  for (int i = 0; i < 300; ++i) filter.step(*model, 0.39f, 0.2f);
  EXPECT_TRUE(filter.beats().empty());
  EXPECT_EQ(filter.particleCount(), lum::BeatParticleFilter::startingParticles);
  EXPECT_FALSE(filter.newBeats());
}

TEST(BeatParticleFilter, ExactlyPointFourReweightsButNeverReports) {
  const auto model = shipped();
  ASSERT_NE(model, nullptr);
  const std::vector<double> beats = run(*model, pulses(500, 25, 0.4f));
  EXPECT_TRUE(beats.empty());
  // Above 0.4 the same pulse is reported.
  EXPECT_FALSE(run(*model, pulses(500, 25, 0.41f)).empty());
}

TEST(BeatParticleFilter, BeatsKeepTheirDistanceAndRepeatExactly) {
  const auto model = shipped();
  ASSERT_NE(model, nullptr);
  // Strong everywhere: reports may come no closer than 0.4 of the median tempo's period (0.224 s at the
  // shortest period of 14 frames).
  const std::vector<double> beats = run(*model, std::vector<float>(600, 0.95f));
  ASSERT_GT(beats.size(), 2u);
  for (std::size_t i = 1; i < beats.size(); ++i) EXPECT_GT(beats[i] - beats[i - 1], 0.4 * 14 * 0.02 - 1e-9);
  EXPECT_EQ(run(*model, std::vector<float>(600, 0.95f)), beats);
}

TEST(BeatParticleFilter, FrameTimesFollowTheFilesHop) {
  const auto model = shipped();
  ASSERT_NE(model, nullptr);
  lum::BeatParticleFilter filter;
  filter.reset(*model);
  // A report needs the bulk on a beat state; run strong frames until one comes and check it lies on the grid.
  for (int i = 0; i < 400 && filter.beats().empty(); ++i) filter.step(*model, 0.95f, 0.0f);
  ASSERT_FALSE(filter.beats().empty());
  const double frames = filter.beats().front() / 0.02;
  EXPECT_NEAR(frames, std::round(frames), 1e-9);
  EXPECT_TRUE(filter.newBeats());
  EXPECT_FALSE(filter.newBeats());
}

TEST(BeatParticleFilter, BeatTimesUseTheHopOfTheirOwnFile) {
  lum::testing::TempFolder folder;
  lum::testing::WeightsSizes sizes;
  sizes.frameSize = 882;
  sizes.hop = 882;  // 25 frames a second
  const std::string path = folder.file("slow.bin");
  lum::testing::writeFile(path, lum::testing::weightsFileBytes(sizes));
  const auto model = lum::loadBeatNetModel(path);
  ASSERT_NE(model, nullptr);
  EXPECT_DOUBLE_EQ(model->frameSeconds(), 0.04);
  const std::vector<double> beats = run(*model, std::vector<float>(200, 0.95f));
  ASSERT_GT(beats.size(), 5u);
  for (const double t : beats) EXPECT_NEAR(t / 0.04, std::round(t / 0.04), 1e-9) << t;
  EXPECT_GT(beats.back(), 200 * 0.02);  // later than 0.02 s frames could reach
}

TEST(BeatParticleFilter, StrongFramesGrowThePopulationUpToItsCap) {
  const auto model = shipped();
  ASSERT_NE(model, nullptr);
  lum::BeatParticleFilter filter;
  filter.reset(*model);
  filter.step(*model, 0.9f, 0.0f);
  // Tempo cycles r mod 4, +6, +12 … of 42: seven particles.
  EXPECT_EQ(filter.particleCount(), lum::BeatParticleFilter::startingParticles + 7);
  for (int i = 0; i < 4000; ++i) filter.step(*model, 0.9f, 0.0f);
  EXPECT_LE(filter.particleCount(), lum::BeatParticleFilter::mostParticles + 7);
  EXPECT_GE(filter.particleCount(), lum::BeatParticleFilter::mostParticles);
}

// One tempo cycle of 40 frames (state 0 its beat) at 50 frames a second, so that a population placed by hand
// moves in step, one state a frame, and its median is known.
lum::BeatNetModel oneCycle() {
  lum::BeatNetModel model;
  model.weights.hop = 441;
  model.weights.states = 40;
  model.weights.tempi = 1;
  model.weights.periods = {40};
  model.firstState = {0};
  model.stateTempo.assign(40, 0);
  model.cumulated = {1.0f};
  return model;
}

// Places `counts[i]` particles that will stand `offsets[i]` frames past the beat after twenty weak frames
// (0.4 s, more than the 0.32 s a report needs since the last), then steps one strong frame: true when it
// reported a beat.
bool reportsAfterWeakFrames(const std::vector<int>& offsets, const std::vector<int>& counts) {
  const lum::BeatNetModel model = oneCycle();
  std::vector<std::int32_t> particles;
  for (std::size_t i = 0; i < offsets.size(); ++i)
    particles.insert(particles.end(), std::size_t(counts[i]), std::int32_t((offsets[i] + 20) % 40));
  lum::BeatParticleFilter filter;
  filter.reset(model, particles);
  for (int frame = 0; frame < 20; ++frame) filter.step(model, 0.01f, 0.0f);
  EXPECT_TRUE(filter.beats().empty());
  filter.step(model, 0.9f, 0.0f);
  return !filter.beats().empty();
}

TEST(BeatParticleFilter, ReportsOnlyWhileTheBulkIsAtMostThreeFramesPastABeat) {
  for (int offset = 0; offset <= 6; ++offset)
    EXPECT_EQ(reportsAfterWeakFrames({offset}, {1500}), offset <= 3) << offset << " frames past the beat";
}

TEST(BeatParticleFilter, TheMedianOfAnEvenCountIsTheTruncatedMeanOfTheMiddleTwo) {
  struct Case {
    std::vector<int> offsets, counts;
    bool reports;
  };
  const Case cases[] = {
      {{0, 8}, {750, 750}, false},  // (0 + 8) / 2 = 4: neither middle particle decides alone
      {{1, 6}, {750, 750}, true},   // (1 + 6) / 2 = 3.5, truncated to 3
      {{1, 6}, {751, 750}, true},   // an odd count: the middle particle, at 1
      {{1, 6}, {750, 751}, false},  // the middle particle at 6
  };
  for (const Case& c : cases)
    EXPECT_EQ(reportsAfterWeakFrames(c.offsets, c.counts), c.reports) << c.counts[0] << " + " << c.counts[1];
}

}  // namespace
