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

}  // namespace
