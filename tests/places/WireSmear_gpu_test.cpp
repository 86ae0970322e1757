// Rurav Udedivore's smear on the software graphics: the five steps in one kernel pass give the heights the
// processor's smear gives, for a lone peak, random ground and tall edges, with the last rows faded.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "places/vol1/WireSmear.h"
#include "places/vol1/WireSmearKernels.h"
#include "places/vol1/WireSurface.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The heights read back must hold exactly this many floats.
constexpr std::size_t kCells = static_cast<std::size_t>(kWireRows) * kWireColumns;

class WireSmearGpuTest : public testing::ComputeDeviceTest {
 protected:
  // The history smeared on the graphics chip, read back; empty when anything failed.
  std::vector<float> smearOnGpu(WireSmearKernels& kernels, const std::vector<float>& history) {
    // The processor-side table from smearTable is uploaded unchanged as the kernels' weights.
    std::array<std::uint8_t, kSmearTableBytes> table{};
    EXPECT_TRUE(smearTable(table));
    const std::shared_ptr<Buffer> tableBuffer = device_->createBuffer(table.data(), table.size());
    // The history goes in through a dynamic buffer, released with frameCompleted once runNow has
    // run the pass. The kernels write into a storage buffer that is then read back.
    const std::shared_ptr<DynamicBuffer> input = device_->createDynamicBuffer(kSmearHistoryBytes);
    const std::shared_ptr<Buffer> output = device_->createStorageBuffer(nullptr, kSmearHistoryBytes);
    if (!tableBuffer || !input || !output || !input->update(history.data(), kSmearHistoryBytes)) {
      ADD_FAILURE() << "no buffers";
      return {};
    }
    std::shared_ptr<BytesBack> back;
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      kernels.encode(passes, input, tableBuffer, output);
      back = passes.readBack(*output);
    }));
    input->frameCompleted();
    std::vector<float> smeared(kCells);
    // A readback that is missing, not ready or too short fails the test rather than comparing
    // partial heights.
    if (!back || !back->ready || back->bytes.size() < kSmearHistoryBytes) {
      ADD_FAILURE() << "nothing came back";
      return {};
    }
    std::memcpy(smeared.data(), back->bytes.data(), kSmearHistoryBytes);
    return smeared;
  }
};

TEST_F(WireSmearGpuTest, TheGraphicsChipSmearsAsTheProcessorDoes) {
  WireSmearKernels kernels;
  ASSERT_TRUE(kernels.make(*device_)) << said();
  std::vector<float> peak(kCells, 0.0f);
  // Three histories follow: a lone peak of 100, random heights from 0 to 150 from a generator
  // seeded with 3 so each run compares the same ground, and 80 and 40 down the first and last
  // columns to reach the edges.
  peak[10 * kWireColumns + 100] = 100;
  std::vector<float> ground(kCells);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> height(0, 150);
  for (float& h : ground) h = height(random);
  std::vector<float> edges(kCells, 0.0f);
  for (int row = 0; row < kWireRows; ++row) {
    edges[static_cast<std::size_t>(row * kWireColumns)] = 80;
    edges[static_cast<std::size_t>(row * kWireColumns + 255)] = 40;
  }
  for (const auto* history : {&peak, &ground, &edges}) {
    std::vector<float> expected;
    smearOnCpu(*history, expected);
    const std::vector<float> smeared = smearOnGpu(kernels, *history);
    ASSERT_EQ(smeared.size(), kCells);
    double worst = 0;
    for (std::size_t i = 0; i < kCells; ++i) worst = std::max(worst, double(std::abs(smeared[i] - expected[i])));
    // Each history must match the processor's smear within 1e-4 at its worst cell, the faded rows
    // included.
    EXPECT_LT(worst, 1e-4) << "history " << (history - &peak);
  }
  // The device must have refused nothing across the three passes.
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum
