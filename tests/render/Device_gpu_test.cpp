// The render device on the software graphics: its choice, its facts, its refusals, depth states and the
// services every frame draws on.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "render/vulkan/VulkanDepthState.h"

namespace lum::testing {
namespace {

using vulkan::DeviceOptions;
using vulkan::detail::VulkanDepthState;

// rfind from position 0 can match only at the start, so this is a prefix test.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// Returns the device's reason for refusing these options, or an empty string when a device could
// be made, in which case it is destroyed at once.
std::string refusalFor(const DeviceOptions& options) {
  useSoftwareGraphics();
  std::string whyNot;
  auto state = vulkan::detail::createDeviceState(options, whyNot);
  if (!state) return whyNot;
  vulkan::detail::destroyDeviceState(*state);
  return {};
}

// With CPU graphics disallowed, the software device seen here is refused. Naming it lets it be
// chosen anyway, and the capitalised "LLVMPIPE" still matches, so the name filter ignores letter
// case.
TEST(DeviceChoice, TheSoftwareGraphicsAreTakenOnlyWhenAllowedOrNamed) {
  DeviceOptions noCpu = softwareOptions();
  noCpu.allowCpuGraphics = false;
  const std::string refused = refusalFor(noCpu);
  // Only the start and the end of the message are fixed, because the list of graphics seen between
  // them may hold more than llvmpipe.
  EXPECT_TRUE(startsWith(refused, "No graphics here offer Vulkan 1.3 (seen: llvmpipe")) << refused;
  EXPECT_NE(refused.find(").  Updating the graphics driver is the remedy; a graphics card older than about 2016 "
                         "cannot run this."),
            std::string::npos)
      << refused;

  DeviceOptions named = noCpu;
  named.graphicsName = "LLVMPIPE";
  EXPECT_EQ(refusalFor(named), "");
}

// Each row sets a name filter, whether it must match exactly, and an index among the matches. The
// row then checks how the refusal begins and ends.
TEST(DeviceChoice, RefusalsNameTheFilterAndTheGraphicsSeen) {
  struct Case {
    std::string name;
    bool exact;
    std::uint32_t index;
    std::string start;
    std::string end;
  };
  // With an exact match, the bare "llvmpipe" is refused, so the device's full name is longer.
  // Asking for index 1 when one device matches is refused with the highest usable number.
  const Case cases[] = {
      {"no such card", false, 0, "No graphics here named like \"no such card\" offer Vulkan 1.3 (seen: llvmpipe",
       "a graphics card older than about 2016 cannot run this."},
      {"llvmpipe", true, 0, "No graphics here named like \"llvmpipe\" offer Vulkan 1.3 (seen: ", "cannot run this."},
      {"llvmpipe", false, 1, "Graphics number 1 (0 the first) of those named like \"llvmpipe\" was asked for, and "
                              "there is one (seen: llvmpipe",
       ").  Ask for a number below 1."},
  };
  for (const Case& c : cases) {
    DeviceOptions options = softwareOptions();
    options.graphicsName = c.name;
    options.exactName = c.exact;
    options.graphicsIndex = c.index;
    const std::string refused = refusalFor(options);
    EXPECT_TRUE(startsWith(refused, c.start)) << refused;
    // Suffix test: the size guard comes first, because compare with a start past the string's end
    // throws.
    EXPECT_TRUE(refused.size() >= c.end.size() && refused.compare(refused.size() - c.end.size(), c.end.size(),
                                                                  c.end) == 0)
        << refused;
  }
}

// The per-shader access checks need the synchronisation checks. Asking for the first without the
// second is refused before any device is made.
TEST(DeviceChoice, ShaderReadingChecksNeedTheSynchronisationChecks) {
  DeviceOptions options = softwareOptions();
  options.validation = true;
  options.shaderAccessChecks = true;
  EXPECT_EQ(refusalFor(options),
            "The layers were asked to read each shader for the synchronisation checks, and the synchronisation checks "
            "were not asked for.  Ask for both (DeviceOptions).");
}

TEST(DeviceFacts, WithheldFeaturesAreNotEnabledAndSaySo) {
  DeviceOptions options = softwareOptions();
  // Every use* switch is turned off so that each feature reports itself as not enabled.
  options.useLocalRead = options.useQuadOperations = options.useRayQuery = options.useArrayIndexing = false;
  options.useLargePoints = options.usePrimitiveId = options.useBarycentrics = options.useClipDistance = false;
  options.useDrawStores = options.useHalfFloats = options.useShortInts = options.useByteInts = false;
  options.useByteBuffers = options.useShortBuffers = options.useStencilExport = options.useLayerOutput = false;
  useSoftwareGraphics();
  std::string whyNot;
  auto state = vulkan::detail::createDeviceState(options, whyNot);
  ASSERT_TRUE(state) << whyNot;
  const vulkan::DeviceFacts& facts = state->facts;
  // cullDistance, fragmentStores and vertexStores have no switch of their own among those set
  // above, yet they are expected to be off as well.
  const vulkan::detail::FeaturePair pairs[] = {
      facts.largePoints,    facts.primitiveId, facts.barycentrics, facts.clipDistance, facts.cullDistance,
      facts.fragmentStores, facts.vertexStores, facts.halfFloats,  facts.shortInts,    facts.byteInts,
      facts.byteBuffers,    facts.shortBuffers, facts.stencilExport, facts.layerOutput};
  for (const auto& pair : pairs) EXPECT_FALSE(pair.enabled);
  // "withheld" separates a feature the options turned off from one the graphics lack. Likewise,
  // rayQueryOffered stays true while rayQuery is off.
  EXPECT_TRUE(facts.largePoints.withheld);
  EXPECT_TRUE(facts.stencilExport.withheld);
  EXPECT_FALSE(facts.rayQuery);
  EXPECT_TRUE(facts.rayQueryOffered);
  EXPECT_FALSE(facts.localRead);
  EXPECT_TRUE(facts.localReadSource.empty());
  EXPECT_TRUE(facts.arrayIndexing.arrayIndexingWithheld);
  EXPECT_EQ(facts.subgroups.supportedOperations & VK_SUBGROUP_FEATURE_QUAD_BIT, 0u);
  EXPECT_TRUE(facts.subgroups.quadWithheld);
  // With large points withheld, the point size limit falls to 1.
  EXPECT_EQ(facts.pointSizeMax, 1.0f);
  vulkan::detail::destroyDeviceState(*state);
}

// When version 1.3 is asked for, local read comes from the extension, and its function pointer is
// loaded.
TEST(DeviceFacts, AskingFor13UsesTheExtensionForLocalRead) {
  DeviceOptions options = softwareOptions();
  options.apiVersion = VK_MAKE_API_VERSION(0, 1, 3, 0);
  useSoftwareGraphics();
  std::string whyNot;
  auto state = vulkan::detail::createDeviceState(options, whyNot);
  ASSERT_TRUE(state) << whyNot;
  EXPECT_EQ(state->facts.usedApiVersion, VK_MAKE_API_VERSION(0, 1, 3, 0));
  EXPECT_EQ(state->facts.localReadSource, "VK_KHR_dynamic_rendering_local_read");
  EXPECT_NE(state->setInputAttachmentIndices, nullptr);
  vulkan::detail::destroyDeviceState(*state);
}

class DeviceServices : public DeviceTest {};

// The fixture's device runs on the CPU with no window, so it has no surface, no present wait, no
// kernel tables and no abilities.
TEST_F(DeviceServices, AHeadlessDeviceOnTheSoftwareGraphics) {
  const vulkan::DeviceFacts& facts = device().facts();
  EXPECT_TRUE(facts.isCpu);
  EXPECT_FALSE(facts.showsInWindow);
  EXPECT_FALSE(facts.presentWait);
  EXPECT_GE(facts.usedApiVersion, VK_MAKE_API_VERSION(0, 1, 3, 0));
  // The mask keeps the major and minor fields of a Vulkan version and drops the variant (top 3
  // bits) and the patch (low 12). For example, 1.3.0 and 1.3.250 compare equal here.
  EXPECT_LE(facts.usedApiVersion & 0x1FFFF000u, facts.apiVersion & 0x1FFFF000u);
  EXPECT_EQ(facts.localRead, !facts.localReadSource.empty());
  EXPECT_EQ(device().name(), facts.deviceName);
  for (VkSampler sampler : state().samplers) EXPECT_NE(sampler, VK_NULL_HANDLE);
  EXPECT_NE(state().commandPool, VK_NULL_HANDLE);
  EXPECT_EQ(state().surface, VK_NULL_HANDLE);
  const DeviceLimits limits = device().limits();
  EXPECT_EQ(limits.largestPictureSide, facts.maxImageSide);
  for (std::uint8_t ability : limits.abilities) EXPECT_EQ(ability, 0);
  EXPECT_FALSE(device().hasFunctionTables());
  EXPECT_TRUE(device().tablesCompiledWhole());
  EXPECT_EQ(device().makeKernelTable(), nullptr);
  // With no function tables, running an empty job is refused.
  EXPECT_FALSE(device().runNow({}));
  EXPECT_TRUE(refusals().empty());
}

// The software driver frees tens of MiB every frame; a heap that handed its free top back each time faulted the
// pages in again on the next frame. Blocks are taken until the heap has grown by a frame's worth: what earlier
// work freed inside it (a compile leaves tens of MiB there) is handed out first, and only then its top grows.
TEST_F(DeviceServices, OnTheProcessorTheHeapsKeepWhatAFrameFreesForTheNext) {
  ASSERT_TRUE(device().facts().isCpu);
  // 100 << 10 is 102,400 bytes. 32 MiB of growth takes about 328 such blocks when all come from
  // the heap's top.
  constexpr std::size_t kBlockBytes = 100 << 10;  // under glibc's 128 KiB, so from the heap, not a mapping
  constexpr std::size_t kGrowth = 32 << 20;
  // The block limit stops the loop even if the heap never grows; 4096 blocks is about 400 MiB.
  constexpr std::size_t kMostBlocks = 4096;
  // arena is the non-mapped space the allocator holds, in bytes.
  const std::size_t heldAtFirst = mallinfo2().arena;
  std::vector<void*> blocks;
  while (mallinfo2().arena < heldAtFirst + kGrowth && blocks.size() < kMostBlocks) {
    blocks.push_back(std::malloc(kBlockBytes));
  }
  const std::size_t heldAtMost = mallinfo2().arena;
  // Freed last-first, so the heap's top becomes free as one run, which is the run a trimming heap
  // would hand back.
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) std::free(*block);
  // Checked only after everything is freed, so a failing assert, which returns at once, leaks no
  // blocks.
  ASSERT_GE(heldAtMost, heldAtFirst + kGrowth) << blocks.size() << " blocks did not grow the heap";
  EXPECT_GE(mallinfo2().arena, heldAtMost) << "the heap handed its free top back";
}

// Each request without an attached maker returns null and says one refusal. forget clears the
// refusals so that each check sees only what its own call said.
TEST_F(DeviceServices, WithoutKernelsOrStructuresTheirRequestsAreRefused) {
  EXPECT_FALSE(device().canTraceRays());
  EXPECT_EQ(device().makeRayStructure({}, {}), nullptr);
  EXPECT_EQ(onlyRefusal(),
            "Triangles for rays to meet were asked for, and this device makes none (no structure maker attached: "
            "VulkanDevice::attachStructures); the effect that asked goes without them.");
  forget();
  EXPECT_EQ(device().makeTracedScene(3), nullptr);
  EXPECT_EQ(onlyRefusal(),
            "A ray-traced scene was asked for, and this device makes none (no structure maker attached: "
            "VulkanDevice::attachStructures); the effect that asked goes without it.");
  forget();
  EXPECT_EQ(device().createStorageBuffer(nullptr, 64), nullptr);
  EXPECT_EQ(onlyRefusal(),
            "A buffer the graphics write was asked for, and this device has no kernels to make one (no compute device "
            "attached: VulkanDevice::attachCompute); the effect that asked goes without it.");
}

TEST_F(DeviceServices, DepthStatesKeepWhatTheirMakersAllow) {
  // Builds a depth state for a compare function and returns a copy of its Vulkan side.
  const auto compare = [this](std::uint8_t function) {
    return *std::static_pointer_cast<VulkanDepthState>(device().createCompareState(function, true));
  };
  EXPECT_EQ(compare(1).compare, 1u);
  EXPECT_EQ(compare(3).compare, 3u);
  // 8 lies past the functions accepted, and it gives compare 3 with comparing and writing on.
  EXPECT_EQ(compare(8).compare, 3u);
  EXPECT_EQ(compare(8).compares, 1);
  EXPECT_EQ(compare(8).writes, 1);

  DepthStencilDescription description;
  // Out-of-range values here (9 and 8) come back as 7, 7 and 0, while in-range ones (2, 7 and the
  // masks) are kept as given.
  description.depthCompare = 9;
  description.depthWrite = 1;
  description.stencilCompare = 9;
  description.stencilFailOperation = 8;
  description.depthFailOperation = 2;
  description.passOperation = 7;
  description.stencilReadMask = 15;
  description.stencilWriteMask = 3;
  const auto full = std::static_pointer_cast<VulkanDepthState>(device().createDepthStencilState(description));
  EXPECT_EQ(full->compare, 7u);
  EXPECT_EQ(full->stencilCompare, 7u);
  EXPECT_EQ(full->stencilFail, 0u);
  EXPECT_EQ(full->depthFail, 2u);
  EXPECT_EQ(full->stencilPass, 7u);
  EXPECT_EQ(full->fullStencil, 1);
  EXPECT_EQ(full->stencilReadMask, 15);
  EXPECT_EQ(full->stencilWriteMask, 3);
  EXPECT_EQ(full->stencilMode, 0u);

  // Arguments (false, true) give a state that compares, with compare 3, but does not write.
  const auto plain = std::static_pointer_cast<VulkanDepthState>(device().createDepthState(false, true));
  EXPECT_EQ(plain->compares, 1);
  EXPECT_EQ(plain->writes, 0);
  EXPECT_EQ(plain->compare, 3u);
  // Stencil state 0 sets no stencil mode and no full stencil.
  const auto noStencil = std::static_pointer_cast<VulkanDepthState>(device().createStencilState(0));
  EXPECT_EQ(noStencil->stencilMode, 0u);
  EXPECT_EQ(noStencil->fullStencil, 0);
}

TEST_F(DeviceServices, PoolsAndUniformBlocksComeBackToBeLentAgain) {
  const VkDescriptorPool first = device().makeDescriptorPool();
  ASSERT_NE(first, VK_NULL_HANDLE);
  // A returned pool is lent again on the next request. While it is out, a second request makes a
  // different pool.
  device().returnDescriptorPool(first);
  EXPECT_EQ(device().makeDescriptorPool(), first);
  const VkDescriptorPool second = device().makeDescriptorPool();
  EXPECT_NE(second, first);
  device().returnDescriptorPool(first);
  device().returnDescriptorPool(second);
  // Returning a null pool is accepted.
  device().returnDescriptorPool(VK_NULL_HANDLE);

  vulkan::detail::UniformBlock block;
  ASSERT_TRUE(device().uniformMemory(block));
  EXPECT_NE(block.memory.mapped, nullptr);
  EXPECT_EQ(block.used, 0u);
  // Marking bytes as used before the return shows that a block lent again starts back at zero, on
  // the same buffer.
  block.used = 512;
  device().returnUniformMemory(block);
  vulkan::detail::UniformBlock again;
  ASSERT_TRUE(device().uniformMemory(again));
  EXPECT_EQ(again.buffer, block.buffer);
  EXPECT_EQ(again.used, 0u);
  device().returnUniformMemory(again);
}

TEST_F(DeviceServices, TheStandInIsMadeOnceOnFirstNeed) {
  EXPECT_EQ(device().standInView(), nullptr);
  ASSERT_TRUE(device().ensureStandIn());
  vulkan::detail::PictureRecord* view = device().standInView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->description.width, 1u);
  EXPECT_EQ(view->description.format, PixelFormat::RGBA16Float);
  ASSERT_TRUE(device().ensureStandIn());
  EXPECT_EQ(device().standInView(), view);
  EXPECT_EQ(view->layout, std::uint32_t{VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL});
}

// Two threads each run 20 one-shot jobs. `inside` counts the jobs running at once, and `most`
// keeps its peak, so a peak of 1 means runOnce lets only one job run at a time.
TEST_F(DeviceServices, OneShotWorkFromTwoThreadsRunsOneAfterTheOther) {
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  const auto work = [&] {
    for (int i = 0; i < 20; ++i) {
      EXPECT_TRUE(state().runOnce(
          [&](VkCommandBuffer) {
            const int now = ++inside;
            most = std::max(most.load(), now);
            // Yielding while inside widens the window in which another thread's job could overlap.
            std::this_thread::yield();
            --inside;
          },
          "A test's one-shot work"));
    }
  };
  std::thread other(work);
  work();
  other.join();
  EXPECT_EQ(most.load(), 1);
}

TEST_F(DeviceServices, DepthComparisonAnswersAreAskedOncePerFormat) {
  // Asking twice for the same format must give the same answer. The integer colour format gets no
  // depth comparison, as the test expects.
  EXPECT_TRUE(device().formatFeatures(VK_FORMAT_D32_SFLOAT));
  EXPECT_TRUE(device().formatFeatures(VK_FORMAT_D32_SFLOAT));
  EXPECT_FALSE(device().formatFeatures(VK_FORMAT_R8G8B8A8_UINT));
}

}  // namespace
}  // namespace lum::testing

namespace lum::testing {
namespace {

// LUM_VALIDATION turns the validation layer and its messenger on for a run whose options did not ask for it.
TEST(DeviceValidation, TheValidationSwitchTurnsTheLayersMessagesOn) {
  // The variable's earlier value is kept so it can be put back after the test.
  const char* before = std::getenv("LUM_VALIDATION");
  const std::string kept = before ? before : "";
  useSoftwareGraphics();
  std::string whyNot;
  // Unset, so the first state shows what the options alone ask for: no validation, no messenger
  // and no object naming.
  unsetenv("LUM_VALIDATION");
  auto plain = vulkan::detail::createDeviceState(softwareOptions(), whyNot);
  ASSERT_TRUE(plain) << whyNot;
  EXPECT_FALSE(plain->validationInUse);
  EXPECT_EQ(plain->messenger, VK_NULL_HANDLE);
  EXPECT_EQ(plain->setObjectName, nullptr);
  vulkan::detail::destroyDeviceState(*plain);
  // Overwrite flag 1 replaces any value the variable still held.
  setenv("LUM_VALIDATION", "1", 1);
  auto validated = vulkan::detail::createDeviceState(softwareOptions(), whyNot);
  ASSERT_TRUE(validated) << whyNot;
  EXPECT_TRUE(validated->validationInUse);
  EXPECT_NE(validated->messenger, VK_NULL_HANDLE);
  EXPECT_NE(validated->setObjectName, nullptr);
  // Creating a validated device raised no validation errors.
  EXPECT_EQ(validated->validationErrors.load(), 0u);
  vulkan::detail::destroyDeviceState(*validated);
  if (before) {
    setenv("LUM_VALIDATION", kept.c_str(), 1);
  } else {
    unsetenv("LUM_VALIDATION");
  }
}

}  // namespace
}  // namespace lum::testing
