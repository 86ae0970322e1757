// The casts of the plunge, the parasol's clouds and Ze Zero's ships on the software graphics: each row's own
// kernels open its cast, the cast pass writes the whole grid, and what it writes follows the row's values (the
// plunge's) or does not (a kept cast is made once, from no values).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "painting/CastAndPlate.h"
#include "painting/Framing.h"
#include "painting/PaintingRows.h"
#include "painting/scenes/LaBocaShipsScene.h"
#include "painting/scenes/PlungeScene.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"

namespace lum::testing {
namespace {

// The traced size each cast is opened at; each scene chooses its own grid from it, checked below
// as 24 by 15, 30 by 18 and 20 by 15.
constexpr std::uint32_t kWidth = 480, kHeight = 300;
// Indices into the description's liveThingRows.
constexpr std::size_t kPlunge = 1, kParasolClouds = 6, kShips = 10;

// The program's live-thing row at `index` of the list every painting's description holds.
const LiveThingRow& liveRow(std::size_t index) {
  PaintingDescription description;
  return *paintingDescription(description, "plunge").liveThingRows[index];
}

class PaintingCastsTest : public ComputeDeviceTest {
 protected:
  // The row's cast opened at the traced size, then cast once from `values` (the first of the live block's 64);
  // the cast's entries as floats, empty when it could not be opened or read.
  std::vector<float> castOf(std::size_t row, const std::vector<float>& values) {
    // The cast is opened through its row's name plus "TraceFragment", the same naming as the
    // painting's trace fragment.
    const LiveThingRow& r = liveRow(row);
    PaintingCast cast;
    const std::string fragment = std::string(r.name) + "TraceFragment";
    if (openCast(cast, &device(), &r, fragment, kWidth, kHeight, nullptr, r.name) != CastOpening::Opened) return {};
    width_ = cast.width, height_ = cast.height;
    // The frame block is 384 floats, with [6] and [7] holding the traced width and height; the
    // live block is 72 floats, with up to 64 values at the front and their count in [68].
    std::vector<float> frame(384, 0.0f), live(72, 0.0f);
    frame[6] = static_cast<float>(kWidth), frame[7] = static_cast<float>(kHeight);
    std::copy_n(values.begin(), std::min<std::size_t>(values.size(), 64), live.begin());
    live[68] = static_cast<float>(std::min<std::size_t>(values.size(), 64));
    std::shared_ptr<BytesBack> back;
    device().runNow([&](FramePasses& passes) {
      // The buffer is first filled with all-ones bytes, whose float is NaN, so any cell the kernel
      // leaves unwritten fails the allFinite checks.
      passes.fill(cast.still, 0xFF);
      KernelPassDescription pass;
      pass.label = "painting: its cast";
      pass.buffersWritten = {cast.still.get()};
      std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
      if (!scope) return;
      scope->setPipeline(cast.kernel);
      scope->setBytes(frame.data(), frame.size() * 4, 0);
      scope->setBuffer(cast.still, 1);
      scope->setBytes(live.data(), live.size() * 4, 2);
      // One thread per grid cell, in 8 by 8 groups.
      scope->dispatchThreads({cast.width, cast.height, 1}, {8, 8, 1});
      // The kernel pass has to end before its buffer is read back within the same set of passes.
      scope.reset();
      back = passes.readBack(*cast.still);
    });
    EXPECT_TRUE(refusals().empty()) << r.name << ": " << said();
    std::vector<float> entries;
    for (const std::uint32_t word : wordsOf(back)) entries.push_back(std::bit_cast<float>(word));
    return entries;
  }

  std::uint32_t width_ = 0, height_ = 0;
};

bool allFinite(const std::vector<float>& entries) {
  return std::all_of(entries.begin(), entries.end(), [](float v) { return std::isfinite(v); });
}

TEST_F(PaintingCastsTest, ThePlungesWaterFollowsItsLevelPhasesAndPlunge) {
  // Values the row's own function made from two seconds of music.
  std::vector<float> values(21, 0.0f);
  const std::vector<float> bands(64, 0.5f);
  for (int frame = 0; frame < 120; ++frame) plungeLive(values.data(), 21, bands, 1.0f / 60, Framing{});
  values[11] = 0.0f;
  ASSERT_GT(values[0], 0.2f);
  const std::vector<float> water = castOf(kPlunge, values);
  ASSERT_EQ(width_, 24u);
  ASSERT_EQ(height_, 15u);
  ASSERT_EQ(water.size(), 24u * 15u);
  ASSERT_TRUE(allFinite(water)) << "every cell of the grid is written";
  const float highest = *std::max_element(water.begin(), water.end());
  EXPECT_GT(highest, 0.005f) << "the waves stand";

  // Halving [0] must halve every cell, so the height of the water is linear in that value.
  std::vector<float> half = values;
  half[0] = values[0] / 2;
  std::vector<float> turned = values;
  // Adding pi to each of [2] to [9] must negate every cell, which holds only if each of those
  // values is the phase of its own sine-like wave.
  for (int i = 2; i < 10; ++i) turned[i] = values[i] + 3.14159265f;
  const std::vector<float> halfWater = castOf(kPlunge, half), turnedWater = castOf(kPlunge, turned);
  ASSERT_EQ(halfWater.size(), water.size());
  ASSERT_EQ(turnedWater.size(), water.size());
  for (std::size_t i = 0; i < water.size(); ++i) {
    EXPECT_NEAR(halfWater[i], water[i] / 2, 1e-5f) << "the waves are as high as the level, cell " << i;
    EXPECT_NEAR(turnedWater[i], -water[i], 1e-4f) << "each wave runs at its own phase, cell " << i;
  }

  // Every value except [11], [12] and [17] is zero here, so the plunge alone shapes the grid; two
  // seeds in [12] must put the highest cell in different places.
  std::vector<float> plunge(21, 0.0f);
  plunge[11] = 1.0f, plunge[17] = 1.05f;
  const auto peakOf = [&](float seed) {
    plunge[12] = seed;
    const std::vector<float> ring = castOf(kPlunge, plunge);
    return std::max_element(ring.begin(), ring.end()) - ring.begin();
  };
  EXPECT_NE(peakOf(3.0f), peakOf(7.0f)) << "the seed picks where the plunge lands";
  // With [11] back at 0 and no other value set but the seed and [17], every cell is exactly 0.
  plunge[11] = 0.0f;
  const std::vector<float> calm = castOf(kPlunge, plunge);
  EXPECT_TRUE(std::all_of(calm.begin(), calm.end(), [](float v) { return v == 0.0f; })) << "no level, no plunge";
}

// Each kept cast is made once from no values and once from 39 values, and the two grids must match
// exactly.
TEST_F(PaintingCastsTest, AKeptCastIsMadeFromNoValues) {
  std::vector<float> some(39);
  for (std::size_t i = 0; i < some.size(); ++i) some[i] = 0.25f + 0.1f * static_cast<float>(i);
  for (const std::size_t row : {kParasolClouds, kShips}) {
    const std::vector<float> kept = castOf(row, {}), again = castOf(row, some);
    ASSERT_FALSE(kept.empty()) << liveRow(row).name;
    EXPECT_TRUE(allFinite(kept)) << liveRow(row).name << ": every cell is written";
    EXPECT_EQ(kept, again) << liveRow(row).name << ": a kept cast does not follow the values";
  }
}

TEST_F(PaintingCastsTest, TheParasolsCloudsWrapAndClearTowardTheHorizon) {
  const std::vector<float> clouds = castOf(kParasolClouds, {});
  ASSERT_EQ(width_, 30u);
  ASSERT_EQ(height_, 18u);
  ASSERT_EQ(clouds.size(), 30u * 18u);
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return clouds[y * width_ + x]; };
  float thickest = 0.0f, clearest = 1.0f, step = 0.0f, seam = 0.0f;
  // Only the top half of the grid is checked for range and wrapping; the bottom row is checked
  // separately and must hold exactly 0.
  for (std::uint32_t y = 0; y < height_ / 2; ++y) {
    for (std::uint32_t x = 0; x < width_; ++x) {
      thickest = std::max(thickest, at(x, y)), clearest = std::min(clearest, at(x, y));
      if (x > 0) step = std::max(step, std::abs(at(x, y) - at(x - 1, y)));
    }
    seam = std::max(seam, std::abs(at(0, y) - at(width_ - 1, y)));
  }
  EXPECT_GE(clearest, 0.0f);
  EXPECT_LE(thickest, 1.0f);
  EXPECT_GT(thickest - clearest, 0.4f) << "clouds and clear sky";
  // The seam between the last column and the first may be no larger than the largest step between
  // neighbouring columns, so the grid wraps without a visible edge.
  EXPECT_LE(seam, step + 1e-6f) << "the right edge runs on into the left";
  for (std::uint32_t x = 0; x < width_; ++x) EXPECT_EQ(at(x, height_ - 1), 0.0f) << "no cloud on the horizon";
}

TEST_F(PaintingCastsTest, ZeZerosSeaIsTheWavesTheShipsRockOn) {
  const std::vector<float> sea = castOf(kShips, {});
  ASSERT_EQ(width_, 20u);
  ASSERT_EQ(height_, 15u);
  // The sea keeps three bands per cell, interleaved, so each cell takes three floats.
  ASSERT_EQ(sea.size(), 3u * 20u * 15u);
  float largest = 0.0f;
  for (std::uint32_t y = 0; y < height_; ++y) {
    for (std::uint32_t x = 0; x < width_; ++x) {
      // Cell centres map to x in [-40, 40] and z in [-120, 0]; for example column 0 of 20 gives x
      // = -40 + 80 * 0.5 / 20 = -38.
      const float wx = -40.0f + 80.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width_);
      const float wz = -120.0f + 120.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height_);
      const std::size_t first = 3 * (y * width_ + x);
      for (int band = 0; band < 3; ++band) {
        const float expected =
            laBocaWaves(wx, wz, band == 0 ? 1.0f : 0.0f, band == 1 ? 1.0f : 0.0f, band == 2 ? 1.0f : 0.0f, 0.0f);
        EXPECT_NEAR(sea[first + band], expected, 2e-4f) << "band " << band << " at " << x << ", " << y;
        largest = std::max(largest, std::abs(expected));
      }
    }
  }
  EXPECT_GT(largest, 0.02f) << "the sea is not flat";
}

}  // namespace
}  // namespace lum::testing
