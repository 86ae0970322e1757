/*
 * Drives the Windows capture state machine through a scripted loopback source whose answers,
 * packets and faults each test sets beforehand, with time passed in by hand instead of read from a
 * clock. The fixture's pass() plays one turn of the capture thread: beforeWait first, then packets
 * are read and settled while a stream is open. The tests check what reaches the status board, when
 * retries fall, how silence and late packets keep the rings' total in step with elapsed time, and
 * how packets are mixed to mono; the command queue's limit and stopping from the capture's own
 * thread come last.
 */
#include "hearing/CaptureMachine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "hearing/SoundCapture.h"
#include "testing/BoundedWait.h"

namespace {

using lum::SoundRings;
using lum::os::SoundError;
using lum::win::CaptureCommand;
using lum::win::CaptureMachine;
using lum::win::CaptureReason;
using lum::win::CaptureState;

// A wave-format description: 18 bytes, or 40 in the extensible form for more than two channels.
std::vector<std::byte> description(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  // Fills the WAVEFORMATEX fields the machine reads: tag, channels, rate in two 16-bit halves,
  // block alignment and bits, leaving the average byte rate at 8 zero. The extensible form sets
  // tag 0xFFFE, a 22-byte extension, the valid bits, and a sub-format whose first byte repeats the
  // tag.
  std::vector<std::byte> out(channels > 2 ? 40 : 18);
  auto put16 = [&](std::size_t at, uint32_t v) {
    out[at] = std::byte(v & 0xFF);
    out[at + 1] = std::byte((v >> 8) & 0xFF);
  };
  // For example 2 channels of 32 bits give 8 bytes a frame.
  const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
  put16(0, channels > 2 ? 0xFFFE : tag);
  put16(2, channels);
  put16(4, rate & 0xFFFF);
  put16(6, rate >> 16);
  put16(12, blockAlign);
  put16(14, bits);
  if (channels > 2) {
    put16(16, 22);
    put16(18, bits);
    const unsigned char guid[16] = {static_cast<unsigned char>(tag), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0,
                                    0x38, 0x9B, 0x71};
    std::memcpy(out.data() + 24, guid, 16);
  }
  return out;
}

// A sound server played by the test: what each request answers, and the packets waiting.
class ScriptedSource final : public lum::os::LoopbackSource {
 public:
  SoundError connect() override {
    ++connects;
    return connectAnswer;
  }
  bool watch(lum::os::SoundNews* given) override {
    news = given;
    return true;
  }
  void unwatch() override { news = nullptr; }
  void disconnect() override { ++disconnects; }
  // Each call uses up one scripted answer; a failing one returns before onDescribe runs and leaves
  // device and format untouched, and once the queue is empty every call succeeds.
  SoundError describeDefault(std::string& device, std::vector<std::byte>& out) override {
    ++describes;
    if (!describeAnswers.empty()) {
      const SoundError answer = describeAnswers.front();
      describeAnswers.pop_front();
      if (answer != SoundError::none) return answer;
    }
    if (onDescribe) onDescribe();
    device = output;
    out = format;
    return SoundError::none;
  }
  SoundError start(lum::os::StreamSizes& sizes) override {
    sizes.bufferFrames = bufferFrames;
    sizes.fragmentFrames = fragmentFrames;
    if (startAnswer == SoundError::none) open = true;
    return startAnswer;
  }
  // A read failure comes before any packet. An empty queue answers success with the zeroed packet,
  // frames 0; a packet stays at the front until releasePacket pops it, and silent packets carry no
  // data.
  SoundError nextPacket(lum::os::SoundPacket& packet) override {
    packet = {};
    if (readAnswer != SoundError::none) return readAnswer;
    if (packets.empty()) return SoundError::none;
    const Packet& next = packets.front();
    packet.frames = next.frames;
    packet.silent = next.silent;
    packet.data = next.bytes.empty() ? nullptr : next.bytes.data();
    return SoundError::none;
  }
  SoundError releasePacket() override {
    packets.pop_front();
    return SoundError::none;
  }
  void close() override {
    open = false;
    ++closes;
  }
  // The test supplies time itself through pass(), so waiting returns at once and waking does
  // nothing.
  bool wait(double) override { return false; }
  void wakeUp() override {}
  std::string failureWords() const override { return words; }

  struct Packet {
    uint32_t frames;
    bool silent;
    std::vector<std::byte> bytes;
  };

  SoundError connectAnswer = SoundError::none;
  std::deque<SoundError> describeAnswers;
  std::function<void()> onDescribe;
  SoundError startAnswer = SoundError::none;
  SoundError readAnswer = SoundError::none;
  std::string words;  // the server's words for whichever request fails
  std::string output = "speakers";
  // Tag 3 with 32 bits is published as the 32-bit float format.
  std::vector<std::byte> format = description(3, 2, 48000, 32);
  uint32_t bufferFrames = 4800;
  uint32_t fragmentFrames = 480;
  std::deque<Packet> packets;
  lum::os::SoundNews* news = nullptr;
  bool open = false;
  int connects = 0, disconnects = 0, describes = 0, closes = 0;
};

class MachineTest : public ::testing::Test {
 protected:
  // One pass of the capture thread at `now`, with the packets read at the same time.
  void pass(double now) {
    machine.beforeWait(now);
    // Reading is skipped while no stream is open, as after a failure or a pause.
    if (machine.streamOpen()) machine.settleReading(machine.readPackets(), now);
  }
  const lum::win::CaptureStatus& status() const { return machine.threadStatus(); }

  std::unique_ptr<SoundRings> rings = std::make_unique<SoundRings>();
  ScriptedSource source;
  lum::win::WakeEvent wake;
  // Members are built in declaration order, so wake exists before commands takes it and every part
  // exists before machine takes its references.
  lum::win::CommandQueue commands{wake};
  lum::win::StatusBoard board;
  CaptureMachine machine{*rings, source, commands, board};
};

TEST_F(MachineTest, OpensAtOnceAndPublishesTheFormat) {
  // begin connects and watches; the first pass at the same moment opens the stream without
  // waiting.
  machine.begin(0.0);
  pass(0.0);
  EXPECT_EQ(status().state, CaptureState::listening);
  EXPECT_EQ(status().opens, 1u);
  const auto published = board.read();
  EXPECT_EQ(published.device, "speakers");
  EXPECT_EQ(published.format, "48000 Hz, 2 channels, 32-bit float");
  EXPECT_EQ(lum::win::hearingStatusLine(published), "hearing: speakers, 48000 Hz, 2 channels, 32-bit float");
  EXPECT_EQ(rings->sampleRate(), 48000);
  ASSERT_NE(source.news, nullptr);
}

struct FormatCase {
  const char* name;
  std::vector<std::byte> description;
  const char* text;
};

class FormatTexts : public MachineTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTexts, NameTheOutputsFormat) {
  source.format = GetParam().description;
  machine.begin(0.0);
  pass(0.0);
  EXPECT_EQ(board.read().format, GetParam().text);
}

// Six channels take the 40-byte extensible form; one channel is written in the singular, and tag 1
// at 16 bits is named whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Outputs, FormatTexts,
    ::testing::Values(FormatCase{"SixChannelFloat", description(3, 6, 48000, 32), "48000 Hz, 6 channels, 32-bit float"},
                      FormatCase{"MonoSixteenBit", description(1, 1, 44100, 16),
                                 "44100 Hz, 1 channel, 16-bit whole numbers"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

struct FailureCase {
  const char* name;
  SoundError error;
  CaptureReason reason;
};

class OpenFailures : public MachineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailures, FailAndRetryTenSecondsLater) {
  // Describing fails once, at t = 1, so the retry is due 10 s later at 11; the pass at 10.9 does
  // not ask again, and the one at 11 finds the queue empty and opens.
  source.describeAnswers = {GetParam().error};
  machine.begin(0.0);
  pass(1.0);
  EXPECT_EQ(status().state, CaptureState::failed);
  EXPECT_EQ(status().reason, GetParam().reason);
  EXPECT_EQ(status().lastError, static_cast<int32_t>(GetParam().error));
  EXPECT_DOUBLE_EQ(machine.retryAt(), 11.0);
  const std::string line = lum::win::hearingStatusLine(board.read());
  EXPECT_EQ(line.rfind("hearing: nothing heard yet, ", 0), 0u) << line;
  pass(10.9);
  EXPECT_EQ(source.describes, 1);
  pass(11.0);
  EXPECT_EQ(status().state, CaptureState::listening);
  EXPECT_EQ(status().reason, CaptureReason::none);
  EXPECT_EQ(status().lastError, static_cast<int32_t>(GetParam().error));  // kept through the success
}

INSTANTIATE_TEST_SUITE_P(
    Errors, OpenFailures,
    ::testing::Values(FailureCase{"NoOutput", SoundError::noOutput, CaptureReason::noDevice},
                      FailureCase{"Taken", SoundError::outputTaken, CaptureReason::takenExclusively},
                      FailureCase{"ServerDown", SoundError::serverDown, CaptureReason::audioServiceDown},
                      FailureCase{"AccessDenied", SoundError::accessDenied, CaptureReason::accessDenied},
                      FailureCase{"Other", SoundError::requestFailed, CaptureReason::otherError}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(MachineTest, ARefusedFormatFailsWithItsReason) {
  // Tag 3 with 16 bits is a float width the machine does not read, so opening fails after
  // describing and no stream is left open.
  source.format = description(3, 2, 48000, 16);
  machine.begin(0.0);
  pass(0.0);
  EXPECT_EQ(status().state, CaptureState::failed);
  EXPECT_EQ(status().reason, CaptureReason::otherError);
  EXPECT_FALSE(source.open);
  EXPECT_EQ(board.read().format, "the sound output's samples are 16-bit floats, which are not read");
}

TEST_F(MachineTest, EachFailureCarriesTheServersOwnWordsForIt) {
  source.describeAnswers = {SoundError::requestFailed};
  source.words = "Bad state";
  machine.begin(0.0);
  pass(0.0);
  EXPECT_EQ(board.read().reason, CaptureReason::otherError);
  EXPECT_EQ(board.read().failureWords, "Bad state");
  // The next failure is the program's own refusal of the format: the server said nothing about it.
  source.words.clear();
  source.format = description(3, 2, 48000, 16);
  // The slow retry from the failure at 0 is due at 10, when the format is refused.
  pass(10.0);
  EXPECT_EQ(board.read().state, CaptureState::failed);
  EXPECT_EQ(board.read().failureWords, "");
}

// Four outputGone answers: the first three each close with a quick retry 0.25 s later, from 0,
// 0.25 and 0.5; the fourth, at 0.75, fails with the 10 s retry.
TEST_F(MachineTest, ThreeVanishingsRetryQuicklyTheFourthFails) {
  source.describeAnswers = {SoundError::outputGone, SoundError::outputGone, SoundError::outputGone,
                            SoundError::outputGone};
  machine.begin(0.0);
  double now = 0.0;
  for (int i = 0; i < 3; ++i) {
    pass(now);
    EXPECT_EQ(status().state, CaptureState::closed);
    EXPECT_DOUBLE_EQ(machine.retryAt(), now + 0.25);
    now += 0.25;
  }
  pass(now);
  EXPECT_EQ(status().state, CaptureState::failed);
  EXPECT_EQ(status().reason, CaptureReason::otherError);
  EXPECT_DOUBLE_EQ(machine.retryAt(), now + 10);
}

TEST_F(MachineTest, NoServerAtStartIsRetriedLikeAnOpen) {
  // A connect failure inside begin fails at once, before any pass; the retry is due at 10, so the
  // pass at 5 does not connect again.
  source.connectAnswer = SoundError::serverDown;
  machine.begin(0.0);
  EXPECT_EQ(status().state, CaptureState::failed);
  EXPECT_EQ(status().reason, CaptureReason::audioServiceDown);
  pass(5.0);
  EXPECT_EQ(source.connects, 1);
  source.connectAnswer = SoundError::none;
  pass(10.0);
  EXPECT_EQ(source.connects, 2);
  EXPECT_EQ(status().state, CaptureState::listening);
  EXPECT_NE(source.news, nullptr);
}

TEST_F(MachineTest, ANewDefaultReopensButTheSameOneDoesNot) {
  machine.begin(0.0);
  pass(0.0);
  source.news->defaultChanged("speakers");
  pass(1.0);
  EXPECT_EQ(status().state, CaptureState::listening);
  EXPECT_EQ(source.describes, 1);
  // A new name closes at 2.0; the quick retry is due at 2.25, so 2.2 is too early and 2.25 reopens
  // on headphones.
  source.output = "headphones";
  source.news->defaultChanged("headphones");
  pass(2.0);
  EXPECT_EQ(status().state, CaptureState::closed);
  EXPECT_FALSE(source.open);
  pass(2.2);
  EXPECT_EQ(source.describes, 1);
  pass(2.25);
  EXPECT_EQ(status().state, CaptureState::listening);
  EXPECT_EQ(board.read().device, "headphones");
  EXPECT_EQ(status().opens, 2u);
}

TEST_F(MachineTest, OnlyTheHeardOutputGoingAwayCloses) {
  machine.begin(0.0);
  pass(0.0);
  // A device gone that is not the heard one is ignored; the heard one closes, clears the published
  // device and sets the quick retry for 2.25.
  source.news->deviceGone("headphones");
  pass(1.0);
  EXPECT_EQ(status().state, CaptureState::listening);
  source.news->deviceGone("speakers");
  pass(2.0);
  EXPECT_EQ(status().state, CaptureState::closed);
  EXPECT_EQ(board.read().device, "");
  EXPECT_DOUBLE_EQ(machine.retryAt(), 2.25);
}

TEST_F(MachineTest, PauseClosesAtOnceAndResumeReopensASecondLater) {
  machine.begin(0.0);
  pass(0.0);
  // Pause takes effect at the next pass, and while paused no silence is written, so the rings'
  // total stands still.
  commands.post({CaptureCommand::Kind::pause, {}});
  pass(1.0);
  EXPECT_EQ(status().state, CaptureState::paused);
  EXPECT_FALSE(source.open);
  const uint64_t total = rings->total();
  pass(3.0);
  EXPECT_EQ(rings->total(), total);  // no silence while paused
  // Resume at 4.0 only schedules the reopen a second later: at 4.9 it is still closed, at 5.0
  // open.
  commands.post({CaptureCommand::Kind::resume, {}});
  pass(4.0);
  EXPECT_EQ(status().state, CaptureState::closed);
  pass(4.9);
  EXPECT_FALSE(source.open);
  pass(5.0);
  EXPECT_EQ(status().state, CaptureState::listening);
  EXPECT_EQ(status().opens, 2u);
}

// At 48000 Hz, 0.04 s owes 1920 frames and 0.01 s owes 480. A gap of 3 s is capped at one second,
// 48000 frames, and the count restarts from 3.05, so the next 0.01 s owes 480 again.
TEST_F(MachineTest, SilenceKeepsPaceWithTheOutputsRate) {
  machine.begin(0.0);
  pass(0.0);
  uint64_t before = rings->total();
  pass(0.04);
  EXPECT_EQ(rings->total() - before, 1920u);
  before = rings->total();
  pass(0.05);
  EXPECT_EQ(rings->total() - before, 480u);
  before = rings->total();
  pass(3.05);  // a stall of three seconds: one second of silence, and the count starts again
  EXPECT_EQ(rings->total() - before, 48000u);
  before = rings->total();
  pass(3.06);
  EXPECT_EQ(rings->total() - before, 480u);
}

TEST_F(MachineTest, SoundResetsTheSilenceCount) {
  machine.begin(0.0);
  pass(0.0);
  // A silent packet of 480 frames, with no data, still counts as sound heard and adds its frames.
  source.packets.push_back({480, true, {}});
  pass(0.03);
  const uint64_t afterPacket = rings->total();
  EXPECT_EQ(afterPacket, 480u);
  pass(0.06);  // only 0.03 s since the packet
  EXPECT_EQ(rings->total(), afterPacket);
  // With 480-frame fragments silence is owed 2·10 ms + 20 ms = 40 ms after the packet at 0.03, so
  // at 0.07, and it covers those 0.04 s: 1920 frames.
  pass(0.07);
  EXPECT_EQ(rings->total(), afterPacket + 1920u);
}

// Silence is owed after two of the stream's fragments and 20 ms more without packets, so a late fragment is
// not taken for silence whatever the fragment size.
TEST_F(MachineTest, SilenceWaitsForTwoFragmentsAndAMargin) {
  // Two fragments of 40 ms plus 20 ms put the first silence at 0.1 s; restAfter(0.05) is the 0.05
  // s until then, and at 0.1 the owed 0.1 s is 4800 frames.
  source.fragmentFrames = 1920;  // 40 ms
  machine.begin(0.0);
  pass(0.0);
  pass(0.099);
  EXPECT_EQ(rings->total(), 0u);
  EXPECT_NEAR(machine.restAfter(0.05), 0.05, 1e-9);
  pass(0.1);
  EXPECT_EQ(rings->total(), 4800u);
}

// The rings' totals keep to time however the sound comes: a stall of the server, after which it sends what it
// kept, does not count the stall twice (once as silence, once as the late sound).
struct TimingCase {
  const char* name;
  double stallFrom, stallTo;  // no packets between these times
  bool backlog;               // whether the sound of the stall arrives when it ends
  std::size_t mostAPass;      // fragments the server sends a pass once going again
};

class SoundKeepsTime : public MachineTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(SoundKeepsTime, TheRingsTotalFollowsTheClock) {
  const TimingCase& timing = GetParam();
  // The server records a 40 ms fragment each time the clock passes another 0.04 s; inside a stall
  // without backlog those fragments are dropped, otherwise they are held and sent once the stall
  // ends, at most mostAPass a pass.
  constexpr uint32_t fragment = 1920;  // 40 ms at 48 kHz
  constexpr double fragmentSeconds = 0.04;
  source.format = description(3, 1, 48000, 32);
  source.fragmentFrames = fragment;
  source.bufferFrames = 48000;
  machine.begin(0.0);
  pass(0.0);
  float played = 0;  // each fragment carries its own number
  std::deque<ScriptedSource::Packet> held;  // recorded by the server, not yet sent
  double recorded = 0;                      // the time up to which the output has played into a fragment
  for (int step = 1; step <= 300; ++step) {
    const double now = step * 0.01;
    while (recorded + fragmentSeconds <= now + 1e-9) {
      recorded += fragmentSeconds;
      const bool inStall = recorded > timing.stallFrom + 1e-9 && recorded < timing.stallTo + 1e-9;
      if (inStall && !timing.backlog) continue;
      std::vector<std::byte> bytes(4 * fragment);
      played += 1;
      // Every frame of a fragment holds the fragment's number, so the newest sample in the rings
      // shows which fragment was written last.
      for (uint32_t frame = 0; frame < fragment; ++frame) std::memcpy(bytes.data() + 4 * frame, &played, 4);
      held.push_back({fragment, false, bytes});
    }
    const bool stalled = now > timing.stallFrom + 1e-9 && now < timing.stallTo - 1e-9;
    for (std::size_t sent = 0; !stalled && !held.empty() && sent < timing.mostAPass; ++sent) {
      source.packets.push_back(std::move(held.front()));
      held.pop_front();
    }
    pass(now);
  }
  // Over 3 s at 48000 Hz the total must stay within one fragment of 144000 frames, whether the gap
  // was filled with silence or with the backlog.
  EXPECT_NEAR(static_cast<double>(rings->total()), 3.0 * 48000, fragment);
  float newest = 0;
  ASSERT_EQ(rings->copyNewest(&newest, 1), 1u);
  // The last real fragment is the newest sample, so no silence was written after sound that was
  // still arriving.
  EXPECT_EQ(newest, played);
}

INSTANTIATE_TEST_SUITE_P(
    Capture, SoundKeepsTime,
    ::testing::Values(TimingCase{"MusicThroughout", 9, 9, true, 100},
                      TimingCase{"AServerStallThenItsBacklog", 1.0, 1.32, true, 100},
                      TimingCase{"ALongStallThenItsBacklog", 1.0, 1.8, true, 100},
                      TimingCase{"ABacklogOverSeveralPasses", 1.0, 1.32, true, 2},
                      TimingCase{"SilenceThenMusic", 0.0, 2.0, false, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// The thread sleeps until the next thing it must do by itself: packets and commands wake it.
TEST_F(MachineTest, RestsUntilSilenceIsOwedOrTheRetryComes) {
  machine.begin(0.0);
  pass(0.0);
  source.packets.push_back({480, true, {}});
  pass(1.0);
  // After a packet at 1.0, silence is owed at 1.04 with 480-frame fragments, so the thread may
  // rest 0.04 s; from then on it rests 0.01 s at a time.
  EXPECT_NEAR(machine.restAfter(1.0), 0.04, 1e-9);    // sound flows: its packets wake the thread
  EXPECT_NEAR(machine.restAfter(1.03), 0.01, 1e-9);
  EXPECT_NEAR(machine.restAfter(1.05), 0.01, 1e-9);   // silent: a pass every 10 ms keeps the silence's pace
  source.readAnswer = SoundError::outputGone;
  pass(2.0);
  EXPECT_NEAR(machine.restAfter(2.0), 0.25, 1e-9);    // until the quick retry
  source.readAnswer = SoundError::none;
  source.describeAnswers = {SoundError::serverDown};
  pass(2.25);
  EXPECT_EQ(status().state, CaptureState::failed);
  // The failure at 2.25 puts the retry at 12.25, but the rest is cut to one second.
  EXPECT_DOUBLE_EQ(machine.restAfter(2.25), 1.0);     // the slow retry is ten seconds off: a second at most
  EXPECT_NEAR(machine.restAfter(12.245), 0.01, 1e-9);
}

// Packets read in one pass reach the rings in one append, so the analysis thread is woken once a pass.
TEST_F(MachineTest, APassAppendsItsPacketsAtOnce) {
  source.format = description(3, 1, 48000, 32);
  machine.begin(0.0);
  pass(0.0);
  for (int packet = 0; packet < 3; ++packet) {
    std::vector<std::byte> bytes(4 * 5);
    const float value = 0.1f * float(packet + 1);
    for (int frame = 0; frame < 5; ++frame) std::memcpy(bytes.data() + 4 * frame, &value, 4);
    source.packets.push_back({5, false, bytes});
  }
  // The call with zero wait reads the generation before the pass; afterwards it must be exactly
  // one higher.
  const uint64_t generation = rings->waitForSound(~0ull, 0);
  pass(0.01);
  EXPECT_EQ(rings->total(), 15u);
  EXPECT_EQ(rings->waitForSound(~0ull, 0), generation + 1);
  std::vector<float> mono(15);
  ASSERT_EQ(rings->copyNewest(mono.data(), 15), 15u);
  EXPECT_FLOAT_EQ(mono[0], 0.1f);
  EXPECT_FLOAT_EQ(mono[14], 0.3f);
}

TEST_F(MachineTest, PacketsAreMixedToMonoInChunksOfTheBuffer) {
  source.format = description(1, 2, 48000, 16);
  // A three-frame buffer sends the seven frames through mixing in chunks of 3, 3 and 1.
  source.bufferFrames = 3;
  machine.begin(0.0);
  pass(0.0);
  std::vector<std::byte> bytes;
  for (int frame = 0; frame < 7; ++frame) {
    const int16_t left = static_cast<int16_t>(frame * 1000), right = static_cast<int16_t>(-frame * 500);
    for (int16_t v : {left, right}) {
      bytes.push_back(std::byte(v & 0xFF));
      bytes.push_back(std::byte((v >> 8) & 0xFF));
    }
  }
  source.packets.push_back({7, false, bytes});
  pass(0.01);
  ASSERT_EQ(rings->total(), 7u);
  std::vector<float> mono(7);
  ASSERT_EQ(rings->copyNewest(mono.data(), 7), 7u);
  for (int frame = 0; frame < 7; ++frame) {
    // Each 16-bit channel is divided by 32768 and the two are averaged: frame 6 is (6000 − 3000) /
    // 32768 / 2.
    const float expected = static_cast<float>(frame * 1000) / 32768 / 2 + static_cast<float>(-frame * 500) / 32768 / 2;
    EXPECT_FLOAT_EQ(mono[frame], expected) << frame;
  }
  // The peak comes from single channel values before mixing: frame 6's left channel, 6000, is
  // larger than any mixed sample.
  EXPECT_FLOAT_EQ(rings->openPeak(), 6000.0f / 32768);
}

TEST_F(MachineTest, ReadFailuresReopenQuicklyOrFail) {
  machine.begin(0.0);
  pass(0.0);
  source.readAnswer = SoundError::outputGone;
  pass(1.0);
  EXPECT_EQ(status().state, CaptureState::closed);
  EXPECT_EQ(status().lastError, 0);  // a vanished output while reading is not counted as an error
  EXPECT_DOUBLE_EQ(machine.retryAt(), 1.25);
  source.readAnswer = SoundError::none;
  pass(1.25);
  EXPECT_EQ(status().state, CaptureState::listening);
  source.readAnswer = SoundError::serverDown;
  // serverDown while reading fails at 2.0, clears the published format and sets the slow retry for
  // 12.
  pass(2.0);
  EXPECT_EQ(status().state, CaptureState::failed);
  EXPECT_EQ(status().reason, CaptureReason::audioServiceDown);
  EXPECT_EQ(board.read().format, "");
  EXPECT_DOUBLE_EQ(machine.retryAt(), 12.0);
  // Sound was heard before: the line says the server went away, not that nothing was heard yet.
  EXPECT_EQ(lum::win::hearingStatusLine(board.read()),
            "hearing: the sound server went away (sound error 3); tried again");
}

TEST_F(MachineTest, EndingClosesEverything) {
  machine.begin(0.0);
  pass(0.0);
  // end closes the stream, stops watching, disconnects once and publishes the stopping state.
  machine.end();
  EXPECT_EQ(status().state, CaptureState::stopping);
  EXPECT_FALSE(source.open);
  EXPECT_EQ(source.news, nullptr);
  EXPECT_EQ(source.disconnects, 1);
  EXPECT_EQ(board.read().state, CaptureState::stopping);
}

// The queue holds 256 commands; the 257th, a resume, is dropped, yet posting it sets the wake
// event again. Each waitFor(0) that succeeds consumes the event, so the third check finds it
// clear.
TEST(CommandQueue, DropsThe257thButStillWakes) {
  lum::win::WakeEvent wake;
  lum::win::CommandQueue queue(wake);
  for (int i = 0; i < 256; ++i) queue.post({CaptureCommand::Kind::pause, {}});
  EXPECT_TRUE(wake.waitFor(0));
  queue.post({CaptureCommand::Kind::resume, {}});
  EXPECT_TRUE(wake.waitFor(0));
  EXPECT_FALSE(wake.waitFor(0));
  std::deque<CaptureCommand> taken;
  queue.takeAll(taken);
  ASSERT_EQ(taken.size(), 256u);
  EXPECT_EQ(taken.back().kind, CaptureCommand::Kind::pause);
}

TEST(SoundCapture, StoppingFromItsOwnThreadThrows) {
  auto rings = std::make_unique<SoundRings>();
  auto scripted = std::make_unique<ScriptedSource>();
  ScriptedSource* source = scripted.get();
  lum::win::SoundCapture* capture = nullptr;
  std::atomic<bool> threw{false};
  std::atomic<bool> ready{false};
  // onDescribe runs on the capture's own thread; it waits until capture points at the owner, then
  // calls stop there, which must throw std::system_error with resource_deadlock_would_occur.
  source->onDescribe = [&] {
    if (!lum::testing::waitUntil([&] { return ready.load(); })) {
      ADD_FAILURE() << "the capture was not made within " << lum::testing::waitLimit.count()
                    << " s of its thread describing the source";
      return;
    }
    try {
      capture->stop();
    } catch (const std::system_error& error) {
      threw = error.code() == std::errc::resource_deadlock_would_occur;
    }
  };
  lum::win::SoundCapture owner(*rings, std::move(scripted));
  capture = &owner;
  ready = true;
  // The test thread waits up to 3 s for the first open, then stops the capture from outside, which
  // must end in the stopping state.
  for (int i = 0; i < 300 && owner.status().opens == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  owner.stop();
  EXPECT_TRUE(threw);
  EXPECT_EQ(owner.status().state, CaptureState::stopping);
}

}  // namespace
