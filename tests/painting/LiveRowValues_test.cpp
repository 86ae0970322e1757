// The live-thing rows' values each frame: the fuller function is called in place of the plain one, a row not
// running rests at zero, and the live log line.
#include "painting/LiveRowValues.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "painting/Framing.h"

namespace lum {
namespace {

// Counts calls to plain, so the test can check that a row having a fuller function never reaches
// its plain one.
int plainCalls = 0;
// Adds dt times the band count to every value. With 8 bands and dt 0.5 each value grows by 4 a
// call, so the growth shows whether a row starts from its own values of the frame before.
void plain(float* values, std::uint32_t count, std::span<const float> bands, float dt, const Framing&) {
  ++plainCalls;
  for (std::uint32_t k = 0; k < count; ++k) values[k] += dt * static_cast<float>(bands.size());
}
// Writes wave samples times channels, the beat, and the beat-live and onset flags into values 0 to
// 3, so each input's path through stepLiveRows can be read back.
void fuller(float* values, std::uint32_t count, std::span<const float> wave, std::int32_t channels,
            std::span<const float>, double beat, bool beatLive, bool onset, float, const Framing&) {
  values[0] = static_cast<float>(wave.size() * channels);
  values[1] = static_cast<float>(beat);
  values[2] = beatLive ? 1.0f : 0.0f;
  values[3] = onset ? 1.0f : 0.0f;
  values[count] = -1.0f;  // past its count: must not be shown in the log
}

TEST(LiveRowValues, EachRowRunsItsFullerFunctionOrRestsAtZero) {
  LiveThingRow both, only;
  // Row both has both functions and four values; row only has just the plain function and two
  // values.
  both.valueCount = 4, both.live = plain, both.liveFull = fuller;
  only.valueCount = 2, only.live = plain;
  const std::vector<float> bands(8, 0.5f), wave(100, 0.1f);
  Hearing h;
  h.bands = bands.data(), h.bandCount = bands.size(), h.wave = wave, h.dt = 0.5, h.beats = 3.25, h.rate = 2;
  h.onset = true;
  LiveRowValues live;
  plainCalls = 0;
  // The second list gives each row's running flag, in the same order as the rows.
  stepLiveRows(live, {&both, &only}, {true, true}, h, Framing{});
  EXPECT_EQ(plainCalls, 1) << "a row with its fuller function never has its plain one called";
  EXPECT_EQ((std::array<float, 4>{live.values[0][0], live.values[0][1], live.values[0][2], live.values[0][3]}),
            (std::array<float, 4>{100, 3.25f, 1, 1}));
  // One plain call: 8 bands times dt 0.5 gives 4.
  EXPECT_EQ(live.values[1][0], 4.0f);
  EXPECT_EQ(live.values[1][2], 0.0f) << "only its count is the row's";
  stepLiveRows(live, {&both, &only}, {true, true}, h, Framing{});
  // The second call adds another 4 to the 4 kept from the first, so values persist per row between
  // calls.
  EXPECT_EQ(live.values[1][0], 8.0f) << "a row finds its own values of the frame before";
  stepLiveRows(live, {&both, &only}, {true, false}, h, Framing{});
  for (float v : live.values[1]) EXPECT_EQ(v, 0.0f) << "a row not running rests at zero";
  // A null row in the first slot leaves that slot's values all at zero, as a stopped row's do.
  stepLiveRows(live, {nullptr, &only}, {true, true}, h, Framing{});
  for (float v : live.values[0]) EXPECT_EQ(v, 0.0f);
}

TEST(LiveRowValues, TheLiveLogGivesOneLineAFrameWithTheFirstRowsValues) {
  LiveThingRow row;
  row.valueCount = 4, row.liveFull = fuller;
  const std::vector<float> bands(2, 0.25f), wave{0.5f, -0.5f};
  Hearing h;
  h.bands = bands.data(), h.bandCount = bands.size(), h.wave = wave, h.dt = 0.25;
  LiveRowValues live;
  // With logs set, each step writes one line to stderr, numbered by frame.
  live.logs = true;
  ::testing::internal::CaptureStderr();
  // The second row is null and not running, so only the first row's values can appear.
  stepLiveRows(live, {&row, nullptr}, {true, false}, h, Framing{});
  stepLiveRows(live, {&row, nullptr}, {true, false}, h, Framing{});
  const std::string log = ::testing::internal::GetCapturedStderr();
  // Floats are logged in hexadecimal: dt 0.25 is 0x1p-2, the first band and first wave sample 0.5
  // are 0x1p-1, and the first value 0x1p+1 is 2, from two wave samples times one channel.
  EXPECT_NE(log.find("painting live 0 dt=0x1p-2 phase=0x0p+0 live=0 rate=0x0p+0 onset=0 beats=0x0p+0 section=0 "
                     "bands=2:0x1p-1 wave=2:0x1p-1 values=0x1p+1,0x0p+0,0x0p+0,0x0p+0\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("painting live 1 "), std::string::npos);
  // fuller writes -1 at values[count], whose hexadecimal form -0x1p+0 must not appear anywhere in
  // the log.
  EXPECT_EQ(log.find("-0x1p+0"), std::string::npos) << "values past the row's count are not shown";
}

}  // namespace
}  // namespace lum
