// The shader checks as tables: each module, stage and device answers its one sentence, or none.
#include <gtest/gtest.h>

#include "render/vulkan/ShaderChecks.h"

namespace lum::vulkan::detail {
namespace {

constexpr std::uint32_t kBallot = 64, kQuad = 68, kGroupNonUniform = 61, kInt16 = 22, kStencilExport = 5013,
                        kCullDistance = 33;
// Masks standing for every subgroup operation and every stage the facts can carry.
constexpr std::uint32_t kAllOperations = 0xFF, kAllStages = 0x3F;
const std::string kDevice = "Test Graphics";
// Ends sentences where the driver lacks something. Sentences where the device was made without an
// offered feature end without it.
const std::string kMayBring = "; updating the graphics driver may bring them";

// A module with capabilities only: no bindings and no built-ins.
SpirvModule withCapabilities(std::vector<std::uint32_t> capabilities) {
  SpirvModule module;
  module.capabilities = std::move(capabilities);
  return module;
}

struct SubgroupCase {
  const char* what;
  std::vector<std::uint32_t> capabilities;
  ShaderStage stage;
  SubgroupFacts facts;
  std::string sentence;
};

TEST(ShaderChecks, Subgroups) {
  // Fields as used here: supported operations, supported stages, whether quad operations run in
  // all stages, and whether quad operations were withheld when the device was made.
  const SubgroupFacts all{kAllOperations, kAllStages, true, false};
  const std::string ballots = "it uses the subgroup's ballots (SPIR-V's GroupNonUniformBallot), which " + kDevice;
  const std::string quads = "it uses the subgroup's quad operations (SPIR-V's GroupNonUniformQuad), which " + kDevice;
  const std::vector<SubgroupCase> cases = {
      {"ballots offered", {kGroupNonUniform, kBallot}, ShaderStage::Fragment, all, ""},
      {"ballots missing", {kBallot}, ShaderStage::Fragment, {kAllOperations & ~0x8u, kAllStages, true, false},
       ballots + " does not offer (its subgroupSupportedOperations lacks VK_SUBGROUP_FEATURE_BALLOT_BIT)" + kMayBring},
      {"basic missing too", {kBallot}, ShaderStage::Fragment, {0x0, kAllStages, true, false},
       ballots + " does not offer (its subgroupSupportedOperations lacks VK_SUBGROUP_FEATURE_BASIC_BIT)" + kMayBring},
      {"quads in a vertex shader", {kQuad}, ShaderStage::Vertex, {kAllOperations, kAllStages, false, false},
       quads + " runs only in fragment and compute shaders (its subgroupQuadOperationsInAllStages is false), and "
               "this is a vertex shader" + kMayBring},
      {"quads in a fragment shader", {kQuad}, ShaderStage::Fragment, {kAllOperations, kAllStages, false, false}, ""},
      {"quads in a post-tessellation vertex shader", {kQuad}, ShaderStage::PostTessellationVertex,
       {kAllOperations, kAllStages, false, false}, ""},
      {"quads withheld", {kQuad}, ShaderStage::Fragment, {kAllOperations & ~0x80u, kAllStages, false, true},
       quads + " offers and this device was made without (DeviceOptions::useQuadOperations)"},
      {"another stage", {kGroupNonUniform}, ShaderStage::Other, all,
       "it uses the subgroup's basic operations (SPIR-V's GroupNonUniform) in a stage this backend does not make"},
      {"another stage without subgroups", {kInt16}, ShaderStage::Other, all, ""},
      {"a stage without subgroups", {kBallot}, ShaderStage::Vertex, {kAllOperations, 0x10, true, false},
       ballots + " does not run in vertex shaders (its subgroupSupportedStages lacks the vertex stage)" + kMayBring},
  };
  for (const SubgroupCase& c : cases) {
    // With no operation bits, the basic bit is named before the ballot bit. Without the all-stages
    // flag, quads are refused in a vertex shader but pass in fragment and post-tessellation vertex
    // shaders. The Other stage refuses any subgroup use but passes a module that has none.
    EXPECT_EQ(checkSubgroups(withCapabilities(c.capabilities), c.stage, c.facts, kDevice), c.sentence) << c.what;
  }
}

struct FeatureCase {
  const char* what;
  SpirvModule module;
  ShaderStage stage;
  FeaturePairs pairs;
  std::string starts;  // empty: the module passes
};

// Everything is enabled so each case disables only its own rows.
FeaturePairs allEnabled() {
  FeaturePairs pairs;
  for (auto& pair : pairs) pair.enabled = true;
  return pairs;
}

// Rows count from 1, so row 7 is pairs[6]. With withheld true, the sentence says the device was
// made without a feature the driver offers.
FeaturePairs without(std::initializer_list<std::size_t> rows, bool withheld = false) {
  FeaturePairs pairs = allEnabled();
  for (std::size_t row : rows) pairs[row - 1] = {false, withheld};
  return pairs;
}

TEST(ShaderChecks, Features) {
  SpirvModule writesBuffer;
  writesBuffer.bindings.push_back({});
  writesBuffer.bindings[0].kind = ResourceKind::StorageBuffer;
  writesBuffer.bindings[0].written = true;
  // A copy differing only in whether the binding is written.
  SpirvModule readsBuffer = writesBuffer;
  readsBuffer.bindings[0].written = false;
  SpirvModule pointSize;
  pointSize.builtIns = {kBuiltInPointSize};
  const std::vector<FeatureCase> cases = {
      {"a vertex shader writing a buffer", writesBuffer, ShaderStage::Vertex, without({7}),
       "it writes a buffer or picture from a vertex shader, and Vulkan allows a vertex shader to write only with "
       "the feature vertexPipelineStoresAndAtomics, which " + kDevice + " does not offer; an updated graphics "
       "driver, or graphics whose vertex shaders may write, is the remedy"},
      {"a vertex shader reading a buffer", readsBuffer, ShaderStage::Vertex, without({7}), ""},
      {"a fragment shader writing a buffer", writesBuffer, ShaderStage::Fragment, without({7}), ""},
      {"points sized in a vertex shader", pointSize, ShaderStage::Vertex, without({1}),
       "it sets its points' size (SPIR-V's PointSize), and Vulkan draws a point of any size but 1 only with the "
       "feature largePoints"},
      {"points sized in a fragment shader", pointSize, ShaderStage::Fragment, without({1}), ""},
      {"16-bit integers before stencil export", withCapabilities({kStencilExport, kInt16}), ShaderStage::Fragment,
       without({9, 13}), "it computes in 16-bit integers"},
      {"cull distance withheld", withCapabilities({kCullDistance}), ShaderStage::Vertex, without({5}, true),
       "it discards its primitives by its own distances (SPIR-V's CullDistance), and Vulkan does so only with the "
       "feature shaderCullDistance, which " + kDevice + " offers and this device was made without "
       "(DeviceOptions::useClipDistance is false, as a test of the second way sets it); make the device with it, "
       "or draw the second way"},
      {"everything offered", withCapabilities({kStencilExport, kInt16, kCullDistance}), ShaderStage::Vertex,
       allEnabled(), ""},
  };
  // Writing from a vertex shader is refused, while reading, or writing from a fragment shader,
  // passes. Point size matters only in the vertex stage. With two rows off, 16-bit integers are
  // named first even though stencil export comes first in the capability list.
  for (const FeatureCase& c : cases) {
    const std::string sentence = checkFeatures(c.module, c.stage, c.pairs, kDevice);
    if (c.starts.empty()) {
      EXPECT_EQ(sentence, "") << c.what;
    } else {
      // Only the first starts.size() characters are compared, so a sentence's tail may change
      // without failing the case.
      EXPECT_EQ(sentence.substr(0, c.starts.size()), c.starts) << c.what;
    }
  }
}

// A binding shaped as an array of float pictures that the checks accept by default. The expected
// sentences treat indexing 1 as a non-constant index and 2 as one that differs from pixel to
// pixel.
SpirvBinding pictures(std::uint32_t count, std::uint8_t indexing = 0) {
  SpirvBinding binding;
  binding.name = "layers";
  binding.kind = ResourceKind::Texture;
  binding.count = count;
  binding.dim = 1;
  binding.floats = true;
  binding.indexing = indexing;
  return binding;
}

struct ArrayCase {
  const char* what;
  SpirvBinding binding;
  std::uint32_t slot;
  ArrayIndexingFacts facts;
  std::string sentence;
};

TEST(ShaderChecks, Arrays) {
  // Fields as used here: dynamic indexing offered, non-uniform indexing offered, and non-uniform
  // indexing withheld.
  const ArrayIndexingFacts both{true, true, false};
  SpirvBinding depthPictures = pictures(4);
  depthPictures.depth = true;
  SpirvBinding layered = pictures(4);
  layered.arrayed = true;
  SpirvBinding samplers = pictures(4);
  samplers.kind = ResourceKind::Sampler;
  SpirvBinding buffers = pictures(4);
  buffers.kind = ResourceKind::StorageBuffer;
  const std::string sharedRefusal =
      " as an array; only pictures that are sampled or read are taken as arrays here";
  const std::vector<ArrayCase> cases = {
      {"8 at slot 60", pictures(8), 60, both,
       "it declares an array of 8 pictures ('layers') at the stage's picture slots 60 to 67, past the stage's "
       "64 (VulkanBindings, LUM_VK_TEXTURES_PER_STAGE)"},
      {"8 at slot 56", pictures(8), 56, both, ""},
      {"a runtime array", pictures(0), 0, both,
       "it declares an array of pictures of no stated length; every array here is of the length its shader "
       "states (a runtime-sized one, SPIR-V's RuntimeDescriptorArray, is not taken)"},
      {"depth pictures", depthPictures, 0, both, ""},
      {"layered pictures", layered, 0, both,
       "it declares an array of 4 pictures ('layers') that are not 2D pictures of floats (one of layers, "
       "multisampled, of whole numbers, or not flat); only arrays of 2D pictures of 32- or 16-bit floats are "
       "taken here, as every array our shaders declare is"},
      {"samplers", samplers, 0, both, "it declares a sampler" + sharedRefusal},
      {"buffers", buffers, 0, both, "it declares a storage buffer" + sharedRefusal},
      {"a varying index not offered", pictures(4, 1), 0, {false, true, false},
       "it reads an array of 4 pictures ('layers') by an index that is not a constant, which needs "
       "shaderSampledImageArrayDynamicIndexing, " + kDevice +
           " does not offer it; updating the graphics driver may bring it"},
      {"a non-uniform index not offered", pictures(4, 2), 0, {true, false, false},
       "it reads an array of 4 pictures ('layers') by an index that differs from pixel to pixel, which needs Vulkan "
       "1.2's shaderSampledImageArrayNonUniformIndexing, " + kDevice +
           " does not offer it; updating the graphics driver may bring it, or graphics that do"},
      {"a non-uniform index withheld", pictures(4, 2), 0, {false, false, true},
       "it reads an array of 4 pictures ('layers') by an index that differs from pixel to pixel, which needs Vulkan "
       "1.2's shaderSampledImageArrayNonUniformIndexing, which " + kDevice +
           " offers and this device was made without it (DeviceOptions::useArrayIndexing)"},
  };
  // 64 is the stage's picture slot count: 8 pictures at slot 60 reach 67, past it, while at 56
  // they end at 63. A count of 0 is a runtime array and is refused. Depth pictures are taken,
  // layered ones refused, and samplers and storage buffers are refused as arrays.
  for (const ArrayCase& c : cases) EXPECT_EQ(checkArrays(c.binding, c.slot, 64, c.facts, kDevice), c.sentence) << c.what;
}

TEST(ShaderChecks, Samplers) {
  // Binding numbers are used as given: 174 and 173 need samplerAnisotropy, 172 does not, and
  // enabling it clears 174.
  EXPECT_EQ(checkSamplers(174, false, kDevice),
            "it reads the sampler at binding 174, anisotropic to 8, and " + kDevice +
                " does not offer samplerAnisotropy (Vulkan 1.0's, offered by every desktop graphics driver); "
                "updating the graphics driver is the remedy");
  EXPECT_NE(checkSamplers(173, false, kDevice), "");
  EXPECT_EQ(checkSamplers(172, false, kDevice), "");
  EXPECT_EQ(checkSamplers(174, true, kDevice), "");
}

TEST(ShaderChecks, Limits) {
  StageLimits limits{16, 64, 16, 4, 27, 0, 128};
  // 3 + 20 + 0 + 1 + 0 + 4 = 28 resources against a maxPerStageResources of 27.
  EXPECT_EQ(checkLimits("fragment", {3, 20, 0, 1, 0, 4}, 20, limits, kDevice),
            "its fragment stage reads 28 resources (buffers, pictures, targets read and drawn into), and " + kDevice +
                " allows a stage 27 (its maxPerStageResources); graphics that allow more, or a newer driver, is the "
                "remedy");
  limits.maxPerStageResources = 1000;
  limits.maxPerStageDescriptorSampledImages = 1000;
  // With the per-stage limits raised, 200 pictures across the pipeline exceed the 128 of the last
  // StageLimits field, while 100 pass below.
  EXPECT_EQ(checkLimits("vertex", {0, 100, 0, 0, 0, 0}, 200, limits, kDevice),
            "its stages read 200 pictures together, and " + kDevice +
                " allows a pipeline's resources 128 (its maxDescriptorSetSampledImages); graphics that allow more, "
                "or a newer driver, is the remedy");
  // Only the first 48 characters, the expected opening, are compared.
  EXPECT_EQ(checkLimits("vertex", {0, 0, 0, 0, 1, 0}, 0, limits, kDevice).substr(0, 48),
            "its vertex stage reads 1 ray-traced scenes, and ");
  EXPECT_EQ(checkLimits("vertex", {0, 100, 0, 0, 0, 0}, 100, limits, kDevice), "");
}

TEST(ShaderChecks, RayTracing) {
  struct Case {
    std::vector<std::uint32_t> capabilities;
    bool rayQuery;
    bool offered;
    std::string startsWith;  // empty: passes
  } cases[] = {
      {{4472}, true, true, ""},
      {{4479}, true, true, "it asks for Vulkan's ray tracing pipeline (SPIR-V's RayTracingKHR)"},
      {{4472, 4479}, true, true, "it asks for Vulkan's ray tracing pipeline"},
      {{4478, 4479}, true, true, "it skips whole kinds of primitive"},
      {{4479, 4478}, true, true, "it asks for Vulkan's ray tracing pipeline"},
      {{4472}, false, false, "it traces rays, and that needs Vulkan's ray query"},
      {{4471}, false, true, "it traces rays, and that needs Vulkan's ray query"},
      {{1}, false, false, ""},
  };
  for (const Case& c : cases) {
    const std::string said = checkRayTracing(withCapabilities(c.capabilities), c.rayQuery, c.offered, kDevice);
    if (c.startsWith.empty()) {
      EXPECT_EQ(said, "");
    } else {
      // rfind(x, 0) == 0 tests that the sentence begins with x. The same two capabilities in
      // either order give different first sentences, so the first failing capability in module
      // order is the one reported.
      EXPECT_EQ(said.rfind(c.startsWith, 0), 0u) << said;
    }
  }
  // Where ray query is off, the offered flag picks the wording: false names the driver, true says
  // the device was made without it.
  EXPECT_NE(checkRayTracing(withCapabilities({4472}), false, false, kDevice).find("'s driver does not offer"),
            std::string::npos);
  EXPECT_NE(checkRayTracing(withCapabilities({4472}), false, true, kDevice).find("offers and this device was made "
                                                                               "without"),
            std::string::npos);
}

}  // namespace
}  // namespace lum::vulkan::detail
