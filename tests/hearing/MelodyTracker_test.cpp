#include "hearing/MelodyTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "os/Log.h"
#include "testing/CountingNew.h"

namespace {

constexpr double frameSeconds = 1.0 / 60;

// Feeds a sound a sixtieth of a second at a time, waiting for each analysis as a projected place does, and
// counts the frames answered voiced and those within half a semitone of `note`.
struct Counts {
  int frames = 0, voiced = 0, onNote = 0;
};

class Feeder {
 public:
  Feeder(lum::MelodyTracker& tracker, double rate, std::uint64_t source) : tracker_(tracker), rate_(rate), source_(source) {}

  Counts play(const std::vector<float>& sound, float note) {
    Counts counts;
    const std::size_t block = std::size_t(rate_ * frameSeconds);
    for (std::size_t at = 0; at + block <= sound.size(); at += block) {
      tracker_.feed(std::span(sound).subspan(at, block), rate_, time_, source_);
      time_ += double(block) / rate_;
      const lum::MelodyTracker::Answer answer = tracker_.at(time_);
      tracker_.wait();
      ++counts.frames;
      if (answer.voiced) {
        ++counts.voiced;
        if (std::abs(answer.note - note) < 0.5f) ++counts.onNote;
      }
    }
    return counts;
  }
  lum::MelodyTracker::Answer now() { return tracker_.at(time_); }
  void setRate(double rate) { rate_ = rate; }
  void setSource(std::uint64_t source) { source_ = source; }

 private:
  lum::MelodyTracker& tracker_;
  double rate_;
  std::uint64_t source_;
  double time_ = 0;
};

std::vector<float> sine(double hz, double rate, double seconds, double amplitude) {
  std::vector<float> out(std::size_t(rate * seconds));
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return out;
}

TEST(MelodyTracker, AnswersNothingBeforeItsFirstAnalysis) {
  lum::MelodyTracker tracker;
  const lum::MelodyTracker::Answer answer = tracker.at(5);
  EXPECT_FALSE(answer.voiced);
  EXPECT_EQ(answer.note, 0);
  EXPECT_FALSE(answer.arrived);
  tracker.feed({}, 48000, 0, 1);
  std::vector<float> some(100, 0.1f);
  tracker.feed(some, 0, 0, 1);
  tracker.feed(some, std::nan(""), 0, 1);
  EXPECT_FALSE(tracker.at(5).arrived);
}

// One second of a tone in one feed starts one analysis ending at 1.0 s; its frame i stands at
// 1.0 − 0.608 + 0.016 × i, and the first frame stored is frame 11, at 0.568 s. Queries read 0.6 s in the past
// and find nothing more than 16 ms before the oldest stored frame.
TEST(MelodyTracker, TheFirstAnalysisStoresFromItsEleventhFrame) {
  lum::MelodyTracker tracker;
  const std::vector<float> tone = sine(440, 16000, 1, 0.5);
  tracker.feed(tone, 16000, 0, 1);
  tracker.wait();
  const double eleventh = 1.0 - 0.608 + 0.016 * 11;
  const lum::MelodyTracker::Answer near = tracker.at(0.6 + eleventh - 0.010);
  EXPECT_TRUE(near.arrived);
  EXPECT_TRUE(near.voiced);
  EXPECT_NEAR(near.note, 69, 0.5);
  EXPECT_FALSE(tracker.at(0.6 + eleventh - 0.022).voiced);
}

TEST(MelodyTracker, FollowsTonesAtSeveralRates) {
  struct Case {
    double hz, rate, amplitude;
    float note;
  };
  for (const Case c : {Case{440, 48000, 0.5, 69}, Case{220, 44100, 0.3, 57}, Case{440, 22050, 0.05, 69},
                       Case{261.63, 16000, 0.5, 60}}) {
    SCOPED_TRACE(c.hz);
    SCOPED_TRACE(c.rate);
    lum::MelodyTracker tracker;
    Feeder feeder(tracker, c.rate, 1);
    const Counts counts = feeder.play(sine(c.hz, c.rate, 3, c.amplitude), c.note);
    EXPECT_TRUE(feeder.now().arrived);
    EXPECT_GT(counts.voiced, 100);
    EXPECT_GE(counts.onNote, counts.voiced * 9 / 10);
  }
}

TEST(MelodyTracker, NoiseIsUnvoiced) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> any(-0.5f, 0.5f);
  std::vector<float> noise(48000 * 3);
  for (float& x : noise) x = any(rng);
  lum::MelodyTracker tracker;
  Feeder feeder(tracker, 48000, 1);
  const Counts counts = feeder.play(noise, 0);
  EXPECT_TRUE(feeder.now().arrived);
  EXPECT_LE(counts.voiced, counts.frames / 20);
}

TEST(MelodyTracker, SmallRateChangesKeepTheHistoryLargerOnesAndNewStreamsDrop) {
  struct Case {
    double newRate;
    std::uint64_t newSource;
    bool kept;
  };
  for (const Case c : {Case{48000.5, 1, true}, Case{48000.6, 1, false}, Case{48000, 2, false}}) {
    lum::MelodyTracker tracker;
    Feeder feeder(tracker, 48000, 1);
    feeder.play(sine(440, 48000, 2, 0.5), 69);
    ASSERT_TRUE(feeder.now().voiced);
    feeder.setRate(c.newRate);
    feeder.setSource(c.newSource);
    feeder.play(sine(440, 48000, 0.1, 0.5), 69);
    EXPECT_EQ(feeder.now().voiced, c.kept) << c.newRate << " " << c.newSource;
    EXPECT_TRUE(feeder.now().arrived);  // never cleared
  }
}

TEST(MelodyTracker, ReportsItsWorkEveryFortyAnalysesWhenVerbose) {
  lum::setVerbose(true);
  lum::MelodyTracker tracker;
  Feeder feeder(tracker, 16000, 1);
  ::testing::internal::CaptureStdout();
  feeder.play(sine(440, 16000, 13, 0.5), 69);  // an analysis every 16 frames of 266 samples
  lum::flushLog();
  const std::string out = ::testing::internal::GetCapturedStdout();
  lum::setVerbose(false);
  EXPECT_NE(out.find("MELODY 40 analyses, worst "), std::string::npos) << out;
  EXPECT_NE(out.find("% of the last "), std::string::npos) << out;
}

// A steady feed is made once a frame on the render thread: after a warm-up that fills the two seconds of sound
// and the four seconds of notes, feeding and asking must not allocate there. The tune changes note, jumps an
// octave and falls silent, so the guard's median, its held notes and the series' trimming all run.
TEST(MelodyTracker, ASteadyFeedDoesNotAllocate) {
  const double rate = 48000;
  std::vector<float> tune;
  for (const double hz : {440.0, 523.25, 1046.5, 0.0, 392.0, 440.0}) {
    const std::vector<float> part = sine(hz, rate, 0.75, hz > 0 ? 0.5 : 0.0);
    tune.insert(tune.end(), part.begin(), part.end());
  }
  lum::MelodyTracker tracker;
  Feeder feeder(tracker, rate, 1);
  for (int i = 0; i < 2; ++i) feeder.play(tune, 69);
  lum::testing::CountingNew counting;
  Counts counts;
  for (int i = 0; i < 2; ++i) counts.voiced += feeder.play(tune, 69).voiced;
  EXPECT_EQ(counting.count(), 0u);
  EXPECT_GT(counts.voiced, 200);
}

// A tone's analysis still in flight when its stream is replaced belongs to the old stream: once it lands, no note
// is answered over the times it covers (its frames 11 to 27 stood at 0.568 s to 0.824 s).
TEST(MelodyTracker, AnAnalysisOfTheStreamLeftIsNotStored) {
  lum::MelodyTracker tracker;
  tracker.feed(sine(440, 16000, 1, 0.5), 16000, 0, 1);
  const std::vector<float> quiet(160, 0.0f);
  tracker.feed(quiet, 16000, 1.0, 2);
  tracker.wait();
  for (double heard = 0.55; heard < 0.85; heard += 0.008) {
    const lum::MelodyTracker::Answer answer = tracker.at(heard + lum::MelodyTracker::answerDelay);
    EXPECT_FALSE(answer.voiced) << "a note of the stream left, heard at " << heard << " s";
  }
  EXPECT_FALSE(tracker.at(1.6).voiced);
}

}  // namespace
