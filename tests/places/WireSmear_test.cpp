// Rurav Udedivore's smear on the processor: the two kernels' weights, a lone peak widened into a mountain with
// the heights the landscape is known by, edges that keep their level, the fade at the horizon, and the table
// the graphics chip's smear reads.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "places/vol1/WireSmear.h"
#include "places/vol1/WireSmearKernels.h"
#include "places/vol1/WireSurface.h"

namespace lum {
namespace {

constexpr std::size_t kCells = static_cast<std::size_t>(kWireRows) * kWireColumns;

// Reads a row-major record of kWireColumns cells per row.
float cell(const std::vector<float>& grid, int row, int column) {
  return grid[static_cast<std::size_t>(row * kWireColumns + column)];
}

TEST(WireSmear, TheTwoKernelsWeighTheirNeighboursAsAGaussian) {
  struct Case {
    const SmearKernel& kernel;
    std::vector<float> across;
    std::vector<float> along;
  };
  // Weights run from the centre outwards, radius + 1 of them, with the centre at 1. The wide
  // kernel is the narrow one stretched threefold: its across weights 3 and 6 and its along weight
  // 3 equal narrow's across 1 and 2 and along 1.
  const Case cases[] = {
      {narrowSmear(), {1, 0.528461f, 0.077993f, 0.003215f}, {1, 0.011109f}},
      {wideSmear(),
       {1, 0.931588f, 0.753173f, 0.528461f, 0.321795f, 0.170056f, 0.077993f, 0.031043f, 0.010723f},
       {1, 0.606531f, 0.135335f, 0.011109f}}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.kernel.acrossRadius + 1, static_cast<int>(c.across.size()));
    EXPECT_EQ(c.kernel.alongRadius + 1, static_cast<int>(c.along.size()));
    ASSERT_EQ(c.kernel.across.size(), c.across.size());
    ASSERT_EQ(c.kernel.along.size(), c.along.size());
    for (std::size_t k = 0; k < c.across.size(); ++k) EXPECT_NEAR(c.kernel.across[k], c.across[k], 1e-6) << k;
    for (std::size_t k = 0; k < c.along.size(); ++k) EXPECT_NEAR(c.kernel.along[k], c.along[k], 1e-6) << k;
  }
  // A kernel of width 0 keeps only the centre weight and reaches no neighbour either way.
  const SmearKernel none = SmearKernel::gaussian(0);
  EXPECT_EQ(none.across, std::vector<float>{1.0f});
  EXPECT_EQ(none.acrossRadius + none.alongRadius, 0);
}

TEST(WireSmear, ALonePeakBecomesAMountain) {
  std::vector<float> history(kCells, 0.0f);
  history[10 * kWireColumns + 100] = 100;
  std::vector<float> smeared;
  smearOnCpu(history, smeared);
  ASSERT_EQ(smeared.size(), kCells);
  struct Case {
    int row, column;
    float height;
  };
  // The spread is symmetric: columns 99 and 101 both read 49.30, and rows 9 and 11 both read
  // 20.27, so the smear reaches less far between rows than between columns. Row 30, twenty rows
  // off, stays 0.
  for (const Case& c : {Case{10, 100, 109.67f}, Case{10, 101, 49.30f}, Case{11, 100, 20.27f}, Case{10, 96, 14.41f},
                        Case{10, 99, 49.30f}, Case{9, 100, 20.27f}, Case{30, 100, 0.0f}}) {
    EXPECT_NEAR(cell(smeared, c.row, c.column), c.height, 0.005) << "row " << c.row << ", column " << c.column;
  }
}

TEST(WireSmear, AFlatFieldKeepsItsLevelToTheEdgesAndFadesAtTheHorizon) {
  const std::vector<float> history(kCells, 10.0f);
  std::vector<float> smeared;
  smearOnCpu(history, smeared);
  // A level of 10 reads 15 after the smear. Rows 60 onward multiply that by these fades, which
  // fall symmetrically about 0.5 at row 63 (0.98394775 + 0.01605225 = 1, and so on) and reach 0 at
  // the last row.
  const float fades[] = {0.98394775f, 0.89648438f, 0.72479248f, 0.5f, 0.27520752f, 0.10351563f, 0.01605225f, 0};
  // Columns 0 and 255 read 15 like column 128, so the smear does not darken where the kernel runs
  // off the record.
  for (const int column : {0, 1, 128, 254, 255}) {
    for (const int row : {0, 1, 30, 59}) {
      EXPECT_NEAR(cell(smeared, row, column), 15.0f, 1e-4) << "row " << row << ", column " << column;
    }
    for (int row = 60; row < kWireRows; ++row) {
      EXPECT_NEAR(cell(smeared, row, column), 15.0f * fades[row - 60], 1e-4) << "row " << row;
    }
  }
}

TEST(WireSmear, AHistoryOfAnotherSizeIsCopied) {
  const std::vector<float> history = {1, 2, 3};
  std::vector<float> smeared = {9};
  // A record not kCells long is copied as it stands, replacing what smeared held.
  smearOnCpu(history, smeared);
  EXPECT_EQ(smeared, history);
}

TEST(WireSmearTable, HoldsBothKernelsAndTheComposition) {
  std::array<std::uint8_t, kSmearTableBytes> table{};
  ASSERT_TRUE(smearTable(table));
  std::int32_t radii[4];
  // The table opens with four 32-bit radii: narrow across 3, wide across 8, narrow along 1, wide
  // along 3, each one less than the weight counts above.
  std::memcpy(radii, table.data(), sizeof radii);
  EXPECT_EQ(radii[0], 3);
  EXPECT_EQ(radii[1], 8);
  EXPECT_EQ(radii[2], 1);
  EXPECT_EQ(radii[3], 3);
  float words[4];
  // Narrow's across weights start at byte 16. The fifth word, past its radius of 3, is zero.
  std::memcpy(words, table.data() + 16, sizeof words);
  EXPECT_EQ(words[0], 1.0f);
  EXPECT_NEAR(words[1], 0.528461f, 1e-6);
  std::memcpy(words, table.data() + 16 + 4 * 4, sizeof(float));
  EXPECT_EQ(words[0], 0.0f) << "narrow's across weights end at its radius";
  // Word 3 of the block at byte 160 is 0.011109, the last of wide's along weights.
  std::memcpy(words, table.data() + 160 + 3 * 4, sizeof(float));
  EXPECT_NEAR(words[0], 0.011109f, 1e-6);
  std::uint32_t counts[2];
  // Two floats at byte 208 and two unsigned counts at byte 216 close the table.
  std::memcpy(words, table.data() + 208, 2 * sizeof(float));
  std::memcpy(counts, table.data() + 216, sizeof counts);
  EXPECT_EQ(words[0], 1.0f);
  EXPECT_EQ(words[1], 0.5f);
  EXPECT_EQ(counts[0], 8u);
  EXPECT_EQ(counts[1], 17408u);
}

}  // namespace
}  // namespace lum
