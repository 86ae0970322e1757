// The Skyline's sizes and values without a device: LUM_SKYLINE_DIVISOR's readings, the picture sized by the
// divisor or the rightsizer's answer, the towers laid across an aspect, the lights' inputs from the bands and
// the sound, and the shaders' block as a frame of music leaves it.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "places/common/ReducedPictureSize.h"
#include "places/vol4/SkylineEffect.h"
#include "testing/BlockWords.h"

namespace lum {
namespace {

// The divisor is read from the leading digits only: "3x", "4 " and "02" keep their number, while a
// leading space or sign, an empty or null text, any value outside 1 to 8 and a run of digits too
// long for the type all give no divisor.
TEST(SkylineEffect, TheDivisorIsTheLeadingNumberFromOneToEight) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> divisor;
  };
  const Case cases[] = {
      {"2", 2u},        {"8", 8u},     {"1", 1u},   {"3x", 3u}, {"4 ", 4u}, {"02", 2u},
      {"9", {}},        {"0", {}},     {"abc", {}}, {"", {}},   {"-2", {}}, {" 2", {}},
      {"99999999999", {}}, {nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    EXPECT_EQ(skylineDivisorFrom(c.text), c.divisor);
  }
}

TEST(SkylineEffect, ThePictureIsTheWindowDividedOrTheRightsizersSize) {
  struct Case {
    const char* what;
    PixelSize window;
    std::uint32_t divisor;
    std::uint64_t measuring;
    std::uint64_t cap;
    PixelSize expected;
  };
  // Traced sizes: 5/8 rounds down to 0 but is kept at 1, and 300/8 = 37.5 becomes 37. A cap of
  // 1000000 pixels on 3840x2160 gives a height of sqrt(1000000 * 9/16) = 750 and a width of
  // 1333.3, cut to 1333. A cap above the window's 921600 pixels leaves the window as it is.
  const Case cases[] = {
      {"a fixed divisor of 2", {1920, 1080}, 2, 0, 0, {960, 540}},
      {"the whole window", {1280, 720}, 1, 0, 0, {1280, 720}},
      {"a divisor beyond a side", {5, 300}, 8, 0, 0, {1, 37}},
      {"a decided budget below the window", {3840, 2160}, 1, 0, 1000000, {1333, 750}},
      {"a decided budget above the window", {1280, 720}, 1, 0, 2000000, {1280, 720}},
      {"measuring a rung", {1280, 720}, 1, 4000000, 0, {2666, 1500}},
      {"measuring wins over the cap", {1920, 1080}, 2, 1000000, 500, {1333, 750}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(reducedPictureSize(c.window, c.divisor, c.measuring, c.cap), c.expected);
  }
}

TEST(SkylineEffect, TwoRowsOfTowersSpanTheAspectWithAMargin) {
  // Each row has about 30 towers per unit of aspect, rounded down: 30 * 16/9 = 53.3 gives 53. Two
  // rows plus a margin of 4 make 110.
  EXPECT_EQ(skylineTowerCount(16.0f / 9.0f), 2u * 53u + 4u);
  EXPECT_EQ(skylineTowerCount(1.0f), 2u * 30u + 4u);
  // An aspect of 0 is raised to 0.1, which gives 3 towers a row.
  EXPECT_EQ(skylineTowerCount(0.0f), 2u * 3u + 4u) << "never narrower than a tenth";
  // A NaN aspect counts as 1, so each row has 30 towers.
  EXPECT_EQ(skylineTowerCount(NAN), 2u * 30u + 4u);
}

TEST(SkylineEffect, TheBandsSplitIntoAQuarterAHalfAndAQuarter) {
  std::array<float, 192> bands{};
  // Bands 0-47 are the low quarter, 48-143 the middle half and 144-191 the high quarter. Each
  // group holds one constant, so each input is that group's mean.
  for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = i < 48 ? 0.2f : (i < 144 ? 0.5f : 0.9f);
  const std::vector<float> wave(256, 0.1f);
  Hearing hearing;
  hearing.bands = bands.data();
  hearing.bandCount = bands.size();
  hearing.wave = wave;
  const std::array<float, 4> in = skylineInputs(hearing);
  EXPECT_NEAR(in[0], 0.2f, 1e-6);
  EXPECT_NEAR(in[1], 0.5f, 1e-6);
  EXPECT_NEAR(in[2], 0.9f, 1e-6);
  // The fourth input is taken from the wave, not the bands: a steady wave of 0.1 gives 0.3.
  EXPECT_NEAR(in[3], 0.3f, 1e-6);

  Hearing empty;
  // With no bands and no wave, every input is 0.
  EXPECT_EQ(skylineInputs(empty), (std::array<float, 4>{0, 0, 0, 0}));
  // A wave holding an infinity gives a sound input of 0, and the middle's 4.0 and -1.0 come out as
  // 1.0.
  const std::vector<float> broken = {INFINITY, 0.5f};
  const std::array<float, 3> three = {4.0f, -1.0f, 0.25f};
  empty.wave = broken;
  empty.bands = three.data();
  empty.bandCount = three.size();
  // Three bands: the low quarter is empty, the middle holds bands 0 and 1, the high band 2.
  EXPECT_EQ(skylineInputs(empty), (std::array<float, 4>{0, 1.0f, 0.25f, 0}));
}

class SkylineValuesTest : public ::testing::Test {
 protected:
  // The hearing points at the fixture's bands_ and heard_, so it is valid only while the fixture
  // lives. Tests change those members to shape the frame.
  Hearing frame(double dt) {
    Hearing hearing;
    hearing.dt = dt;
    hearing.bands = bands_.data();
    hearing.bandCount = bands_.size();
    hearing.width = 1280;
    hearing.height = 720;
    hearing.heard = &heard_;
    return hearing;
  }

  // Reads the four bytes at a byte offset as an integer, for the block's whole-number fields.
  std::uint32_t wordAt(const SkylineValues& values, std::size_t offset) {
    return std::bit_cast<std::uint32_t>(testing::floatAt(values, offset));
  }

  std::array<float, 192> bands_{};
  Heard heard_{};
  SkylineEffect place_;
};

TEST_F(SkylineValuesTest, AFrameOfMusicReachesTheBlockWhereTheShadersReadIt) {
  bands_.fill(0.5f);
  heard_.hat = true;
  Hearing hearing = frame(0.25);
  hearing.beats = 6.0;
  hearing.kick = true;
  hearing.melodyVoiced = hearing.melodyArrived = true;
  hearing.melodyNote = 67;
  place_.hear(hearing);
  EXPECT_DOUBLE_EQ(place_.phase(), 1.0) << "four units a second";
  SkylineValues values;
  place_.fillValues(values, {640, 360});
  // Offsets are in bytes into the block; 0 holds the phase reached by hear().
  EXPECT_FLOAT_EQ(testing::floatAt(values, 0), 1.0f);
  EXPECT_FLOAT_EQ(testing::floatAt(values, 4), 22.0f);
  // The aspect comes from the 640x360 size given to fillValues, not from the hearing's 1280x720.
  EXPECT_FLOAT_EQ(testing::floatAt(values, 12), 640.0f / 360.0f);
  EXPECT_EQ(wordAt(values, 32), 0u);
  EXPECT_EQ(wordAt(values, 36), skylineTowerCount(640.0f / 360.0f));
  EXPECT_EQ(wordAt(values, 40), 42u);
  // Offset 44 counts the events made this frame: the kick and the hat.
  EXPECT_EQ(wordAt(values, 44), 2u) << "a kick and a hat";
  // The rise cap over 0.25 s is 3 * 0.25 = 0.75, which is above 0.5, so the level reaches the band
  // value at once.
  EXPECT_FLOAT_EQ(testing::floatAt(values, 64), 0.5f) << "the low level rose three a second for a quarter second";
  EXPECT_FLOAT_EQ(testing::floatAt(values, 80), 0.5f);
  EXPECT_FLOAT_EQ(testing::floatAt(values, 100), 0.5f) << "bar phase of beat 6";
  EXPECT_FLOAT_EQ(testing::floatAt(values, 104), 0.0f) << "no flash the instant a kick lands";
  EXPECT_FLOAT_EQ(testing::floatAt(values, 96), place_.lights().glow);
  EXPECT_FLOAT_EQ(testing::floatAt(values, 112), place_.follower().height);
  EXPECT_GT(testing::floatAt(values, 124), 0.0f) << "the melody's colour has strength";
  // Event rows are 16 bytes each from offset 128, with the scale at +8. The newest row, at 128, is
  // the hat's 0.01 and the next, at 144, the kick's 0.03. A third row at 160 would be a third
  // event.
  EXPECT_FLOAT_EQ(testing::floatAt(values, 128 + 8), 0.01f) << "the newest event, the hat, first";
  EXPECT_FLOAT_EQ(testing::floatAt(values, 144 + 8), 0.03f);
  EXPECT_FLOAT_EQ(testing::floatAt(values, 160), 0.0f) << "rows beyond the events are zero";
}

TEST_F(SkylineValuesTest, APausedFrameChangesNothingAndSilenceKeepsTheMelodysHue) {
  Hearing tune = frame(0.1);
  tune.melodyVoiced = tune.melodyArrived = true;
  tune.melodyNote = 62;
  // Two seconds of a voiced note, in twenty steps of 0.1 s, give the melody its hue and level
  // before the snapshot.
  for (int i = 0; i < 20; ++i) place_.hear(tune);
  SkylineValues before;
  place_.fillValues(before, {320, 180});
  Hearing paused = frame(0.5);
  paused.paused = true;
  paused.kick = true;
  // The paused frame carries a kick and half a second. The byte compare below shows it adds no
  // event, moves no phase and changes no level.
  place_.hear(paused);
  SkylineValues after;
  place_.fillValues(after, {320, 180});
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

  const Hearing silent = frame(0.1);
  // Three seconds of silence with no melody.
  for (int i = 0; i < 30; ++i) place_.hear(silent);
  SkylineValues quiet;
  place_.fillValues(quiet, {320, 180});
  EXPECT_NEAR(testing::floatAt(quiet, 120), testing::floatAt(before, 120), 1e-5) << "the hue keeps its direction";
  EXPECT_LT(testing::floatAt(quiet, 116), testing::floatAt(before, 116)) << "the melody's level falls";
  EXPECT_GE(testing::floatAt(quiet, 96), 0.025f) << "the sky never goes black";
}

}  // namespace
}  // namespace lum
