/*
 * Checks every resource each shader function of a draw declares against the fixed binding scheme
 * in descriptor set 0, and merges the stages' declarations into one entry per binding.
 * layOutBindings walks the stages in order and hands each resource to layOutResource, which either
 * writes a refusal sentence into `why` or enters the resource; the first refusal stops the whole
 * layout. Entries are held in a map keyed by binding, so they leave it in ascending order, and a
 * final pass refuses any binding that falls inside an earlier array's slots. Along the way, the
 * mask of colour targets read in place is gathered for the pipeline.
 */
#include "render/vulkan/PipelineBindings.h"

#include <algorithm>
#include <map>

#include "render/vulkan/ShaderChecks.h"

namespace lum::vulkan::detail {

namespace {

// Binding 212, the tessellation factors, is the last placed binding; anything from here up lies
// outside every range.
constexpr std::uint32_t kFirstUnplacedBinding = 213;
// A binding minus this is the colour target it reads in place: binding 178 reads colour target 2.
constexpr std::uint32_t kFirstTargetInPlace = 176;
constexpr std::uint32_t kFactorsBinding = 212;
// A resource used with one of these samplers marks its entry unnormalizedSampler; any other
// sampler marks otherSampler.
constexpr std::uint32_t kPixelSamplers[] = {168, 169};
// These equal Vulkan's shader stage bits for vertex, tessellation control, tessellation evaluation
// and fragment, so an entry's OR of them can serve directly as a layout binding's stageFlags.
constexpr std::uint32_t kVertexBit = 0x1, kControlBit = 0x2, kEvaluationBit = 0x4, kFragmentBit = 0x10;

struct Placement {
  BindingClass bindingClass;
  std::uint32_t firstBinding;  // of its range, for the slot
};

// The ranges are tested in ascending order, so each test needs only its upper bound; firstBinding
// gives the slot, e.g. binding 185 is VertexBuffers slot 5. Callers refuse 213 and above first, so
// the last case only ever sees 212.
Placement placementOf(std::uint32_t binding) {
  if (binding < 16) return {BindingClass::VertexBuffers, 0};
  if (binding < 32) return {BindingClass::FragmentBuffers, 16};
  if (binding < 96) return {BindingClass::VertexPictures, 32};
  if (binding < 160) return {BindingClass::FragmentPictures, 96};
  if (binding < 176) return {BindingClass::Samplers, 160};
  if (binding < 180) return {BindingClass::TargetsInPlace, 176};
  if (binding < 196) return {BindingClass::VertexBuffers, 180};
  if (binding < 212) return {BindingClass::FragmentBuffers, 196};
  return {BindingClass::TessellationFactors, 212};
}

ResourceKind placedKind(BindingClass bindingClass) {
  switch (bindingClass) {
    case BindingClass::VertexPictures:
    case BindingClass::FragmentPictures: return ResourceKind::Texture;
    case BindingClass::Samplers: return ResourceKind::Sampler;
    case BindingClass::TargetsInPlace: return ResourceKind::TargetInPlace;
    default: return ResourceKind::StorageBuffer;
  }
}

bool kindFits(ResourceKind kind, BindingClass bindingClass) {
  const ResourceKind placed = placedKind(bindingClass);
  // A ray scene may also sit in a buffer range, vertex or fragment.
  return kind == placed || (placed == ResourceKind::StorageBuffer && kind == ResourceKind::RayScene);
}

// Whose binding it is, when this stage may not declare it.
const char* ownerWhenNotThisStage(BindingClass bindingClass, std::uint32_t stageBit) {
  switch (bindingClass) {
    case BindingClass::TessellationFactors:
      // The factors binding is refused to every stage but control, the stage the built-in factors
      // function is laid out as.
      return stageBit == kControlBit ? nullptr : "a tessellated draw's own control stage";
    case BindingClass::FragmentBuffers:
    case BindingClass::FragmentPictures:
    case BindingClass::TargetsInPlace:
      return stageBit == kFragmentBit ? nullptr : "the fragment stage";
    case BindingClass::Samplers:
      // Samplers are refused only to the control stage; vertex, evaluation and fragment functions
      // may all declare them.
      return stageBit == kControlBit ? "the fragment stage" : nullptr;
    case BindingClass::VertexBuffers:
    case BindingClass::VertexPictures:
      // Vertex ranges serve the evaluation stage too, because a tessellated draw lays out its own
      // vertex function with the evaluation bit.
      return stageBit == kVertexBit || stageBit == kEvaluationBit ? nullptr : "the vertex stage";
  }
  // Reached only for a class value outside the cases above.
  return nullptr;
}

std::string number(std::uint32_t value) { return std::to_string(value); }

// One resource of one stage, checked and entered; false with `why` set.
bool layOutResource(const LaidStage& stage, const SpirvBinding& resource, const LayoutFacts& facts,
                    std::map<std::uint32_t, ReflectedBinding>& entries, std::uint32_t& mask, std::string& why) {
  const std::string function(stage.function);
  // Most messages below start with this prefix, e.g. "'main' declares <kind> 'name'", and then add
  // the binding.
  std::string prefix = "'" + function + "' declares " + std::string(resourceKindName(resource.kind));
  if (!resource.name.empty()) prefix += " '" + resource.name + "'";
  const std::string at = " at binding " + number(resource.binding);
  if (resource.kind == ResourceKind::PushConstants) {
    why = prefix + "; this backend passes everything through buffers, never push constants";
    return false;
  }
  // Only one set layout is ever made, so every resource must be in set 0.
  if (!resource.hasBinding || resource.set != 0) {
    why = prefix + " without a binding in set 0; every resource is placed with [[vk::binding(LUM_VK_..., "
                   "LUM_VK_SET)]] (render/vulkan/VulkanBindings)";
    return false;
  }
  if (resource.binding >= kFirstUnplacedBinding) {
    why = prefix + at + ", which no part of render/vulkan/VulkanBindings fills";
    return false;
  }
  const Placement placement = placementOf(resource.binding);
  // E.g. a texture declared at binding 5 is refused, because bindings 0-15 hold vertex buffers.
  if (!kindFits(resource.kind, placement.bindingClass)) {
    why = prefix + at + ", where VulkanBindings places " +
          std::string(resourceKindName(placedKind(placement.bindingClass)));
    return false;
  }
  if (placement.bindingClass == BindingClass::Samplers) {
    std::string sentence = checkSamplers(resource.binding, facts.samplerAnisotropy, facts.deviceName);
    if (!sentence.empty()) {
      why = "'" + function + "': " + sentence;
      return false;
    }
  }
  if (const char* owner = ownerWhenNotThisStage(placement.bindingClass, stage.stageBit)) {
    why = prefix + at + ", which belongs to " + owner;
    return false;
  }
  // Only storage buffers may be written; a written picture, sampler or target is refused.
  if (resource.written && resource.kind != ResourceKind::StorageBuffer) {
    why = prefix + " that it may write; a draw here writes buffers only, never a picture (a picture a shader "
                   "writes is a kernel's: ComputeDevice::createStorageTarget)";
    return false;
  }
  // An array is checked with its slot within its range, e.g. binding 100 is fragment-picture slot
  // 4, against kTexturesPerStage.
  if (resource.count != 1) {
    std::string sentence = checkArrays(resource, resource.binding - placement.firstBinding, kTexturesPerStage,
                                       facts.arrayIndexing, facts.deviceName);
    if (!sentence.empty()) {
      why = "'" + function + "': " + sentence;
      return false;
    }
  }
  if (placement.bindingClass == BindingClass::TargetsInPlace) {
    const std::uint32_t target = resource.binding - kFirstTargetInPlace;
    if (!facts.localRead) {
      why = prefix + ", and reading a target in place needs " + facts.localReadSentence;
      return false;
    }
    // The input attachment index must equal the slot: binding 177 must carry index 1.
    if (!resource.hasInputAttachmentIndex || resource.inputAttachmentIndex != target) {
      const std::string n = number(target);
      why = prefix + " at binding LUM_VK_INPUT_ATTACHMENT(" + n + ") with " +
            (resource.hasInputAttachmentIndex ? "input attachment index " + number(resource.inputAttachmentIndex)
                                              : std::string("no input attachment index")) +
            "; the two must name the same colour target: [[vk::input_attachment_index(" + n +
            ")]] with [[vk::binding(LUM_VK_INPUT_ATTACHMENT(" + n + "), LUM_VK_SET)]] (render/vulkan/VulkanBindings)";
      return false;
    }
    // Slots count from 0, so with two colour targets only bindings 176 and 177 may be read in
    // place.
    if (target >= facts.colourTargets) {
      why = prefix + ", which reads colour target " + number(target) + " in place, and the pipeline draws into " +
            number(facts.colourTargets) + " colour target" + (facts.colourTargets == 1 ? "" : "s") +
            " (counted from 0)";
      return false;
    }
    // One bit per colour target read in place; two stages declaring the same target set the same
    // bit.
    mask |= 1u << target;
  }
  // A declared count of 0 is entered as length 1.
  const std::uint32_t length = std::max<std::uint32_t>(resource.count, 1);
  // A second stage declaring the same binding merges into the existing entry instead of adding
  // one, and the two lengths must agree.
  auto [entry, added] = entries.try_emplace(resource.binding);
  ReflectedBinding& e = entry->second;
  if (!added && e.count != length) {
    why = prefix + at + " as " + number(resource.count) + ", where the other stage declares " + number(e.count) +
          "; one binding is one length in both stages";
    return false;
  }
  e.binding = resource.binding;
  e.bindingClass = placement.bindingClass;
  e.kind = resource.kind;
  e.count = length;
  // Stages, compared and written accumulate over every stage that declares the binding.
  e.stages |= stage.stageBit;
  e.compared = e.compared || resource.compared;
  e.written = e.written || resource.written;
  for (std::uint32_t sampler : resource.samplers) {
    const bool pixelSampler = std::find(std::begin(kPixelSamplers), std::end(kPixelSamplers), sampler) !=
                              std::end(kPixelSamplers);
    (pixelSampler ? e.unnormalizedSampler : e.otherSampler) = true;
  }
  // The first stage to give a name keeps it.
  if (e.name.empty()) e.name = resource.name;
  return true;
}

}  // namespace

std::optional<LaidOut> layOutBindings(std::span<const LaidStage> stages, const LayoutFacts& facts,
                                      std::string& why) {
  std::map<std::uint32_t, ReflectedBinding> entries;
  LaidOut laid;
  for (const LaidStage& stage : stages) {
    for (const SpirvBinding& resource : stage.module->bindings) {
      if (!layOutResource(stage, resource, facts, entries, laid.readInPlaceMask, why)) return std::nullopt;
    }
  }
  // Map order makes `bindings` ascend by binding number.
  for (auto& [binding, entry] : entries) laid.bindings.push_back(std::move(entry));
  // Entries are sorted, so an array's first overlap is always with the entry right after it, and
  // adjacent pairs are enough: an array at 96 of length 4 covers 96-99 and refuses an entry at 98.
  // The sum is taken in 64 bits so a large count cannot wrap.
  for (std::size_t i = 0; i + 1 < laid.bindings.size(); ++i) {
    const ReflectedBinding& array = laid.bindings[i];
    const ReflectedBinding& next = laid.bindings[i + 1];
    if (array.count <= 1 || next.binding >= std::uint64_t{array.binding} + array.count) continue;
    why = "'" + next.name + "' at binding " + number(next.binding) + " lies inside the array '" + array.name +
          "' (bindings " + number(array.binding) + " to " + number(array.binding + array.count - 1) +
          "); an array's slots are its own";
    return std::nullopt;
  }
  return laid;
}

}  // namespace lum::vulkan::detail
