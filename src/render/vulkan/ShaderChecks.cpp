/*
 * Turns a reflected SPIR-V module, its bindings and its per-stage counts into a refusal sentence
 * when the device lacks something the shader needs, or into an empty string when the shader
 * passes. Each check walks its rules in a fixed order and returns the first that fails, so one
 * check gives at most one reason. Capability ids are compared as raw SPIR-V numbers. The subgroup
 * table maps those ids to Vulkan's subgroup operation bits. The feature text table is indexed in
 * step with FeaturePairs and rowUsed.
 */
#include "render/vulkan/ShaderChecks.h"

#include <algorithm>

namespace lum::vulkan::detail {

namespace {

namespace capability {
// SPIR-V capability enumerants the checks test for; each must equal the id a module declares,
// since has() compares the raw numbers.
constexpr std::uint32_t Geometry = 2, Float16 = 9, Int16 = 22, ClipDistance = 32, CullDistance = 33, Int8 = 39,
                        ShaderLayer = 69, StorageBuffer16BitAccess = 4433,
                        UniformAndStorageBuffer16BitAccess = 4434, StorageBuffer8BitAccess = 4448,
                        UniformAndStorageBuffer8BitAccess = 4449, RayQueryProvisional = 4471, RayQuery = 4472,
                        RayTraversalPrimitiveCulling = 4478, RayTracing = 4479, StencilExport = 5013,
                        ShaderViewportIndexLayer = 5254, FragmentBarycentric = 5284, RayTracingNV = 5340;
}

// One subgroup capability: its SPIR-V id and name for the message, the words that describe it, and
// the VkSubgroupFeatureFlagBits bit, with its name, that a device must report for it.
struct SubgroupRow {
  std::uint32_t capability;
  const char* capabilityName;
  const char* words;
  std::uint32_t bit;
  const char* bitName;
};

// Named apart from the table because the code refuses every subgroup row when the basic bit is
// missing, and the quad row has extra rules (a device option and the all-stages limit).
constexpr std::uint32_t kBasicBit = 0x1;
constexpr std::uint32_t kQuadBit = 0x80;

// Keyed by capability ids 61 to 68; each row's bit doubles the one before, as Vulkan's flags do. A
// capability not listed here is not a subgroup one, and checkSubgroups skips it.
constexpr std::array<SubgroupRow, 8> kSubgroupRows = {{
    {61, "GroupNonUniform", "the subgroup's basic operations", 0x1, "VK_SUBGROUP_FEATURE_BASIC_BIT"},
    {62, "GroupNonUniformVote", "the subgroup's votes", 0x2, "VK_SUBGROUP_FEATURE_VOTE_BIT"},
    {63, "GroupNonUniformArithmetic", "the subgroup's arithmetic", 0x4, "VK_SUBGROUP_FEATURE_ARITHMETIC_BIT"},
    {64, "GroupNonUniformBallot", "the subgroup's ballots", 0x8, "VK_SUBGROUP_FEATURE_BALLOT_BIT"},
    {65, "GroupNonUniformShuffle", "the subgroup's shuffles", 0x10, "VK_SUBGROUP_FEATURE_SHUFFLE_BIT"},
    {66, "GroupNonUniformShuffleRelative", "the subgroup's relative shuffles", 0x20,
     "VK_SUBGROUP_FEATURE_SHUFFLE_RELATIVE_BIT"},
    {67, "GroupNonUniformClustered", "the subgroup's clustered operations", 0x40,
     "VK_SUBGROUP_FEATURE_CLUSTERED_BIT"},
    {68, "GroupNonUniformQuad", "the subgroup's quad operations", kQuadBit, "VK_SUBGROUP_FEATURE_QUAD_BIT"},
}};

// The text of one feature row: description completes the sentence after 'it ', feature names what
// the device must enable, flag names the DeviceOptions member that can withhold it, and remedy
// ends the refusal when the device lacks it.
struct FeatureRow {
  const char* description;
  const char* feature;
  const char* flag;
  const char* remedy;
};

// Row i here, FeaturePairs[i] and case i of rowUsed describe the same feature. A row added or
// moved must therefore change all three together; kFeatureRows fixes the array's size.
constexpr std::array<FeatureRow, kFeatureRows> kFeatureRowsText = {{
    {"sets its points' size (SPIR-V's PointSize), and Vulkan draws a point of any size but 1 only",
     "largePoints", "useLargePoints",
     "an updated graphics driver, or graphics that draw a point larger than one pixel, is the remedy"},
    {"reads the number of the primitive it is drawing (SPIR-V's PrimitiveId, which asks for its Geometry "
     "capability), and Vulkan gives a vertex or fragment shader that number only",
     "geometryShader", "usePrimitiveId",
     "an updated graphics driver, or graphics with geometry shaders (which number a draw's primitives), is the "
     "remedy"},
    {"reads where in its triangle each fragment lies (SPIR-V's BaryCoordKHR), and Vulkan gives a fragment shader "
     "that only",
     "fragmentShaderBarycentric (VK_KHR_fragment_shader_barycentric)", "useBarycentrics",
     "graphics whose driver offers that extension (many do not), or an updated graphics driver that brings it, "
     "is the remedy"},
    {"cuts its primitives by its own distances (SPIR-V's ClipDistance), and Vulkan cuts by them only",
     "shaderClipDistance", "useClipDistance",
     "an updated graphics driver, or graphics that cut primitives by a shader's own distances, is the remedy"},
    {"discards its primitives by its own distances (SPIR-V's CullDistance), and Vulkan does so only",
     "shaderCullDistance", "useClipDistance",
     "an updated graphics driver, or graphics that discard primitives by a shader's own distances, is the "
     "remedy"},
    {"writes a buffer or picture from a fragment shader (a storage buffer or storage picture it writes, or its "
     "atomics), and Vulkan allows a fragment shader to write only",
     "fragmentStoresAndAtomics", "useDrawStores",
     "an updated graphics driver, or graphics whose fragment shaders may write, is the remedy"},
    {"writes a buffer or picture from a vertex shader, and Vulkan allows a vertex shader to write only",
     "vertexPipelineStoresAndAtomics", "useDrawStores",
     "an updated graphics driver, or graphics whose vertex shaders may write, is the remedy"},
    {"computes in 16-bit floats (SPIR-V's Float16 capability), and Vulkan computes so only",
     "shaderFloat16", "useHalfFloats",
     "an updated graphics driver, or graphics that compute in 16-bit floats, is the remedy"},
    {"computes in 16-bit integers (SPIR-V's Int16 capability: Ze Zero's sign's letters are tables of them), and "
     "Vulkan computes so only",
     "shaderInt16", "useShortInts",
     "an updated graphics driver, or graphics that compute in 16-bit integers, is the remedy"},
    {"computes in 8-bit integers (SPIR-V's Int8 capability: the Zurevadiv Uzazi's letters are a table of them), "
     "and Vulkan computes so only",
     "shaderInt8", "useByteInts",
     "an updated graphics driver, or graphics that compute in 8-bit integers, is the remedy"},
    {"reads 8-bit values from a buffer (SPIR-V's UniformAndStorageBuffer8BitAccess: what each of 1906's triangles "
     "is clear of, a byte each), and Vulkan reads them so only",
     "storageBuffer8BitAccess and uniformAndStorageBuffer8BitAccess", "useByteBuffers",
     "an updated graphics driver, or graphics that read single bytes from a buffer, is the remedy"},
    {"reads or writes 16-bit values in a buffer (SPIR-V's UniformAndStorageBuffer16BitAccess: the corners of "
     "Checkmead's meshes, two bytes each), and Vulkan does so only",
     "storageBuffer16BitAccess and uniformAndStorageBuffer16BitAccess", "useShortBuffers",
     "an updated graphics driver, or graphics that read and write two bytes at a time in a buffer, is the "
     "remedy"},
    {"writes each fragment's own stencil value (SPIR-V's FragStencilRefEXT: the Zurevadiv Uzazi's planes), and "
     "Vulkan takes one only",
     "VK_EXT_shader_stencil_export", "useStencilExport",
     "a second way that does without it is the remedy, and no driver is (NVIDIA's graphics do not offer it): "
     "an effect asks RenderDevice::hasStencilExport() first and, where that is false, writes its stencil "
     "otherwise (the Zurevadiv Uzazi writes its planes a bit a draw); one that did not is a fault in the "
     "program, not in the computer"},
    {"chooses the layer each triangle is drawn into (SPIR-V's Layer from a vertex shader: the Rived Aroz's "
     "curtain seen from each light), and Vulkan lets a vertex shader choose it only",
     "shaderOutputLayer", "useLayerOutput",
     "an updated graphics driver, or graphics whose vertex shaders may choose a triangle's layer, is the "
     "remedy"},
}};

// A linear search of the declared capabilities; a duplicate declaration changes nothing.
bool has(const SpirvModule& module, std::uint32_t capability) {
  return std::find(module.capabilities.begin(), module.capabilities.end(), capability) !=
         module.capabilities.end();
}

// Only a written storage buffer or writable texture makes the module a writer; a written binding
// of another kind, or a storage buffer that is only read, does not.
bool writes(const SpirvModule& module) {
  return std::any_of(module.bindings.begin(), module.bindings.end(), [](const SpirvBinding& binding) {
    return binding.written &&
           (binding.kind == ResourceKind::StorageBuffer || binding.kind == ResourceKind::WritableTexture);
  });
}

// Whether row `row` (0-based) of the feature table applies to this module in this stage.
bool rowUsed(std::size_t row, const SpirvModule& module, ShaderStage stage) {
  // Some rows depend on the stage as well as the capability: point size counts only for vertex
  // shaders, the two store rows each only in their own stage, and layer output only in vertex
  // shaders. Any row past 13 applies to nothing.
  switch (row) {
    case 0: return stage == ShaderStage::Vertex && module.usesBuiltIn(kBuiltInPointSize);
    case 1: return has(module, capability::Geometry);
    case 2: return has(module, capability::FragmentBarycentric);
    case 3: return has(module, capability::ClipDistance);
    case 4: return has(module, capability::CullDistance);
    case 5: return stage == ShaderStage::Fragment && writes(module);
    case 6:
      // The post-tessellation vertex stage counts as a vertex-pipeline stage for
      // vertexPipelineStoresAndAtomics.
      return (stage == ShaderStage::Vertex || stage == ShaderStage::PostTessellationVertex) && writes(module);
    case 7: return has(module, capability::Float16);
    case 8: return has(module, capability::Int16);
    case 9: return has(module, capability::Int8);
    case 10:
      return has(module, capability::StorageBuffer8BitAccess) ||
             has(module, capability::UniformAndStorageBuffer8BitAccess);
    case 11:
      return has(module, capability::StorageBuffer16BitAccess) ||
             has(module, capability::UniformAndStorageBuffer16BitAccess);
    case 12: return has(module, capability::StencilExport);
    case 13:
      // Either capability lets a vertex shader write Layer, so either one asks for
      // shaderOutputLayer.
      return stage == ShaderStage::Vertex &&
             (has(module, capability::ShaderLayer) || has(module, capability::ShaderViewportIndexLayer));
    default: return false;
  }
}

// The shared tail for refusals a driver update might lift; the unmade-stage and quad-withheld
// refusals end without it.
const char kDriverMayBring[] = "; updating the graphics driver may bring them";

// Checks in order: that the stage is one this backend makes, that the device offers both the basic
// bit and this row's bit, that the stage is among the device's subgroup stages, and that quad
// operations may run in a vertex shader. Returns the first sentence that fails, or empty.
std::string subgroupRefusal(const SubgroupRow& row, ShaderStage stage, const SubgroupFacts& facts,
                            std::string_view device) {
  const std::string opening =
      std::string("it uses ") + row.words + " (SPIR-V's " + row.capabilityName + ")";
  // Compares the enum's order, so any value at or past Other counts as a stage this backend does
  // not make.
  if (static_cast<unsigned>(stage) >= static_cast<unsigned>(ShaderStage::Other)) {
    return opening + " in a stage this backend does not make";
  }
  const std::uint32_t ops = facts.supportedOperations;
  // Example: ops = 0x3 (basic and vote) with the ballot row (0x8) fails here and names
  // VK_SUBGROUP_FEATURE_BALLOT_BIT. With ops = 0x8, every row fails and the message names the
  // basic bit instead.
  if ((ops & row.bit) == 0 || (ops & kBasicBit) == 0) {
    // The device option can be the cause only when basic is offered and the quad row is the one
    // failing; only in that case is the withheld message given.
    if ((ops & kBasicBit) != 0 && row.bit == kQuadBit && facts.quadWithheld) {
      return opening + ", which " + std::string(device) +
             " offers and this device was made without (DeviceOptions::useQuadOperations)";
    }
    return opening + ", which " + std::string(device) + " does not offer (its subgroupSupportedOperations lacks " +
           ((ops & kBasicBit) == 0 ? "VK_SUBGROUP_FEATURE_BASIC_BIT" : row.bitName) + ")" + kDriverMayBring;
  }
  const std::string name(stageName(stage));
  // stageBit gives the Vulkan stage bit these facts hold, so a fragment shader needs 0x10 in
  // supportedStages.
  if ((facts.supportedStages & stageBit(stage)) == 0) {
    return opening + ", which " + std::string(device) + " does not run in " + name +
           " shaders (its subgroupSupportedStages lacks the " + name + " stage)" + kDriverMayBring;
  }
  // Quad operations outside fragment and compute need subgroupQuadOperationsInAllStages; here only
  // the vertex stage is checked against it.
  if (row.bit == kQuadBit && stage == ShaderStage::Vertex && !facts.quadOperationsInAllStages) {
    return opening + ", which " + std::string(device) +
           " runs only in fragment and compute shaders (its subgroupQuadOperationsInAllStages is false), and this "
           "is a vertex shader" + kDriverMayBring;
  }
  return {};
}

// Ends an indexing refusal. A device option that withheld the feature is named first. Otherwise
// the device lacks it, and for non-uniform indexing other graphics are added as a remedy.
std::string arrayReason(const ArrayIndexingFacts& facts, std::string_view device, bool nonUniform) {
  if (facts.arrayIndexingWithheld) {
    return "which " + std::string(device) + " offers and this device was made without it (DeviceOptions::useArrayIndexing)";
  }
  std::string reason = std::string(device) + " does not offer it; updating the graphics driver may bring it";
  if (nonUniform) reason += ", or graphics that do";
  return reason;
}

}  // namespace

// Values are VkShaderStageFlagBits; no stage here maps to 0x8 (geometry), and Other gets 0, so it
// matches no supportedStages mask.
std::uint32_t stageBit(ShaderStage stage) {
  switch (stage) {
    case ShaderStage::Vertex: return 0x1;
    case ShaderStage::TessellationControl: return 0x2;
    case ShaderStage::PostTessellationVertex: return 0x4;
    case ShaderStage::Fragment: return 0x10;
    case ShaderStage::Compute: return 0x20;
    case ShaderStage::Other: break;
  }
  return 0;
}

std::string checkSubgroups(const SpirvModule& module, ShaderStage stage, const SubgroupFacts& facts,
                           std::string_view deviceName) {
  // Walks the capabilities in their declared order and refuses at the first subgroup capability
  // the device cannot run.
  for (std::uint32_t capability : module.capabilities) {
    auto row = std::find_if(kSubgroupRows.begin(), kSubgroupRows.end(),
                            [&](const SubgroupRow& r) { return r.capability == capability; });
    if (row == kSubgroupRows.end()) continue;
    std::string refusal = subgroupRefusal(*row, stage, facts, deviceName);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

std::string checkFeatures(const SpirvModule& module, ShaderStage stage, const FeaturePairs& pairs,
                          std::string_view deviceName) {
  // A row is skipped when the device enabled its feature or the shader does not need it; the first
  // remaining row is refused. Because enabled is tested first, rowUsed runs only for features the
  // device lacks.
  for (std::size_t row = 0; row < kFeatureRows; ++row) {
    if (pairs[row].enabled || !rowUsed(row, module, stage)) continue;
    const FeatureRow& text = kFeatureRowsText[row];
    const std::string opening =
        std::string("it ") + text.description + " with the feature " + text.feature + ", which " +
        std::string(deviceName);
    // withheld means the device offers the feature but was made with its DeviceOptions flag off,
    // so the remedy is to remake the device rather than to update the driver.
    if (pairs[row].withheld) {
      return opening + " offers and this device was made without (DeviceOptions::" + text.flag +
             " is false, as a test of the second way sets it); make the device with it, or draw the second way";
    }
    return opening + " does not offer; " + text.remedy;
  }
  return {};
}

// Refuses, in order: an array not of sampled pictures, one of no stated length, one not of flat 2D
// float pictures, one that overruns the stage's slots, and then an index kind the device cannot
// do.
std::string checkArrays(const SpirvBinding& binding, std::uint32_t slot, std::uint32_t slotsPerStage,
                        const ArrayIndexingFacts& facts, std::string_view deviceName) {
  std::string description = "an array of " + std::to_string(binding.count) + " pictures";
  if (!binding.name.empty()) description += " ('" + binding.name + "')";
  if (binding.kind != ResourceKind::Texture) {
    return "it declares " + std::string(resourceKindName(binding.kind)) +
           " as an array; only pictures that are sampled or read are taken as arrays here";
  }
  if (binding.count == 0) {
    return "it declares an array of pictures of no stated length; every array here is of the length its shader "
           "states (a runtime-sized one, SPIR-V's RuntimeDescriptorArray, is not taken)";
  }
  // dim is SPIR-V's Dim value, where 1 is 2D; layered, multisampled and non-float pictures are all
  // refused.
  if (binding.dim != 1 || binding.arrayed || binding.multisampled || !binding.floats) {
    return "it declares " + description +
           " that are not 2D pictures of floats (one of layers, multisampled, of whole numbers, or not flat); only "
           "arrays of 2D pictures of 32- or 16-bit floats are taken here, as every array our shaders declare is";
  }
  // Summed in 64 bits so a large slot plus count cannot wrap. Example: slot 14 and count 4 with 16
  // slots per stage give end 18, and the message names slots 14 to 17.
  const std::uint64_t end = std::uint64_t{slot} + binding.count;
  if (end > slotsPerStage) {
    return "it declares " + description + " at the stage's picture slots " + std::to_string(slot) + " to " +
           std::to_string(end - 1) + ", past the stage's " + std::to_string(slotsPerStage) +
           " (VulkanBindings, LUM_VK_TEXTURES_PER_STAGE)";
  }
  // By the messages, indexing 1 is a non-constant index and 2 is one that differs per pixel; any
  // other value asks for neither feature.
  if (binding.indexing == 1 && !facts.dynamicIndexing) {
    return "it reads " + description +
           " by an index that is not a constant, which needs shaderSampledImageArrayDynamicIndexing, " +
           arrayReason(facts, deviceName, false);
  }
  if (binding.indexing == 2 && !facts.nonUniformIndexing) {
    return "it reads " + description +
           " by an index that differs from pixel to pixel, which needs Vulkan 1.2's "
           "shaderSampledImageArrayNonUniformIndexing, " +
           arrayReason(facts, deviceName, true);
  }
  return {};
}

std::string checkSamplers(std::uint32_t binding, bool samplerAnisotropy, std::string_view deviceName) {
  // Only bindings 173 and 174 are refused, and only when samplerAnisotropy is absent; every other
  // binding passes.
  if (samplerAnisotropy || (binding != 173 && binding != 174)) return {};
  return "it reads the sampler at binding " + std::to_string(binding) + ", anisotropic to 8, and " +
         std::string(deviceName) +
         " does not offer samplerAnisotropy (Vulkan 1.0's, offered by every desktop graphics driver); updating the "
         "graphics driver is the remedy";
}

std::string checkLimits(std::string_view stageName, const StageUse& use, std::uint32_t picturesOfAllStages,
                        const StageLimits& limits, std::string_view deviceName) {
  struct Row {
    std::uint64_t count;
    std::uint32_t limit;
    const char* noun;
    const char* limitName;
  };
  // Summed in 64 bits so the four uint32 counts cannot wrap before the maxPerStageResources
  // comparison; samplers and ray scenes are not part of this sum.
  const std::uint64_t resources =
      std::uint64_t{use.storageBuffers} + use.pictures + use.targetsInPlace + use.targetsDrawn;
  const std::array<Row, 6> rows = {{
      {use.storageBuffers, limits.maxPerStageDescriptorStorageBuffers, "buffers",
       "maxPerStageDescriptorStorageBuffers"},
      {use.pictures, limits.maxPerStageDescriptorSampledImages, "pictures", "maxPerStageDescriptorSampledImages"},
      {use.samplers, limits.maxPerStageDescriptorSamplers, "samplers", "maxPerStageDescriptorSamplers"},
      {use.targetsInPlace, limits.maxPerStageDescriptorInputAttachments, "of its own targets read in place",
       "maxPerStageDescriptorInputAttachments"},
      {resources, limits.maxPerStageResources, "resources (buffers, pictures, targets read and drawn into)",
       "maxPerStageResources"},
      {use.rayScenes, limits.maxPerStageDescriptorAccelerationStructures, "ray-traced scenes",
       "maxPerStageDescriptorAccelerationStructures"},
  }};
  const char* remedy = "; graphics that allow more, or a newer driver, is the remedy";
  // Rows are tried in table order, and the first over its limit becomes the refusal; a count equal
  // to its limit passes. Example: 9 storage buffers against a limit of 8 refuses with 'reads 9
  // buffers'.
  for (const Row& row : rows) {
    if (row.count <= row.limit) continue;
    return "its " + std::string(stageName) + " stage reads " + std::to_string(row.count) + " " + row.noun + ", and " +
           std::string(deviceName) + " allows a stage " + std::to_string(row.limit) + " (its " + row.limitName + ")" +
           remedy;
  }
  // The set-wide picture limit is checked only after every per-stage row passes.
  if (picturesOfAllStages > limits.maxDescriptorSetSampledImages) {
    return "its stages read " + std::to_string(picturesOfAllStages) + " pictures together, and " +
           std::string(deviceName) + " allows a pipeline's resources " +
           std::to_string(limits.maxDescriptorSetSampledImages) + " (its maxDescriptorSetSampledImages)" + remedy;
  }
  return {};
}

std::string checkRayTracing(const SpirvModule& module, bool rayQuery, bool rayQueryOffered,
                            std::string_view deviceName) {
  // These two capabilities are refused whatever the device offers, and before any ray query check.
  for (const std::uint32_t declared : module.capabilities) {
    if (declared == capability::RayTraversalPrimitiveCulling) {
      return "it skips whole kinds of primitive (SPIR-V's RayTraversalPrimitiveCullingKHR, the ray flags that skip "
             "triangles or boxes), which this backend does not ask of the device and no shader of ours uses.  This "
             "is a fault in the program";
    }
    if (declared == capability::RayTracing) {
      return "it asks for Vulkan's ray tracing pipeline (SPIR-V's RayTracingKHR), which this backend does not use: "
             "every intersector of ours is a ray query, called inline from its shader (SPIR-V's RayQueryKHR).  "
             "This is a fault in the program";
    }
  }
  // Either the final or the provisional RayQuery capability needs the device's ray query; a device
  // made with it passes.
  if (!rayQuery && (has(module, capability::RayQuery) || has(module, capability::RayQueryProvisional))) {
    return "it traces rays, and that needs " + rayQueryText(deviceName, rayQueryOffered);
  }
  return {};
}

// Also used by other refusals. When the device offers ray query, the device option is at fault;
// otherwise the driver lacks it.
std::string rayQueryText(std::string_view deviceName, bool rayQueryOffered) {
  std::string text =
      "Vulkan's ray query (the extensions VK_KHR_acceleration_structure, VK_KHR_ray_query and "
      "VK_KHR_deferred_host_operations, with the features accelerationStructure, rayQuery, bufferDeviceAddress and "
      "shaderInt64), which " +
      std::string(deviceName);
  if (rayQueryOffered) {
    return text +
           " offers and this device was made without (DeviceOptions::useRayQuery), so nothing can be traced on it.  "
           "This is a fault in the program: an effect that traces rays asks Capabilities::rayQuery first";
  }
  return text +
         "'s driver does not offer, so an effect that traces rays cannot be drawn on these graphics.  The remedy is "
         "the graphics card maker's newest driver; every card this version names as its least traces rays (an "
         "NVIDIA GeForce RTX 3060, an AMD Radeon RX 6700 XT or an Intel Arc B580, or better)";
}

}  // namespace lum::vulkan::detail
