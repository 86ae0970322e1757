/*
 * Makes Vulkan graphics pipelines for a VulkanPipeline whose modules, layouts and settings are
 * filled in elsewhere: variant() builds one pipeline per primitive kind and fill mode on first
 * request, under the object's mutex, and keeps it until destruction. makeVariant assembles the
 * create records from the settings, feeds every stage the same specialisation constants, and
 * leaves viewport, scissor, cull, front face and most depth and stencil state to the command
 * buffer. Creation uses the device's pipeline cache and is timed through the current shader-making
 * record when there is one. On success the pipeline is named after the object.
 */
#include "render/vulkan/PipelineObject.h"

#include <array>
#include <cstring>

#include "render/MakingTurns.h"
#include "render/ShaderMaking.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {

namespace {

// Specialisation id of the tessellation ceiling; it shares one map with settings.constants, so
// their ids must differ from it.
constexpr std::uint32_t kCeilingConstantId = 65536;

// These states must be set on the command buffer before drawing, and Vulkan ignores the matching
// values in the create records, so one pipeline serves every cull, depth and stencil setting.
constexpr std::array<VkDynamicState, 14> kDynamicStates = {
    VK_DYNAMIC_STATE_VIEWPORT,           VK_DYNAMIC_STATE_SCISSOR,
    VK_DYNAMIC_STATE_CULL_MODE,          VK_DYNAMIC_STATE_FRONT_FACE,
    VK_DYNAMIC_STATE_DEPTH_TEST_ENABLE,  VK_DYNAMIC_STATE_DEPTH_WRITE_ENABLE,
    VK_DYNAMIC_STATE_DEPTH_COMPARE_OP,   VK_DYNAMIC_STATE_DEPTH_BIAS_ENABLE,
    VK_DYNAMIC_STATE_DEPTH_BIAS,         VK_DYNAMIC_STATE_STENCIL_TEST_ENABLE,
    VK_DYNAMIC_STATE_STENCIL_OP,         VK_DYNAMIC_STATE_STENCIL_COMPARE_MASK,
    VK_DYNAMIC_STATE_STENCIL_WRITE_MASK, VK_DYNAMIC_STATE_STENCIL_REFERENCE,
};

// Tessellation overrides the primitive kind with patch lists; kTriangles and any unknown value
// give triangle lists.
VkPrimitiveTopology topologyOf(std::uint8_t primitive, bool tessellated) {
  if (tessellated) return VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
  switch (primitive) {
    case kLines: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case kPoints: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case kTriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  }
}

// The specialisation constants every stage gets: the settings' constants, then the ceiling when tessellated.
struct Specialisation {
  std::vector<VkSpecializationMapEntry> entries;
  std::vector<std::uint32_t> values;
  VkSpecializationInfo info{};

  // Entries sit four bytes apart in push order: two constants plus the ceiling get offsets 0, 4
  // and 8. A kind 0 constant is squeezed to 0 or 1, so 7 becomes 1; other kinds pass unchanged.
  explicit Specialisation(const PipelineSettings& settings) {
    for (const PipelineConstant& constant : settings.constants) {
      add(constant.id, constant.kind == 0 ? (constant.value != 0 ? 1u : 0u) : constant.value);
    }
    if (settings.tessellated) {
      // The ceiling is passed as a float's bits: tessLevel 16 arrives as 16.0f, not as the integer
      // 16.
      const float ceiling = static_cast<float>(settings.tessLevel);
      std::uint32_t bits = 0;
      std::memcpy(&bits, &ceiling, sizeof bits);
      add(kCeilingConstantId, bits);
    }
    // info points into this object's own vectors, so it is filled after the last add and is valid
    // only while this object lives and is not copied.
    info.mapEntryCount = static_cast<std::uint32_t>(entries.size());
    info.pMapEntries = entries.data();
    info.dataSize = values.size() * sizeof(std::uint32_t);
    info.pData = values.data();
  }

  void add(std::uint32_t id, std::uint32_t value) {
    entries.push_back({id, static_cast<std::uint32_t>(values.size() * sizeof(std::uint32_t)), sizeof(std::uint32_t)});
    values.push_back(value);
  }

  const VkSpecializationInfo* get() const { return entries.empty() ? nullptr : &info; }
};

}  // namespace

VulkanPipeline::VulkanPipeline(DeviceState& state, std::string name) : state(state), name(std::move(name)) {}

VulkanPipeline::~VulkanPipeline() {
  for (auto& [pair, pipeline] : variants_) {
    if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(state.device, pipeline, nullptr);
  }
  if (layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(state.device, layout, nullptr);
  if (setLayout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(state.device, setLayout, nullptr);
  for (StageModule* stage : {&vertex, &fragment, &control, &evaluation}) {
    if (stage->module != VK_NULL_HANDLE) vkDestroyShaderModule(state.device, stage->module, nullptr);
  }
}

// The lock spans makeVariant, so concurrent asks for one pair build it once, and asks for other
// pairs wait meanwhile. A refused variant is stored as null and never retried, and variantsMade
// counts it too.
VkPipeline VulkanPipeline::variant(std::uint8_t primitive, std::uint8_t wireframe) {
  std::lock_guard lock(mutex_);
  const auto key = std::pair(primitive, wireframe);
  if (auto found = variants_.find(key); found != variants_.end()) return found->second;
  const VkPipeline made = makeVariant(primitive, wireframe);
  variants_.emplace(key, made);
  return made;
}

std::size_t VulkanPipeline::variantsMade() {
  std::lock_guard lock(mutex_);
  return variants_.size();
}

// Every record points at locals of this frame, so all must stay in scope until
// vkCreateGraphicsPipelines returns.
VkPipeline VulkanPipeline::makeVariant(std::uint8_t primitive, std::uint8_t wireframe) {
  const Specialisation specialisation(settings);
  std::vector<VkPipelineShaderStageCreateInfo> stages;
  // Stages without a module are left out; stage order is vertex, control, evaluation, fragment.
  auto addStage = [&](const StageModule& stage, VkShaderStageFlagBits bit) {
    if (stage.module == VK_NULL_HANDLE) return;
    auto info = vkRecord<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    info.stage = bit;
    info.module = stage.module;
    info.pName = stage.entry.c_str();
    info.pSpecializationInfo = specialisation.get();
    stages.push_back(info);
  };
  addStage(vertex, VK_SHADER_STAGE_VERTEX_BIT);
  if (settings.tessellated) {
    addStage(control, VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT);
    addStage(evaluation, VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT);
  }
  addStage(fragment, VK_SHADER_STAGE_FRAGMENT_BIT);

  // No vertex bindings or attributes are declared: vertex data reaches the shaders only through
  // bound resources.
  auto vertexInput = vkRecord<VkPipelineVertexInputStateCreateInfo>(
      VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
  auto assembly = vkRecord<VkPipelineInputAssemblyStateCreateInfo>(
      VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
  assembly.topology = topologyOf(primitive, settings.tessellated);

  // Chained onto the tessellation state, which is passed only when tessellated; each patch is one
  // control point.
  auto domainOrigin = vkRecord<VkPipelineTessellationDomainOriginStateCreateInfo>(
      VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_DOMAIN_ORIGIN_STATE_CREATE_INFO);
  domainOrigin.domainOrigin = VK_TESSELLATION_DOMAIN_ORIGIN_UPPER_LEFT;
  auto tessellation = vkRecord<VkPipelineTessellationStateCreateInfo>(
      VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO);
  tessellation.pNext = &domainOrigin;
  tessellation.patchControlPoints = 1;

  auto viewport = vkRecord<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
  viewport.viewportCount = 1;
  viewport.scissorCount = 1;

  auto raster = vkRecord<VkPipelineRasterizationStateCreateInfo>(
      VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
  raster.polygonMode = wireframe == 1 ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
  raster.cullMode = VK_CULL_MODE_NONE;
  raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
  raster.lineWidth = 1.0f;

  auto multisample = vkRecord<VkPipelineMultisampleStateCreateInfo>(
      VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
  // The cast relies on Vulkan's sample-count bits equalling their counts, so settings.samples must
  // be 1, 2, 4, 8, 16, 32 or 64.
  multisample.rasterizationSamples = static_cast<VkSampleCountFlagBits>(settings.samples);
  multisample.alphaToCoverageEnable = settings.coverage ? VK_TRUE : VK_FALSE;
  multisample.alphaToOneEnable = settings.coverage ? VK_TRUE : VK_FALSE;

  auto depthStencil = vkRecord<VkPipelineDepthStencilStateCreateInfo>(
      VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO);
  depthStencil.depthCompareOp = VK_COMPARE_OP_ALWAYS;
  depthStencil.maxDepthBounds = 1.0f;

  // The write mask keeps the low four channel bits of writes[i], and a target past the end of
  // writes writes all channels: writes {0x3} with two targets gives masks 0x3 and 0xF.
  std::vector<VkPipelineColorBlendAttachmentState> attachments(settings.colors.size());
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    VkPipelineColorBlendAttachmentState& a = attachments[i];
    a.colorWriteMask = i < settings.writes.size() ? (settings.writes[i] & 0xFu) : 0xFu;
    // Sources are taken as premultiplied: over weights the destination by one minus source alpha,
    // additive by one, and least takes the minimum, for which Vulkan ignores the factors.
    if (!settings.blend) continue;
    a.blendEnable = VK_TRUE;
    a.srcColorBlendFactor = a.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    a.dstColorBlendFactor = a.dstAlphaBlendFactor =
        settings.additive ? VK_BLEND_FACTOR_ONE : VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    a.colorBlendOp = a.alphaBlendOp = settings.least ? VK_BLEND_OP_MIN : VK_BLEND_OP_ADD;
  }
  auto blend = vkRecord<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
  blend.attachmentCount = static_cast<std::uint32_t>(attachments.size());
  blend.pAttachments = attachments.data();

  auto dynamic = vkRecord<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
  dynamic.dynamicStateCount = static_cast<std::uint32_t>(kDynamicStates.size());
  dynamic.pDynamicStates = kDynamicStates.data();

  std::vector<VkFormat> colourFormats;
  for (PixelFormat colour : settings.colors) colourFormats.push_back(vulkanFormat(colour));
  auto rendering = vkRecord<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
  rendering.colorAttachmentCount = static_cast<std::uint32_t>(colourFormats.size());
  rendering.pColorAttachmentFormats = colourFormats.data();
  rendering.depthAttachmentFormat = settings.depth ? vulkanFormat(settings.depthFormat) : VK_FORMAT_UNDEFINED;
  // A combined depth-stencil depth format serves the stencil too; otherwise the device's own
  // stencil format is used.
  if (settings.stencil) {
    rendering.stencilAttachmentFormat = settings.depth && settings.depthFormat == PixelFormat::Depth32FloatStencil8
                                            ? VK_FORMAT_D32_SFLOAT_S8_UINT
                                            : static_cast<VkFormat>(state.stencilFormat);
  }
  // Colour target i reads as input attachment i; the mapping is chained only when the fragment
  // function reads some target in place.
  std::vector<std::uint32_t> inputIndices(colourFormats.size());
  for (std::uint32_t i = 0; i < inputIndices.size(); ++i) inputIndices[i] = i;
  auto inputIndexInfo = vkRecord<VkRenderingInputAttachmentIndexInfoKHR>(
      VK_STRUCTURE_TYPE_RENDERING_INPUT_ATTACHMENT_INDEX_INFO_KHR);
  if (readInPlaceMask != 0) {
    inputIndexInfo.colorAttachmentCount = static_cast<std::uint32_t>(inputIndices.size());
    inputIndexInfo.pColorAttachmentInputIndices = inputIndices.data();
    rendering.pNext = &inputIndexInfo;
  }

  auto info = vkRecord<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
  info.pNext = &rendering;
  info.stageCount = static_cast<std::uint32_t>(stages.size());
  info.pStages = stages.data();
  info.pVertexInputState = &vertexInput;
  info.pInputAssemblyState = &assembly;
  info.pTessellationState = settings.tessellated ? &tessellation : nullptr;
  info.pViewportState = &viewport;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &multisample;
  info.pDepthStencilState = &depthStencil;
  info.pColorBlendState = &blend;
  info.pDynamicState = &dynamic;
  info.layout = layout;

  // timeMake may replace the driver's result, so its answer is the one checked; the slot claimed
  // before the create is cleared right after it.
  const render::MakingTurn turn;
  render::ShaderMaking* making = render::ShaderMaking::current();
  const std::int64_t start = render::steadyNanoseconds();
  const int slot = making != nullptr ? making->claimSlot(start) : -1;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkResult result = vkCreateGraphicsPipelines(state.device, state.pipelineCache, 1, &info, nullptr, &pipeline);
  if (making != nullptr) {
    result = making->timeMake(result, render::steadyNanoseconds() - start);
    making->clearSlot(slot);
  }
  // A failure is reported by checkResult and answers null, which variant then keeps.
  if (!state.checkResult(result, "Making the render pipeline '" + name + "'")) return VK_NULL_HANDLE;
  state.nameObject(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(pipeline), name);
  return pipeline;
}

}  // namespace lum::vulkan::detail
