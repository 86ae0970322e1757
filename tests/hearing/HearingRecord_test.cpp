/*
 * Checks how a PlaceFrame turns one frame's timing, the listener's Heard and the PlaceHeard values
 * into a Hearing record and the FrameUniforms block it keeps. The layout test pins each uniform
 * field checked here at a fixed byte offset and the whole block at 2208 bytes; onlyNamedBytesSet
 * then checks that compose writes nothing outside those named ranges. ComposeTest builds one Heard
 * and one PlaceHeard with distinct values, so each output field can be traced to its source. Each
 * PlaceFrame's Setup decides which tracker and melody values pass through, the beat and time
 * offsets, and whether the place runs its own clock. The fixed-clock cases each run in a child
 * process and report through its exit code.
 */
#include "hearing/HearingRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "hearing/Heard.h"
#include "hearing/PlaceHearing.h"

namespace {

TEST(FrameUniforms, FieldsSitAtTheirByteOffsets) {
  struct Field {
    const char* name;
    std::size_t offset, expected;
  };
  // bands starts at byte 700, and its 192 floats end at 700 + 768 = 1468. The bytes between the
  // named fields and after the bands belong to no field named here.
  const Field fields[] = {
      {"time", offsetof(lum::FrameUniforms, time), 0},
      {"dt", offsetof(lum::FrameUniforms, dt), 4},
      {"frame", offsetof(lum::FrameUniforms, frame), 8},
      {"beats", offsetof(lum::FrameUniforms, beats), 12},
      {"width", offsetof(lum::FrameUniforms, width), 16},
      {"height", offsetof(lum::FrameUniforms, height), 20},
      {"aspect", offsetof(lum::FrameUniforms, aspect), 24},
      {"pulse", offsetof(lum::FrameUniforms, pulse), 28},
      {"capturePeak", offsetof(lum::FrameUniforms, capturePeak), 32},
      {"low", offsetof(lum::FrameUniforms, low), 36},
      {"mid", offsetof(lum::FrameUniforms, mid), 40},
      {"high", offsetof(lum::FrameUniforms, high), 44},
      {"pixelWidth", offsetof(lum::FrameUniforms, pixelWidth), 104},
      {"pixelHeight", offsetof(lum::FrameUniforms, pixelHeight), 108},
      {"peakBand", offsetof(lum::FrameUniforms, peakBand), 112},
      {"bands", offsetof(lum::FrameUniforms, bands), 700},
      {"after the bands", offsetof(lum::FrameUniforms, bands) + sizeof(float) * 192, 1468},
      {"size", sizeof(lum::FrameUniforms), 2208},
  };
  // The name is streamed so that a failure says which field moved.
  for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

class ComposeTest : public ::testing::Test {
 protected:
  lum::PlaceHeard placeHeard() const {
    lum::PlaceHeard p;
    // Band i holds i/192, so band 96 holds 0.5 and band 191 holds 191/192, the values read back
    // below.
    for (std::size_t i = 0; i < p.bands.size(); ++i) p.bands[i] = float(i) / 192;
    p.low = 0.1f;
    p.mid = 0.2f;
    p.high = 0.3f;
    p.peakBand = 0.99f;
    // Beats 10.25 and tracker beats 41.5 differ, so the tests can tell which one a place was
    // given.
    p.beats = 10.25;
    p.rate = 2;
    p.tempo = 120;
    p.section = 3;
    p.trackerPulsed = true;
    p.trackerPulse = 0.7f;
    p.trackerLocked = true;
    p.trackerBeats = 41.5;
    p.melodyVoiced = true;
    p.melodyNote = 64.5f;
    p.melodyArrived = true;
    return p;
  }
  lum::Heard heard() {
    lum::Heard h;
    h.samples = samples;
    h.capturePeak = 0.8f;
    h.onset = true;
    h.kick = true;
    return h;
  }
  // Kept as a member so the record's wave can be compared by address with these samples, showing
  // that compose points at them rather than copying them.
  std::vector<float> samples = std::vector<float>(64, 0.25f);
};

// Every byte the record does not name stays zero.
bool onlyNamedBytesSet(const lum::FrameUniforms& u) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&u);
  for (std::size_t i = 0; i < sizeof u; ++i) {
    // The named ranges are bytes 0–47 from time to high, 104–115 from pixelWidth to peakBand, and
    // 700–1467 for the bands; any other nonzero byte fails the check.
    const bool named = i < 48 || (i >= 104 && i < 116) || (i >= 700 && i < 1468);
    if (!named && bytes[i] != 0) return false;
  }
  return true;
}

TEST_F(ComposeTest, FillsTheRecordAndTheUniformBlock) {
  lum::PlaceFrame::Setup setup;
  // As these tests bear out, the first want lets tracker values through, the second makes the
  // uniform beats follow a locked tracker, and the third lets melody values through.
  setup.wants = {true, false, true};
  setup.beatOffset = 32;
  setup.seedTimeOffset = 7;
  lum::PlaceFrame place(setup);
  // Counting one shown frame before compose is what makes out.shown read 1.
  place.countShown();
  const lum::Heard h = heard();
  const lum::PlaceHeard p = placeHeard();
  lum::Hearing out;
  // Frame time 100 plus the seed offset 7 gives 107 seconds, beats 10.25 plus the offset 32 give
  // 42.25, and 800 by 400 gives aspect 2.
  place.compose(out, {100, 1.0 / 60, 9}, h, p, 800, 400, false);
  EXPECT_EQ(out.seconds, 107);
  EXPECT_EQ(out.beats, 42.25);
  EXPECT_EQ(out.rate, 2);
  EXPECT_TRUE(out.onset && out.kick);
  EXPECT_EQ(out.section, 3);
  EXPECT_EQ(out.wave.data(), samples.data());
  EXPECT_EQ(out.bandCount, 192u);
  EXPECT_EQ(out.bands, place.uniforms().bands);
  EXPECT_EQ(out.heard, &h);
  EXPECT_EQ(out.uniforms, &place.uniforms());
  EXPECT_FLOAT_EQ(out.aspect, 2);
  EXPECT_EQ(out.width, 800u);
  EXPECT_EQ(out.tempo, 120);
  EXPECT_TRUE(out.trackerPulsed && out.trackerLocked);
  EXPECT_EQ(out.trackerBeats, 41.5);
  EXPECT_TRUE(out.melodyVoiced && out.melodyArrived);
  EXPECT_EQ(out.melodyNote, 64.5f);
  EXPECT_TRUE(out.fixedFlag3);
  EXPECT_EQ(out.frame, 9u);
  EXPECT_EQ(out.shown, 1u);

  const lum::FrameUniforms& u = place.uniforms();
  EXPECT_EQ(u.time, 107.0f);
  EXPECT_EQ(u.frame, 9.0f);
  EXPECT_EQ(u.beats, 42.25f);  // not tracked: the offset position
  EXPECT_EQ(u.pulse, 0.7f);
  EXPECT_EQ(u.capturePeak, 0.8f);
  EXPECT_EQ(u.low, 0.1f);
  EXPECT_EQ(u.peakBand, 0.99f);
  EXPECT_EQ(u.bands[191], 191.0f / 192);
  float atByte700;
  // Read straight from the bytes: 96 floats past byte 700 is band 96, which holds 96/192 = 0.5.
  std::memcpy(&atByte700, reinterpret_cast<const unsigned char*>(&u) + 700 + 4 * 96, 4);
  EXPECT_EQ(atByte700, 0.5f);
  EXPECT_TRUE(onlyNamedBytesSet(u));
}

TEST_F(ComposeTest, TheTimeOriginIsFixedByTheFirstFrame) {
  lum::PlaceFrame early({});
  lum::Hearing out;
  early.compose(out, {100, 0.1, 1}, heard(), placeHeard(), 1, 1, false);
  EXPECT_EQ(out.seconds, 100);
  EXPECT_EQ(early.start(), 0);
  lum::PlaceFrame late({{}, 0, 0, 5, false});
  // The first frame comes at 5000 yet reads as 5 seconds, and the next at 5002 reads as 7, so
  // later frames count from the origin set by the first.
  late.compose(out, {5000, 0.1, 1}, heard(), placeHeard(), 1, 1, false);
  EXPECT_EQ(out.seconds, 5);
  late.compose(out, {5002, 0.1, 2}, heard(), placeHeard(), 1, 1, false);
  EXPECT_EQ(out.seconds, 7);
}

TEST_F(ComposeTest, AZeroHeightGivesAspectOne) {
  lum::PlaceFrame place({});
  lum::Hearing out;
  place.compose(out, {1, 0.1, 1}, heard(), placeHeard(), 640, 0, false);
  // With no height, the aspect falls back to 1 and the float height to 1, while pixelHeight keeps
  // the real 0.
  EXPECT_EQ(out.aspect, 1);
  EXPECT_EQ(place.uniforms().height, 1);
  EXPECT_EQ(place.uniforms().pixelHeight, 0);
  EXPECT_EQ(place.uniforms().width, 640);
}

TEST_F(ComposeTest, PlacesThatDoNotAskGetNoTrackerOrMelodyValues) {
  lum::PlaceFrame place({});
  lum::Hearing out;
  place.compose(out, {1, 0.1, 1}, heard(), placeHeard(), 1, 1, false);
  // The default setup wants nothing, so the values set in placeHeard come out zeroed here.
  EXPECT_FALSE(out.trackerPulsed || out.trackerLocked || out.melodyVoiced || out.melodyArrived);
  EXPECT_EQ(out.trackerPulse, 0);
  EXPECT_EQ(out.trackerBeats, 0);
  EXPECT_EQ(out.melodyNote, 0);
  EXPECT_EQ(place.uniforms().pulse, 0);
  EXPECT_EQ(out.tempo, 120);  // the tempo goes to everyone
}

TEST_F(ComposeTest, TrackedUniformBeatsFollowTheTrackerOnceLocked) {
  lum::PlaceFrame::Setup setup;
  setup.wants = {true, true, false};
  setup.beatOffset = 16;
  lum::PlaceFrame place(setup);
  lum::Hearing out;
  lum::PlaceHeard p = placeHeard();
  p.trackerLocked = false;
  place.compose(out, {1, 0.1, 1}, heard(), p, 1, 1, false);
  // Unlocked, the uniform beats are 10.25 plus the offset 16. Once locked they take the tracker's
  // 41.5 unchanged, while the record keeps the offset position.
  EXPECT_EQ(place.uniforms().beats, 26.25f);
  p.trackerLocked = true;
  place.compose(out, {1.1, 0.1, 2}, heard(), p, 1, 1, false);
  EXPECT_EQ(place.uniforms().beats, 41.5f);
  EXPECT_EQ(out.beats, 26.25);
}

TEST_F(ComposeTest, TheOwnClockStartsAtTheWallClockAndFollowsFrameTime) {
  lum::PlaceFrame place({{}, 0, 0, 0, true});
  lum::Hearing out;
  const double before = lum::wallClockSeconds();
  place.compose(out, {10, 0.1, 1}, heard(), placeHeard(), 1, 1, false);
  // The own clock starts from the wall clock at the first compose and then moves by frame time:
  // 12.5 − 10 adds 2.5, and a second frame at the same time adds nothing.
  const double first = out.clock;
  EXPECT_GE(first, before);
  EXPECT_LT(first - before, 1);
  place.compose(out, {12.5, 0.1, 2}, heard(), placeHeard(), 1, 1, false);
  EXPECT_DOUBLE_EQ(out.clock, first + 2.5);
  place.compose(out, {12.5, 0, 3}, heard(), placeHeard(), 1, 1, false);
  EXPECT_DOUBLE_EQ(out.clock, first + 2.5);
}

TEST_F(ComposeTest, TheCycleRunsOnTheFrameTime) {
  lum::PlaceFrame place({{}, 0, 0, 300, false});
  lum::Hearing out;
  place.compose(out, {50, 0.1, 1}, heard(), placeHeard(), 1, 1, false);
  EXPECT_DOUBLE_EQ(out.cycle, 0.25);
}

// LUM_FIXED_CLOCK holds the wall clock, and so every place's clock (its own clock too), at the seconds it names;
// a value that names no moment from 2000 to 3000 is refused with its line and the real clock runs. The variable is read once,
// so each case runs in a child process of its own.
class FixedClockDeathTest : public ComposeTest {
 protected:
  // Exits 0 when, with the variable set to `value`, the clock read twice a little apart reads `expected` both
  // times (or, with none expected, the real time).
  [[noreturn]] void readTheClock(const char* value, std::optional<double> expected) {
    setenv("LUM_FIXED_CLOCK", value, 1);
    // The real time, to the millisecond, is taken before the first read and is compared against it
    // when the variable is refused.
    const double real = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count()) / 1000;
    const double first = lum::wallClockSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lum::Hearing out;
    lum::PlaceFrame wall({{}, 0, 0, 0, false});
    // A place without its own clock takes the wall clock, read after the 20 ms sleep, so a running
    // clock shows as heardClock > first.
    wall.compose(out, {10, 0.1, 1}, heard(), placeHeard(), 1, 1, false);
    const double heardClock = out.clock;
    lum::PlaceFrame own({{}, 0, 0, 0, true});
    own.compose(out, {10, 0.1, 1}, heard(), placeHeard(), 1, 1, false);
    own.compose(out, {12.5, 0.1, 2}, heard(), placeHeard(), 1, 1, false);
    // With a value expected, both reads of the wall clock must stand exactly at it and the
    // own-clock place must be 2.5 s past it. Without one, the first read must be within 5 s of the
    // real time.
    const bool held = expected ? first == *expected && heardClock == *expected && out.clock == *expected + 2.5
                               : std::abs(first - real) < 5 && heardClock > first;
    // The result leaves as the exit code because EXPECT_EXIT judges the child only by its exit and
    // its standard error.
    std::exit(held ? 0 : 1);
  }
};

TEST_F(FixedClockDeathTest, TheClockStandsAtTheSecondsNamed) {
  EXPECT_EXIT(readTheClock("1781697600", 1781697600.0), ::testing::ExitedWithCode(0), "");
  // The fractional value checks that parts of a second are kept.
  EXPECT_EXIT(readTheClock("946684800.25", 946684800.25), ::testing::ExitedWithCode(0), "");
}

TEST_F(FixedClockDeathTest, AValueThatNamesNoMomentIsRefusedAndTheClockRuns) {
  // A word, a negative number, numbers below and above the bounds, and a number followed by words
  // are each refused.
  for (const char* value : {"noon", "-1", "86400", "1e12", "12 o'clock"}) {
    EXPECT_EXIT(readTheClock(value, std::nullopt), ::testing::ExitedWithCode(0),
                std::string("hearing: LUM_FIXED_CLOCK='") + value + "' is not a number between 9.46685e\\+08 and")
        << value;
  }
}

}  // namespace
