// Kernel passes on the software graphics: passes ordered through the buffers they write, group counts a kernel
// writes for a later indirect dispatch, and the descriptor pools a pass takes and gives back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ComputeFixture.h"
#include "testing/CountingNew.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/KernelPassStep.h"
#include "render/vulkan/KernelPipeline.h"
#include "render/vulkan/KernelSets.h"
#include "render/vulkan/StorageBuffers.h"

namespace lum::testing {
namespace {

using KernelPassesTest = ComputeDeviceTest;

// The squares pass writes first, then the doubled pass reads it into second, so each word of
// second must be 2·i·i. The frame runs twice, and back keeps the last frame's readback.
TEST_F(KernelPassesTest, ASecondPassReadsWhatTheFirstWrote) {
  // 300 threads in groups of 64 need 5 groups, which is 320 threads, so the last group is only
  // partly inside the 300 words.
  constexpr std::uint32_t kCount = 300;
  std::shared_ptr<KernelPipeline> squares = device().makeKernel("kernelsSquaresKernel");
  std::shared_ptr<KernelPipeline> doubled = device().makeKernel("kernelsDoubleKernel");
  std::shared_ptr<Buffer> first = device().createStorageBuffer(nullptr, kCount * 4);
  std::shared_ptr<Buffer> second = device().createStorageBuffer(nullptr, kCount * 4);
  ASSERT_TRUE(squares && doubled && first && second);
  std::shared_ptr<BytesBack> back;
  for (int frame = 0; frame < 2; ++frame) {
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      std::unique_ptr<KernelScope> write = passes.kernelPass({"squares", {first.get()}, {}, {}});
      write->setPipeline(squares);
      write->setBuffer(first, 0);
      write->dispatchThreads({kCount, 1, 1}, {64, 1, 1});
      // Releasing the scope closes the squares pass, so the next kernelPass opens a separate pass
      // that declares second as what it writes.
      write.reset();
      std::unique_ptr<KernelScope> read = passes.kernelPass({"doubled", {second.get()}, {}, {}});
      read->setPipeline(doubled);
      read->setBuffer(first, 0);
      read->setBuffer(second, 1);
      read->dispatchThreads({kCount, 1, 1}, {64, 1, 1});
      read.reset();
      // The readback is taken after both passes are recorded in this frame, so it sees the doubled
      // output.
      back = passes.readBack(*second);
    }));
  }
  const std::vector<std::uint32_t> values = wordsOf(back);
  ASSERT_EQ(values.size(), kCount);
  for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(values[i], 2 * i * i) << i;
  EXPECT_TRUE(refusals().empty());
}

// Once frames are steady a fill and a kernel pass are recorded, checked and replayed in the memory of earlier
// frames': a place that clears and dispatches every frame asks the heap for nothing.
TEST_F(KernelPassesTest, ASteadyKernelPassAndFillAskTheHeapForNothing) {
  // A layer between us and the driver allocates with the same operator new on this thread.
  const char* layers = std::getenv("VK_INSTANCE_LAYERS");
  if (layers != nullptr && *layers != '\0') GTEST_SKIP() << "a Vulkan layer's own allocations would be counted";
  std::shared_ptr<KernelPipeline> squares = device().makeKernel("kernelsSquaresKernel");
  std::shared_ptr<KernelPipeline> doubled = device().makeKernel("kernelsDoubleKernel");
  std::shared_ptr<Buffer> first = device().createStorageBuffer(nullptr, 64 * 4);
  std::shared_ptr<Buffer> second = device().createStorageBuffer(nullptr, 64 * 4);
  ASSERT_TRUE(squares && doubled && first && second);
  // The label is long enough that a std::string copy would normally need the heap, so copying the
  // description each frame would show up in the count.
  const KernelPassDescription pass{"a pass of every frame, with a label longer than a short string",
                                   {first.get(), second.get()},
                                   {},
                                   {}};
  // Each frame fills second, then runs one pass with two dispatches and switches the pipeline
  // between them. The squares dispatch writes first and the doubled one reads it, so both buffers
  // are declared written.
  const std::function<void(FramePasses&)> work = [&](FramePasses& passes) {
    ASSERT_TRUE(passes.fill(second, 0));
    std::unique_ptr<KernelScope> scope = passes.kernelPass(pass);
    scope->setPipeline(squares);
    scope->setBuffer(first, 0);
    scope->dispatchThreads({64, 1, 1}, {64, 1, 1});
    scope->setPipeline(doubled);
    scope->setBuffer(first, 0);
    scope->setBuffer(second, 1);
    scope->dispatchThreads({64, 1, 1}, {64, 1, 1});
  };
  // The first three frames go uncounted, so the memory that steady frames reuse already exists.
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(device().runNow(std::ref(work)));
  std::uint64_t allocations = 0;
  for (int frame = 0; frame < 3; ++frame) {
    // A fresh counter serves each frame. Its count is added before the ASSERT, so the assertion's
    // own work is left out.
    CountingNew counting;
    const bool ran = device().runNow(std::ref(work));
    allocations += counting.count();
    ASSERT_TRUE(ran);
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_TRUE(refusals().empty());
}

// The counts of an indirect dispatch are written by a kernel that keeps each within the graphics' limit.
TEST_F(KernelPassesTest, GroupCountsAKernelWritesStayWithinTheLimits) {
  std::shared_ptr<KernelPipeline> counter = device().makeKernel("kernelsGroupCountsKernel");
  std::shared_ptr<KernelPipeline> squares = device().makeKernel("kernelsSquaresKernel");
  // counts holds four 32-bit words: the three group counts, then a fourth word the kernel writes
  // as 0.
  std::shared_ptr<Buffer> counts = device().createStorageBuffer(nullptr, 16);
  std::shared_ptr<Buffer> out = device().createStorageBuffer(nullptr, 128 * 4);
  ASSERT_TRUE(counter && squares && counts && out);
  const std::array<std::uint32_t, 3>& most = compute_->facts().maxGroupCount;
  auto writeCounts = [&](KernelScope& scope, std::array<std::uint32_t, 4> asked) {
    // The bytes block carries the asked counts and then the limits, as two runs of four words (32
    // bytes) at index 1. One thread writes each count clamped to its limit.
    const std::array<std::uint32_t, 8> block{asked[0], asked[1], asked[2], 0, most[0], most[1], most[2], 0};
    scope.setPipeline(counter);
    scope.setBuffer(counts, 0);
    scope.setBytes(block.data(), sizeof(block), 1);
    scope.dispatchThreads({1, 1, 1}, {1, 1, 1});
  };
  std::shared_ptr<BytesBack> clamped;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"counts", {counts.get()}, {}, {}});
    // Both most[0]+5 and 0xFFFFFFFF exceed their limits and read back as those limits, while 1 is
    // within range and stays 1.
    writeCounts(*scope, {most[0] + 5, 0xFFFFFFFFu, 1, 0});
    scope.reset();
    clamped = passes.readBack(*counts);
  }));
  EXPECT_EQ(wordsOf(clamped), (std::vector<std::uint32_t>{most[0], most[1], 1, 0}));

  std::shared_ptr<BytesBack> back;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    std::unique_ptr<KernelScope> scope = passes.kernelPass({"counts then squares", {counts.get(), out.get()}, {}, {}});
    // Asking for 2 by 1 by 1 groups of the 64-thread squares kernel covers exactly the 128 words
    // of out. The indirect dispatch reads the counts written earlier in the same pass.
    writeCounts(*scope, {2, 1, 1, 0});
    scope->setPipeline(squares);
    scope->setBuffer(out, 0);
    scope->dispatchThreadgroupsIndirect(counts, 0, {64, 1, 1});
    scope.reset();
    back = passes.readBack(*out);
  }));
  const std::vector<std::uint32_t> values = wordsOf(back);
  ASSERT_EQ(values.size(), 128u);
  for (std::uint32_t i = 0; i < 128; ++i) ASSERT_EQ(values[i], i * i) << i;
  EXPECT_TRUE(refusals().empty());
}

// A kernel makes a descriptor set for each dispatch that finds none given back, in pools of 64; every set comes
// back once the frame has completed, for the next pass to write afresh without making new ones.
TEST_F(KernelPassesTest, AKernelsSetsAreMadeAsNeededAndGivenBackAfterTheFrame) {
  // A ComputeShared built here makes the pipeline, so the sets counted belong to a pipeline made
  // for this test alone.
  auto shared = std::make_shared<vulkan::detail::ComputeShared>(state(), options_.shaderFolder);
  shared->facts = vulkan::detail::readComputeFacts(state());
  std::shared_ptr<vulkan::ComputePipeline> squares = vulkan::detail::makeKernelPipeline(*shared, "kernelsSquaresKernel");
  std::shared_ptr<Buffer> out = vulkan::detail::makeStorageBuffer(*shared, nullptr, 64 * 4);
  ASSERT_TRUE(squares && out);
  // Each pass runs in its own frame and waits for it, because sets are given back only after the
  // frame completes.
  auto runPass = [&](int dispatches) {
    std::unique_ptr<vulkan::Frame> frame = device().newFrame();
    vulkan::detail::addKernelPassStep(shared, *frame, {"pools", {out.get()}, {}, {}}, [&](vulkan::ComputeScope& s) {
      s.setPipeline(squares);
      s.setBuffer(out, 0);
      for (int i = 0; i < dispatches; ++i) s.dispatchThreads({64, 1, 1});
    });
    EXPECT_TRUE(frame->submit());
    EXPECT_TRUE(frame->wait());
  };
  const std::shared_ptr<vulkan::detail::KernelSets> sets =
      std::static_pointer_cast<vulkan::VulkanComputePipeline>(squares)->sets;
  ASSERT_TRUE(sets);
  // With no sets given back yet, 257 dispatches make 257 sets, spread over five pools of 64.
  runPass(257);
  EXPECT_EQ(sets->made(), 257u) << "the 65th set, and each 64th after, came from a fresh pool";
  // All 256 dispatches reuse sets the first frame gave back. The later 258 dispatches need one
  // more than the 257 that exist.
  runPass(256);
  EXPECT_EQ(sets->made(), 257u) << "the pass took the sets given back";
  runPass(258);
  EXPECT_EQ(sets->made(), 258u) << "one more dispatch than sets: one set made";
  runPass(0);
  EXPECT_EQ(sets->made(), 258u) << "a pass that dispatches nothing takes no set";
  EXPECT_TRUE(refusals().empty());
}

}  // namespace
}  // namespace lum::testing
