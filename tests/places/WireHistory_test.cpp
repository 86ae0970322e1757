// Rurav Udedivore's record of the music: the spectrum gathered into the log-spaced columns, rows frozen fifteen
// times a second (at most eight in one frame), and the camera's clocks, which a frame outside (0, 1) s and
// silence leave as they should.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol1/WireHistory.h"

namespace lum {
namespace {

// The edges grow by a fixed ratio: edges[k] = 40·400^(k/256). So edges[128] = 40·√400 = 800 Hz and
// edges[256] = 40·400 = 16 kHz, one edge more than there are columns.
TEST(WireAxis, ColumnsRunFrom40HzTo16kHzInEqualRatios) {
  const auto edges = axisEdges();
  EXPECT_NEAR(edges[0], 40.0f, 1e-3);
  EXPECT_NEAR(edges[256], 16000.0f, 0.01);
  EXPECT_NEAR(edges[128], 800.0f, 1e-2) << "the middle of the axis";
  EXPECT_NEAR(edges[1], 40.0 * std::pow(400.0, 1.0 / 256), 1e-3);
  // Frequencies below 0.001 Hz land where 0.001 Hz does.
  EXPECT_NEAR(wireAxis(0), wireAxis(0.001), 1e-12) << "no frequency below a thousandth of a hertz";
}

TEST(WireAxis, TheSpectrumIsGatheredIntoTheColumns) {
  std::array<float, kWireColumns> row{};
  // The row is filled with 5 first, so the zeros below show that spectrumRow writes the row even
  // with no spectrum or no Nyquist frequency.
  row.fill(5);
  spectrumRow({}, 24000, row);
  EXPECT_EQ(row[0] + row[255], 0.0f) << "no spectrum";
  const std::vector<float> ones(1024, 1.0f);
  row.fill(5);
  spectrumRow(ones, 0, row);
  EXPECT_EQ(row[0] + row[128], 0.0f) << "no Nyquist frequency";

  // A flat spectrum of ones reads 70 at the lowest column and 175 at the highest, so a column's
  // height depends on where it lies on the axis as well as on the bins.
  spectrumRow(ones, 24000, row);
  EXPECT_NEAR(row[0], 70.0f, 1e-3);
  EXPECT_NEAR(row[255], 175.0f, 1e-2);

  // 48 kHz, 1,024 bins: column 0 (40.0 to 40.9 Hz) lies between bins 1 and 2, at 1.705 of them.
  std::vector<float> two(1024, 0.0f);
  two[2] = 1;
  spectrumRow(two, 24000, row);
  // In bins of 24000/1023 ≈ 23.46 Hz, 40 Hz falls at bin 1.705. Less 1, that leaves f ≈ 0.705 of
  // bin 2, and 70·f^0.8 is the height a value of 1 would give, scaled by that share.
  const float f = 40.0f / (24000.0f / 1023) - 1;
  EXPECT_NEAR(row[0], 70.0f * std::pow(f, 0.8f), 1e-3);
  // The top columns average several bins: bin 600 (14 kHz) alone in a column of many reads as their mean.
  std::vector<float> high(1024, 0.0f);
  high[600] = 1;
  spectrumRow(high, 24000, row);
  int column = 0;
  while (column < 255 && axisEdges()[column + 1] < 600 * 24000.0f / 1023) ++column;
  EXPECT_GT(row[column], 0.0f);
  // It must stay under half the 175 a column of ones gets, because the lone bin shares its column
  // with empty bins.
  EXPECT_LT(row[column], 175.0f * 0.5f);
}

TEST(WireHistory, RowsFreezeFifteenTimesASecondAndAtMostEightInAFrame) {
  struct Case {
    double dt;
    std::uint32_t frozen;
    double timer;
    double clock;
  };
  // Rows freeze every 1/15 s. 0.1 s freezes one and leaves 0.1 − 1/15 ≈ 0.033 s on the timer. 0.6
  // s would freeze nine but stops at eight and clears the timer, while the clock still takes the
  // whole 0.6 s. Frames of 1 s, 0 s or negative time move nothing.
  for (const Case& c : {Case{0.1, 1, 0.1 - 1.0 / 15, 0.1}, Case{0.6, 8, 0, 0.6}, Case{1.0, 0, 0, 0}, Case{0, 0, 0, 0},
                        Case{-0.1, 0, 0, 0}}) {
    WireHistory history;
    const std::vector<float> tone(1024, 1.0f);
    history.step(tone, 24000, c.dt);
    EXPECT_EQ(history.rowCounter(), c.frozen) << c.dt;
    EXPECT_NEAR(history.rowTimer(), c.timer, 1e-12) << c.dt;
    EXPECT_EQ(history.clock(), c.clock) << c.dt;
    EXPECT_NEAR(history.at(0, 0), 70.0f, 1e-3) << "the live row follows the spectrum in any frame";
    EXPECT_EQ(history.at(1, 0), 0.0f) << "a frozen row is the live row as it stood before";
  }
}

TEST(WireHistory, AFrozenRowMovesBackOneRowAtEachFreeze) {
  WireHistory history;
  const std::vector<float> tone(1024, 1.0f), quiet(1024, 0.0f);
  // 0.01 s freezes nothing. The next frame of exactly 1/15 s then freezes the tone's 70 into row 1
  // as the quiet spectrum takes the live row.
  history.step(tone, 24000, 0.01);
  history.step(quiet, 24000, 1.0 / 15);
  EXPECT_NEAR(history.at(1, 0), 70.0f, 1e-3);
  EXPECT_EQ(history.at(0, 0), 0.0f);
  // The extra 1e-9 s keeps rounding from leaving a frame just short of 1/15 s, so each of these 66
  // frames freezes one row and carries the tone to row 67.
  for (int i = 0; i < 66; ++i) history.step(quiet, 24000, 1.0 / 15 + 1e-9);
  EXPECT_NEAR(history.at(67, 0), 70.0f, 1e-3);
  history.step(quiet, 24000, 1.0 / 15 + 1e-9);
  for (int row = 0; row < kWireRows; ++row) ASSERT_EQ(history.at(row, 0), 0.0f) << "the oldest row is dropped";
}

TEST(WireHistory, SilenceLetsThePeakSinkAndTheRollSettle) {
  WireHistory history;
  const std::vector<float> loud(1024, 2.0f), quiet(1024, 0.0f);
  for (int i = 0; i < 600; ++i) history.step(loud, 24000, 1.0 / 60);
  const double peak = history.peak();
  EXPECT_GT(peak, 1.0);
  EXPECT_GT(history.loudness(), 0.9);
  double largestSway = 0;
  for (int i = 0; i < 60 * 30; ++i) {
    history.step(quiet, 24000, 1.0 / 60);
    largestSway = std::max(largestSway, std::abs(history.sway()));
  }
  // The exponent is −(1 − 1/1800): the decay of 1799 of the 1800 silent frames of 1/60 s.
  EXPECT_NEAR(history.peak(), peak * std::exp(-1.0 + 1.0 / 60 / 30), peak * 1e-6) << "e^−1 in 30 s";
  EXPECT_EQ(history.level(), 0.0);
  EXPECT_LT(history.loudness(), 0.01);
  // 0.43633232 is 25·π/180, twenty-five degrees in radians.
  EXPECT_LE(largestSway, 0.43633232);
  const double roll = history.roll();
  history.step(quiet, 24000, 0.5);
  // One frame of 0.5 s takes 0.35·0.5 = 0.175 of the roll away, a linear step rather than an
  // exponential one.
  EXPECT_NEAR(history.roll(), roll * (1 - 0.35 * 0.5), 1e-12) << "decaying at 0.35 a second";
}

TEST(WireHistory, TheSwayNeverPassesTwentyFiveDegrees) {
  WireHistory history;
  const std::vector<float> deafening(1024, 1000.0f);
  for (int i = 0; i < 60 * 60; ++i) {
    history.step(deafening, 24000, 1.0 / 60);
    ASSERT_LE(std::abs(history.sway()), 0.43633232) << i;
  }
}

// Multiplies the matrix, read through at(row, column), by the point with w = 1, and returns clip
// coordinates before any division by w.
std::array<float, 4> clipOf(const Matrix4& matrix, const std::array<float, 3>& point) {
  std::array<float, 4> clip{};
  for (int row = 0; row < 4; ++row) {
    clip[row] = matrix.at(row, 0) * point[0] + matrix.at(row, 1) * point[1] + matrix.at(row, 2) * point[2] +
                matrix.at(row, 3);
  }
  return clip;
}

TEST(WireCamera, TheViewSwaysAboutAnAxisThroughTheEye) {
  const Camera camera{{-12, 31, 12}, {-12, 3.3617897f, -60}, {0, 1, 0}, 50 * 3.14159265f / 180, 0.1f, 400};
  const Matrix4 still = wireViewProjection(16.0f / 9, 0.4f, 0);
  EXPECT_EQ(still.m, camera.viewProjection(16.0f / 9).m);
  struct Case {
    float tilt;
    std::array<float, 3> onAxis;  // a point on the sway's axis below the eye
  };
  // In each case the point on the sway's axis must stay fixed in clip space (within 1e-3) for
  // every sway, while the point far ahead moves more than 0.05 across the screen after division by
  // w.
  for (const Case& c : {Case{0, {-12, 0, 12}}, Case{1, {-12 - 0.35836795f * 20, 31 - (1 - 0.06641954f) * 20, 12}}}) {
    const auto before = clipOf(wireViewProjection(16.0f / 9, c.tilt, 0), c.onAxis);
    const auto ahead = clipOf(wireViewProjection(16.0f / 9, c.tilt, 0), {-12, 3, -60});
    for (const float sway : {-0.43f, 0.2f, 0.43f}) {
      const auto after = clipOf(wireViewProjection(16.0f / 9, c.tilt, sway), c.onAxis);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[i], before[i], 1e-3) << c.tilt << " " << sway << " " << i;
      const auto swung = clipOf(wireViewProjection(16.0f / 9, c.tilt, sway), {-12, 3, -60});
      EXPECT_GT(std::abs(swung[0] / swung[3] - ahead[0] / ahead[3]), 0.05) << "the view ahead swings";
    }
  }
}

}  // namespace
}  // namespace lum
