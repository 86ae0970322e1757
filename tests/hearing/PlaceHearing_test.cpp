/*
 * Tests a place hearing's per-frame output, fed with snapshots like those a listener produces.
 * Stream cuts, from a prepared signal, the newest 2,048 samples up to each 1/60 s frame, and
 * clicks makes decaying 2 kHz bursts at a given tempo over a soft hum. Each test drives build
 * frame by frame and checks the output fields: bands, loudness and silence, section marks, the
 * clock pulse and beat position, the beat tracker with and without a weights file, and melody
 * following.
 */
#include "hearing/PlaceHearing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "testing/TempFolder.h"

namespace {

constexpr double frameSeconds = 1.0 / 60;

// A sound stream handed to a place hearing the way the listener's snapshots hand it: the newest 2,048 samples
// up to each frame, with their position, stream and window times.
class Stream {
 public:
  Stream(double rate, std::vector<float> sound) : rate_(rate), sound_(std::move(sound)) {}

  // The snapshot of frame n (its time is n / 60 s).
  lum::Heard frame(std::uint64_t n) {
    lum::Heard heard;
    const double t = double(n) * frameSeconds;
    // end is the number of samples heard by time t, capped at the sound's length. The first frames
    // hold fewer than 2,048: frame 1 at 48 kHz holds 800.
    const std::size_t end = std::min(sound_.size(), std::size_t(t * rate_));
    const std::size_t count = std::min<std::size_t>(end, 2048);
    heard.samples = std::span(sound_).subspan(end - count, count);
    heard.sampleRate = rate_;
    heard.nyquist = rate_ / 2;
    heard.position = end;
    heard.stream = 1;
    heard.windowSeconds = double(count) / rate_;
    // The window ends at the frame's time, so it starts windowSeconds earlier.
    heard.windowStart = t - heard.windowSeconds;
    return heard;
  }
  // The whole frames the sound covers: 20 s make 1,200.
  std::size_t frames() const { return std::size_t(double(sound_.size()) / rate_ * 60); }

 private:
  double rate_;
  std::vector<float> sound_;
};

// Clicks over a soft low hum, so that the frames between clicks are not silent.
std::vector<float> clicks(double rate, double seconds, double bpm) {
  std::vector<float> out(std::size_t(rate * seconds), 0.0f);
  // A 110 Hz hum at amplitude 0.03 lies under every sample.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = float(0.03 * std::sin(2 * std::numbers::pi * 110 * double(i) / rate));
  // One click every 60 / bpm seconds (0.5 s at 120). Each is 50 ms of 2 kHz at amplitude 0.8,
  // decaying with a 10 ms time constant.
  for (double t = 0; t < seconds; t += 60 / bpm) {
    const std::size_t start = std::size_t(std::round(t * rate));
    for (std::size_t i = 0; i < std::size_t(0.05 * rate) && start + i < out.size(); ++i) {
      const double x = double(i) / rate;
      out[start + i] += float(0.8 * std::sin(2 * std::numbers::pi * 2000 * x) * std::exp(-x / 0.01));
    }
  }
  return out;
}

// Frame n at n / 60 s, one frame long, carrying its index.
lum::FrameTime at(std::uint64_t n) { return {double(n) * frameSeconds, frameSeconds, n}; }

TEST(PlaceHearing, BandsSpreadRiseAndFall) {
  lum::PlaceHearing hearing({});
  std::vector<float> spectrum(1024, 0.0f);
  spectrum[85] = 1;  // 1,992 to 2,016 Hz at 24 kHz Nyquist: band 128 (1,973 to 2,039 Hz) only
  const std::vector<float> samples(2048, 0.5f);
  lum::Heard heard;
  heard.spectrum = spectrum;
  heard.nyquist = 24000;
  heard.samples = samples;
  lum::PlaceHeard out;
  // Time 0, one second long, frame 0.
  hearing.build(out, {0, 1, 0}, heard);
  EXPECT_FLOAT_EQ(out.bands[128], 0.55f * 4 / 16);
  EXPECT_FLOAT_EQ(out.bands[127], 0.55f * 3 / 16);
  EXPECT_FLOAT_EQ(out.bands[129], 0.55f * 3 / 16);
  EXPECT_FLOAT_EQ(out.bands[125], 0.55f * 1 / 16);
  EXPECT_EQ(out.bands[124], 0);
  EXPECT_EQ(out.bands[132], 0);
  EXPECT_FLOAT_EQ(out.peakBand, out.bands[128]);
  EXPECT_FLOAT_EQ(out.high, 0.55f * (4 + 3 + 2 + 1) / 16 / 64);  // bands 128 to 131 of the upper third
  EXPECT_EQ(out.low, 0);
  // Without the spectrum the levels fall back by a tenth a sixtieth of a second.
  lum::Heard quiet;
  quiet.samples = samples;
  hearing.build(out, {1, frameSeconds, 1}, quiet);
  EXPECT_NEAR(out.bands[128], 0.55f * 4 / 16 * 0.9f, 1e-6);
}

TEST(PlaceHearing, LoudnessAndSilence) {
  lum::PlaceHearing hearing({});
  const std::vector<float> soft = {0.005f, -0.009f, 0.001f};
  lum::Heard heard;
  heard.samples = soft;
  lum::PlaceHeard out;
  hearing.build(out, at(1), heard);
  // A peak of 0.009 still counts as silent. The rms is taken over the three samples.
  EXPECT_TRUE(out.silent);
  EXPECT_FLOAT_EQ(out.peak, 0.009f);
  EXPECT_NEAR(out.rms, std::sqrt((0.005 * 0.005 + 0.009 * 0.009 + 0.001 * 0.001) / 3), 1e-7);
  lum::Heard empty;
  // With no samples, the output is silent with zero rms.
  hearing.build(out, at(2), empty);
  EXPECT_TRUE(out.silent);
  EXPECT_EQ(out.rms, 0);
}

TEST(PlaceHearing, MusicAfterOpeningIsASectionAfterHalfASecond) {
  lum::PlaceHearing hearing({});
  const std::vector<float> loud(2048, 0.3f);
  lum::Heard heard;
  heard.samples = loud;
  lum::PlaceHeard out;
  int sectionFrame = -1;
  // The loop stops at the first frame that marks a section. Frame 30 is half a second at 60 frames
  // a second.
  for (int n = 1; n <= 60 && sectionFrame < 0; ++n) {
    hearing.build(out, at(std::uint64_t(n)), heard);
    if (out.section != 0) {
      sectionFrame = n;
      EXPECT_EQ(out.section, 3);
      EXPECT_TRUE(out.phraseMark);
    }
  }
  EXPECT_EQ(sectionFrame, 30);
}

TEST(PlaceHearing, ThePulseWaitsForMusicAndFollowsTheClock) {
  lum::PlaceHearing hearing({});
  const std::vector<float> loud(2048, 0.3f);
  lum::Heard heard;
  heard.samples = loud;
  heard.tempoGuess = 120;
  heard.tempoConfidence = 1;
  lum::PlaceHeard out;
  int pulses = 0, firstPulse = -1;
  for (int n = 1; n <= 600; ++n) {
    hearing.build(out, at(std::uint64_t(n)), heard);
    if (out.trackerPulsed) {
      ++pulses;
      if (firstPulse < 0) firstPulse = n;
    }
    // The default options load no weights, so the tracker never locks and the pulses follow the
    // clock's 120 tempo guess.
    EXPECT_FALSE(out.trackerLocked);
  }
  EXPECT_GE(firstPulse, 18);  // not before 0.3 s of sound
  EXPECT_NEAR(pulses, 20, 2);  // two beats a second for ten seconds
  // Three seconds of silence pause the pulse, which then only decays.
  lum::Heard silent;
  // 201 silent frames, about 3.35 s, come before the frames that check for pulses.
  for (int n = 601; n <= 601 + 200; ++n) hearing.build(out, at(std::uint64_t(n)), silent);
  for (int n = 802; n <= 900; ++n) {
    hearing.build(out, at(std::uint64_t(n)), silent);
    EXPECT_FALSE(out.trackerPulsed);
  }
  EXPECT_LT(out.trackerPulse, 0.01f);
}

TEST(PlaceHearing, TheBeatPositionRestsBeforeAWholeBeatInSilence) {
  lum::PlaceHearing hearing({});
  const std::vector<float> loud(2048, 0.3f);
  lum::Heard sound;
  sound.samples = loud;
  lum::PlaceHeard out;
  for (int n = 1; n <= 100; ++n) hearing.build(out, at(std::uint64_t(n)), sound);
  // In silence the beat position must never fall and must stop 0.01 short of the next whole beat.
  // Once sound returns, it must pass that beat.
  const double nextBeat = std::floor(out.beats) + 1;
  lum::Heard silent;
  double last = out.beats;
  for (int n = 101; n <= 500; ++n) {
    hearing.build(out, at(std::uint64_t(n)), silent);
    ASSERT_GE(out.beats, last);
    ASSERT_LE(out.beats, nextBeat - 0.01 + 1e-9);
    last = out.beats;
  }
  EXPECT_NEAR(out.beats, nextBeat - 0.01, 1e-3);
  for (int n = 501; n <= 600; ++n) hearing.build(out, at(std::uint64_t(n)), sound);
  EXPECT_GT(out.beats, nextBeat);
}

TEST(PlaceHearing, TheTrackerLocksOntoClicksAndPulsesOnTheGrid) {
  // Loads the shipped weights from the build folder.
  lum::PlaceHearing hearing({lum::testing::buildFolder() + "/beatnet_ballroom.bin", false, false});
  ASSERT_TRUE(hearing.beatsLoaded());
  Stream stream(48000, clicks(48000, 20, 120));
  lum::PlaceHeard out;
  int pulsesOnBeat = 0, pulses = 0;
  double rate = 0;
  for (std::uint64_t n = 1; n < stream.frames(); ++n) {
    const lum::Heard heard = stream.frame(n);
    hearing.build(out, at(n), heard);
    const double t = double(n) * frameSeconds;
    // The rate is sampled at 18 s and must be about 2, two beats a second at 120 bpm.
    if (n == 18 * 60) rate = out.rate;
    // Pulses count only after 8 s, which gives the tracker time to lock. A pulse is on the beat
    // when it falls within 80 ms of a multiple of 0.5 s.
    if (out.trackerPulsed && t > 8) {
      ++pulses;
      const double phase = std::fmod(t, 0.5);
      if (std::min(phase, 0.5 - phase) < 0.08) ++pulsesOnBeat;
    }
  }
  EXPECT_TRUE(out.trackerLocked);
  EXPECT_NEAR(out.tempo, 120, 3);
  EXPECT_NEAR(rate, 2, 0.1);
  EXPECT_NEAR(pulses, 24, 3);
  EXPECT_GE(pulsesOnBeat, pulses - 2);
}

TEST(PlaceHearing, WithoutWeightsTheClockStandsIn) {
  lum::testing::TempFolder folder;
  ::testing::internal::CaptureStderr();
  lum::PlaceHearing hearing({folder.file("missing.bin"), false, false});
  // A missing weights file is reported on standard error, and the tempo still comes out at 120
  // from three seconds of clicks.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("is missing"), std::string::npos);
  EXPECT_FALSE(hearing.beatsLoaded());
  Stream stream(44100, clicks(44100, 3, 120));
  lum::PlaceHeard out;
  for (std::uint64_t n = 1; n < stream.frames(); ++n) {
    const lum::Heard heard = stream.frame(n);
    hearing.build(out, at(n), heard);
  }
  EXPECT_FALSE(out.trackerLocked);
  EXPECT_EQ(out.tempo, 120);
}

TEST(PlaceHearing, FollowsTheMelody) {
  std::vector<float> tone(48000 * 3);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = float(0.4 * std::sin(2 * std::numbers::pi * 440 * double(i) / 48000));
  Stream stream(48000, tone);
  // An empty weights path with both flags set.
  lum::PlaceHearing hearing({"", true, true});
  lum::PlaceHeard out;
  int voiced = 0, near69 = 0;
  for (std::uint64_t n = 1; n < stream.frames(); ++n) {
    const lum::Heard heard = stream.frame(n);
    hearing.build(out, at(n), heard);
    if (out.melodyVoiced) {
      ++voiced;
      // Note 69 is 440 Hz, so every voiced frame must lie within half a semitone of the tone.
      if (std::abs(out.melodyNote - 69) < 0.5f) ++near69;
    }
  }
  EXPECT_TRUE(out.melodyArrived);
  EXPECT_GT(voiced, 60);
  EXPECT_EQ(near69, voiced);
}

}  // namespace
