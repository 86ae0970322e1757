// Tables of the checks a kernel meets before anything is made, and of the group counts of a dispatch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/KernelLayout.h"
#include "render/vulkan/KernelPipeline.h"

namespace lum::vulkan {
namespace {

// Builds a SPIR-V module as a five-word header followed by the given instruction words, so each
// case spells out only the instructions readGroupSize must walk.
std::vector<std::uint32_t> words(std::initializer_list<std::uint32_t> body) {
  std::vector<std::uint32_t> module{0x07230203, 0x00010500, 0, 100, 0};
  module.insert(module.end(), body.begin(), body.end());
  return module;
}

constexpr std::uint32_t kName = 0x006E616D;  // "man" with its zero byte: the entry name "man"

// Each case gives readGroupSize a module and an entry name. The group is compared only when the
// read succeeds, but the reason text is compared every time, and it is empty on success.
TEST(KernelGroupSize, ReadFromTheModuleWords) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> module;
    const char* entry;
    bool ok;
    GridSize group;
    std::string why;
  };
  // Each instruction's first word holds its word count in the upper 16 bits and its opcode in the
  // lower 16, as SPIR-V lays them out. So the entry point spans four words ending in the one-word
  // name kName, and each mode instruction here spans six.
  const std::uint32_t entry = (4u << 16) | 15;
  const std::uint32_t mode = (6u << 16) | 16;
  const std::uint32_t modeId = (6u << 16) | 331;
  // The entry point and its mode both name id 7, which ties the stated 8 by 8 by 1 group to 'man'.
  // In the last two cases, one instruction claims nine words with only two present, and the other
  // has a count of zero. Both are refused with the same reason.
  const std::vector<Case> cases{
      {"too short", {1, 2, 3, 4}, "man", false, {}, "the module is too short to hold an entry point"},
      {"stated group", words({entry, 5, 7, kName, mode, 7, 17, 8, 8, 1}), "man", true, {8, 8, 1}, ""},
      {"other name", words({entry, 5, 7, kName, mode, 7, 17, 8, 8, 1}), "mane", false, {},
       "it holds no compute entry point named 'mane'"},
      {"no size", words({entry, 5, 7, kName}), "man", false, {},
       "its compute entry point 'man' states no group size ([numthreads])"},
      {"sized by id too", words({entry, 5, 7, kName, mode, 7, 17, 8, 8, 1, modeId, 7, 38, 1, 2, 3}), "man", false, {},
       "its group is sized by specialisation constants (LocalSizeId), which this backend never sets; write "
       "[numthreads(x, y, z)] with numbers"},
      {"runs past its end", words({(9u << 16) | 15, 5}), "man", false, {},
       "the module has an instruction that runs past its end"},
      {"zero length", words({0, 5}), "man", false, {}, "the module has an instruction that runs past its end"},
  };
  // readGroupSize writes its reason into the caller's string, so a fresh one per case keeps a
  // reason from carrying over.
  for (const Case& c : cases) {
    std::string why;
    const detail::GroupRead read = detail::readGroupSize(c.module, c.entry, why);
    EXPECT_EQ(read.ok, c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(read.group, c.group) << c.what;
    }
    EXPECT_EQ(why, c.why) << c.what;
  }
}

// checkGroupSize returns an empty string for a group it accepts. Each axis is held to
// maxGroupSize, and the product of the axes to maxGroupThreads.
TEST(KernelGroupSize, CheckedAgainstTheGraphics) {
  ComputeFacts facts;
  facts.maxGroupSize = {1024, 1024, 64};
  facts.maxGroupThreads = 1024;
  struct Case {
    GridSize group;
    std::string why;
  };
  // 32 by 32 by 1 is 1024 threads, exactly the limit, so it passes. 32 by 32 by 2 fits every axis
  // but makes 2048 threads, so only the product limit refuses it. 1 by 1 by 65 exceeds the 64
  // allowed on z, and an axis of zero is refused as holding no threads.
  const std::vector<Case> cases{
      {{8, 8, 1}, ""},
      {{32, 32, 1}, ""},
      {{0, 8, 1}, "its group of 0 by 8 by 1 threads holds none"},
      {{1, 1, 65}, "its group of 1 by 1 by 65 threads is wider than these graphics take (at most 1024 by 1024 by 64)"},
      {{32, 32, 2},
       "its group of 32 by 32 by 2 threads (2048) is more than these graphics run in one group (1024)"},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::checkGroupSize(c.group, facts), c.why);
}

// Only a subgroup size of 32, with subgroups allowed in kernels, gives no reason. Any other size
// names itself in the reason, and when kernels may not use subgroups the size no longer matters.
TEST(KernelSubgroups, OnlyGroupsOf32InKernelsAreAllowed) {
  EXPECT_EQ(detail::checkSubgroups(32, true), "");
  for (std::uint32_t size : {16u, 64u, 8u}) {
    EXPECT_EQ(detail::checkSubgroups(size, true),
              "these graphics run SIMD groups of " + std::to_string(size) +
                  " threads (Vulkan's subgroupSize), and its sums were written for groups of 32; the effect takes "
                  "its plain twin");
  }
  for (std::uint32_t size : {32u, 64u}) {
    EXPECT_EQ(detail::checkSubgroups(size, false),
              "these graphics run no SIMD-group (subgroup) operations in a kernel; the effect takes its plain twin");
  }
}

// With a subgroup size of 32, the outcome rests on the operation bits alone. 0x7 lacks the
// operation behind capability 64, so the kernel is refused, while 0xFF sets every low bit and lets
// it through.
TEST(KernelSubgroups, BallotRefusedByVerdictOrByMissingOperation) {
  detail::DeviceState device;
  VulkanComputePipeline pipeline(device, "counts", {32, 1, 1});
  ComputeFacts facts;
  facts.subgroupSize = 32;
  facts.subgroupsInKernels = true;
  facts.subgroupOperations = 0x7;  // basic, vote, arithmetic: no ballot
  EXPECT_EQ(detail::checkKernelCapabilities({1, 64}, facts, device, pipeline),
            "it uses a SIMD-group operation (SPIR-V capability 64) these graphics do not offer; the effect takes its "
            "plain twin");
  facts.subgroupOperations = 0xFF;
  EXPECT_EQ(detail::checkKernelCapabilities({1, 64}, facts, device, pipeline), "");
  // Once the size is 64, the stored verdict is no longer empty. Capability 64 is then refused with
  // that verdict appended, even though 0xFF still offers its operation.
  facts.subgroupSize = 64;
  facts.subgroupVerdict = detail::checkSubgroups(64, true);
  EXPECT_EQ(detail::checkKernelCapabilities({64}, facts, device, pipeline),
            "it uses SIMD-group operations, and " + facts.subgroupVerdict);
  EXPECT_NE(facts.subgroupVerdict.find("64"), std::string::npos);
}

// groupsForGrid rounds each axis up to whole groups and holds each count to the most groups per
// axis. For example, 100 threads in groups of 8 need 13 groups, and 1000 threads in groups of 64
// need 16.
TEST(KernelGrid, GroupsForThreads) {
  const std::array<std::uint32_t, 3> most{65535, 65535, 65535};
  struct Case {
    GridSize threads;
    GridSize group;
    bool ok;
    GridSize counts;
    std::string reason;
  };
  // A zero thread count on one axis gives zero groups on all three axes. A zero group axis is
  // refused even when every thread count is zero. 65536·64+1 threads need 65537 groups, two past
  // 65535, and 131072 threads in groups of 1 need 131072 groups down.
  const std::vector<Case> cases{
      {{100, 1, 1}, {8, 8, 1}, true, {13, 1, 1}, ""},
      {{0, 5, 5}, {8, 8, 1}, true, {0, 0, 0}, ""},
      {{1000, 1, 1}, {64, 1, 1}, true, {16, 1, 1}, ""},
      {{64, 64, 1}, {8, 8, 1}, true, {8, 8, 1}, ""},
      {{5, 5, 5}, {8, 0, 1}, false, {}, "a kernel's group of 8 by 0 by 1 threads holds none; its [numthreads] is wrong"},
      {{0, 0, 0}, {0, 8, 1}, false, {}, "a kernel's group of 0 by 8 by 1 threads holds none; its [numthreads] is wrong"},
      {{65536 * 64 + 1, 1, 1}, {64, 1, 1}, false, {},
       "a grid of 4194305 by 1 by 1 threads needs 65537 groups across, and these graphics take at most 65535"},
      {{1, 65536 * 2, 1}, {1, 1, 1}, false, {},
       "a grid of 1 by 131072 by 1 threads needs 131072 groups down, and these graphics take at most 65535"},
  };
  for (const Case& c : cases) {
    const GridGroups groups = groupsForGrid(c.threads, c.group, most);
    EXPECT_EQ(groups.ok, c.ok) << c.reason;
    EXPECT_EQ(groups.reason, c.reason);
    if (c.ok) {
      EXPECT_EQ((GridSize{groups.x, groups.y, groups.z}), c.counts);
    }
  }
}

// Builds a reflected binding at the given number as a one-dimensional float resource. Unnamed
// bindings appear in refusals without a quoted name.
SpirvBinding reflected(std::uint32_t binding, ResourceKind kind, std::uint32_t count = 1, std::string name = "") {
  SpirvBinding b;
  b.name = std::move(name);
  b.binding = binding;
  b.hasBinding = true;
  b.kind = kind;
  b.count = count;
  b.dim = 1;
  b.floats = true;
  return b;
}

// The slots these cases show: buffers sit at low bindings such as 2, 3 and 31, and textures start
// at 32, so binding 33 is texture slot 1 and 92 is slot 60. Samplers sit from 160, and binding 96
// lies outside all of them.
TEST(KernelBindingLayout, Table) {
  detail::DeviceState device;
  device.facts.deviceName = "the test graphics";
  device.facts.arrayIndexing.dynamicIndexing = true;
  SpirvBinding grid;
  grid.kind = ResourceKind::PushConstants;
  // A buffer in set 1 is refused even though binding 3 is a buffer slot, because only set 0 is
  // filled.
  SpirvBinding setOne = reflected(3, ResourceKind::StorageBuffer, 1, "far");
  setOne.set = 1;
  struct Case {
    const char* what;
    std::vector<SpirvBinding> bindings;
    std::string refusal;
  };
  // An array of 4 starting at slot 60 fills slots 60 to 63 and fits within 64 slots; starting at
  // 61 it would need slot 64. An array of 3 at slot 1 covers slots 1 to 3, so a single picture at
  // slot 2 clashes with it.
  const std::vector<Case> cases{
      {"nothing", {}, ""},
      {"buffer at 31", {reflected(31, ResourceKind::StorageBuffer)}, ""},
      {"buffer at 96", {reflected(96, ResourceKind::StorageBuffer, 1, "late")},
       "it declares a storage buffer 'late' at binding 96, which no part of render/vulkan/VulkanComputeBindings "
       "fills"},
      {"buffer at 40", {reflected(40, ResourceKind::StorageBuffer)},
       "it declares a storage buffer at binding 40, where VulkanComputeBindings places a kernel's textures "
       "(Texture2D or RWTexture2D)"},
      {"texture at 3", {reflected(3, ResourceKind::Texture)},
       "it declares a texture at binding 3, where VulkanComputeBindings places a kernel's buffers (StructuredBuffer "
       "or RWStructuredBuffer)"},
      {"array of 4 at slot 60", {reflected(92, ResourceKind::Texture, 4, "many")}, ""},
      {"array of 4 at slot 61", {reflected(93, ResourceKind::Texture, 4, "many")},
       "it declares a texture 'many' as an array of 4 from [[texture(61)]], past a kernel's 64 slots "
       "(VulkanComputeBindings, LUM_VK_KERNEL_TEXTURES)"},
      {"picture inside an array", {reflected(33, ResourceKind::Texture, 3), reflected(34, ResourceKind::Texture)},
       "it declares a picture at [[texture(2)]], inside its array of 3 at [[texture(1)]] to [[texture(3)]]; an "
       "array's slots are its own"},
      {"buffer array", {reflected(5, ResourceKind::StorageBuffer, 2)},
       "it declares a storage buffer as an array; only pictures a kernel reads are taken as arrays here"},
      {"two grids", {grid, grid},
       "it declares two push-constant blocks; the grid (VulkanComputeBindings) is the only one"},
      {"set 1", {setOne},
       "it declares a storage buffer 'far' without a binding in set 0 (render/vulkan/VulkanComputeBindings)"},
      {"sampler at a buffer", {reflected(2, ResourceKind::Sampler)},
       "it declares a sampler at binding 2, where VulkanComputeBindings places a kernel's buffers (StructuredBuffer "
       "or RWStructuredBuffer)"},
      {"texture at a sampler", {reflected(161, ResourceKind::Texture)},
       "it declares a texture at binding 161, where the samplers are"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::checkKernelBindings(c.bindings, device).refusal, c.refusal) << c.what;
  }
}

// Of five reflected bindings, the push-constant block becomes usesGrid rather than an entry. The
// other four are kept in their given order, and layoutBindings is indexed the same way.
TEST(KernelBindingLayout, KeptBindingsAndTheirDescriptors) {
  detail::DeviceState device;
  SpirvBinding grid;
  grid.kind = ResourceKind::PushConstants;
  SpirvBinding written = reflected(0, ResourceKind::StorageBuffer, 1, "out");
  written.written = true;
  // The ray scene is marked written, yet its kept entry is not, and it takes the
  // acceleration-structure descriptor type.
  SpirvBinding scene = reflected(1, ResourceKind::RayScene);
  scene.written = true;
  SpirvBinding picture = reflected(32, ResourceKind::Texture);
  // A texture with two samplers is kept as sampled both by pixels and normalized, as a sampled
  // image. The writable texture at 33 becomes a storage image for the compute stage alone.
  picture.samplers = {168, 160};
  const KernelLayout layout =
      detail::checkKernelBindings({grid, written, scene, picture, reflected(33, ResourceKind::WritableTexture)}, device);
  ASSERT_EQ(layout.refusal, "");
  EXPECT_TRUE(layout.usesGrid);
  ASSERT_EQ(layout.bindings.size(), 4u);
  EXPECT_TRUE(layout.bindings[0].written);
  EXPECT_FALSE(layout.bindings[1].written);
  EXPECT_EQ(layout.layoutBindings[1].descriptorType, VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR);
  EXPECT_TRUE(layout.bindings[2].sampledByPixels);
  EXPECT_TRUE(layout.bindings[2].sampledNormalized);
  EXPECT_EQ(layout.layoutBindings[2].descriptorType, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
  EXPECT_TRUE(layout.bindings[3].written);
  EXPECT_EQ(layout.layoutBindings[3].descriptorType, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE);
  EXPECT_EQ(layout.layoutBindings[3].stageFlags, static_cast<VkShaderStageFlags>(VK_SHADER_STAGE_COMPUTE_BIT));
}

}  // namespace
}  // namespace lum::vulkan
