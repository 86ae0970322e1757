// The binding layout of a draw as a table: where each kind of resource may sit, which stage may declare it, and
// how two stages declaring the same binding are joined.
#include <gtest/gtest.h>

#include "render/vulkan/PipelineBindings.h"

namespace lum::vulkan::detail {
namespace {

// Stage bits, joined by OR when two stages share a binding. For example, 0x4 from the vertex stage
// and kFragmentBit give 0x14 below.
constexpr std::uint32_t kVertexBit = 0x1, kControlBit = 0x2, kFragmentBit = 0x10;

// A bound resource in set 0, one element long, with dim 1 and floats set. Cases change single
// fields afterwards to build each refusal.
SpirvBinding resource(const char* name, ResourceKind kind, std::uint32_t binding, std::uint32_t count = 1) {
  SpirvBinding b;
  b.name = name;
  b.kind = kind;
  b.binding = binding;
  b.hasBinding = true;
  b.count = count;
  b.dim = 1;
  b.floats = true;
  return b;
}

SpirvModule moduleOf(std::vector<SpirvBinding> bindings) {
  SpirvModule module;
  module.bindings = std::move(bindings);
  return module;
}

// Fixed device facts: anisotropy and local read are available, and arrayIndexing is {true, true,
// false}. The number of colour targets can be chosen.
LayoutFacts facts(std::uint32_t colourTargets = 1) {
  LayoutFacts f;
  f.deviceName = "Test Graphics";
  f.samplerAnisotropy = true;
  f.localRead = true;
  f.arrayIndexing = {true, true, false};
  f.colourTargets = colourTargets;
  return f;
}

struct LayoutCase {
  const char* what;
  std::vector<SpirvBinding> vertex;
  std::vector<SpirvBinding> fragment;
  // A non-empty reason means layOutBindings must fail and set why to exactly this text.
  std::string reason;  // empty when laid out
};

TEST(PipelineBindings, PlacesOrRefusesEachResource) {
  SpirvBinding unbound = resource("loose", ResourceKind::StorageBuffer, 0);
  // Having no binding and being in set 1 are refused with the same message, "without a binding in
  // set 0".
  unbound.hasBinding = false;
  SpirvBinding otherSet = resource("elsewhere", ResourceKind::StorageBuffer, 0);
  otherSet.set = 1;
  SpirvBinding writtenPicture = resource("canvas", ResourceKind::WritableTexture, 96);
  writtenPicture.written = true;
  // Binding 176 is the first target read in place, LUM_VK_INPUT_ATTACHMENT(0). It is accepted only
  // with input attachment index 0, so both no index and index 2 are refused.
  SpirvBinding noIndex = resource("below", ResourceKind::TargetInPlace, 176);
  SpirvBinding wrongIndex = resource("below", ResourceKind::TargetInPlace, 176);
  wrongIndex.hasInputAttachmentIndex = true;
  wrongIndex.inputAttachmentIndex = 2;
  // Arrays take consecutive bindings: 96 with a count of 4 covers 96 to 99, so 98 is inside it.
  // Picture slots count from 96, so 156 with a count of 8 is slots 60 to 67, past 64. A ray scene
  // at 5 is the only row that lays out.
  const std::vector<LayoutCase> cases = {
      {"push constants", {resource("", ResourceKind::PushConstants, 0)}, {},
       "'shadeVertex' declares push constants; this backend passes everything through buffers, never push constants"},
      {"no binding", {unbound}, {},
       "'shadeVertex' declares a storage buffer 'loose' without a binding in set 0; every resource is placed with "
       "[[vk::binding(LUM_VK_..., LUM_VK_SET)]] (render/vulkan/VulkanBindings)"},
      {"another set", {otherSet}, {},
       "'shadeVertex' declares a storage buffer 'elsewhere' without a binding in set 0; every resource is placed "
       "with [[vk::binding(LUM_VK_..., LUM_VK_SET)]] (render/vulkan/VulkanBindings)"},
      {"binding 213", {resource("far", ResourceKind::StorageBuffer, 213)}, {},
       "'shadeVertex' declares a storage buffer 'far' at binding 213, which no part of render/vulkan/VulkanBindings "
       "fills"},
      {"a texture at 5", {resource("heights", ResourceKind::Texture, 5)}, {},
       "'shadeVertex' declares a texture 'heights' at binding 5, where VulkanBindings places a storage buffer"},
      {"a ray scene at 5", {resource("scene", ResourceKind::RayScene, 5)}, {}, ""},
      {"binding 212 in an ordinary draw", {}, {resource("factors", ResourceKind::StorageBuffer, 212)},
       "'shadeFragment' declares a storage buffer 'factors' at binding 212, which belongs to a tessellated draw's "
       "own control stage"},
      {"a vertex buffer in the fragment function", {}, {resource("points", ResourceKind::StorageBuffer, 3)},
       "'shadeFragment' declares a storage buffer 'points' at binding 3, which belongs to the vertex stage"},
      {"a picture the fragment writes", {}, {writtenPicture},
       "'shadeFragment' declares a writable texture 'canvas' at binding 96, where VulkanBindings places a texture"},
      {"an array with a picture inside it", {},
       {resource("layers", ResourceKind::Texture, 96, 4), resource("inside", ResourceKind::Texture, 98)},
       "'inside' at binding 98 lies inside the array 'layers' (bindings 96 to 99); an array's slots are its own"},
      {"an array past the stage's slots", {}, {resource("layers", ResourceKind::Texture, 156, 8)},
       "'shadeFragment': it declares an array of 8 pictures ('layers') at the stage's picture slots 60 to 67, "
       "past the stage's 64 (VulkanBindings, LUM_VK_TEXTURES_PER_STAGE)"},
      {"a target read in place without an index", {}, {noIndex},
       "'shadeFragment' declares the fragment's own target, read in place 'below' at binding "
       "LUM_VK_INPUT_ATTACHMENT(0) with no input attachment index; the two must name the same colour target: "
       "[[vk::input_attachment_index(0)]] with [[vk::binding(LUM_VK_INPUT_ATTACHMENT(0), LUM_VK_SET)]] "
       "(render/vulkan/VulkanBindings)"},
      {"a target read in place by another index", {}, {wrongIndex},
       "'shadeFragment' declares the fragment's own target, read in place 'below' at binding "
       "LUM_VK_INPUT_ATTACHMENT(0) with input attachment index 2; the two must name the same colour target: "
       "[[vk::input_attachment_index(0)]] with [[vk::binding(LUM_VK_INPUT_ATTACHMENT(0), LUM_VK_SET)]] "
       "(render/vulkan/VulkanBindings)"},
      {"one binding of two lengths", {},
       {resource("one", ResourceKind::Texture, 96), resource("four", ResourceKind::Texture, 96, 4)},
       "'shadeFragment' declares a texture 'four' at binding 96 as 4, where the other stage declares 1; one "
       "binding is one length in both stages"},
  };
  // Each row runs through the same two stages. The stage names come through into the messages, and
  // why is checked only when a refusal is expected.
  for (const LayoutCase& c : cases) {
    const SpirvModule vertex = moduleOf(c.vertex);
    const SpirvModule fragment = moduleOf(c.fragment);
    const std::vector<LaidStage> stages = {{"shadeVertex", &vertex, kVertexBit}, {"shadeFragment", &fragment, kFragmentBit}};
    std::string why;
    const auto laid = layOutBindings(stages, facts(), why);
    EXPECT_EQ(laid.has_value(), c.reason.empty()) << c.what;
    if (!c.reason.empty()) {
      EXPECT_EQ(why, c.reason) << c.what;
    }
  }
}

// A vertex sampler at 160 and an unnamed fragment sampler at 160 must join into one entry. That
// entry has stages 0x4|0x10 = 0x14 and keeps the name "linear".
TEST(PipelineBindings, JoinsStagesIntoOneEntryABinding) {
  SpirvBinding vertexSampler = resource("linear", ResourceKind::Sampler, 160);
  SpirvBinding picture = resource("", ResourceKind::Texture, 96);
  picture.samplers = {160, 168};
  picture.compared = true;
  SpirvBinding below = resource("below", ResourceKind::TargetInPlace, 177);
  below.hasInputAttachmentIndex = true;
  below.inputAttachmentIndex = 1;
  const SpirvModule vertex = moduleOf({vertexSampler});
  const SpirvModule fragment = moduleOf({resource("", ResourceKind::Sampler, 160), picture, below});
  const SpirvModule control = moduleOf({resource("factors", ResourceKind::StorageBuffer, 212)});
  const std::vector<LaidStage> stages = {{"shadeVertex", &vertex, 0x4},
                                         {"shadeFragment", &fragment, kFragmentBit},
                                         {"lumTessellationFactors", &control, kControlBit}};
  std::string why;
  // Two colour targets, so that binding 177 with index 1 is accepted; 176 with index 2 was refused
  // above.
  auto laid = layOutBindings(stages, facts(2), why);
  ASSERT_TRUE(laid) << why;
  // One entry for each binding, in rising order: 96, 160, 177, 212.
  ASSERT_EQ(laid->bindings.size(), 4u);
  EXPECT_EQ(laid->bindings[0].binding, 96u);
  EXPECT_TRUE(laid->bindings[0].compared);
  EXPECT_TRUE(laid->bindings[0].otherSampler);
  EXPECT_TRUE(laid->bindings[0].unnormalizedSampler);
  EXPECT_EQ(laid->bindings[1].binding, 160u);
  EXPECT_EQ(laid->bindings[1].stages, 0x14u);
  EXPECT_EQ(laid->bindings[1].name, "linear");
  EXPECT_EQ(laid->bindings[2].bindingClass, BindingClass::TargetsInPlace);
  EXPECT_EQ(laid->bindings[3].bindingClass, BindingClass::TessellationFactors);
  // 177 is index 1, so the mask is 1 << 1 = 2.
  EXPECT_EQ(laid->readInPlaceMask, 2u);

  LayoutFacts withoutLocalRead = facts(2);
  withoutLocalRead.localRead = false;
  withoutLocalRead.localReadSentence = "local read, which these graphics lack";
  // why is reused; each failing call overwrites it with its own message.
  EXPECT_FALSE(layOutBindings(stages, withoutLocalRead, why));
  // The sentence from the facts is appended word for word after "needs".
  EXPECT_EQ(why, "'shadeFragment' declares the fragment's own target, read in place 'below', and reading a target in "
                 "place needs local read, which these graphics lack");
  LayoutFacts withoutAnisotropy = facts(2);
  withoutAnisotropy.samplerAnisotropy = false;
  const SpirvModule anisotropic = moduleOf({resource("", ResourceKind::Sampler, 174)});
  const std::vector<LaidStage> oneStage = {{"shadeVertex", &anisotropic, kVertexBit}};
  EXPECT_FALSE(layOutBindings(oneStage, withoutAnisotropy, why));
  // Only the first 53 characters are compared, which fixes the stage, the binding and the start of
  // the reason.
  EXPECT_EQ(why.substr(0, 53), "'shadeVertex': it reads the sampler at binding 174, a");
}

}  // namespace
}  // namespace lum::vulkan::detail
