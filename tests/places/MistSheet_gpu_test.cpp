// The mist's sheet on the software graphics: the pressure solved on the processor's coarser grid takes the spread
// out of a gusted, stirred sheet about as well as the sheet's own solve does.
#include <gtest/gtest.h>
#include <immintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "places/vol4/MistSheet.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"

namespace lum {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 336;

// A step of a twentieth of a second, a full gust across the middle and a stir beside it, at full levels.
std::array<float, 16> gustAndStir(int frame) {
  return {0.05f, 1, float(frame), 1, 1, 0.5f, 1, 0, 240, 170, 12, 1, 1, 0.01f, 300, 250};
}

class MistSheetTest : public testing::ComputeDeviceTest {
 protected:
  // The sheet's velocity after a few gusted, stirred steps, two floats a cell, row by row.
  std::vector<float> velocityAfterSteps(bool processor) {
    MistSheet sheet;
    EXPECT_TRUE(sheet.make(device(), processor)) << said();
    for (int frame = 0; frame < 12; ++frame) {
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) { sheet.run(passes, 0.05, gustAndStir(frame)); }));
    }
    std::shared_ptr<PixelsBack> back;
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) { back = passes.readBack(*sheet.velocity(), {}); }));
    std::vector<float> velocity;
    if (!back || !back->ready) return velocity;
    for (int row = 0; row < kHeight; ++row) {
      for (int column = 0; column < 2 * kWidth; ++column) {
        std::uint16_t half = 0;
        std::memcpy(&half, back->pixels.data() + row * back->rowBytes + column * sizeof half, sizeof half);
        velocity.push_back(_cvtsh_ss(half));
      }
    }
    return velocity;
  }
};

// How much of the velocity's change across the sheet spreads out rather than turns, away from its edges, over
// blocks of `side` by `side` cells: the mean size of the blocks' divergence over the mean size of the two
// stretching slopes it is made of.
double spreadShare(const std::vector<float>& velocity, int side) {
  const int columns = kWidth / side, rows = kHeight / side;
  std::vector<double> mean(std::size_t(2 * columns * rows), 0.0);
  for (int y = 0; y < rows * side; ++y) {
    for (int x = 0; x < columns * side; ++x) {
      for (int axis = 0; axis < 2; ++axis) {
        mean[std::size_t(2 * ((y / side) * columns + x / side) + axis)] +=
            velocity[std::size_t(2 * (y * kWidth + x) + axis)] / double(side * side);
      }
    }
  }
  const auto at = [&](int x, int y, int axis) { return mean[std::size_t(2 * (y * columns + x) + axis)]; };
  double spread = 0, slopes = 0;
  const int margin = 1 + 8 / side;
  for (int y = margin; y < rows - margin; ++y) {
    for (int x = margin; x < columns - margin; ++x) {
      const double across = at(x + 1, y, 0) - at(x - 1, y, 0), down = at(x, y + 1, 1) - at(x, y - 1, 1);
      spread += std::abs(across + down);
      slopes += std::abs(across) + std::abs(down);
    }
  }
  return slopes > 0 ? spread / slopes : 1.0;
}

TEST_F(MistSheetTest, TheProcessorsCoarserPressureTakesTheSpreadOutAsTheSheetsOwnDoes) {
  const std::vector<float> own = velocityAfterSteps(false), coarse = velocityAfterSteps(true);
  ASSERT_EQ(own.size(), std::size_t(2 * kWidth * kHeight));
  ASSERT_EQ(coarse.size(), own.size());
  // Left unprojected the sheet spreads about 0.83 of its slopes; both solves bring it to about 0.65 over single
  // cells and 0.7 over blocks of four (a coarser solve that weighs the spread a quarter as much leaves 0.78).
  for (int side : {1, 4}) {
    const double ownShare = spreadShare(own, side), coarseShare = spreadShare(coarse, side);
    EXPECT_LT(ownShare, 0.75) << "the sheet's own solve over blocks of " << side;
    EXPECT_LT(coarseShare, ownShare + 0.04) << "the coarser solve over blocks of " << side << ", against the own "
                                            << ownShare;
  }
}

}  // namespace
}  // namespace lum
