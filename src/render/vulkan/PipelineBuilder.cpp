/*
 * Builds a graphics pipeline from a vertex function and an optional fragment function, refusing it
 * with a sentence whenever the device or the settings cannot support it. buildGraphicsPipeline
 * runs the checks in order: the settings alone, fetching the modules (plus two built-in ones for a
 * tessellated draw), each function's stage and its needs of the device, the binding layout, and
 * per-stage resource limits. Only then does it create the Vulkan objects: the set and pipeline
 * layouts, the shader modules and a first variant. Each check's refusal goes through
 * refusePipeline, which reports it and returns null. A tessellated draw runs the built-in patch
 * vertex function as its vertex stage, the built-in factors function as control, and the caller's
 * vertex function as evaluation.
 */
#include "render/vulkan/PipelineBuilder.h"

#include <array>

#include "render/vulkan/BuiltInModules.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/PipelineBindings.h"
#include "render/vulkan/ShaderChecks.h"
#include "render/vulkan/VulkanDeviceImpl.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {

namespace {

// Names of the built-in tessellation functions, registered with the module store on first need.
constexpr std::string_view kPatchVertex = "lumTessellationPatchVertex";
constexpr std::string_view kFactors = "lumTessellationFactors";
constexpr std::uint32_t kVertexBit = 0x1, kControlBit = 0x2, kEvaluationBit = 0x4, kFragmentBit = 0x10;

// Only formats listed here can be colour targets; depth, stencil and any other unlisted format is
// refused by settingsRefusal.
bool isDrawableColour(PixelFormat format) {
  switch (format) {
    case PixelFormat::RGBA16Float:
    case PixelFormat::BGRA8Unorm:
    case PixelFormat::R8Unorm:
    case PixelFormat::RGBA32Float:
    case PixelFormat::R16Float:
    case PixelFormat::R32Float:
    case PixelFormat::RGBA8sRGB:
    case PixelFormat::R16Uint:
    case PixelFormat::RG16Float:
    case PixelFormat::RGBA8Unorm:
    case PixelFormat::R32Uint:
    case PixelFormat::R8Uint:
    case PixelFormat::RGB10A2Unorm: return true;
    default: return false;
  }
}

// Brace initialisation is positional, so this order must match FeaturePairs' members.
FeaturePairs featurePairsOf(const DeviceFacts& f) {
  return {f.largePoints, f.primitiveId,  f.barycentrics, f.clipDistance, f.cullDistance,
          f.fragmentStores, f.vertexStores, f.halfFloats,  f.shortInts,    f.byteInts,
          f.byteBuffers, f.shortBuffers, f.stencilExport, f.layerOutput};
}

// Positional as well; the order must match StageLimits' members.
StageLimits stageLimitsOf(const DeviceState& state) {
  const VkPhysicalDeviceLimits& l = state.properties.limits;
  return {l.maxPerStageDescriptorStorageBuffers, l.maxPerStageDescriptorSampledImages,
          l.maxPerStageDescriptorSamplers,       l.maxPerStageDescriptorInputAttachments,
          l.maxPerStageResources,                state.facts.maxStageStructures,
          l.maxDescriptorSetSampledImages};
}

// The checks of the settings alone (steps 1 to 10.3); empty when they pass.
std::string settingsRefusal(const DeviceState& state, std::string_view fragment, const PipelineSettings& s) {
  const DeviceFacts& facts = state.facts;
  const std::string& device = facts.deviceName;
  // A lost device refuses every pipeline before any other check runs.
  if (state.lost.load()) return "the graphics were lost earlier, and the device must be made again";
  // Depth and stencil together are accepted only as the combined format named with both; e.g.
  // depth plus stencil with Depth32Float is refused, and the combined format with depth alone is
  // refused too.
  const bool combined = s.depthFormat == PixelFormat::Depth32FloatStencil8;
  if (s.depth && s.stencil && !combined) {
    return "it draws into a depth target and a separate stencil target, which Vulkan cannot do in one pass (it "
           "wants both in one picture: Depth32FloatStencil8, named as both)";
  }
  if (combined && s.depth && !s.stencil) {
    return "it names depth and stencil in one (Depth32FloatStencil8) as a depth alone; a pipeline names that "
           "format with its stencil too.  This is a fault in the program";
  }
  if (s.samples != 1 && s.samples != 2 && s.samples != 4 && s.samples != 8) {
    return "it asks for " + std::to_string(s.samples) + " samples a pixel, which is not 1, 2, 4 or 8";
  }
  if (s.depth && s.depthFormat != PixelFormat::Depth32Float && s.depthFormat != PixelFormat::Depth16Unorm &&
      !combined) {
    return "its depth is not Depth32Float or Depth16Unorm";
  }
  // With no fragment function, the only accepted shape is depth with no colour target.
  if (fragment.empty()) {
    if (!s.colors.empty() || !s.depth) {
      return "it has no fragment function and so draws depth alone, and was asked with a colour target or no depth";
    }
  } else {
    const std::uint32_t most = state.properties.limits.maxColorAttachments;
    if (s.colors.size() > most) {
      return "it writes " + std::to_string(s.colors.size()) + " targets and " + device + " writes at most " +
             std::to_string(most);
    }
    for (PixelFormat colour : s.colors) {
      const std::string name(pixelFormatName(colour));
      if (!isDrawableColour(colour)) return "it draws into " + name + ", which is not a colour format it can draw into";
      VkFormatProperties properties{};
      // The format's optimal-tiling features decide the result: drawing needs the
      // colour-attachment bit, and blending needs the blend bit as well.
      vkGetPhysicalDeviceFormatProperties(state.physicalDevice, vulkanFormat(colour), &properties);
      const VkFormatFeatureFlags features = properties.optimalTilingFeatures;
      const bool draws = (features & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) != 0;
      const bool blends = (features & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT) != 0;
      if (!draws || (s.blend && !blends)) return device + " cannot " + (s.blend ? "blend into " : "draw into ") + name;
    }
  }
  // Alpha to coverage needs several samples, and with several it also needs the device's
  // alphaToOne.
  if (s.coverage) {
    if (s.samples > 1 && !facts.alphaToOne) {
      return device + " does not set a fragment's alpha to one after it covers its samples (Vulkan's alphaToOne), "
                      "which this pipeline needs; an updated graphics driver is the remedy to try";
    }
    if (s.samples == 1) {
      return "its alpha covers its samples, and it draws one sample a pixel (alpha to coverage is for a pipeline "
             "of several).  This is a fault in the program";
    }
  }
  if (s.tessellated) {
    if (!facts.tessellation) {
      return device + " does not tessellate (Vulkan's tessellationShader feature), so the surface it draws is not "
                      "made; updating the graphics driver may bring it";
    }
    // The ceiling must be even and above zero: 6 passes, while 5 and 0 are refused.
    if (s.tessLevel == 0 || s.tessLevel % 2 != 0) {
      return "its ceiling, " + std::to_string(s.tessLevel) +
             ", is not an even number above nought, which a pipeline cut fractional even must have (Vulkan's "
             "SpacingFractionalEven rounds an odd one up, past the ceiling).  This is a fault in the program";
    }
    if (s.tessLevel > facts.maxTessellationLevel) {
      return "it may cut a patch's side into " + std::to_string(s.tessLevel) + ", and " + device +
             " cuts into at most " + std::to_string(facts.maxTessellationLevel);
    }
  }
  return {};
}

// The checks of one function's module against the device (step 13); empty when it may run.
std::string moduleRefusal(const DeviceState& state, const SpirvModule& module, ShaderStage stage) {
  const DeviceFacts& facts = state.facts;
  // The checks are chained, so only the first refusal, subgroups before ray tracing before
  // features, is returned.
  std::string sentence = checkSubgroups(module, stage, facts.subgroups, facts.deviceName);
  if (sentence.empty()) sentence = checkRayTracing(module, facts.rayQuery, facts.rayQueryOffered, facts.deviceName);
  if (sentence.empty()) sentence = checkFeatures(module, stage, featurePairsOf(facts), facts.deviceName);
  return sentence;
}

// Buffers, samplers, targets and ray scenes count once per binding, while pictures count every
// array element: an array of 8 textures adds 8.
StageUse stageUseOf(const std::vector<ReflectedBinding>& bindings, std::uint32_t bit, std::uint32_t targetsDrawn) {
  StageUse use;
  use.targetsDrawn = targetsDrawn;
  for (const ReflectedBinding& b : bindings) {
    if ((b.stages & bit) == 0) continue;
    switch (b.kind) {
      case ResourceKind::StorageBuffer: ++use.storageBuffers; break;
      case ResourceKind::Texture: use.pictures += b.count; break;
      case ResourceKind::Sampler: ++use.samplers; break;
      case ResourceKind::TargetInPlace: ++use.targetsInPlace; break;
      case ResourceKind::RayScene: ++use.rayScenes; break;
      default: break;
    }
  }
  return use;
}

VkDescriptorType descriptorTypeOf(ResourceKind kind) {
  switch (kind) {
    case ResourceKind::Texture: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case ResourceKind::TargetInPlace: return VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT;
    case ResourceKind::RayScene: return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
    case ResourceKind::Sampler: return VK_DESCRIPTOR_TYPE_SAMPLER;
    default: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
  }
}

bool makeLayouts(VulkanPipeline& pipeline) {
  DeviceState& state = pipeline.state;
  std::vector<VkDescriptorSetLayoutBinding> layoutBindings;
  for (const ReflectedBinding& b : pipeline.bindings) {
    VkDescriptorSetLayoutBinding binding{};
    binding.binding = b.binding;
    binding.descriptorType = descriptorTypeOf(b.kind);
    binding.descriptorCount = b.count;
    binding.stageFlags = b.stages;
    // Samplers are fixed in the layout from the device's own samplers, indexed from binding 160:
    // binding 163 takes state.samplers[3].
    if (b.kind == ResourceKind::Sampler) binding.pImmutableSamplers = &state.samplers[b.binding - kFirstSamplerBinding];
    layoutBindings.push_back(binding);
  }
  auto setInfo = vkRecord<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  setInfo.bindingCount = static_cast<std::uint32_t>(layoutBindings.size());
  setInfo.pBindings = layoutBindings.data();
  if (!state.checkResult(vkCreateDescriptorSetLayout(state.device, &setInfo, nullptr, &pipeline.setLayout),
                         "Making the resource layout of '" + pipeline.name + "'")) {
    // The handle is reset to null on failure, so it never keeps whatever the failed call may have
    // left in it.
    pipeline.setLayout = VK_NULL_HANDLE;
    return false;
  }
  auto layoutInfo = vkRecord<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  // One set, matching the set-0 rule that layOutBindings enforces.
  layoutInfo.setLayoutCount = 1;
  layoutInfo.pSetLayouts = &pipeline.setLayout;
  if (!state.checkResult(vkCreatePipelineLayout(state.device, &layoutInfo, nullptr, &pipeline.layout),
                         "Making the pipeline layout of '" + pipeline.name + "'")) {
    pipeline.layout = VK_NULL_HANDLE;
    return false;
  }
  return true;
}

bool makeModule(VulkanPipeline& pipeline, StageModule& stage, const SpirvModule& module, std::string_view entry) {
  auto info = vkRecord<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
  // Vulkan wants the code size in bytes; the module holds 32-bit words.
  info.codeSize = module.words.size() * sizeof(std::uint32_t);
  info.pCode = module.words.data();
  stage.entry = entry;
  if (!pipeline.state.checkResult(vkCreateShaderModule(pipeline.state.device, &info, nullptr, &stage.module),
                                  "Handing the shaders of '" + pipeline.name + "' to the driver")) {
    stage.module = VK_NULL_HANDLE;
    return false;
  }
  return true;
}

}  // namespace

// Always returns null, so callers can return its result directly.
std::shared_ptr<Pipeline> refusePipeline(VulkanDeviceImpl& device, std::string_view name, const std::string& reason) {
  device.state->refuse("The render pipeline '" + std::string(name) + "' cannot be made: " + reason + ".");
  return nullptr;
}

std::shared_ptr<Pipeline> buildGraphicsPipeline(VulkanDeviceImpl& device, std::string_view vertex,
                                                std::string_view fragment, const PipelineSettings& settings) {
  DeviceState& state = *device.state;
  // The name is "vertex/fragment"; with no fragment function it ends in "/".
  const std::string name = std::string(vertex) + "/" + std::string(fragment);
  if (std::string refusal = settingsRefusal(state, fragment, settings); !refusal.empty()) {
    return refusePipeline(device, name, refusal);
  }
  std::string why;
  std::shared_ptr<const SpirvModule> patchModule, factorsModule;
  if (settings.tessellated) {
    // Short-circuiting stops at the first failure, leaving that failure's reason in `why`.
    if (!registerBuiltIn(device.modules, kPatchVertex, why) || !registerBuiltIn(device.modules, kFactors, why) ||
        !(patchModule = device.modules.get(kPatchVertex, why)) || !(factorsModule = device.modules.get(kFactors, why))) {
      return refusePipeline(device, name, why);
    }
  }
  auto vertexModule = device.modules.get(vertex, why);
  if (!vertexModule) return refusePipeline(device, name, why);
  std::shared_ptr<const SpirvModule> fragmentModule;
  if (!fragment.empty() && !(fragmentModule = device.modules.get(fragment, why))) {
    return refusePipeline(device, name, why);
  }
  // A tessellated draw expects a post-tessellation vertex function; an untessellated one expects a
  // plain vertex function.
  const ShaderStage vertexStage = settings.tessellated ? ShaderStage::PostTessellationVertex : ShaderStage::Vertex;
  const ShaderStage vertexHas = vertexModule->findEntry(vertex)->stage;
  if (vertexHas != vertexStage) {
    return refusePipeline(device, name, "'" + std::string(vertex) + "' is a " + std::string(stageName(vertexHas)) +
                                            " function, not a " + std::string(stageName(vertexStage)) + " function");
  }
  if (fragmentModule) {
    const ShaderStage fragmentHas = fragmentModule->findEntry(fragment)->stage;
    if (fragmentHas != ShaderStage::Fragment) {
      return refusePipeline(device, name, "'" + std::string(fragment) + "' is a " +
                                              std::string(stageName(fragmentHas)) + " function, not a fragment function");
    }
  }
  // Each function is checked against the device with the stage it will run as; a missing fragment
  // module is skipped.
  for (auto [function, module, stage] : {std::tuple(vertex, vertexModule.get(), vertexStage),
                                         std::tuple(fragment, fragmentModule.get(), ShaderStage::Fragment)}) {
    if (module == nullptr) continue;
    if (std::string sentence = moduleRefusal(state, *module, stage); !sentence.empty()) {
      return refusePipeline(device, name, "'" + std::string(function) + "' cannot run here: " + sentence);
    }
  }

  // The caller's vertex function is laid out with the evaluation bit when tessellated, which the
  // vertex ranges accept; the factors module gets the control bit, the only stage allowed binding
  // 212.
  std::vector<LaidStage> stages = {{vertex, vertexModule.get(), settings.tessellated ? kEvaluationBit : kVertexBit}};
  if (fragmentModule) stages.push_back({fragment, fragmentModule.get(), kFragmentBit});
  if (factorsModule) stages.push_back({kFactors, factorsModule.get(), kControlBit});
  // The local-read sentence is built only when the device lacks local read, the only case that
  // reads it.
  LayoutFacts facts{state.facts.deviceName, state.facts.samplerAnisotropy, state.facts.localRead,
                    state.facts.localRead ? std::string() : localReadMessage(state), state.facts.arrayIndexing,
                    static_cast<std::uint32_t>(settings.colors.size())};
  auto laid = layOutBindings(stages, facts, why);
  if (!laid) return refusePipeline(device, name, why);
  const bool hasArrays = std::any_of(laid->bindings.begin(), laid->bindings.end(),
                                     [](const ReflectedBinding& b) { return b.count > 1; });
  // A pipeline with any array binding is refused unless device.ensureStandIn() succeeds.
  if (hasArrays && !device.ensureStandIn()) {
    return refusePipeline(device, name,
                          "its arrays of pictures need the stand-in picture for the elements nothing is bound to, "
                          "and it could not be made (a message just above says why)");
  }
  // Pictures summed over all stages, counting array elements, which checkLimits receives along
  // with each stage's own use.
  std::uint32_t picturesOfAllStages = 0;
  for (const ReflectedBinding& b : laid->bindings) {
    if (b.kind == ResourceKind::Texture) picturesOfAllStages += b.count;
  }
  const StageLimits limits = stageLimitsOf(state);
  const std::array<std::pair<std::uint32_t, std::string_view>, 3> limitStages = {
      {{kVertexBit, "vertex"}, {kEvaluationBit, "post-tessellation vertex"}, {kFragmentBit, "fragment"}}};
  // Only vertex, evaluation and fragment use is checked here; in an untessellated draw nothing
  // carries the evaluation bit, so its use is empty.
  for (auto [bit, stageWords] : limitStages) {
    const StageUse use =
        stageUseOf(laid->bindings, bit, bit == kFragmentBit ? static_cast<std::uint32_t>(settings.colors.size()) : 0);
    if (std::string sentence = checkLimits(stageWords, use, picturesOfAllStages, limits, state.facts.deviceName);
        !sentence.empty()) {
      return refusePipeline(device, name, sentence);
    }
  }

  auto pipeline = std::make_shared<VulkanPipeline>(state, name);
  pipeline->settings = settings;
  pipeline->bindings = std::move(laid->bindings);
  pipeline->readInPlaceMask = laid->readInPlaceMask;
  pipeline->usesPointSize = vertexModule->usesBuiltIn(kBuiltInPointSize);
  // From here on, a failure has already been reported through checkResult, so the function returns
  // null without calling refusePipeline.
  if (!makeLayouts(*pipeline)) return nullptr;
  // Tessellated: built-in patch vertex as vertex, built-in factors as control, the caller's
  // function as evaluation; otherwise the caller's function is the vertex stage.
  const bool modulesMade =
      settings.tessellated
          ? makeModule(*pipeline, pipeline->vertex, *patchModule, kPatchVertex) &&
                makeModule(*pipeline, pipeline->control, *factorsModule, kFactors) &&
                makeModule(*pipeline, pipeline->evaluation, *vertexModule, vertex)
          : makeModule(*pipeline, pipeline->vertex, *vertexModule, vertex);
  if (!modulesMade || (fragmentModule && !makeModule(*pipeline, pipeline->fragment, *fragmentModule, fragment))) {
    return nullptr;
  }
  // A pipeline is returned only after its first variant, for kTriangles and 0, has been made.
  if (pipeline->variant(kTriangles, 0) == VK_NULL_HANDLE) return nullptr;
  return pipeline;
}

}  // namespace lum::vulkan::detail
