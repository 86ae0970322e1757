/*
 * Exercises SoundRings, which takes interleaved frames, averages all channels into a mono ring and
 * keeps the first two channels in left and right rings. Counters report the frames appended. An
 * open peak holds the loudest sample since the stream opened, and a frame peak is cleared each
 * time it is taken. Silence advances the counts without touching either peak, and startStream sets
 * a rate and clears both peaks. A waiting call lets one thread block until sound arrives or stop
 * is called.
 */
#include "hearing/SoundRings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "testing/BoundedWait.h"

namespace {

using lum::SoundRings;

// Alternating +1 and −1 average to 0 in the mono mix, while the peaks take magnitudes, so both
// peaks read 1.
TEST(SoundRings, StereoOppositesMixToSilenceAndRaiseBothPeaks) {
  auto rings = std::make_unique<SoundRings>();
  std::vector<float> frames(2 * 5000);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = i % 2 == 0 ? 1.0f : -1.0f;
  rings->append(frames.data(), 5000, 2);
  EXPECT_EQ(rings->total(), 5000u);
  EXPECT_EQ(rings->written(), 5000u);
  EXPECT_EQ(rings->writing(), 5000u);
  EXPECT_EQ(rings->openPeak(), 1.0f);
  // Filled with 7 so that any slot the copy missed would show.
  std::vector<float> copy(5000, 7.0f);
  ASSERT_EQ(rings->copyNewest(copy.data(), copy.size()), 5000u);
  for (float v : copy) ASSERT_EQ(v, 0.0f);
  EXPECT_EQ(rings->takeFramePeak(), 1.0f);
  // Taking the frame peak clears it, so the second take reads 0.
  EXPECT_EQ(rings->takeFramePeak(), 0.0f);
}

// The left and right rings are filled by the same writes as the mix, so one copy hands out three views of the
// same moment; a one-channel stream gives both sides its channel and is not stereo.
TEST(SoundRings, TheFirstTwoChannelsAreKeptApartBesideTheMix) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> frames;
    std::size_t channels;
    bool stereo;
    std::vector<float> mono, left, right;
  };
  // The mix divides by the channel count: (0.5 − 0.25)/2 = 0.125, and (0.75 + 0 − 0.75)/3 = 0.
  const std::vector<Case> cases{
      {"two channels", {0.5f, -0.25f, 1.0f, 0.0f}, 2, true, {0.125f, 0.5f}, {0.5f, 1.0f}, {-0.25f, 0.0f}},
      {"a third channel only mixed", {0.75f, 0.0f, -0.75f}, 3, true, {0.0f}, {0.75f}, {0.0f}},
      {"not finite on one side", {nan, 0.5f}, 2, true, {0.25f}, {0.0f}, {0.5f}},
      {"one channel", {0.25f, -0.5f}, 1, false, {0.25f, -0.5f}, {0.25f, -0.5f}, {0.25f, -0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rings = std::make_unique<SoundRings>();
    rings->append(c.frames.data(), c.frames.size() / c.channels, c.channels);
    EXPECT_EQ(rings->stereo(), c.stereo);
    const std::size_t n = c.mono.size();
    std::vector<float> mono(n + 4, 7.0f), left(n + 4, 7.0f), right(n + 4, 7.0f);
    // Asking for four more frames than exist returns only the n frames held.
    ASSERT_EQ(rings->copyNewest(mono.data(), left.data(), right.data(), n + 4), n);
    EXPECT_EQ(std::vector<float>(mono.begin(), mono.begin() + n), c.mono);
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + n), c.left);
    EXPECT_EQ(std::vector<float>(right.begin(), right.begin() + n), c.right);
  }
}

TEST(SoundRings, SilenceIsSilentOnBothSidesAndKeepsTheStereoFlag) {
  auto rings = std::make_unique<SoundRings>();
  const std::vector<float> loud = {0.5f, -0.5f};
  rings->append(loud.data(), 1, 2);
  rings->appendSilence(2);
  EXPECT_TRUE(rings->stereo());
  std::vector<float> mono(3), left(3), right(3);
  ASSERT_EQ(rings->copyNewest(mono.data(), left.data(), right.data(), 3), 3u);
  EXPECT_EQ(left, (std::vector<float>{0.5f, 0.0f, 0.0f}));
  EXPECT_EQ(right, (std::vector<float>{-0.5f, 0.0f, 0.0f}));
}

TEST(SoundRings, NonFiniteSamplesCountAsZero) {
  auto rings = std::make_unique<SoundRings>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> frames = {nan, 0.5f, inf, -0.25f};
  rings->append(frames.data(), 2, 2);
  std::vector<float> copy(2);
  ASSERT_EQ(rings->copyNewest(copy.data(), 2), 2u);
  // NaN and infinity count as 0 before mixing: (0 + 0.5)/2 = 0.25 and (0 − 0.25)/2 = −0.125. The
  // peak is 0.5, not infinity.
  EXPECT_EQ(copy[0], 0.25f);
  EXPECT_EQ(copy[1], -0.125f);
  EXPECT_EQ(rings->takeFramePeak(), 0.5f);
}

TEST(SoundRings, KeepsTheNewest65536Samples) {
  auto rings = std::make_unique<SoundRings>();
  std::vector<float> frames(70000);
  for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<float>(i);
  rings->append(frames.data(), frames.size(), 1);
  EXPECT_EQ(rings->written(), 70000u);
  std::vector<float> copy(SoundRings::ringSize + 10);
  ASSERT_EQ(rings->copyNewest(copy.data(), copy.size()), SoundRings::ringSize);
  // 70000 − 65536 = 4464 is the oldest value still held.
  EXPECT_EQ(copy.front(), 4464.0f);
  EXPECT_EQ(copy[SoundRings::ringSize - 1], 69999.0f);
}

TEST(SoundRings, SilenceCountsButLeavesThePeaks) {
  auto rings = std::make_unique<SoundRings>();
  const std::vector<float> loud = {0.75f};
  rings->append(loud.data(), 1, 1);
  rings->appendSilence(9000);
  rings->appendSilence(0);
  // One loud frame plus 9000 silent ones; appending 0 frames adds nothing.
  EXPECT_EQ(rings->total(), 9001u);
  EXPECT_EQ(rings->openPeak(), 0.75f);
  rings->startStream(44100);
  EXPECT_EQ(rings->openPeak(), 0.0f);
  EXPECT_EQ(rings->takeFramePeak(), 0.0f);
  EXPECT_EQ(rings->sampleRate(), 44100);
}

TEST(SoundRings, AFramePeakRaisedWhileTakenIsNeverLost) {
  auto rings = std::make_unique<SoundRings>();
  constexpr int rounds = 20000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= rounds; ++i) {
      const float level = static_cast<float>(i) / rounds;
      rings->append(&level, 1, 1);
    }
    done = true;
  });
  float loudest = 0;
  const auto giveUpAt = std::chrono::steady_clock::now() + lum::testing::waitLimit;
  while (!done && std::chrono::steady_clock::now() < giveUpAt) loudest = std::max(loudest, rings->takeFramePeak());
  if (!done) {
    lum::testing::endStuck("the writer did not make its " + std::to_string(rounds) + " appends within " +
                           std::to_string(lum::testing::waitLimit.count()) + " s");
  }
  writer.join();
  // One more take after join catches a peak raised after the loop's last take. The largest of all
  // takes must reach the final level, 1, so no raise was lost between reading and clearing.
  loudest = std::max(loudest, rings->takeFramePeak());
  EXPECT_EQ(loudest, 1.0f);
}

TEST(SoundRings, WaitingEndsWithSoundOrStop) {
  auto rings = std::make_unique<SoundRings>();
  EXPECT_EQ(rings->waitForSound(0, 0.01), 0u);  // times out
  std::thread writer([&] { rings->appendSilence(10); });
  // The writer's ten silent frames end the wait well before 5 s, answering 1 rather than the 0
  // that a timeout gives.
  EXPECT_EQ(rings->waitForSound(0, 5.0), 1u);
  writer.join();
  std::thread stopper([&] { rings->stop(); });
  // Nothing is appended here, so only stop can end this wait; its result is not checked.
  rings->waitForSound(1, 5.0);
  stopper.join();
  EXPECT_TRUE(rings->stopped());
}

}  // namespace
