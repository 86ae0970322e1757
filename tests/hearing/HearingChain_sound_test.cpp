// The whole hearing chain against a real sound server: each test starts its own PulseAudio server with a null
// sink as the default output (48 kHz stereo floats), plays sound into it and hears its monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <thread>

#include "hearing/AnalysisPump.h"
#include "hearing/Listener.h"
#include "hearing/SoundCapture.h"
#include "hearing/SoundRings.h"
#include "os/SoundClock.h"
#include "testing/ChildProcess.h"
#include "testing/TempFolder.h"

namespace {

using lum::testing::ChildProcess;
using lum::win::CaptureState;

// Each program is run by its absolute path; if the server program is missing, startServer fails
// and SetUp turns that into a skip.
constexpr const char* pulseaudioProgram = "/usr/bin/pulseaudio";
constexpr const char* paplayProgram = "/usr/bin/paplay";
constexpr const char* pactlProgram = "/usr/bin/pactl";

// A click track: 20 ms of a 1 kHz tone at 0.8 every half second (120 beats a minute), 48 kHz stereo floats.
std::string clickTrackWav(double seconds) {
  const uint32_t rate = 48000, channels = 2;
  // Frames are truncated, so 9 seconds gives 432000 frames, and each frame carries one 4-byte
  // float per channel.
  const auto frames = static_cast<uint32_t>(seconds * rate);
  std::string wav;
  auto put = [&](uint32_t value, int bytes) {
    // Writes the low `bytes` bytes of value, lowest first, because the WAVE header wants
    // little-endian fields.
    for (int i = 0; i < bytes; ++i) wav.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  const uint32_t dataBytes = frames * channels * 4;
  wav += "RIFF";
  // The RIFF size counts everything after this field: the 4 bytes of WAVE, the 24-byte fmt chunk,
  // the 8-byte data header and the samples, so 36 plus the data.
  put(36 + dataBytes, 4);
  wav += "WAVEfmt ";
  put(16, 4);
  put(3, 2);  // floats
  put(channels, 2);
  put(rate, 4);
  // Bytes a second, 48000 × 2 × 4 = 384000, then 8 bytes a frame and 32 bits a sample.
  put(rate * channels * 4, 4);
  put(channels * 4, 2);
  put(32, 2);
  wav += "data";
  put(dataBytes, 4);
  for (uint32_t frame = 0; frame < frames; ++frame) {
    // This is the position within the current half second. Frame 24480 is at 0.51 s, so since is
    // 0.01 and the tone sounds; from 0.02 on, 960 frames into each 24000, the rest is silence.
    const double since = std::fmod(frame / double(rate), 0.5);
    const float value = since < 0.02 ? static_cast<float>(0.8 * std::sin(2 * std::numbers::pi * 1000 * since)) : 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // Both channels get the same bits, so the peak is 0.8 on either.
    for (uint32_t c = 0; c < channels; ++c) put(bits, 4);
  }
  return wav;
}

// Waits up to `seconds` for `done`, checking every 10 ms.
template <typename Done>
bool waitFor(double seconds, Done done) {
  // done is tested before the deadline, so it is tried at least once even with a zero wait. False
  // comes back only when the deadline has passed with done still false.
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class HearingChain : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server, its socket and its cookie live in the test's own folder.
    ::setenv("HOME", folder.path().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    ::unsetenv("PULSE_SERVER");
    if (!startServer()) GTEST_SKIP() << "no PulseAudio server answers here (" << pulseaudioProgram << ")";
  }

  void TearDown() override { stopServer(); }

  bool startServer() {
    // With --daemonize=yes the started process exits once the daemon is up, so exit code 0 means a
    // server was launched. -n keeps the default script from loading, leaving only the null sink
    // and the native protocol.
    ChildProcess server(pulseaudioProgram,
                        {"--daemonize=yes", "--exit-idle-time=-1", "--system=false", "-n",
                         "--load=module-null-sink sink_name=lum_test rate=48000 format=float32le channels=2",
                         "--load=module-native-protocol-unix", "--log-target=file:" + folder.file("pulse.log")},
                        {});
    if (!server.started() || server.waitForExit(10) != 0) return false;
    // A launched server may not answer yet, so a fresh loopback source is made on each try until
    // one connects.
    return waitFor(5, [] { return lum::os::makePulseLoopback()->connect() == lum::os::SoundError::none; });
  }

  void stopServer() {
    ChildProcess kill(pulseaudioProgram, {"--kill"}, {});
    kill.waitForExit(5);
    // Waits until a new source can no longer connect, so a test that stops the server sees it
    // gone. TearDown runs this again even after tests that already stopped it.
    waitFor(5, [] { return lum::os::makePulseLoopback()->connect() != lum::os::SoundError::none; });
  }

  std::unique_ptr<ChildProcess> play(double seconds) {
    const std::string path = folder.file("clicks.wav");
    // Every call overwrites the same clicks.wav; the caller keeps the returned process alive, and
    // the tests hold it in player until they end.
    lum::testing::writeFile(path, clickTrackWav(seconds));
    return std::make_unique<ChildProcess>(paplayProgram, std::vector<std::string>{path},
                                          std::map<std::string, std::optional<std::string>>{});
  }

  // Runs pactl with the arguments; answers whether it succeeded.
  static bool control(const std::vector<std::string>& arguments) {
    ChildProcess pactl(pactlProgram, arguments, {});
    return pactl.started() && pactl.waitForExit(10) == 0;
  }

  bool listening() const { return capture->status().state == CaptureState::listening; }

  // Takes a snapshot at 60 a second for `seconds`, keeping the loudest peak and the last tempo guess.
  void listen(double seconds) {
    // Both the deadline and the time given to heardAt come from the sound clock. The 16 ms sleep
    // gives about 60 snapshots a second; loudest only grows and is never reset here.
    const double end = lum::os::soundSeconds() + seconds;
    for (double now = lum::os::soundSeconds(); now < end; now = lum::os::soundSeconds()) {
      loudest = std::max(loudest, rings->takeFramePeak());
      lum::Heard heard;
      // When heardAt answers false, the previous guess stands.
      if (listener->heardAt(heard, now)) tempo = heard.tempoGuess;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }

  void startHearing() {
    // The rings come first because capture and pump both take a reference to them, and the
    // listener is shared with the pump. Private mode is turned off before the pump exists.
    rings = std::make_unique<lum::SoundRings>();
    listener = std::make_shared<lum::Listener>();
    listener->setPrivateMode(false);
    capture = std::make_unique<lum::win::SoundCapture>(*rings);
    pump = std::make_unique<lum::AnalysisPump>(*rings, listener, 1);
  }

  void stopHearing() {
    // Only pump and capture are stopped; rings, listener, loudest and tempo stay readable for the
    // checks that follow.
    pump->stop();
    capture->stop();
  }

  lum::testing::TempFolder folder;
  std::unique_ptr<lum::SoundRings> rings;
  std::shared_ptr<lum::Listener> listener;
  std::unique_ptr<lum::win::SoundCapture> capture;
  std::unique_ptr<lum::AnalysisPump> pump;
  float loudest = 0;
  float tempo = 0;
};

TEST_F(HearingChain, HearsAClickTrackAndGuessesItsTempo) {
  startHearing();
  ASSERT_TRUE(waitFor(5, [&] { return listening(); }));
  const auto status = capture->status();
  EXPECT_EQ(status.device, "lum_test");
  EXPECT_EQ(lum::win::hearingStatusLine(status), "hearing: lum_test, 48000 Hz, 2 channels, 32-bit float");
  // Nine seconds are played but only 8.5 are heard. Clicks 0.5 s apart make 120 beats a minute,
  // and the tone's 0.8 amplitude is the peak expected.
  const auto player = play(9);
  listen(8.5);
  stopHearing();
  EXPECT_NEAR(loudest, 0.8f, 0.05f);
  EXPECT_NEAR(tempo, 120.0f, 1.0f);
}

TEST_F(HearingChain, SilenceStillCountsAtTheOutputsRate) {
  startHearing();
  ASSERT_TRUE(waitFor(5, [&] { return listening(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Frames counted by the rings over about 2 s of sound clock must come to 48000 a second within 5
  // percent (2400), even though nothing plays, and the peak must stay zero.
  const uint64_t before = rings->total();
  const double start = lum::os::soundSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double rate = static_cast<double>(rings->total() - before) / (lum::os::soundSeconds() - start);
  stopHearing();
  EXPECT_NEAR(rate, 48000, 48000 * 0.05);
  EXPECT_EQ(rings->takeFramePeak(), 0.0f);
}

TEST_F(HearingChain, WithoutAServerTheClientsOwnWordsSayWhy) {
  // The server started by this test's SetUp is stopped first, so the source finds no server to
  // connect to.
  stopServer();
  const std::unique_ptr<lum::os::LoopbackSource> source = lum::os::makePulseLoopback();
  EXPECT_EQ(source->connect(), lum::os::SoundError::serverDown);
  EXPECT_EQ(source->failureWords(), "Connection refused");
}

TEST_F(HearingChain, OutlivesTheServersRestart) {
  startHearing();
  ASSERT_TRUE(waitFor(5, [&] { return listening(); }));
  stopServer();
  // Losing the server must show as a failure with the audio-service reason before the server is
  // started again.
  ASSERT_TRUE(waitFor(5, [&] { return capture->status().state == CaptureState::failed; }));
  EXPECT_EQ(capture->status().reason, lum::win::CaptureReason::audioServiceDown);
  ASSERT_TRUE(startServer());
  // Another open is tried ten seconds after the failure.
  ASSERT_TRUE(waitFor(15, [&] { return listening(); }));
  // Two opens: the first at start and the retry after the restart.
  EXPECT_EQ(capture->status().opens, 2u);
  rings->takeFramePeak();
  const auto player = play(2);
  listen(2.5);
  stopHearing();
  EXPECT_GT(loudest, 0.5f);
}

// A second null sink at 44100 Hz, mono, 16-bit is made the default; capture must move to it and
// the rings must take its rate.
TEST_F(HearingChain, FollowsTheDefaultOutputAndItsGoingAway) {
  startHearing();
  ASSERT_TRUE(waitFor(5, [&] { return listening(); }));
  ASSERT_TRUE(control({"load-module", "module-null-sink", "sink_name=lum_other", "rate=44100", "channels=1",
                       "format=s16le"}));
  ASSERT_TRUE(control({"set-default-sink", "lum_other"}));
  ASSERT_TRUE(waitFor(5, [&] { return capture->status().device == "lum_other"; }));
  EXPECT_EQ(capture->status().format, "44100 Hz, 1 channel, 16-bit whole numbers");
  EXPECT_EQ(rings->sampleRate(), 44100);
  // Every null sink goes away, the one heard with them; news of a new default then cuts the retry short.
  ASSERT_TRUE(control({"unload-module", "module-null-sink"}));
  ASSERT_TRUE(control({"load-module", "module-null-sink", "sink_name=lum_test", "rate=48000", "channels=2",
                       "format=float32le"}));
  ASSERT_TRUE(control({"set-default-sink", "lum_test"}));
  ASSERT_TRUE(waitFor(5, [&] { return listening() && capture->status().device == "lum_test"; }));
  EXPECT_EQ(capture->status().format, "48000 Hz, 2 channels, 32-bit float");
  stopHearing();
}

}  // namespace
