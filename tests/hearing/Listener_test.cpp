/*
 * Exercises Listener from both sides: deliveries come in through hear and feedBeats, and snapshots
 * and beat answers go out through heardAt and beatsNow. Each test builds a Listener around a
 * RecordingTracker, which records what it is fed and reports beat counts that the test sets. The
 * fixture keeps a raw pointer to that tracker after handing ownership to the listener. The
 * busy-lock test holds the tracker's feed open from a second thread so that heardAt and beatsNow
 * run while hear is still inside the listener.
 */
#include "hearing/Listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "testing/BoundedWait.h"

namespace {

using lum::Heard;
using lum::HeardBeats;
using lum::Listener;
using lum::SoundBlock;

// A beat tracker that records what it is fed and reports beats the test gives it; its feed can be made to block,
// so that a test can hold the listener's lock as the analysis thread would.
class RecordingTracker : public lum::BeatTracking {
 public:
  // One record per feed call: how many samples came, whether every one was zero (a filled gap),
  // and the key passed with them.
  struct Feed {
    std::size_t count;
    bool zeros;
    uint64_t key;
  };

  // Counts every call so a test can see that loading happened only once; only the path "good"
  // succeeds.
  bool load(const std::string& path) override {
    ++loads;
    isLoaded = path == "good";
    return isLoaded;
  }
  bool loaded() const override { return isLoaded; }
  // Records the feed and adds its length as seconds at 48 kHz. Then, under the gate, it announces
  // that it is inside and waits while blockFeeds is set. The wait is bounded by waitLimit, so a
  // test that forgets to release the feed fails instead of hanging.
  void feed(std::span<const float> samples, double, uint64_t key) override {
    const bool allZero = std::all_of(samples.begin(), samples.end(), [](float v) { return v == 0.0f; });
    feeds.push_back({samples.size(), allZero, key});
    taken += static_cast<double>(samples.size()) / 48000.0;
    std::unique_lock<std::mutex> guard(gate);
    insideFeed = true;
    changed.notify_all();
    if (!changed.wait_for(guard, lum::testing::waitLimit, [&] { return !blockFeeds; })) {
      ADD_FAILURE() << "the test did not let the blocked feed go within " << lum::testing::waitLimit.count() << " s";
    }
    insideFeed = false;
  }
  // Reports true once for each rise in beats; reported then catches up, so an unchanged count
  // answers false.
  bool newBeats() override {
    const bool any = beats > reported;
    reported = beats;
    return any;
  }
  uint64_t beatCount() const override { return beats; }
  double lastBeatSeconds() const override { return lastBeat; }
  double secondsTakenIn() const override { return taken; }

  int loads = 0;
  bool isLoaded = false;
  std::vector<Feed> feeds;
  uint64_t beats = 0, reported = 0;
  double lastBeat = 0, taken = 0;
  // gate guards blockFeeds and insideFeed; changed is notified when either one moves, and both
  // threads wait on it.
  std::mutex gate;
  std::condition_variable changed;
  bool blockFeeds = false;
  bool insideFeed = false;
};

// A sine of 0.01 cycles per sample, so its period is 100 samples at any rate.
std::vector<float> tone(std::size_t count, float level = 0.5f) {
  std::vector<float> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = level * std::sin(2.0f * std::numbers::pi_v<float> * 0.01f * i);
  return out;
}

class ListenerTest : public ::testing::Test {
 protected:
  // The pointer is taken before the move, and it stays valid only while the listener owns the
  // tracker.
  ListenerTest() {
    auto recording = std::make_unique<RecordingTracker>();
    tracker = recording.get();
    listener = std::make_unique<Listener>(std::move(recording));
  }
  RecordingTracker* tracker;
  std::unique_ptr<Listener> listener;
};

TEST_F(ListenerTest, NothingHeardBeforeTheFirstDelivery) {
  Heard heard;
  heard.sampleRate = 123;
  EXPECT_FALSE(listener->heardAt(heard, 1.0));
  // A failed heardAt leaves the snapshot untouched.
  EXPECT_EQ(heard.sampleRate, 123);
}

TEST_F(ListenerTest, HearsOnlyDeliveriesOfItsModeWithARate) {
  const auto sound = tone(4000);
  // The listener starts in private mode, so a delivery marked false is ignored; the next one is
  // ignored because its rate is 0.
  listener->hear(SoundBlock{sound.data(), sound.size(), 4000, 48000, 1, 1.0}, false);  // private listener
  listener->hear(SoundBlock{sound.data(), sound.size(), 4000, 0, 1, 1.0}, true);
  Heard heard;
  EXPECT_FALSE(listener->heardAt(heard, 1.0));
  listener->hear(SoundBlock{sound.data(), sound.size(), 4000, 48000, 7, 1.0}, true);
  uint64_t hops = 0;
  // The first accepted delivery yields one hop. Its snapshot holds the newest 2,048 samples, 1,024
  // spectrum bins, the delivery's stream and its fresh count as position. The window is placed to
  // end at the query time, which is 1.01 here and not the delivery's 1.0.
  ASSERT_TRUE(listener->heardAt(heard, 1.01, &hops));
  EXPECT_EQ(hops, 1u);
  EXPECT_EQ(heard.samples.size(), 2048u);
  EXPECT_EQ(heard.samples.back(), sound.back());
  EXPECT_EQ(heard.spectrum.size(), 1024u);
  EXPECT_EQ(heard.stream, 7u);
  EXPECT_EQ(heard.position, 4000u);
  EXPECT_DOUBLE_EQ(heard.nyquist, 24000);
  EXPECT_DOUBLE_EQ(heard.windowSeconds, 2048.0 / 48000);
  EXPECT_DOUBLE_EQ(heard.windowStart, 1.01 - 2048.0 / 48000);
}

// Each side's spectrum is taken from the newest 2,048 of its channel's samples, as the mix's is: sound only
// before them must not show. A later one-channel delivery leaves the snapshot without sides.
TEST_F(ListenerTest, SideSpectraComeFromTheNewestSamplesOfEachChannel) {
  std::vector<float> left = tone(4000);
  std::vector<float> right(4000, 0.0f);
  // The right channel is loud except in its newest 2,048 samples, so energy from any older sample
  // would show in its spectrum.
  std::fill(right.begin(), right.end() - 2048, 0.9f);
  std::vector<float> mono(4000);
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (left[i] + right[i]) / 2;
  listener->hear(SoundBlock{mono.data(), mono.size(), 4000, 48000, 1, 1.0, left.data(), right.data()}, true);
  Heard heard;
  ASSERT_TRUE(listener->heardAt(heard, 1.0));
  ASSERT_EQ(heard.leftSpectrum.size(), heard.spectrum.size());
  ASSERT_EQ(heard.rightSpectrum.size(), heard.spectrum.size());
  // The tone (0.01 of the rate, bin 20.48) is on the left; the right's newest samples are silent.
  EXPECT_GT(heard.leftSpectrum[20] + heard.leftSpectrum[21], 0.3f);
  EXPECT_EQ(*std::max_element(heard.rightSpectrum.begin(), heard.rightSpectrum.end()), 0.0f);

  // No channel pointers this time, so the side spectra must be cleared rather than kept.
  listener->hear(SoundBlock{mono.data(), mono.size(), 4000, 48000, 1, 1.1}, true);
  ASSERT_TRUE(listener->heardAt(heard, 1.1));
  EXPECT_TRUE(heard.leftSpectrum.empty());
  EXPECT_TRUE(heard.rightSpectrum.empty());
  EXPECT_FALSE(heard.spectrum.empty());
}

TEST_F(ListenerTest, ASecondSnapshotWithoutHopsHasNoEventsButKeepsTheTempo) {
  listener->setPrivateMode(false);
  std::vector<float> sound(14048, 0.0f);
  // Clicks every half second give onsets and, after four, a tempo guess.
  uint64_t fed = 0;
  Heard heard;
  for (int hop = 0; hop < 150; ++hop) {
    // Each pass slides the window by one 800-sample hop and zero-fills the newest hop. Every 30
    // hops (0.5 s) it puts a 40-sample click at the end, which gives 120 beats a minute.
    std::rotate(sound.begin(), sound.begin() + 800, sound.end());
    std::fill(sound.end() - 800, sound.end(), 0.0f);
    if (hop % 30 == 0) std::fill(sound.end() - 40, sound.end(), 0.9f);
    listener->hear(SoundBlock{sound.data(), sound.size(), hop == 0 ? 0u : 800u, 48000, 1, hop / 60.0}, false);
    fed += hop == 0 ? 0 : 800;
    listener->heardAt(heard, hop / 60.0);
  }
  ASSERT_NEAR(heard.tempoGuess, 120.0f, 0.5f);
  // Preset to 9 to show that heardAt overwrites it.
  uint64_t hops = 9;
  // No delivery since 149/60 s: the snapshot reports no hop and no onset, but keeps the tempo and
  // the position, which is the sum of the fresh counts.
  ASSERT_TRUE(listener->heardAt(heard, 150 / 60.0, &hops));
  EXPECT_EQ(hops, 0u);
  EXPECT_FALSE(heard.onset);
  EXPECT_EQ(heard.onsetStrength, 0.0f);
  EXPECT_NEAR(heard.tempoGuess, 120.0f, 0.5f);
  EXPECT_EQ(heard.position, fed);
}

TEST_F(ListenerTest, BusyLockRepeatsTheLastSnapshotAndLosesNoOnset) {
  ASSERT_TRUE(listener->loadBeats("good"));
  listener->setPrivateMode(false);
  // With beats fed from hear, the tracker's blocking feed runs inside hear, which holds the
  // listener's lock.
  listener->setBeatsFromHear(true);
  std::vector<float> sound(14048, 0.0f);
  const std::vector<float> side = tone(sound.size());
  listener->hear(SoundBlock{sound.data(), sound.size(), 0, 48000, 1, 1.0, side.data(), sound.data()}, false);
  Heard before;
  ASSERT_TRUE(listener->heardAt(before, 1.0));
  ASSERT_FALSE(before.leftSpectrum.empty());

  // The analysis thread hears a click (where the window sees it) and stays inside the listener, its tracker's
  // feed blocking.
  std::fill(sound.end() - 1040, sound.end() - 1000, 0.9f);
  tracker->blockFeeds = true;
  // What is looked at meanwhile is checked once the feed is let go and the thread joined, whatever it was.
  std::thread analysis([&] { listener->hear(SoundBlock{sound.data(), sound.size(), 800, 48000, 1, 1.1}, false); });
  bool entered = false;
  {
    std::unique_lock<std::mutex> guard(tracker->gate);
    // Waiting on insideFeed ensures that heardAt below runs while hear is still in progress.
    entered = tracker->changed.wait_for(guard, lum::testing::waitLimit, [&] { return tracker->insideFeed; });
  }
  Heard busy;
  uint64_t hops = 9;
  // A busy listener still answers true with the previous snapshot: the same spectrum storage, the
  // window moved to the new time, no hops and no onset.
  const bool heardWhileBusy = listener->heardAt(busy, 1.2, &hops);
  const HeardBeats quiet = listener->beatsNow();
  {
    // blockFeeds is cleared under the gate so the waiting feed cannot miss the change before
    // notify_all.
    std::lock_guard<std::mutex> guard(tracker->gate);
    tracker->blockFeeds = false;
  }
  tracker->changed.notify_all();
  analysis.join();
  ASSERT_TRUE(entered) << "the analysis thread did not come into its tracker's feed within "
                       << lum::testing::waitLimit.count() << " s";
  ASSERT_TRUE(heardWhileBusy);
  EXPECT_EQ(hops, 0u);
  EXPECT_FALSE(busy.onset);
  EXPECT_EQ(busy.spectrum.data(), before.spectrum.data());
  EXPECT_EQ(busy.leftSpectrum.data(), before.leftSpectrum.data());
  EXPECT_EQ(busy.rightSpectrum.size(), before.rightSpectrum.size());
  EXPECT_EQ(busy.samples.size(), before.samples.size());
  EXPECT_DOUBLE_EQ(busy.windowStart, 1.2 - before.windowSeconds);
  EXPECT_FALSE(quiet.newBeat);

  Heard after;
  // The hop that the busy call could not take arrives now. sinceOnset is 0.2 because the onset is
  // timed at the 1.1 s of the delivery holding the click, and the query is at 1.3 s.
  ASSERT_TRUE(listener->heardAt(after, 1.3, &hops));
  EXPECT_EQ(hops, 1u);
  EXPECT_TRUE(after.onset);
  EXPECT_GT(after.onsetStrength, 0.0f);
  EXPECT_NEAR(after.sinceOnset, 0.2f, 1e-5f);
}

TEST_F(ListenerTest, LoadsTheWeightsOnce) {
  EXPECT_TRUE(listener->loadBeats("good"));
  // Once loaded, a second load does not reach the tracker, and the result stays true even for a
  // bad path.
  EXPECT_TRUE(listener->loadBeats("bad"));
  EXPECT_EQ(tracker->loads, 1);
  Listener withoutTracker;
  // A listener built without a tracker cannot load and reports no loaded beats.
  EXPECT_FALSE(withoutTracker.loadBeats("good"));
  EXPECT_FALSE(withoutTracker.beatsNow().loaded);
}

TEST_F(ListenerTest, FeedsOnlyWhatIsNewAndFillsShortGapsWithZeros) {
  listener->loadBeats("good");
  const std::vector<float> block = tone(2048);
  const std::vector<float> eight = tone(800);
  // Arguments: the samples, the position at their end, the stream and the rate. The first call
  // feeds all 2,048 samples.
  listener->feedBeats(block, 10000, 1, 48000);
  listener->feedBeats(block, 10800, 1, 48000);
  // The position moved 1,200 while the block holds 800, so the 400-sample gap is fed as zeros
  // before the 800 real samples. The repeated call adds nothing and feeds nothing.
  listener->feedBeats(eight, 12000, 1, 48000);
  listener->feedBeats(eight, 12000, 1, 48000);  // nothing new
  ASSERT_EQ(tracker->feeds.size(), 4u);
  EXPECT_EQ(tracker->feeds[0].count, 2048u);
  EXPECT_EQ(tracker->feeds[1].count, 800u);
  EXPECT_EQ(tracker->feeds[2].count, 400u);
  EXPECT_TRUE(tracker->feeds[2].zeros);
  EXPECT_EQ(tracker->feeds[3].count, 800u);
  EXPECT_FALSE(tracker->feeds[3].zeros);
  // Stream 1 starts with key 1000003.
  EXPECT_EQ(tracker->feeds[3].key, 1000003u);
}

TEST_F(ListenerTest, ALongGapOrANewStreamRestartsTheKey) {
  listener->loadBeats("good");
  const std::vector<float> eight = tone(800);
  listener->feedBeats(eight, 10000, 1, 48000);
  tracker->beats = 3;
  EXPECT_EQ(listener->beatsNow().alreadyReported, 0u);
  // alreadyReported tells how many beats earlier calls had already reported: 0 first, then the 3
  // just seen.
  EXPECT_EQ(listener->beatsNow().alreadyReported, 3u);

  // The missing span is 800 + 48,001 samples, more than 48,000. Rather than being zero-filled, it
  // restarts the key (1000004), only the 800 new samples are fed, and the reported count goes back
  // to 0.
  listener->feedBeats(eight, 10000 + 800 + 48001 + 800, 1, 48000);  // more than a second missing
  EXPECT_EQ(tracker->feeds.back().count, 800u);
  EXPECT_EQ(tracker->feeds.back().key, 1000003u + 1);
  const HeardBeats restarted = listener->beatsNow();
  EXPECT_EQ(restarted.streamKey, 1000003u + 1);
  EXPECT_EQ(restarted.alreadyReported, 0u);

  // Position 900 is below the earlier one, yet the new stream still gets a new key and only the
  // 800 samples are fed.
  listener->feedBeats(eight, 900, 2, 48000);
  EXPECT_EQ(tracker->feeds.back().key, 2 * 1000003u + 1);
  EXPECT_EQ(tracker->feeds.back().count, 800u);
}

TEST_F(ListenerTest, TheFirstBeatQuestionAfterASnapshotGetsItsAnswer) {
  listener->loadBeats("good");
  const auto sound = tone(4000);
  listener->hear(SoundBlock{sound.data(), sound.size(), 4000, 48000, 1, 1.0}, true);
  listener->feedBeats(sound, 4000, 1, 48000);
  tracker->beats = 2;
  tracker->lastBeat = 0.05;
  Heard heard;
  // The snapshot prepares the beat answer: count 2, and sinceBeat is the tracker's fed seconds
  // (4000/48000) less its last beat.
  ASSERT_TRUE(listener->heardAt(heard, 1.0));
  tracker->beats = 3;  // found after the snapshot
  const HeardBeats prepared = listener->beatsNow();
  EXPECT_TRUE(prepared.newBeat);
  EXPECT_EQ(prepared.beatCount, 2u);
  EXPECT_NEAR(prepared.sinceBeat, 4000.0 / 48000 - 0.05, 1e-9);
  // The prepared answer has been used, so this call reads the tracker live and counts the 2
  // already reported.
  const HeardBeats fresh = listener->beatsNow();
  EXPECT_TRUE(fresh.newBeat);
  EXPECT_EQ(fresh.beatCount, 3u);
  EXPECT_EQ(fresh.alreadyReported, 2u);
  EXPECT_FALSE(listener->beatsNow().newBeat);
}

}  // namespace
