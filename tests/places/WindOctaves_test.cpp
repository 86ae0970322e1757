// The wind's octave offsets: the split of each octave into a small whole part and its fraction, the fixed turn
// between octaves, and the refusal of offsets that are not numbers.
#include "places/vol4/WindOctaves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace lum {
namespace {

using Rows = std::array<float, 32>;

// Fills 32 rows with −7 before windOctaves writes them, so any row left unwritten shows. The rows
// come in eight octaves of four: whole x, whole y, fraction x, fraction y.
Rows octaves(float windX, float windY, float length, double time, float scale) {
  Rows out;
  out.fill(-7.0f);  // garbage every row must overwrite
  windOctaves(out.data(), windX, windY, length, time, scale);
  return out;
}

// All 32 rows must be zero, not only the overflowing ones. At 1e307 with length 1, octave 0 is
// finite, yet the turned octave 7 overflows and still zeroes everything.
TEST(WindOctavesTest, TimeZeroAndNonFiniteOffsetsGiveZeros) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    double time;
    float length;
  } cases[] = {
      {"time 0", 0.0, 70.0f},
      {"not a number", std::nan(""), 70.0f},
      {"infinite time", kInfinity, 70.0f},
      {"octave 7 overflows though octave 0 does not", 1e307, 1.0f},
      {"length 0", 5.0, 0.0f},
  };
  for (const auto& c : cases) {
    const Rows rows = octaves(1.0f, 0.5f, c.length, c.time, 1.0f);
    for (float value : rows) EXPECT_EQ(value, 0.0f) << c.what;
  }
}

// With wind (1, 0) and length 1, octave 0's offset is the time itself. Its whole part wraps into
// [−2048, 2048) by steps of 4096: 2048 becomes −2048, 3000 becomes −1096, and 10000000 becomes
// 1664. −1.75 floors to −2, leaving the fraction 0.25 in row 2.
TEST(WindOctavesTest, RowZeroWrapsTheWholePartAndKeepsTheFraction) {
  const struct {
    double time;
    float whole;
  } cases[] = {
      {12.25, 12.0f},
      {2047.25, 2047.0f},
      {2048.25, -2048.0f},
      {3000.25, 3000.0f - 4096.0f},
      {10000000.25, 10000000.0f - 4096.0f * 2441.0f},
      {-1.75, -2.0f},
  };
  for (const auto& c : cases) {
    const Rows rows = octaves(1.0f, 0.0f, 1.0f, c.time, 1.0f);
    EXPECT_EQ(rows[0], c.whole) << c.time;
    EXPECT_EQ(rows[1], 0.0f) << c.time;
    EXPECT_EQ(rows[2], static_cast<float>(c.time - std::floor(c.time))) << c.time;
    EXPECT_EQ(rows[3], 0.0f) << c.time;
  }
}

TEST(WindOctavesTest, EachOctaveIsTheLastTurnedAndScaled) {
  // Small offsets never wrap, so whole + fraction is the octave's offset itself.
  const Rows rows = octaves(0.6f, -0.8f, 70.0f, 100.0, 0.6f);
  // Octave 0 is scale × wind × time / length. Each later octave applies [[1.6, −1.2], [1.2, 1.6]],
  // doubling the length because 1.6² + 1.2² = 4.
  double x = static_cast<double>(0.6f) * static_cast<double>(0.6f) * 100.0 / 70.0;
  double y = static_cast<double>(0.6f) * static_cast<double>(-0.8f) * 100.0 / 70.0;
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(rows[4 * k] + rows[4 * k + 2], x, 1e-3) << "octave " << k;
    EXPECT_NEAR(rows[4 * k + 1] + rows[4 * k + 3], y, 1e-3) << "octave " << k;
    EXPECT_GE(rows[4 * k + 2], 0.0f);
    EXPECT_LT(rows[4 * k + 2], 1.0f);
    const double turned = 1.6 * x - 1.2 * y;
    y = 1.2 * x + 1.6 * y;
    x = turned;
  }
}

// Times 1.5 and 4097.5 lie one wrap of 4096 apart, so octave 0 matches exactly. Turned, that gap
// becomes 0.4 × 4096 = 1638.4 in x for octave 1, which is not a wrap, so the later rows differ.
TEST(WindOctavesTest, OffsetsAWholeWrapApartShareRowZeroOnly) {
  const Rows near = octaves(1.0f, 1.0f, 1.0f, 1.5, 1.0f);
  const Rows far = octaves(1.0f, 1.0f, 1.0f, 4097.5, 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(near[i], far[i]) << i;
  bool laterDiffer = false;
  for (int i = 4; i < 32; ++i) laterDiffer = laterDiffer || near[i] != far[i];
  EXPECT_TRUE(laterDiffer);
}

}  // namespace
}  // namespace lum
