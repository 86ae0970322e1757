/*
 * Makes a compute pipeline for a named kernel. The module is fetched, and then its entry point,
 * group size, capabilities, ray-tracing use and bindings are checked in that order; only after
 * that are the Vulkan objects created. Each check returns either an empty string or a refusal, and
 * a refusal ends the making and is reported through refuseKernel; a Vulkan failure is reported by
 * checkResult instead. The pipeline object owns the layouts, the module and the pipeline, and
 * destroys whichever of them were made.
 */
#include "render/vulkan/KernelPipeline.h"

#include <utility>

#include "render/MakingTurns.h"
#include "render/ShaderMaking.h"
#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/KernelSets.h"
#include "render/vulkan/ShaderChecks.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {

VulkanComputePipeline::VulkanComputePipeline(detail::DeviceState& device, std::string name, GridSize group)
    : device(device), name_(std::move(name)), group_(group) {}

// Every handle is checked, so a pipeline whose making stopped part way destroys only what was
// created.
VulkanComputePipeline::~VulkanComputePipeline() {
  VkDevice handle = device.device;
  if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(handle, pipeline, nullptr);
  if (pipelineLayout != VK_NULL_HANDLE) vkDestroyPipelineLayout(handle, pipelineLayout, nullptr);
  if (setLayout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(handle, setLayout, nullptr);
  if (shaderModule != VK_NULL_HANDLE) vkDestroyShaderModule(handle, shaderModule, nullptr);
}

namespace detail {
namespace {

constexpr std::uint32_t kOpEntryPoint = 15;
constexpr std::uint32_t kOpExecutionMode = 16;
constexpr std::uint32_t kOpExecutionModeId = 331;
constexpr std::uint32_t kGLCompute = 5;
constexpr std::uint32_t kLocalSize = 17;
constexpr std::uint32_t kLocalSizeId = 38;

// SPIR-V packs a literal string four bytes to a word, lowest byte first, and ends it at the first
// zero byte. The name 'main' fills one word, and the name ends in the next word, which is zero.
std::string literalName(std::span<const std::uint32_t> words) {
  std::string name;
  for (std::uint32_t word : words) {
    for (int byte = 0; byte < 4; ++byte) {
      const char c = static_cast<char>((word >> (8 * byte)) & 0xFF);
      if (c == '\0') return name;
      name.push_back(c);
    }
  }
  return name;
}

std::string gridText(const GridSize& g) {
  return std::to_string(g.x) + " by " + std::to_string(g.y) + " by " + std::to_string(g.z);
}

std::string bufferAccessRefusal(const DeviceState& device, bool bytes) {
  const FeaturePair& pair = bytes ? device.facts.byteBuffers : device.facts.shortBuffers;
  const std::string feature = bytes ? "storageBuffer8BitAccess" : "storageBuffer16BitAccess";
  const std::string opening = bytes ? "it reads 8-bit values from a buffer, and "
                                    : "it reads or writes 16-bit values in a buffer, and ";
  // Withheld means the graphics offer the feature but the device was made without it, which the
  // caller can change; otherwise the driver lacks the feature.
  if (pair.withheld) {
    return opening + device.facts.deviceName + " offers " + feature +
           " and this device was made without it (DeviceOptions::" +
           (bytes ? "useByteBuffers" : "useShortBuffers") + " is false); make the device with it";
  }
  return opening + device.facts.deviceName + " does not offer " + feature + "; an updated graphics driver may";
}

// Steps 10 to 14 of making: the layouts, the module and the pipeline; false when Vulkan refused one.
bool makeVulkanObjects(DeviceState& device, const SpirvModule& module, const KernelLayout& layout,
                       VulkanComputePipeline& made) {
  // The kernel's name is also its entry point. It is passed as pName below, so this reference must
  // stay valid until the pipeline is made.
  const std::string& name = made.name();
  auto setInfo = vkRecord<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
  setInfo.bindingCount = static_cast<std::uint32_t>(layout.layoutBindings.size());
  setInfo.pBindings = layout.layoutBindings.data();
  if (!device.checkResult(vkCreateDescriptorSetLayout(device.device, &setInfo, nullptr, &made.setLayout),
                          "Making the resource layout of kernel '" + name + "'")) {
    return false;
  }
  // The kernel's sets are made from the same entries as the set layout.
  made.sets = std::make_shared<KernelSets>(device.device, made.setLayout, layout.layoutBindings);
  const VkPushConstantRange grid{VK_SHADER_STAGE_COMPUTE_BIT, 0, kKernelGridBytes};
  auto layoutInfo = vkRecord<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
  layoutInfo.setLayoutCount = 1;
  layoutInfo.pSetLayouts = &made.setLayout;
  // The 16-byte grid range is declared only when the kernel has a push-constant block.
  layoutInfo.pushConstantRangeCount = made.usesGrid ? 1 : 0;
  layoutInfo.pPushConstantRanges = made.usesGrid ? &grid : nullptr;
  if (!device.checkResult(vkCreatePipelineLayout(device.device, &layoutInfo, nullptr, &made.pipelineLayout),
                          "Making the pipeline layout of kernel '" + name + "'")) {
    return false;
  }
  auto moduleInfo = vkRecord<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
  // Vulkan takes the code size in bytes, four for each SPIR-V word.
  moduleInfo.codeSize = module.words.size() * sizeof(std::uint32_t);
  moduleInfo.pCode = module.words.data();
  if (!device.checkResult(vkCreateShaderModule(device.device, &moduleInfo, nullptr, &made.shaderModule),
                          "Reading kernel '" + name + "'")) {
    return false;
  }
  auto info = vkRecord<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
  info.stage = vkRecord<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
  info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
  info.stage.module = made.shaderModule;
  info.stage.pName = name.c_str();
  info.layout = made.pipelineLayout;
  const render::MakingTurn turn;
  const std::int64_t start = render::steadyNanoseconds();
  VkResult result = vkCreateComputePipelines(device.device, device.pipelineCache, 1, &info, nullptr, &made.pipeline);
  // When a shader-making record is current, it receives the time the creation took, and the result
  // it returns is what checkResult judges.
  if (render::ShaderMaking* making = render::ShaderMaking::current()) {
    result = making->timeMake(result, render::steadyNanoseconds() - start);
  }
  // On failure, the objects made so far stay in `made` and are destroyed along with it.
  if (!device.checkResult(result, "Making the pipeline of kernel '" + name + "'")) return false;
  device.nameObject(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<std::uint64_t>(made.pipeline), "kernel " + name);
  return true;
}

}  // namespace

void refuseKernel(DeviceState& device, std::string_view name, const std::string& reason) {
  device.refuse("The kernel '" + std::string(name) + "' cannot be used: " + reason + ".");
}

GroupRead readGroupSize(std::span<const std::uint32_t> words, std::string_view entryName, std::string& why) {
  // A module of fewer than five words cannot hold the header. A module of exactly five words gets
  // through here, but the loop finds no entry point in it.
  if (words.size() <= 4) {
    why = "the module is too short to hold an entry point";
    return {};
  }
  bool entryFound = false;
  std::uint32_t function = 0;
  bool sizedById = false;
  bool sized = false;
  GridSize group;
  for (std::size_t at = 5; at < words.size();) {
    // The first word of each instruction holds its word count in the high 16 bits and its opcode
    // in the low 16.
    const std::uint32_t length = words[at] >> 16;
    const std::uint32_t opcode = words[at] & 0xFFFF;
    // A count of zero would never advance `at`, and a count past the end would read beyond the
    // words.
    if (length == 0 || at + length > words.size()) {
      why = "the module has an instruction that runs past its end";
      return {};
    }
    const std::span<const std::uint32_t> op = words.subspan(at, length);
    // Only the first compute entry point with the asked name is taken. Its function id then
    // selects the execution modes, which SPIR-V places after the entry points.
    if (opcode == kOpEntryPoint && length >= 4 && op[1] == kGLCompute && !entryFound &&
        literalName(op.subspan(3)) == entryName) {
      entryFound = true;
      function = op[2];
    } else if (opcode == kOpExecutionMode && length >= 6 && entryFound && op[1] == function && op[2] == kLocalSize) {
      // The operands are the function, the mode, then x, y and z, so the instruction needs at
      // least six words. A later size for the same function replaces an earlier one.
      group = {op[3], op[4], op[5]};
      sized = true;
    } else if (opcode == kOpExecutionModeId && length >= 3 && entryFound && op[1] == function &&
               op[2] == kLocalSizeId) {
      sizedById = true;
    }
    at += length;
  }
  if (!entryFound) {
    why = "it holds no compute entry point named '" + std::string(entryName) + "'";
  } else if (sizedById) {
    why = "its group is sized by specialisation constants (LocalSizeId), which this backend never sets; write "
          "[numthreads(x, y, z)] with numbers";
  } else if (!sized) {
    why = "its compute entry point '" + std::string(entryName) + "' states no group size ([numthreads])";
  } else {
    return {true, group};
  }
  return {};
}

std::string checkGroupSize(const GridSize& group, const ComputeFacts& facts) {
  const std::string text = gridText(group);
  // The checks run in order: empty axes, then each axis against its limit, then the product. A
  // group of 16 by 16 by 8 passes per-axis limits of 1024, but its 2048 threads exceed a
  // 1024-thread limit.
  if (group.x == 0 || group.y == 0 || group.z == 0) return "its group of " + text + " threads holds none";
  if (group.x > facts.maxGroupSize[0] || group.y > facts.maxGroupSize[1] || group.z > facts.maxGroupSize[2]) {
    return "its group of " + text + " threads is wider than these graphics take (at most " +
           std::to_string(facts.maxGroupSize[0]) + " by " + std::to_string(facts.maxGroupSize[1]) + " by " +
           std::to_string(facts.maxGroupSize[2]) + ")";
  }
  if (group.count() > facts.maxGroupThreads) {
    return "its group of " + text + " threads (" + std::to_string(group.count()) +
           ") is more than these graphics run in one group (" + std::to_string(facts.maxGroupThreads) + ")";
  }
  return {};
}

std::string checkKernelCapabilities(const std::vector<std::uint32_t>& capabilities, const ComputeFacts& facts,
                                    const DeviceState& device, VulkanComputePipeline& pipeline) {
  for (std::uint32_t capability : capabilities) {
    // Capabilities 61 to 68 each map to bit capability - 61 of the offered operations, so 63 tests
    // bit 2. A non-empty verdict refuses all of them before any bit is tested.
    if (capability >= 61 && capability <= 68) {
      if (!facts.subgroupVerdict.empty()) return "it uses SIMD-group operations, and " + facts.subgroupVerdict;
      if ((facts.subgroupOperations & (1u << (capability - 61))) == 0) {
        return "it uses a SIMD-group operation (SPIR-V capability " + std::to_string(capability) +
               ") these graphics do not offer; the effect takes its plain twin";
      }
    } else if (capability == 55) {
      // Capabilities 55 and 56 refuse nothing: they only mark the pipeline as reading or writing
      // images without a format.
      pipeline.readsWithoutFormat = true;
    } else if (capability == 56) {
      pipeline.writesWithoutFormat = true;
    } else if (capability == 6033 && !device.facts.atomicFloatAdd) {
      return "it adds floats atomically, and " + device.facts.deviceName +
             " does not (VK_EXT_shader_atomic_float's shaderBufferFloat32AtomicAdd); a newer graphics driver may "
             "offer it";
    } else if ((capability == 4448 || capability == 4449) && !device.facts.byteBuffers.enabled) {
      return bufferAccessRefusal(device, true);
    } else if ((capability == 4433 || capability == 4434) && !device.facts.shortBuffers.enabled) {
      return bufferAccessRefusal(device, false);
    }
  }
  return {};
}

std::shared_ptr<ComputePipeline> makeKernelPipeline(ComputeShared& shared, std::string_view name) {
  DeviceState& device = shared.device;
  // A lost device makes nothing and reports no refusal.
  if (device.lost.load()) return nullptr;
  std::string why;
  std::shared_ptr<const SpirvModule> module = shared.modules.get(name, why);
  if (!module) {
    refuseKernel(device, name, why);
    return nullptr;
  }
  const SpirvEntry* entry = module->findEntry(name);
  if (entry == nullptr || entry->stage != ShaderStage::Compute) {
    refuseKernel(device, name, "its entry point is a " +
                                   std::string(entry == nullptr ? "missing" : stageName(entry->stage)) +
                                   " function, not a kernel");
    return nullptr;
  }
  const GroupRead group = readGroupSize(module->words, name, why);
  // A failed read has already set `why`; after a successful one, the size check overwrites it.
  if (group.ok) why = checkGroupSize(group.group, shared.facts);
  if (!why.empty()) {
    refuseKernel(device, name, why);
    return nullptr;
  }
  // Made before the capability check, which records the format flags on it.
  auto made = std::make_shared<VulkanComputePipeline>(device, std::string(name), group.group);
  why = checkKernelCapabilities(module->capabilities, shared.facts, device, *made);
  // The ray-tracing check runs only if the capabilities passed, and the binding check only if both
  // did.
  if (why.empty()) why = checkRayTracing(*module, device.facts.rayQuery, device.facts.rayQueryOffered, device.facts.deviceName);
  KernelLayout layout;
  if (why.empty()) {
    layout = checkKernelBindings(module->bindings, device);
    why = layout.refusal;
  }
  if (!why.empty()) {
    refuseKernel(device, name, why);
    return nullptr;
  }
  made->usesGrid = layout.usesGrid;
  made->bindings = layout.bindings;
  if (!makeVulkanObjects(device, *module, layout, *made)) return nullptr;
  return made;
}

}  // namespace detail
}  // namespace lum::vulkan
