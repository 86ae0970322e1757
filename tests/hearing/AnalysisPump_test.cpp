#include "hearing/AnalysisPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using lum::AnalysisPump;
using lum::Heard;
using lum::Listener;
using lum::SoundRings;

TEST(AnalysisPump, WindowsCoverFifteenHopsAndOneFrame) {
  EXPECT_EQ(AnalysisPump::windowFor(44100), 13073u);
  EXPECT_EQ(AnalysisPump::windowFor(48000), 14048u);
  EXPECT_EQ(AnalysisPump::windowFor(192000), 50048u);
  EXPECT_EQ(AnalysisPump::windowFor(254000), 65536u);
}

class PumpTest : public ::testing::Test {
 protected:
  PumpTest() { listener->setPrivateMode(false); }

  // Waits (a few seconds at most) until the pump has made `count` deliveries.
  bool waitForDeliveries(const AnalysisPump& pump, uint64_t count) {
    for (int i = 0; i < 500 && pump.deliveries() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pump.deliveries() >= count;
  }

  // Waits (a few seconds at most) until the pump has made `count` passes over new sound.
  bool waitForPasses(const AnalysisPump& pump, uint64_t count) {
    for (int i = 0; i < 500 && pump.passes() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pump.passes() >= count;
  }

  std::unique_ptr<SoundRings> rings = std::make_unique<SoundRings>();
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(PumpTest, DeliversTheNewestSamplesWithWhatIsFresh) {
  std::vector<double> stamps;
  AnalysisPump pump(*rings, listener, 1, [](uint64_t total, double rate) { return total / rate; });
  rings->startStream(48000);
  rings->appendSilence(10000);
  ASSERT_TRUE(waitForDeliveries(pump, 1));
  Heard heard;
  ASSERT_TRUE(listener->heardAt(heard, 1.0));
  EXPECT_EQ(heard.position, 0u);  // the first delivery brings nothing fresh
  EXPECT_EQ(heard.samples.size(), 2048u);
  rings->appendSilence(800);
  ASSERT_TRUE(waitForDeliveries(pump, 2));
  ASSERT_TRUE(listener->heardAt(heard, 1.1));
  EXPECT_EQ(heard.position, 800u);
  EXPECT_EQ(pump.lastTotal(), 10800u);
  pump.stop();
}

// Interleaved frames of a 1 kHz sine of amplitude 0.5 on the chosen channels (0 left, 1 right) and zero on the rest.
std::vector<float> toneOn(std::size_t frames, std::size_t channels, std::vector<std::size_t> sounding) {
  std::vector<float> out(frames * channels, 0.0f);
  for (std::size_t f = 0; f < frames; ++f) {
    const float v = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * double(f) / 48000.0));
    for (std::size_t c : sounding) out[f * channels + c] = v;
  }
  return out;
}

// Where most of a spectrum's energy lies, and how much it holds there.
std::pair<std::size_t, float> loudestBin(std::span<const float> spectrum) {
  const auto at = std::max_element(spectrum.begin(), spectrum.end());
  return {static_cast<std::size_t>(at - spectrum.begin()), *at};
}

// A tone on one channel only shows in that side's spectrum (bin 43 ≈ 1 kHz at 48 kHz) and not in the other's;
// the mix still hears it at half its level. A one-channel stream hands no side spectra.
TEST_F(PumpTest, AToneOnOneChannelShowsOnlyInThatSidesSpectrum) {
  AnalysisPump pump(*rings, listener, 1, [](uint64_t total, double rate) { return total / rate; });
  rings->startStream(48000);
  struct Case {
    const char* name;
    std::size_t channels;
    std::vector<std::size_t> sounding;
    float left, right;  // the expected level at 1 kHz on each side; negative: no side spectra
  };
  const std::vector<Case> cases{
      {"left only", 2, {0}, 0.5f, 0.0f},
      {"right only", 2, {1}, 0.0f, 0.5f},
      {"both", 2, {0, 1}, 0.5f, 0.5f},
      {"one channel", 1, {0}, -1.0f, -1.0f},
  };
  uint64_t deliveries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> frames = toneOn(4096, c.channels, c.sounding);
    rings->append(frames.data(), 4096, c.channels);
    ASSERT_TRUE(waitForDeliveries(pump, ++deliveries));
    Heard heard;
    ASSERT_TRUE(listener->heardAt(heard, double(deliveries)));
    if (c.left < 0) {
      EXPECT_TRUE(heard.leftSpectrum.empty());
      EXPECT_TRUE(heard.rightSpectrum.empty());
      continue;
    }
    ASSERT_EQ(heard.leftSpectrum.size(), heard.spectrum.size());
    ASSERT_EQ(heard.rightSpectrum.size(), heard.spectrum.size());
    EXPECT_NEAR(heard.leftSpectrum[43], c.left, 0.08f);
    EXPECT_NEAR(heard.rightSpectrum[43], c.right, 0.08f);
    const float mixed = (c.left + c.right) / 2;
    EXPECT_NEAR(heard.spectrum[43], mixed, 0.08f);
    for (std::span<const float> side : {heard.leftSpectrum, heard.rightSpectrum}) {
      const auto [bin, level] = loudestBin(side);
      if (level > 0.1f) {
        EXPECT_NEAR(double(bin), 43.0, 1.0);
      }
    }
  }
  pump.stop();
}

// The pump is waited on until it has made a pass over the sound that came, so that no delivery means none was made.
TEST_F(PumpTest, NothingIsDeliveredBeforeAStreamHasARate) {
  AnalysisPump pump(*rings, listener, 1);
  rings->appendSilence(4000);
  ASSERT_TRUE(waitForPasses(pump, 1));
  rings->appendSilence(4000);
  ASSERT_TRUE(waitForPasses(pump, 2));
  EXPECT_EQ(pump.deliveries(), 0u);
  Heard heard;
  EXPECT_FALSE(listener->heardAt(heard, 1.0));
}

TEST_F(PumpTest, APrivateListenerIsNeverFed) {
  listener->setPrivateMode(true);
  AnalysisPump pump(*rings, listener, 1);
  rings->startStream(48000);
  rings->appendSilence(4000);
  ASSERT_TRUE(waitForPasses(pump, 1));
  EXPECT_EQ(pump.deliveries(), 0u);
}

TEST_F(PumpTest, StopEndsAWaitingPumpAtOnce) {
  AnalysisPump pump(*rings, listener, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = std::chrono::steady_clock::now();
  pump.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
  pump.stop();  // a second stop does nothing
}

}  // namespace
