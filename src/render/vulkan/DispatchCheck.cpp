// The check every dispatch runs: each binding the kernel declares against what the slots hold and what the pass
// declared; then the barriers, one descriptor set and the pipeline. The first fault refuses the dispatch.
#include <algorithm>

#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DispatchScope.h"
#include "render/vulkan/KernelSets.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/StorageBuffers.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {
namespace {

// Queries the format's optimal-tiling features through the FormatProperties3 chain, which carries
// the 64-bit feature flags that hold the without-format storage bits.
bool formatFeature(detail::DeviceState& device, std::uint32_t format, VkFormatFeatureFlags2 feature) {
  auto three = detail::vkRecord<VkFormatProperties3>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_3);
  auto properties = detail::vkRecord<VkFormatProperties2>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_2);
  properties.pNext = &three;
  vkGetPhysicalDeviceFormatProperties2(device.physicalDevice, static_cast<VkFormat>(format), &properties);
  return (three.optimalTilingFeatures & feature) != 0;
}

}  // namespace

bool canWriteWithoutFormat(detail::DeviceState& device, std::uint32_t format) {
  return formatFeature(device, format, VK_FORMAT_FEATURE_2_STORAGE_WRITE_WITHOUT_FORMAT_BIT);
}

bool canReadWithoutFormat(detail::DeviceState& device, std::uint32_t format) {
  return formatFeature(device, format, VK_FORMAT_FEATURE_2_STORAGE_READ_WITHOUT_FORMAT_BIT);
}

namespace detail {
namespace {

// Stage and access masks in the 64-bit synchronization2 form that the recorder's barriers take.
constexpr std::uint64_t kCompute = VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
constexpr std::uint64_t kSampledRead = VK_ACCESS_2_SHADER_SAMPLED_READ_BIT;
constexpr std::uint64_t kStorageRead = VK_ACCESS_2_SHADER_STORAGE_READ_BIT;
constexpr std::uint64_t kStorageWrite = VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT;

// One descriptor write still to be built. first indexes into the Check list that holds its data
// (bufferInfos, structures or imageInfos, chosen by type). count is how many consecutive entries
// the write covers.
struct DescriptorWrite {
  std::uint32_t binding = 0;
  VkDescriptorType type = VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
  std::size_t first = 0;
  std::uint32_t count = 1;
};

}  // namespace

// What one dispatch's checks gather. One is reused from dispatch to dispatch and frame to frame, so that its lists
// keep the memory they grew into; few pictures are bound to a dispatch, so lists searched whole are enough.
struct VulkanComputeScope::Check {
  // One level of a picture bound in this dispatch, and whether that level was bound to be written.
  struct LevelBound {
    const PictureRecord* picture = nullptr;
    std::int32_t level = 0;
    bool writes = false;
  };

  // The dispatch's name for barrier labels, built in prepareDispatch.
  std::string label;
  std::string kernel;
  // Pictures bound whole, and whether they are written.
  std::vector<std::pair<const PictureRecord*, bool>> wholeBound;
  std::vector<LevelBound> levelsBound;
  // The layout and access each picture needs for this dispatch, handed to the recorder's barrier
  // together with bufferUses.
  std::vector<PictureUse> pictureUses;
  std::vector<TrackedBufferUse> bufferUses;
  std::vector<VkDescriptorImageInfo> imageInfos;
  std::vector<VkDescriptorBufferInfo> bufferInfos;
  std::vector<VkAccelerationStructureKHR> structures;
  std::vector<DescriptorWrite> writes;
  std::vector<VkWriteDescriptorSetAccelerationStructureKHR> structureWrites;
  std::vector<VkWriteDescriptorSet> descriptorWrites;

  // Example: a class 0 binding in kernel 'blur', whose slotOf gives 3 and named 'lights', reads
  // "'blur' reads [[buffer(3)]] ('lights')". Any other class is written as a texture.
  std::string describe(const KernelBinding& binding) const {
    std::string text = "'" + kernel + "' reads [[" + (binding.bindingClass == 0 ? "buffer(" : "texture(") +
                       std::to_string(slotOf(binding.binding)) + ")]]";
    if (!binding.name.empty()) text += " ('" + binding.name + "')";
    return text;
  }
  // Pushes the write and its image info together, so first indexes the info just pushed. The
  // sampler is left null because these are sampled or storage images, not combined ones.
  void addImage(const KernelBinding& binding, VkImageView view, std::uint32_t layout, VkDescriptorType type) {
    writes.push_back({binding.binding, type, imageInfos.size(), 1});
    imageInfos.push_back({VK_NULL_HANDLE, view, static_cast<VkImageLayout>(layout)});
  }
  // Whether the picture is bound whole, and then whether it is written.
  const bool* wholeOf(const PictureRecord* picture) const {
    for (const auto& [bound, written] : wholeBound) {
      if (bound == picture) return &written;
    }
    return nullptr;
  }
  // Overwrites the flag of a picture already listed, so each picture appears at most once.
  void bindWhole(const PictureRecord* picture, bool written) {
    for (auto& [bound, known] : wholeBound) {
      if (bound == picture) {
        known = written;
        return;
      }
    }
    wholeBound.emplace_back(picture, written);
  }
  bool anyLevelOf(const PictureRecord* picture) const {
    return std::any_of(levelsBound.begin(), levelsBound.end(),
                       [picture](const LevelBound& bound) { return bound.picture == picture; });
  }
  // Returns a pointer into levelsBound that stays valid only until the next push to that list.
  LevelBound* levelOf(const PictureRecord* picture, std::int32_t level) {
    for (LevelBound& bound : levelsBound) {
      if (bound.picture == picture && bound.level == level) return &bound;
    }
    return nullptr;
  }

  // For the spares that keep it between dispatches.
  std::size_t capacity() const {
    // Counts elements rather than bytes, summed across lists of different element sizes.
    return label.capacity() + kernel.capacity() + wholeBound.capacity() + levelsBound.capacity() +
           pictureUses.capacity() + bufferUses.capacity() + imageInfos.capacity() + bufferInfos.capacity() +
           structures.capacity() + writes.capacity() + structureWrites.capacity() + descriptorWrites.capacity();
  }
  // Empties every list but keeps its capacity, so the next dispatch reuses the memory.
  void clear() {
    label.clear();
    kernel.clear();
    wholeBound.clear();
    levelsBound.clear();
    pictureUses.clear();
    bufferUses.clear();
    imageInfos.clear();
    bufferInfos.clear();
    structures.clear();
    writes.clear();
    structureWrites.clear();
    descriptorWrites.clear();
  }
};

namespace {

// The view a picture read whole is sampled through.
VkImageView readView(const PictureRecord& picture, const KernelBinding& binding) {
  // Pixel-coordinate sampling, or a picture without a levels view, goes through the plain view;
  // any other read uses levelsView.
  if (binding.sampledByPixels || picture.levelsView == VK_NULL_HANDLE) return picture.view;
  return picture.levelsView;
}

std::uint32_t readLayout(const PictureRecord& picture) {
  // Targets are read in READ_ONLY_OPTIMAL, the layout the checks request for them in pictureUses;
  // other pictures are read in the layout their record holds.
  return picture.isTarget ? static_cast<std::uint32_t>(VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL) : picture.layout;
}

bool sampledBothWays(const PictureRecord& picture, const KernelBinding& binding) {
  // Only pictures with more than one level are refused, so a single-level picture may be sampled
  // both ways.
  return picture.levels > 1 && binding.sampledByPixels && binding.sampledNormalized;
}

// Linear search, because the declared lists are short.
template <typename Item>
bool declares(const std::vector<const Item*>& declared, const Item* item) {
  return std::find(declared.begin(), declared.end(), item) != declared.end();
}

}  // namespace

// Checks one buffer binding. The bound kind must match what the kernel expects (buffer or scene),
// and a written buffer must be tracked and declared. The method then queues the barrier use and
// one descriptor write into the matching info list.
bool VulkanComputeScope::checkBuffer(Check& check, const KernelBinding& binding) {
  const BoundBuffer& bound = buffers_[slotOf(binding.binding)];
  const auto desc = [&] { return check.describe(binding); };
  if (bound.buffer == VK_NULL_HANDLE) {
    refuse(desc() + " and nothing is bound there; the dispatch was refused");
    return false;
  }
  const bool wantsScene = binding.kind == ResourceKind::RayScene;
  // A scene bound where a buffer is read, or the reverse, is refused before either is used.
  if (wantsScene != bound.scene) {
    refuse(desc() + (wantsScene ? " as a ray-traced scene, and a buffer is bound there; the dispatch was refused"
                              : " as a buffer, and a ray-traced scene is bound there; the dispatch was refused"));
    return false;
  }
  if (wantsScene) {
    if (bound.builtStructure == VK_NULL_HANDLE) {
      refuse(desc() + ", a ray-traced scene whose top level was not built for this frame; build it "
                    "(VulkanRayScene::encodeBuild) in the frame before the pass that traces it.  The dispatch was "
                    "refused");
      return false;
    }
    // The structure's storage gets a read use at the compute stage, so a build recorded earlier in
    // the frame is ordered before tracing reads it.
    if (bound.structureStorage != nullptr) {
      check.bufferUses.push_back({bound.structureStorage, kCompute, VK_ACCESS_2_ACCELERATION_STRUCTURE_READ_BIT_KHR});
    }
    check.writes.push_back({binding.binding, VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR,
                            check.structures.size(), 1});
    check.structures.push_back(bound.builtStructure);
    return true;
  }
  // Only TrackedBuffers can be written or take part in barriers. setBytes blocks and other buffers
  // give null here and are bound for reading without a barrier.
  auto* tracked = dynamic_cast<TrackedBuffer*>(bound.owner.get());
  if (binding.written && tracked == nullptr) {
    refuse(desc() + ", which it may write, and what is bound there is " +
           (bound.isBytes ? "setBytes's block" : "a buffer that never changes") +
           "; a kernel writes only a storage buffer (ComputeDevice::createStorageBuffer)");
    return false;
  }
  // tracked is non-null here, because the check above refused a written binding without one.
  if (binding.written && !declares(*declaredBuffers_, bound.owner.get())) {
    refuse(desc() + ", which it may write, and the pass did not declare buffer '" + tracked->label() +
           "' in buffersWritten");
    return false;
  }
  if (binding.written) {
    check.bufferUses.push_back({tracked, kCompute, kStorageRead | kStorageWrite});
    // Collected for this dispatch only; prepareDispatch clears the list again when any later check
    // refuses.
    writtenThisDispatch_->push_back(tracked);
  } else if (tracked != nullptr) {
    check.bufferUses.push_back({tracked, kCompute, kStorageRead});
  }
  check.writes.push_back({binding.binding, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, check.bufferInfos.size(), 1});
  // The descriptor covers the bound range, already narrowed by setBufferAt or set by setBytes.
  check.bufferInfos.push_back({bound.buffer, bound.offset, bound.size});
  return true;
}

// Checks an array binding, which reads count consecutive texture slots starting at the binding's
// slot. Example: count 4 at slot 2 reads slots 2 to 5, and a single write covers the four image
// infos starting at firstInfo. Each element must be a flat picture bound whole for reading.
bool VulkanComputeScope::checkArray(Check& check, const KernelBinding& binding) {
  const std::uint32_t first = slotOf(binding.binding);
  const std::size_t firstInfo = check.imageInfos.size();
  for (std::uint32_t i = 0; i < binding.count; ++i) {
    const BoundPicture& bound = textures_[first + i];
    const auto elem = [&] { return check.describe(binding) + ", an array whose element " + std::to_string(i) +
                             " is [[texture(" + std::to_string(first + i) + ")]],"; };
    if (bound.picture == nullptr) {
      refuse(elem() + " and nothing is bound there; every element of a kernel's array is bound");
      return false;
    }
    const PictureRecord& picture = *bound.picture;
    const auto name = [&] { return "'" + picture.label + "'"; };
    if (bound.writable || bound.level >= 0) {
      refuse(elem() + " and " + name() + " is bound there " + (bound.writable ? "to be written" : "by one of its levels") +
             "; an array's elements are pictures read whole, bound with setTexture");
      return false;
    }
    if (picture.description.depth > 1) {
      refuse(elem() + " and " + name() + " is a volume; an array holds flat pictures");
      return false;
    }
    // A picture written in this dispatch, whole or by any level, cannot also be an array element;
    // read-only repeats are allowed.
    const bool* whole = check.wholeOf(&picture);
    if ((whole != nullptr && *whole) || check.anyLevelOf(&picture)) {
      refuse(elem() + " and " + name() + " is written in the same dispatch");
      return false;
    }
    // Listed as read, so a later whole binding in this dispatch that writes the picture is
    // refused.
    check.bindWhole(&picture, false);
    if (picture.isTarget) {
      if (!declares(*declaredReads_, &picture) && !declares(*declaredTargets_, &picture)) {
        refuse(elem() + " and the pass did not declare target " + name() + " in reads");
        return false;
      }
      if (!picture.sampled) {
        refuse(elem() + " and " + name() + " was made never to be read by a shader");
        return false;
      }
      // Only targets get a layout change here; other pictures add no picture use.
      check.pictureUses.push_back({bound.picture, VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL, kCompute, kSampledRead});
    }
    if (sampledBothWays(picture, binding)) {
      refuse(elem() + " and samples " + name() +
             " both by pixel coordinates, which Vulkan allows on one level alone, and through a sampler of its "
             "levels; sample it one way");
      return false;
    }
    check.imageInfos.push_back({VK_NULL_HANDLE, readView(picture, binding),
                                static_cast<VkImageLayout>(readLayout(picture))});
  }
  // One write covers the whole array, whose infos were pushed consecutively in the loop.
  check.writes.push_back({binding.binding, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, firstInfo, binding.count});
  return true;
}

// Checks a picture bound by one level. The whole picture moves to GENERAL, and the chosen level is
// bound through its own view, as a storage image if written or a sampled image if read.
bool VulkanComputeScope::checkLevel(Check& check, const KernelBinding& binding, const BoundPicture& bound) {
  PictureRecord& picture = *bound.picture;
  const auto desc = [&] { return check.describe(binding); };
  const auto name = [&] { return "'" + picture.label + "'"; };
  const bool writes = binding.kind == ResourceKind::WritableTexture;
  if (bound.writable != writes) {
    refuse(desc() + (writes ? ", a picture it may write, bound with setTextureLevel; bind it with setWritableTextureLevel"
                          : ", a picture it only reads, bound with setWritableTextureLevel; bind it with "
                            "setTextureLevel"));
    return false;
  }
  if (binding.volume) {
    refuse(desc() + ", a volume (texture3d), and one level of " + name() + " is a flat picture");
    return false;
  }
  // A picture bound whole in this dispatch cannot also be bound by a level; checkWhole refuses the
  // reverse order.
  if (check.wholeOf(&picture) != nullptr) {
    refuse(desc() + ", and " + name() + " is bound to it whole as well as by its levels; bind it one way in a dispatch");
    return false;
  }
  // Computed before the push below, so the picture's layout use is added once however many of its
  // levels are bound.
  const bool firstLevel = !check.anyLevelOf(&picture);
  Check::LevelBound* same = check.levelOf(&picture, bound.level);
  // The same level bound twice must carry the same access; different levels of one picture may be
  // read and written.
  if (same != nullptr && same->writes != writes) {
    refuse(desc() + ", and level " + std::to_string(bound.level) + " of " + name() +
           " is bound to it both to read and to write; a dispatch reads one level and writes another");
    return false;
  }
  // Binding levels needs the target in targetsWritten even to read, because the whole picture
  // takes write access in GENERAL.
  if (!declares(*declaredTargets_, &picture)) {
    refuse(desc() + ", one level of " + name() +
           ", and the pass did not declare it in targetsWritten, as a pass that binds a target's levels must (its "
           "levels are written)");
    return false;
  }
  // Both format checks apply only to written levels; a read level is bound as a sampled image and
  // needs neither.
  if (writes && pipeline_->writesWithoutFormat && !canWriteWithoutFormat(device_, picture.format)) {
    refuse(desc() + ", which it writes, and these graphics cannot write " + name() + " in a kernel without its format named");
    return false;
  }
  if (writes && pipeline_->readsWithoutFormat && !canReadWithoutFormat(device_, picture.format)) {
    refuse(desc() + ", which it reads and writes, and these graphics cannot read " + name() +
           " in a kernel without its format named");
    return false;
  }
  // Null when the level is past the picture's count, or when the picture is a volume or has
  // layers.
  VkImageView view = makeLevelViews(picture, static_cast<std::uint32_t>(bound.level));
  if (view == VK_NULL_HANDLE) {
    refuse(desc() + ", level " + std::to_string(bound.level) + " of " + name() + ", which has " +
           std::to_string(picture.levels) +
           " level(s) (or is a volume or a picture of layers, whose levels are not bound one at a time)");
    return false;
  }
  if (firstLevel) {
    // One use per picture, in GENERAL with sampled, storage read and storage write access, serves
    // sampled and written levels alike.
    check.pictureUses.push_back({&picture, VK_IMAGE_LAYOUT_GENERAL, kCompute, kSampledRead | kStorageRead | kStorageWrite});
  }
  // Updating the existing entry keeps one LevelBound per level.
  if (same != nullptr) {
    same->writes = writes;
  } else {
    check.levelsBound.push_back({&picture, bound.level, writes});
  }
  // Read levels are sampled in GENERAL as well, because the picture is not moved to a separate
  // layout per level.
  check.addImage(binding, view, VK_IMAGE_LAYOUT_GENERAL,
                 writes ? VK_DESCRIPTOR_TYPE_STORAGE_IMAGE : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
  return true;
}

bool VulkanComputeScope::checkWhole(Check& check, const KernelBinding& binding, const BoundPicture& bound) {
  PictureRecord& picture = *bound.picture;
  const auto desc = [&] { return check.describe(binding); };
  const auto name = [&] { return "'" + picture.label + "'"; };
  const bool writes = binding.kind == ResourceKind::WritableTexture;
  if (check.anyLevelOf(&picture)) {
    refuse(desc() + ", and " + name() + " is bound to it by its levels as well as whole; bind it one way in a dispatch");
    return false;
  }
  const bool isVolume = picture.description.depth > 1;
  if (binding.volume && !isVolume) {
    refuse(desc() + ", a volume (texture3d), and " + name() + " is a flat picture");
    return false;
  }
  if (!binding.volume && isVolume) {
    refuse(desc() + ", a flat picture, and " + name() + " is a volume (Resources, TextureDescription::depth)");
    return false;
  }
  if (bound.writable != writes) {
    refuse(desc() + (writes ? ", a picture it may write, bound with setTexture; bind it with setWritableTexture"
                          : ", a picture it only reads, bound with setWritableTexture; bind it with setTexture"));
    return false;
  }
  // The same picture bound whole to two bindings must carry the same access both times.
  const bool* whole = check.wholeOf(&picture);
  if (whole != nullptr && *whole != writes) {
    refuse(desc() + ", and " + name() +
           " is bound to it both to read and to write; a kernel reads and writes one picture through one RWTexture2D");
    return false;
  }
  // Recorded before the declaration checks below; it matters only to later bindings in this same
  // dispatch.
  check.bindWhole(&picture, writes);
  if (writes) {
    if (!declares(*declaredTargets_, &picture)) {
      refuse(desc() + ", which it may write, and the pass did not declare " + name() + " in targetsWritten");
      return false;
    }
    // A written whole picture is bound as a storage image that the kernel may also read, so both
    // format checks apply.
    if (pipeline_->readsWithoutFormat && !canReadWithoutFormat(device_, picture.format)) {
      refuse(desc() + ", which it reads and writes, and these graphics cannot read " + name() +
             " in a kernel without its format named");
      return false;
    }
    if (pipeline_->writesWithoutFormat && !canWriteWithoutFormat(device_, picture.format)) {
      refuse(desc() + ", which it writes, and these graphics cannot write " + name() + " in a kernel without its format named");
      return false;
    }
    // GENERAL is the layout the storage image descriptor below is written with.
    check.pictureUses.push_back({&picture, VK_IMAGE_LAYOUT_GENERAL, kCompute, kStorageRead | kStorageWrite});
    check.addImage(binding, picture.view, VK_IMAGE_LAYOUT_GENERAL, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE);
    return true;
  }
  // A read picture that is not a target adds no picture use. A target must be declared in reads or
  // targetsWritten, and must have been made to be sampled.
  if (picture.isTarget) {
    if (!declares(*declaredReads_, &picture) && !declares(*declaredTargets_, &picture)) {
      refuse(desc() + ", and the pass did not declare target " + name() + " in reads");
      return false;
    }
    if (!picture.sampled) {
      refuse(desc() + ", and " + name() + " was made never to be read by a shader");
      return false;
    }
    check.pictureUses.push_back({&picture, VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL, kCompute, kSampledRead});
  }
  if (sampledBothWays(picture, binding)) {
    refuse(desc() + ", and samples " + name() +
           " both by pixel coordinates, which Vulkan allows on one level alone, and through a sampler of its levels; "
           "sample it one way");
    return false;
  }
  check.addImage(binding, readView(picture, binding), readLayout(picture), VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE);
  return true;
}

// A set of the kernel's own, kept from frame to frame and handed back when the frame is done.
VkDescriptorSet VulkanComputeScope::takeSet() {
  // A pipeline without a set list yields null, which bindDescriptors reports as exhausted pools.
  if (!pipeline_->sets) return VK_NULL_HANDLE;
  VkResult failure = VK_SUCCESS;
  const VkDescriptorSet set = pipeline_->sets->take(failure);
  if (set == VK_NULL_HANDLE) {
    // Exhausted or fragmented pools are reported by bindDescriptors' own refusal; only other
    // failures go through checkResult, so no failure is reported twice.
    if (failure != VK_ERROR_OUT_OF_POOL_MEMORY && failure != VK_ERROR_FRAGMENTED_POOL) {
      device_.checkResult(failure, "Taking a descriptor set for a kernel");
    }
    return VK_NULL_HANDLE;
  }
  // Remembered so that finish hands the set back once the frame is done.
  taken_->push_back({pipeline_->sets, set});
  return set;
}

bool VulkanComputeScope::bindDescriptors(Check& check) {
  // A kernel with nothing to bind takes no set.
  if (check.writes.empty()) return true;
  VkDescriptorSet set = takeSet();
  if (set == VK_NULL_HANDLE) {
    refuse("its resources could not be given to the graphics (descriptor pools exhausted)");
    return false;
  }
  // The structure writes are pointed into, so their list is never grown past what was reserved.
  std::vector<VkWriteDescriptorSetAccelerationStructureKHR>& structureWrites = check.structureWrites;
  structureWrites.clear();
  // checkBuffer pushed one structure for each acceleration-structure write, so this count is
  // exactly the number of push_backs below.
  structureWrites.reserve(check.structures.size());
  std::vector<VkWriteDescriptorSet>& writes = check.descriptorWrites;
  writes.clear();
  writes.reserve(check.writes.size());
  for (const DescriptorWrite& entry : check.writes) {
    auto write = vkRecord<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
    write.dstSet = set;
    write.dstBinding = entry.binding;
    write.descriptorCount = entry.count;
    write.descriptorType = entry.type;
    if (entry.type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER) {
      // The info pointers point into this Check's lists, which stay unchanged until
      // vkUpdateDescriptorSets reads them.
      write.pBufferInfo = &check.bufferInfos[entry.first];
    } else if (entry.type == VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR) {
      auto structure = vkRecord<VkWriteDescriptorSetAccelerationStructureKHR>(
          VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET_ACCELERATION_STRUCTURE_KHR);
      structure.accelerationStructureCount = 1;
      structure.pAccelerationStructures = &check.structures[entry.first];
      structureWrites.push_back(structure);
      write.pNext = &structureWrites.back();
    } else {
      write.pImageInfo = &check.imageInfos[entry.first];
    }
    writes.push_back(write);
  }
  // The set is written on the host while recording and then bound at set index 0 of the kernel's
  // layout.
  vkUpdateDescriptorSets(device_.device, static_cast<std::uint32_t>(writes.size()), writes.data(), 0, nullptr);
  vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline_->pipelineLayout, 0, 1, &set, 0,
                          nullptr);
  return true;
}

// Runs every binding check in the kernel's order and stops at the first refusal, which records
// nothing. After all checks pass, it records the barriers, then the descriptor set, then the
// pipeline.
bool VulkanComputeScope::prepareDispatch(const char* operation, VulkanStorageBuffer* indirect) {
  writtenThisDispatch_->clear();
  ReusedList<Check> kept;
  Check& check = *kept;
  check.kernel.assign(pipeline_->name());
  // Example: operation "dispatch" with dispatchCount_ 2, pass 'bloom' and kernel 'down' gives
  // "dispatch 2 of compute pass 'bloom' ('down')".
  check.label.assign(operation)
      .append(" ")
      .append(std::to_string(dispatchCount_))
      .append(" of compute pass '")
      .append(pass_.label)
      .append("' ('")
      .append(check.kernel)
      .append("')");
  const std::size_t count = pipeline_->bindings.size();
  check.writes.reserve(count);
  check.pictureUses.reserve(count);
  // One extra entry for the indirect buffer added after the loop.
  check.bufferUses.reserve(count + 1);
  for (const KernelBinding& binding : pipeline_->bindings) {
    bool passed = true;
    // Bindings of class 2 are skipped and need nothing bound.
    if (binding.bindingClass == 2) continue;
    if (binding.bindingClass == 0) {
      passed = checkBuffer(check, binding);
    } else if (binding.count > 1) {
      passed = checkArray(check, binding);
    } else {
      const BoundPicture& bound = textures_[slotOf(binding.binding)];
      if (bound.picture == nullptr) {
        refuse(check.describe(binding) + " and nothing is bound there; the dispatch was refused");
        passed = false;
      } else {
        // A level of -1 means the picture was bound whole.
        passed = bound.level >= 0 ? checkLevel(check, binding, bound) : checkWhole(check, binding, bound);
      }
    }
    if (!passed) {
      writtenThisDispatch_->clear();
      return false;
    }
  }
  // The indirect arguments are read at the draw-indirect stage, so their writes must be ordered
  // before the dispatch reads them.
  if (indirect != nullptr) {
    check.bufferUses.push_back({indirect, VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT, VK_ACCESS_2_INDIRECT_COMMAND_READ_BIT});
  }
  // Barriers are recorded before a set is taken, so they remain in the command buffer even when
  // bindDescriptors refuses.
  recorder_.barrier(commands_, check.pictureUses, check.bufferUses, check.label);
  if (!bindDescriptors(check)) {
    writtenThisDispatch_->clear();
    return false;
  }
  vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline_->pipeline);
  // Keeps the pipeline alive until the recorder's frame is done.
  recorder_.keepShared(pipeline_);
  return true;
}

}  // namespace detail
}  // namespace lum::vulkan
