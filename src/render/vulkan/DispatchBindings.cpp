// The kernel scope's binding calls: each fills one slot at once, or is refused and leaves or empties it.
#include <utility>

#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DispatchScope.h"
#include "render/vulkan/KernelSets.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum::vulkan::detail {
namespace {

// Upper bound for setBytes, matching the "1 to 4,096 bytes" wording of its refusal.
constexpr std::uint64_t kLargestBytes = 4096;

// Slot names in the kernel language's attribute form; used only inside refusal messages.
std::string bufferAt(std::uint32_t slot) { return "[[buffer(" + std::to_string(slot) + ")]]"; }
std::string textureAt(std::uint32_t slot) { return "[[texture(" + std::to_string(slot) + ")]]"; }

}  // namespace

// Resolves the pass's declared targets and reads to picture records once, so each dispatch check
// compares plain pointers. Targets that are null, or that targetPicture does not resolve, are left
// out of both lists.
VulkanComputeScope::VulkanComputeScope(std::shared_ptr<ComputeShared> shared, FrameRecorder& recorder,
                                       VkCommandBuffer commands, const ComputePassDescription& pass)
    : shared_(std::move(shared)), device_(shared_->device), recorder_(recorder), commands_(commands), pass_(pass) {
  declaredBuffers_->assign(pass.buffersWritten.begin(), pass.buffersWritten.end());
  for (RenderTarget* target : pass.targetsWritten) {
    if (PictureRecord* picture = target ? targetPicture(*target) : nullptr) declaredTargets_->push_back(picture);
  }
  for (RenderTarget* target : pass.reads) {
    if (PictureRecord* picture = target ? targetPicture(*target) : nullptr) declaredReads_->push_back(picture);
  }
}

// Each distinct message is reported once per scope; a repeat of the same fault on a later dispatch
// returns here without reaching the device.
void VulkanComputeScope::refuse(const std::string& message) {
  if (!reported_.insert(message).second) return;
  device_.refuse("Compute pass '" + pass_.label + "': " + message + ".  This is a fault in the program.");
}

bool VulkanComputeScope::slotInRange(std::uint32_t slot, std::uint32_t limit, const char* kind) {
  if (slot < limit) return true;
  refuse(std::string("a ") + kind + " was bound at index " + std::to_string(slot) + ", past the " +
         std::to_string(limit) + " a kernel has here (VulkanComputeBindings)");
  return false;
}

void VulkanComputeScope::setPipeline(const std::shared_ptr<ComputePipeline>& pipeline) {
  // A null pipeline clears pipeline_ without a refusal. Only a non-null pipeline of another type
  // is refused, and pipeline_ is then null.
  pipeline_ = std::dynamic_pointer_cast<VulkanComputePipeline>(pipeline);
  if (pipeline && !pipeline_) {
    refuse("a kernel's pipeline this Vulkan device did not make was set; its dispatches are refused");
  }
}

void VulkanComputeScope::setBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t slot) {
  if (!slotInRange(slot, kKernelBufferSlots, "buffer")) return;
  const BufferAccess* access = buffer ? bufferAccess(*buffer) : nullptr;
  if (buffer && access == nullptr) {
    refuse("a buffer this Vulkan device did not make was bound at " + bufferAt(slot));
    return;
  }
  // Binding null empties the slot, so a later dispatch whose kernel reads this slot is refused as
  // unbound.
  if (!buffer) {
    buffers_[slot] = {};
    return;
  }
  // Only scene storage supplies the storage of the built acceleration structure, which checkBuffer
  // adds to the barriers; other buffers leave it null.
  const auto* storage = dynamic_cast<const SceneStorage*>(access);
  buffers_[slot] = {buffer,
                    access->buffer(),
                    access->offset(),
                    access->size(),
                    false,
                    access->structure(),
                    access->scene() != nullptr,
                    storage ? storage->structureStorage() : nullptr};
  // Keeps the buffer alive through the recorder until its frame is done with it.
  recorder_.keepShared(buffer);
}

void VulkanComputeScope::setBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                                     std::uint32_t slot) {
  setBuffer(buffer, slot);
  // Nothing more is done for offset 0, a null buffer, or a slot left empty.
  if (slot >= kKernelBufferSlots || offset == 0 || !buffer || buffers_[slot].buffer == VK_NULL_HANDLE) return;
  BoundBuffer& bound = buffers_[slot];
  std::uint64_t alignment = device_.properties.limits.minStorageBufferOffsetAlignment;
  // A reported alignment of 0 is treated as 1, so the modulo below never divides by zero.
  if (alignment == 0) alignment = 1;
  // Example: offset 256 on a 1024-byte binding at offset 0, with alignment 64, moves it to offset
  // 256 and size 768. Offset 1024 (past the end) or 100 (misaligned) is refused. A scene is never
  // offset.
  if (!bound.scene && offset < bound.size && (bound.offset + offset) % alignment == 0) {
    bound.offset += offset;
    bound.size -= offset;
    return;
  }
  refuse("a buffer was bound at " + bufferAt(slot) + " " + std::to_string(offset) +
         " bytes in, which is past its end or not a multiple of these graphics' storage buffer alignment (" +
         std::to_string(alignment) + " bytes); it is not bound");
  // A refused offset empties the slot rather than leaving the whole buffer bound.
  bound = {};
}

void VulkanComputeScope::setBytes(const void* data, std::uint64_t length, std::uint32_t slot) {
  if (!slotInRange(slot, kKernelBufferSlots, "buffer")) return;
  // The slot is emptied first, so any refusal below leaves it unbound instead of holding an
  // earlier buffer.
  buffers_[slot] = {};
  if (data == nullptr || length == 0 || length > kLargestBytes) {
    refuse("setBytes at " + bufferAt(slot) + " was given " + std::to_string(length) +
           " bytes; it takes 1 to 4,096 bytes, copied into the frame's staging memory (a larger block goes in "
           "a buffer of its own)");
    return;
  }
  VkBuffer block = VK_NULL_HANDLE;
  std::uint64_t offset = 0;
  // Copies the bytes into the frame's staging memory and returns the block and offset they landed
  // at. The owner stays empty, so checkBuffer refuses any kernel that would write this slot.
  if (!recorder_.stage(data, length, block, offset)) {
    refuse("the frame's uniform memory could not be had for setBytes");
    return;
  }
  BoundBuffer& bound = buffers_[slot];
  bound.buffer = block;
  bound.offset = offset;
  bound.size = length;
  bound.isBytes = true;
}

void VulkanComputeScope::setTexture(const TextureReadView& view, std::uint32_t slot) {
  if (!slotInRange(slot, kKernelTextureSlots, "texture")) return;
  const auto* vulkanView = dynamic_cast<const VulkanReadView*>(&view);
  if (vulkanView == nullptr) {
    refuse("a picture this Vulkan device did not make was bound at " + textureAt(slot));
    return;
  }
  // Level -1 marks a picture bound whole.
  textures_[slot] = {vulkanView->picture, false, -1};
  recorder_.keepShared(viewOwner(view));
}

void VulkanComputeScope::setWritableTexture(RenderTarget& target, std::uint32_t slot) {
  if (!slotInRange(slot, kKernelTextureSlots, "texture")) return;
  PictureRecord* picture = targetPicture(target);
  if (picture == nullptr) {
    refuse("a target this Vulkan device did not make was bound for writing at " + textureAt(slot));
    return;
  }
  textures_[slot] = {picture, true, -1};
  recorder_.keepShared(targetOwner(target));
}

void VulkanComputeScope::setTextureLevel(const RenderTarget& target, std::uint32_t level, std::uint32_t slot) {
  setLevel(target, level, slot, false);
}

void VulkanComputeScope::setWritableTextureLevel(RenderTarget& target, std::uint32_t level, std::uint32_t slot) {
  setLevel(target, level, slot, true);
}

void VulkanComputeScope::setLevel(const RenderTarget& target, std::uint32_t level, std::uint32_t slot,
                                  bool writable) {
  if (!slotInRange(slot, kKernelTextureSlots, "texture")) return;
  PictureRecord* picture = targetPicture(target);
  if (picture == nullptr) {
    refuse("a target this Vulkan device did not make was bound by one of its levels at " + textureAt(slot));
    return;
  }
  // Example: a picture with 4 levels accepts levels 0 to 3; level 4 is refused and the slot keeps
  // its earlier binding.
  if (level >= picture->levels) {
    refuse("level " + std::to_string(level) + " of '" + picture->label + "', which has " +
           std::to_string(picture->levels) + " level(s), was bound at " + textureAt(slot));
    return;
  }
  // The level is stored as a non-negative int so that prepareDispatch can tell it apart from -1
  // (whole) and send it to checkLevel.
  textures_[slot] = {picture, writable, static_cast<std::int32_t>(level)};
  recorder_.keepShared(targetOwner(target));
}

// Hands each descriptor set this scope took back to its set list only when the recorder's frame is
// done, because recorded commands still use the set until then.
void VulkanComputeScope::finish() {
  for (TakenSet& taken : *taken_) {
    recorder_.whenDoneRecorder(
        recycledCall([sets = std::move(taken.sets), set = taken.set] { sets->giveBack(set); }));
  }
  taken_->clear();
}

}  // namespace lum::vulkan::detail
