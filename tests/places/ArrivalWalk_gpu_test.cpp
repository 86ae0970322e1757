// The 1906 arrival's walk sized on the GPU: the ready kernel caps the listed count at the list's room and the
// group counts at what every device allows, so an overfull or absurd count never asks for a dispatch too large.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "places/vol5/ArrivalWalk.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/RenderDevice.h"

namespace lum::testing {
namespace {

using ArrivalWalkGpuTest = ComputeDeviceTest;

TEST_F(ArrivalWalkGpuTest, TheReadyKernelKeepsTheDispatchWithinTheListAndTheDevice) {
  const std::shared_ptr<KernelPipeline> ready = device().makeKernel("arrivalLightReady");
  ASSERT_TRUE(ready) << said();
  struct Case {
    std::uint32_t listed, capacity, threads, groups;
  };
  const Case cases[] = {
      {0, 3, 64, 0},                         // nothing listed
      {100, 518400, 64, 2},                  // a part of a group
      {5000, 3000, 64, 47},                  // counted past the room
      {0xFFFFFFFFu, 0xFFFFFFF0u, 1, 65535},  // beyond any device's groups
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    const std::uint32_t start[4] = {c.listed, 7, 7, 7};
    const std::shared_ptr<Buffer> list = device().createStorageBuffer(start, sizeof start);
    ASSERT_TRUE(list);
    std::shared_ptr<BytesBack> back;
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      std::unique_ptr<KernelScope> scope = passes.kernelPass({"the walk made ready", {list.get()}, {}, {}});
      ASSERT_TRUE(scope);
      arrivalDispatchReady(*scope, ready, list, c.capacity, c.threads);
      scope.reset();
      back = passes.readBack(*list);
    }));
    ASSERT_TRUE(back && back->ready && back->bytes.size() >= 16);
    std::uint32_t words[4] = {};
    std::memcpy(words, back->bytes.data(), sizeof words);
    EXPECT_EQ(words[0], c.listed) << "the count itself is left as the light pass wrote it";
    EXPECT_EQ(words[1], c.groups);
    EXPECT_EQ(words[2], 1u);
    EXPECT_EQ(words[3], 1u);
  }
}

TEST(ArrivalWalk, TheWalksGroupIsAWholeNumberOfExecutionWidths) {
  struct Case {
    std::uint32_t width, most, threads;
  };
  for (const Case& c :
       {Case{32, 1024, 256}, Case{64, 1024, 256}, Case{24, 256, 240}, Case{0, 0, 1}, Case{1, 1, 1}, Case{48, 40, 48}}) {
    EXPECT_EQ(arrivalWalkThreads(c.width, c.most), c.threads) << c.width << " " << c.most;
  }
}

}  // namespace
}  // namespace lum::testing
