#include "hearing/AnalysisPump.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST_F(PumpTest, NothingIsDeliveredBeforeAStreamHasARate) {
  AnalysisPump pump(*rings, listener, 1);
  rings->appendSilence(4000);
  rings->appendSilence(4000);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(pump.deliveries(), 0u);
  Heard heard;
  EXPECT_FALSE(listener->heardAt(heard, 1.0));
}

TEST_F(PumpTest, APrivateListenerIsNeverFed) {
  listener->setPrivateMode(true);
  AnalysisPump pump(*rings, listener, 1);
  rings->startStream(48000);
  rings->appendSilence(4000);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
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
