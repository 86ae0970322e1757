// Every draw sees its resources through one descriptor set, set 0, laid out by binding numbers fixed for all
// graphics shaders (PipelineBindings.h). A set is written afresh whenever the pipeline or a binding changed.
#include <vector>

#include "render/vulkan/EncodeScope.h"
#include "render/vulkan/FrameScratch.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/PipelineObject.h"
#include "render/vulkan/VulkanDevice.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// The slot of a binding number within its class's table.
std::uint32_t slotOf(std::uint32_t binding) {
  // Each range of binding numbers belongs to one class, and the slot is the number less that
  // range's start. For example, binding 40 falls in 32..95 and is slot 8. Numbers past every range
  // give slot 0.
  if (binding <= 15) return binding;
  if (binding <= 31) return binding - 16;
  if (binding <= 95) return binding - 32;
  if (binding <= 159) return binding - 96;
  if (binding <= 175) return binding - 160;
  if (binding <= 179) return binding - 176;
  if (binding <= 195) return binding - 164;
  if (binding <= 211) return binding - 180;
  return 0;
}

// Decides whether refusal texts name the binding's stage "vertex" or "fragment".
bool isVertexClass(BindingClass kind) {
  return kind == BindingClass::VertexBuffers || kind == BindingClass::VertexPictures;
}

// Empties the lists and reserves them in full for these bindings.
void prepareSetWrites(SetWrites& lists, const std::vector<ReflectedBinding>& bindings) {
  // Counts every array element, because image writes take one entry per element while the other
  // lists take at most one per binding.
  std::size_t elements = 0;
  for (const ReflectedBinding& binding : bindings) elements += binding.count;
  lists.buffers.clear();
  lists.images.clear();
  lists.structures.clear();
  lists.structureWrites.clear();
  lists.writes.clear();
  // Reserving in full keeps the vectors from reallocating while they are filled. The writes built
  // afterwards hold pointers to their back elements, which a reallocation would leave dangling
  // before vkUpdateDescriptorSets reads them.
  lists.buffers.reserve(bindings.size());
  lists.images.reserve(elements);
  lists.structures.reserve(bindings.size());
  lists.structureWrites.reserve(bindings.size());
  lists.writes.reserve(bindings.size());
}

std::string namedOf(const ReflectedBinding& binding) {
  // Gives an empty string for an unnamed binding, so messages then show only the stage and slot.
  return binding.name.empty() ? "" : " ('" + binding.name + "')";
}

}  // namespace

// A set from the frame's pool in use; `fresh` takes a new pool first. Null when no pool can be had.
VkDescriptorPool VulkanEncodeScope::poolInUse(bool fresh) {
  // Reuses the newest pool unless a fresh one is asked for. If no pool can be made, the null
  // handle is returned and nothing is added to the frame's list.
  if (!fresh && !frame_.descriptorPools.empty()) return frame_.descriptorPools.back();
  const VkDescriptorPool pool = frame_.support.makeDescriptorPool();
  if (pool != VK_NULL_HANDLE) frame_.descriptorPools.push_back(pool);
  return pool;
}

// Builds one write for each non-sampler binding the pipeline reflects, refusing the draw at the
// first binding that is missing or disagrees with the pass. It then allocates a set from the
// frame's pools, fills it, and binds it as set 0. It returns false without a report when a pool or
// set cannot be had.
bool VulkanEncodeScope::bindDrawResources() {
  const VulkanPipeline& pipeline = *pipeline_;
  const std::string& name = pipeline.name;
  SetWrites& lists = frame_.scratch.setWrites;
  // Must run before any pointer into the lists is taken. Otherwise the back-element pointers taken
  // in the loop below could move.
  prepareSetWrites(lists, pipeline.bindings);
  for (const ReflectedBinding& binding : pipeline.bindings) {
    // Sampler bindings get no write here.
    if (binding.bindingClass == BindingClass::Samplers) continue;
    // The slot indexes the class's own table, while dstBinding keeps the reflected number.
    const std::uint32_t slot = slotOf(binding.binding);
    const std::string stage = isVertexClass(binding.bindingClass) ? "vertex" : "fragment";
    auto write = vkRecord<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstBinding = binding.binding;
    write.descriptorCount = 1;
    switch (binding.bindingClass) {
      case BindingClass::VertexBuffers:
      case BindingClass::FragmentBuffers: {
        const BufferSlot& bound =
            (binding.bindingClass == BindingClass::VertexBuffers ? vertexBuffers_ : fragmentBuffers_)[slot];
        const auto where = [&] { return stage + " buffer " + std::to_string(slot) + namedOf(binding); };
        const bool declaresScene = binding.kind == ResourceKind::RayScene;
        if (bound.buffer == VK_NULL_HANDLE) {
          report("'" + name + "' reads " + where() +
                 ", and nothing was bound there, so the draw is not made.  This is a fault in the program.");
          return false;
        }
        // A binding declared as a scene must hold a scene, and a buffer binding must hold a
        // buffer, in either direction.
        if (bound.scene != declaresScene) {
          report("'" + name + "' reads " + where() +
                 (declaresScene ? " as a ray-traced scene, and a buffer was bound there"
                                : " as a buffer, and a ray-traced scene was bound there") +
                 ", so the draw is not made.  This is a fault in the program.");
          return false;
        }
        if (declaresScene) {
          if (bound.structure == VK_NULL_HANDLE) {
            report("'" + name + "' traces the scene at " + where() +
                   ", whose top level was not built for this frame, so the draw is not made.  Build it "
                   "(VulkanRayScene::encodeBuild) in the frame before the pass that traces it.");
            return false;
          }
          // The handle is stored in the reserved list because the structure write points at it and
          // the set write points at the structure write, a chain read only at
          // vkUpdateDescriptorSets.
          lists.structures.push_back(bound.structure);
          auto structureWrite = vkRecord<VkWriteDescriptorSetAccelerationStructureKHR>(
              VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET_ACCELERATION_STRUCTURE_KHR);
          structureWrite.accelerationStructureCount = 1;
          structureWrite.pAccelerationStructures = &lists.structures.back();
          lists.structureWrites.push_back(structureWrite);
          write.pNext = &lists.structureWrites.back();
          write.descriptorType = VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
          break;
        }
        // A shader write to a buffer is allowed only when the pass names that buffer among what it
        // writes.
        if (binding.written && !pass_.writes(bound.buffer)) {
          report("'" + name + "' writes " + where() +
                 ", and the buffer bound there is not one the pass declares it writes, so nothing orders its "
                 "writes and the draw is not made.  Name it in the pass's PassDescription::buffersWritten (a "
                 "buffer made by ComputeDevice::createStorageBuffer).");
          return false;
        }
        // The range recorded is the bound slot's own, so a buffer bound at an offset is seen from
        // that offset.
        lists.buffers.push_back({bound.buffer, bound.offset, bound.range});
        write.pBufferInfo = &lists.buffers.back();
        write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        break;
      }
      case BindingClass::VertexPictures:
      case BindingClass::FragmentPictures: {
        const auto& table =
            binding.bindingClass == BindingClass::VertexPictures ? vertexTextures_ : fragmentTextures_;
        // The elements of one array binding are pushed back to back, so the write can point at the
        // first of them and cover all of them.
        const std::size_t first = lists.images.size();
        for (std::uint32_t e = 0; e < binding.count; ++e) {
          // Indices past the table count as empty.
          const PictureRecord* picture = slot + e < kTextureIndices ? table[slot + e] : nullptr;
          if (picture == nullptr && binding.count == 1) {
            report("'" + name + "' reads " + stage + " texture " + std::to_string(slot) + namedOf(binding) +
                   ", and nothing was bound there, so the draw is not made.  This is a fault in the program.");
            return false;
          }
          if (picture == nullptr) {
            picture = frame_.support.standInView();
            if (picture == nullptr) {
              report("'" + name + "' reads an array of pictures" + namedOf(binding) +
                     " and its stand-in picture was never made, so the draw is not made.  This is a fault in the "
                     "program.");
              return false;
            }
          }
          // A picture that is a target may be sampled only when the pass lists it among its reads.
          if (picture->isTarget != 0 && !pass_.reads(picture)) {
            report("'" + name + "' samples '" + picture->label +
                   "', which the pass did not declare among what it reads, so no barrier orders it after what "
                   "drew it, and the draw is not made.  Name it in the pass's reads.");
            return false;
          }
          // Depth comparison needs a picture with a depth aspect and a format the device reports
          // as able to compare.
          if (binding.compared) {
            if ((picture->aspect & VK_IMAGE_ASPECT_DEPTH_BIT) == 0) {
              report("'" + name + "' compares '" + picture->label + "'" + namedOf(binding) +
                     " with a depth, and it is not a depth picture, so the draw is not made.  Bind a Depth32Float "
                     "or Depth16Unorm target there.");
              return false;
            }
            if (!frame_.support.formatFeatures(picture->format)) {
              report("'" + name + "' compares '" + picture->label + "'" + namedOf(binding) + " with a depth, and " +
                     device().facts.deviceName +
                     " cannot compare in its format, so the draw is not made.  Bind a Depth32Float or Depth16Unorm "
                     "target there.");
              return false;
            }
          }
          // A picture with two or more levels cannot be sampled both by pixel coordinates and
          // through a levels sampler within one binding.
          if (picture->levels >= 2 && binding.unnormalizedSampler && binding.otherSampler) {
            report("'" + name + "' samples '" + picture->label + "'" + namedOf(binding) +
                   " both by pixel coordinates, which Vulkan allows on one level alone, and through a sampler of "
                   "its levels, so the draw is not made.  Sample it one way, or bind a picture of one level there.");
            return false;
          }
          // Pixel-coordinate sampling uses the single-level view. Otherwise the levels view is
          // used when the picture has one.
          const VkImageView view = binding.unnormalizedSampler || picture->levelsView == VK_NULL_HANDLE
                                       ? picture->view
                                       : picture->levelsView;
          // The sampler handle stays null because sampled-image descriptors carry no sampler.
          lists.images.push_back({VK_NULL_HANDLE, view, VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL});
        }
        write.descriptorType = VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
        // An array binding writes `count` descriptors from one write, overriding the 1 set above.
        write.descriptorCount = binding.count;
        write.pImageInfo = &lists.images[first];
        break;
      }
      case BindingClass::TargetsInPlace: {
        // The pre-draw checks have reported a target read in place that the pass did not mark.
        if (slot >= pass_.colourPictures.size() || (pass_.inPlaceMask >> slot & 1u) == 0) return false;
        // The colour target's own view is given in the local-read layout, so the fragment stage
        // reads it in place.
        lists.images.push_back(
            {VK_NULL_HANDLE, pass_.colourPictures[slot]->view, VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR});
        write.pImageInfo = &lists.images.back();
        write.descriptorType = VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT;
        break;
      }
      case BindingClass::TessellationFactors: {
        if (tessellationFactors_.buffer == VK_NULL_HANDLE) {
          report("'" + name +
                 "' draws patches, and no tessellation factors were bound (setTessellationFactorBuffer), so the "
                 "draw is not made.  This is a fault in the program.");
          return false;
        }
        // The tessellation factors take the slot's offset and range just as other buffers do.
        lists.buffers.push_back({tessellationFactors_.buffer, tessellationFactors_.offset, tessellationFactors_.range});
        write.pBufferInfo = &lists.buffers.back();
        write.descriptorType = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
        break;
      }
      case BindingClass::Samplers:
        break;
    }
    lists.writes.push_back(write);
  }
  // Returns without a set only when the pipeline has no bindings at all. A pipeline that has only
  // samplers still allocates and binds a set.
  if (lists.writes.empty() && pipeline.bindings.empty()) return true;

  // Tries the current pool first. If it is full or fragmented, a fresh pool is taken and the
  // allocation is tried once more. A second pool failure refuses the draw, and any other result
  // goes through checkResult.
  VkDescriptorPool pool = poolInUse(false);
  if (pool == VK_NULL_HANDLE) return false;
  auto allocation = vkRecord<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
  allocation.descriptorSetCount = 1;
  allocation.pSetLayouts = &pipeline.setLayout;
  allocation.descriptorPool = pool;
  VkDescriptorSet set = VK_NULL_HANDLE;
  VkResult result = vkAllocateDescriptorSets(device().device, &allocation, &set);
  const auto poolFull = [](VkResult r) { return r == VK_ERROR_OUT_OF_POOL_MEMORY || r == VK_ERROR_FRAGMENTED_POOL; };
  if (poolFull(result)) {
    allocation.descriptorPool = poolInUse(true);
    if (allocation.descriptorPool == VK_NULL_HANDLE) return false;
    result = vkAllocateDescriptorSets(device().device, &allocation, &set);
    if (poolFull(result)) {
      device().refuse("A draw's resources could not be given to the graphics (descriptor pools exhausted).  This "
                      "is a fault in the program.");
      return false;
    }
  }
  if (!device().checkResult(result, "Taking a descriptor set") || set == VK_NULL_HANDLE) return false;
  // The writes were built before the set existed, so their destination is filled in only now.
  for (VkWriteDescriptorSet& write : lists.writes) write.dstSet = set;
  if (!lists.writes.empty()) {
    vkUpdateDescriptorSets(device().device, static_cast<std::uint32_t>(lists.writes.size()), lists.writes.data(), 0,
                           nullptr);
  }
  // The set is bound as set 0 of the pipeline's layout, the index every draw uses.
  vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline.layout, 0, 1, &set, 0, nullptr);
  return true;
}

}  // namespace lum::vulkan::detail
