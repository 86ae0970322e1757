/*
 * Implements the portable frame door over a Vulkan frame: each request is checked, refusals are
 * reported once per distinct message through the device state, and accepted requests either open a
 * recorded pass or kernel scope or are queued as steps on the frame. Queued uploads and fills run
 * later with a FrameRecorder, which stages bytes in a host-visible buffer, places barriers and
 * records the transfer. Read-backs ask the frame for a whole buffer or target and register
 * whenDone handlers that fill the returned result only when the frame's result is ready. Every
 * request is refused while home_.scopeOpen is set. Traced scenes that were begun are ended when
 * the door is destroyed.
 */
#include "render/vulkan/FramePasses.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/KernelScope.h"
#include "render/vulkan/PassScope.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanDevice.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {
namespace detail {

// Returns 0 for depth, stencil or compressed formats, and upload refuses any format that gives 0.
unsigned uploadPixelBytes(PixelFormat format) {
  if (!isColourFormat(format) || isCompressedFormat(format)) return 0;
  return formatBlockBytes(format);
}

namespace {

using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Every earlier command finished before the transfer that follows, with nothing to make visible.
void waitForEverything(VkCommandBuffer commands, std::uint64_t before) {
  // A memory barrier with no access masks gives only an execution dependency: all earlier commands
  // finish before the stage in `before`.
  auto memory = vkRecord<VkMemoryBarrier2>(VK_STRUCTURE_TYPE_MEMORY_BARRIER_2);
  memory.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  memory.dstStageMask = before;
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.memoryBarrierCount = 1;
  dependency.pMemoryBarriers = &memory;
  vkCmdPipelineBarrier2(commands, &dependency);
}

// A host-visible copy of `bytes`, destroyed when the frame completes; false when it cannot be made.
bool stagedCopy(FrameRecorder& recorder, const std::vector<std::uint8_t>& bytes, const char* label,
                DeviceBuffer& staging) {
  DeviceState& context = recorder.context();
  if (!context.makeBuffer(bytes.size(), VK_BUFFER_USAGE_TRANSFER_SRC_BIT, MemoryKind::Upload, staging, label)) {
    return false;
  }
  // The bytes are copied at once, so the source vector need not live past this call.
  std::memcpy(staging.memory.mapped, bytes.data(), bytes.size());
  // The handler holds its own copy of the staging buffer and holds the context by reference, so
  // the DeviceState must outlive the frame's completion.
  recorder.whenDoneRecorder([&context, staging]() mutable { context.destroyBuffer(staging); });
  return true;
}

// One pending upload into a target, run when the frame is recorded; owner is held, though unused,
// so the target's owner lives as long as the step.
struct UploadWork {
  std::shared_ptr<PictureOwner> owner;
  PictureRecord* picture;
  SharedBytes bytes;
  PixelRect rect;
  bool wholeTarget;

  bool operator()(VkCommandBuffer commands, FrameRecorder& recorder) const {
    DeviceBuffer staging;
    if (!stagedCopy(recorder, *bytes, "An upload's staging buffer", staging)) return false;
    // The last field passes whether the copy covers the whole target, as worked out in upload.
    recorder.barrier(commands,
                     {PictureUse{picture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_COPY_BIT,
                                 VK_ACCESS_2_TRANSFER_WRITE_BIT, wholeTarget}},
                     {}, "upload into '" + picture->label + "'");
    VkBufferImageCopy region{};
    // Only level 0 and one layer are written, at the rectangle's offset.
    region.imageSubresource = {picture->aspect, 0, 0, 1};
    region.imageOffset = {static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y), 0};
    region.imageExtent = {rect.width, rect.height, 1};
    vkCmdCopyBufferToImage(commands, staging.buffer, picture->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    return true;
  }
};

struct BufferUploadWork {
  std::shared_ptr<Buffer> buffer;
  TrackedBuffer* tracked;
  std::uint64_t offset;
  SharedBytes bytes;

  bool operator()(VkCommandBuffer commands, FrameRecorder& recorder) const {
    DeviceBuffer staging;
    if (!stagedCopy(recorder, *bytes, "An upload into a buffer's staging buffer", staging)) return false;
    // The buffer is tracked before its barrier, and waitForEverything first orders all earlier
    // commands before the copy stage.
    recorder.context().track(tracked);
    waitForEverything(commands, VK_PIPELINE_STAGE_2_COPY_BIT);
    recorder.barrier(commands, {},
                     {TrackedBufferUse{tracked, VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT}},
                     "upload into '" + tracked->label() + "'");
    // The bytes go from staging offset 0 to `offset` in the buffer, their length checked in
    // uploadBuffer against the buffer's size.
    const VkBufferCopy region{0, offset, bytes->size()};
    vkCmdCopyBuffer(commands, staging.buffer, tracked->buffer(), 1, &region);
    // The recorder receives the buffer's shared owner to hold.
    recorder.keepShared(buffer);
    return true;
  }
};

// One pending fill of a tracked buffer, with the same tracking and waiting as an upload into a
// buffer but on the clear stage.
struct FillWork {
  std::shared_ptr<Buffer> buffer;
  TrackedBuffer* tracked;
  std::uint8_t value;
  std::uint64_t offset;
  std::uint64_t size;

  bool operator()(VkCommandBuffer commands, FrameRecorder& recorder) const {
    recorder.context().track(tracked);
    waitForEverything(commands, VK_PIPELINE_STAGE_2_CLEAR_BIT);
    // A fill may come every frame (a place clearing its counts): its list reuses the memory of earlier ones, and
    // the barrier's note names the buffer itself.
    ReusedList<std::vector<TrackedBufferUse>> uses;
    // assign replaces whatever a reused list still held with the single use.
    uses->assign(1, TrackedBufferUse{tracked, VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT});
    recorder.barrier(commands, {}, *uses, "a fill");
    // Repeats the byte in all four bytes of the word: 0xAB gives 0xABABABAB.
    const std::uint32_t word = value * 0x01010101u;
    // With VK_WHOLE_SIZE, from fill, Vulkan fills to the buffer's end; fill requires a length that
    // is a multiple of 4.
    vkCmdFillBuffer(commands, tracked->buffer(), offset, size, word);
    recorder.keepShared(buffer);
    return true;
  }
};

// The rectangle cut out of a whole-target read-back once the frame has completed.
void cutRectangle(const ReadBack& whole, PixelsBack& result) {
  // The bytes per pixel come from the whole row: rowBytes 256 at width 64 gives 4; a zero width
  // gives 0.
  const std::uint64_t pixelBytes = whole.width == 0 ? 0 : whole.rowBytes / whole.width;
  result.rowBytes = pixelBytes * result.rect.width;
  result.pixels.resize(result.rowBytes * result.rect.height);
  for (std::uint32_t row = 0; row < result.rect.height; ++row) {
    // Each row starts at its line in the whole picture plus x pixels: for x 2, y 1, rowBytes 256
    // and 4-byte pixels, row 0 starts at byte 264.
    const std::uint64_t from = (std::uint64_t{result.rect.y} + row) * whole.rowBytes + pixelBytes * result.rect.x;
    std::memcpy(result.pixels.data() + row * result.rowBytes, whole.pixels.data() + from, result.rowBytes);
  }
  result.ready = 1;
}

PixelRect spelledOut(const PixelRect& rect, const TextureDescription& description) {
  // A rectangle meaning the whole target becomes the target's full size at 0, 0.
  return rect.meansWhole() ? PixelRect{0, 0, description.width, description.height} : rect;
}

bool insideTarget(const PixelRect& rect, const TextureDescription& description) {
  // An empty rectangle is refused even when it lies inside.
  return rect.width != 0 && rect.height != 0 && rect.inside(PixelSize{description.width, description.height});
}

class VulkanFramePasses final : public FramePasses, public RecycledStorage<VulkanFramePasses> {
 public:
  VulkanFramePasses(DeviceState& state, Frame& frame, ComputeDevice* compute,
                    std::vector<const RenderTarget*>& screenReads)
      : home_{state, frame, compute, false}, screenReads_(screenReads) {}

  // Each scene begun successfully through this door is ended when the door goes.
  ~VulkanFramePasses() override {
    for (DoorScene* scene : *begunScenes_) scene->doorEnd();
  }

  VulkanFramePasses(const VulkanFramePasses&) = delete;
  VulkanFramePasses& operator=(const VulkanFramePasses&) = delete;

  std::unique_ptr<PassScope> renderPass(const PassDescription& description) override;
  std::unique_ptr<KernelScope> kernelPass(const KernelPassDescription& description) override;
  bool upload(RenderTarget& target, const void* pixels, std::uint64_t rowBytes, const PixelRect& rect) override;
  std::shared_ptr<BytesBack> readBack(const Buffer& buffer) override;
  std::shared_ptr<PixelsBack> readBack(const RenderTarget& target, const PixelRect& rect) override;
  bool fill(const std::shared_ptr<Buffer>& buffer, std::uint8_t value) override;
  bool fillPart(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset,
                std::uint64_t length) override;
  bool uploadBuffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, const void* bytes,
                    std::uint64_t length) override;
  bool makeLevels(RenderTarget& target) override;
  void whenDone(std::function<void()> handler) override { home_.frame.whenDone(std::move(handler)); }
  void composeReads(const RenderTarget* target) override;
  void keepAlive(std::shared_ptr<const void> object, const RenderTarget* sampled) override;
  bool hasKernels() override { return home_.compute != nullptr; }
  bool beginTracedScene(TracedScene& scene) override;
  bool buildTracedScene(TracedScene& scene) override;

 private:
  bool refuseWhileOpen(const char* words);
  void reportOnce(const std::string& message);
  bool filled(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset, std::uint64_t size);

  ScopeHome home_;
  // The caller's list of targets the screen composition reads; it must outlive the door.
  std::vector<const RenderTarget*>& screenReads_;
  // The messages already reported, so a repeated fault is reported once per door.
  std::set<std::string> reported_;
  ReusedList<std::vector<DoorScene*>> begunScenes_;
  // Few objects are kept in a frame, so a list searched whole is enough.
  ReusedList<std::vector<const void*>> kept_;
};

// Returns true when a request may go on; with a scope open it reports and returns false.
bool VulkanFramePasses::refuseWhileOpen(const char* words) {
  if (!home_.scopeOpen) return true;
  reportOnce(std::string{words} +
             " was asked of the door while one of its scopes was still open; it is refused.  Let the scope go "
             "first.  This is a fault in the program.");
  return false;
}

void VulkanFramePasses::reportOnce(const std::string& message) {
  // insert returns false for a message already held, so only new messages reach refuse; messages
  // that differ in a label count separately.
  if (reported_.insert(message).second) home_.state.refuse("The portable door: " + message);
}

// A volume has depth 2 or more; a missing target is not one.
bool isVolume(const RenderTarget* target) { return target != nullptr && target->description().depth >= 2; }

// Copies the portable pass description into the frame's form, starting from
// reusedPassDescription() and narrowing the load and store choices to bytes and the clear values
// to float.
RenderPassDescription framePassDescription(const PassDescription& description) {
  RenderPassDescription frameForm = reusedPassDescription();
  frameForm.label = description.label;
  for (const ColorAttachment& colour : description.colorAttachments) {
    RenderPassDescription::ColorAttachment attachment;
    attachment.target = colour.target;
    attachment.load = static_cast<std::uint8_t>(colour.load);
    attachment.store = static_cast<std::uint8_t>(colour.store);
    for (std::size_t i = 0; i < 4; ++i) attachment.clearColor[i] = static_cast<float>(colour.clearColor[i]);
    attachment.readInPlace = colour.readInPlace != 0;
    attachment.resolveTarget = colour.resolveTarget;
    frameForm.colorAttachments.push_back(attachment);
  }
  frameForm.depth.target = description.depth.target;
  frameForm.depth.load = static_cast<std::uint8_t>(description.depth.load);
  frameForm.depth.store = static_cast<std::uint8_t>(description.depth.store);
  frameForm.depth.clearDepth = static_cast<float>(description.depth.clearDepth);
  frameForm.stencil.target = description.stencil.target;
  frameForm.stencil.load = static_cast<std::uint8_t>(description.stencil.load);
  frameForm.stencil.store = static_cast<std::uint8_t>(description.stencil.store);
  frameForm.stencil.clearStencil = description.stencil.clearStencil;
  frameForm.reads.assign(description.reads.begin(), description.reads.end());
  frameForm.buffersWritten.assign(description.buffersWritten.begin(), description.buffersWritten.end());
  return frameForm;
}

std::unique_ptr<PassScope> VulkanFramePasses::renderPass(const PassDescription& description) {
  // Refusals are checked in order: an open scope, no target at all, a depth or stencil volume,
  // then a colour or resolve volume.
  if (!refuseWhileOpen("a render pass")) return nullptr;
  if (description.colorAttachments.empty() && description.depth.target == nullptr &&
      description.stencil.target == nullptr) {
    reportOnce(
        "a render pass with no target was asked for, which would draw nowhere; it is refused.  This is a fault in "
        "the program.");
    return nullptr;
  }
  if (isVolume(description.depth.target) || isVolume(description.stencil.target)) {
    reportOnce("the render pass '" + description.label +
               "' was refused: its depth or stencil target is a volume, which kernels write and no pass draws "
               "into.  This is a fault in the program.");
    return nullptr;
  }
  for (const ColorAttachment& colour : description.colorAttachments) {
    if (isVolume(colour.target) || isVolume(colour.resolveTarget)) {
      reportOnce("the render pass '" + description.label +
                 "' was refused: a colour target is a volume, which kernels write and no pass draws into.  This "
                 "is a fault in the program.");
      return nullptr;
    }
  }
  return makeRecordedPassScope(home_, framePassDescription(description));
}

std::unique_ptr<KernelScope> VulkanFramePasses::kernelPass(const KernelPassDescription& description) {
  if (!refuseWhileOpen("a kernel pass")) return nullptr;
  // Kernel passes need a compute device; without one the request is reported once and the caller
  // gets null.
  if (home_.compute == nullptr) {
    reportOnce(
        "a kernel pass was asked of a door with no kernels (no compute device attached to the Vulkan device: "
        "VulkanDevice::attachCompute); it is refused, and the effect that asked goes without it.");
    return nullptr;
  }
  return makeRecordedKernelScope(home_, description);
}

bool VulkanFramePasses::upload(RenderTarget& target, const void* pixels, std::uint64_t rowBytes,
                               const PixelRect& asked) {
  if (!refuseWhileOpen("an upload")) return false;
  PictureRecord* picture = targetPicture(target);
  const TextureDescription& description = target.description();
  const PixelRect rect = spelledOut(asked, description);
  const unsigned pixelBytes = uploadPixelBytes(description.format);
  // Every condition must hold; the last asks that a row of the source hold the rectangle's packed
  // width, so width 100 at 4 bytes needs rowBytes of at least 400.
  const bool accepted = picture != nullptr && pixels != nullptr && pixelBytes != 0 && description.depth < 2 &&
                        description.tileOnly == 0 && insideTarget(rect, description) &&
                        std::uint64_t{rect.width} * pixelBytes <= rowBytes;
  if (!accepted) {
    const std::string name = picture ? picture->label : "a target of another device";
    reportOnce("an upload into '" + name +
               "' was refused: a colour target of this device, not only in the tiles and not a volume, a rectangle "
               "inside it, and rows of at least its width's bytes.  This is a fault in the program.");
    return false;
  }
  // Rows are packed tightly into a copy made now: with rowBytes 512 and packed rows of 400, source
  // row r at byte r*512 lands at byte r*400.
  const std::uint64_t packedRow = std::uint64_t{rect.width} * pixelBytes;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(packedRow * rect.height);
  const auto* source = static_cast<const std::uint8_t*>(pixels);
  for (std::uint32_t row = 0; row < rect.height; ++row) {
    std::memcpy(bytes->data() + row * packedRow, source + row * rowBytes, packedRow);
  }
  // Marks whether the rectangle covers the whole target, for the upload's barrier.
  const bool whole = rect.x == 0 && rect.y == 0 && rect.width == description.width && rect.height == description.height;
  addStep(home_.frame, UploadWork{targetOwner(target), picture, std::move(bytes), rect, whole});
  return true;
}

std::shared_ptr<BytesBack> VulkanFramePasses::readBack(const Buffer& buffer) {
  if (!refuseWhileOpen("a read-back")) return nullptr;
  // The frame reads the whole buffer; the handler copies its bytes into the returned result only
  // when that read is ready, else the result stays not ready.
  std::shared_ptr<BufferReadBack> frameResult = home_.frame.readBackBuffer(buffer);
  auto result = std::make_shared<BytesBack>();
  home_.frame.whenDone([frameResult, result] {
    if (!frameResult->ready) return;
    result->bytes = frameResult->bytes;
    result->ready = 1;
  });
  return result;
}

std::shared_ptr<PixelsBack> VulkanFramePasses::readBack(const RenderTarget& target, const PixelRect& asked) {
  if (!refuseWhileOpen("a read-back")) return nullptr;
  const TextureDescription& description = target.description();
  const PixelRect rect = spelledOut(asked, description);
  // Only a single-sample, single-layer, non-volume target outside the tiles, with a non-empty
  // rectangle inside it, is read.
  if (description.tileOnly != 0 || description.samples > 1 || description.layers >= 2 || description.depth >= 2 ||
      !insideTarget(rect, description)) {
    reportOnce(
        "a read-back was refused: a target not only in the tiles, of one sample and one layer, not a volume, and a "
        "rectangle inside it.  This is a fault in the program.");
    return nullptr;
  }
  std::shared_ptr<ReadBack> whole = home_.frame.readBackTarget(target);
  auto result = std::make_shared<PixelsBack>();
  result->format = description.format;
  result->rect = rect;
  // The whole target is read and the asked rectangle is cut out only after the frame completes and
  // the read is ready.
  home_.frame.whenDone([whole, result] {
    if (whole->ready) cutRectangle(*whole, *result);
  });
  return result;
}

bool VulkanFramePasses::fill(const std::shared_ptr<Buffer>& buffer, std::uint8_t value) {
  if (!refuseWhileOpen("a fill")) return false;
  // A fill needs a tracked buffer whose length is a whole number of 4-byte words.
  if (!buffer || dynamic_cast<TrackedBuffer*>(buffer.get()) == nullptr || buffer->length() % 4 != 0) {
    reportOnce(
        "a fill was refused: a buffer the graphics write (RenderDevice::createStorageBuffer), of a whole number of "
        "four bytes.  This is a fault in the program.");
    return false;
  }
  return filled(buffer, value, 0, VK_WHOLE_SIZE);
}

// A part of whole 32-bit words that lies inside a buffer the graphics write.
bool wordPartInside(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint64_t length) {
  if (!buffer || dynamic_cast<TrackedBuffer*>(buffer.get()) == nullptr) return false;
  const std::uint64_t size = buffer->length();
  // The size - offset form checks the end without overflow: size 64, offset 60 and length 8 is
  // refused because 8 > 4.
  return offset % 4 == 0 && length != 0 && length % 4 == 0 && offset <= size && length <= size - offset;
}

std::string partWords(std::uint64_t length, std::uint64_t offset) {
  return "a buffer the graphics write (RenderDevice::createStorageBuffer), and a part of it of whole 32-bit "
         "words, inside it (" +
         std::to_string(length) + " bytes from byte " + std::to_string(offset) + ").  This is a fault in the program.";
}

bool VulkanFramePasses::fillPart(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset,
                                 std::uint64_t length) {
  if (!refuseWhileOpen("a fill")) return false;
  if (!wordPartInside(buffer, offset, length)) {
    reportOnce("a fill of part of a buffer was refused: " + partWords(length, offset));
    return false;
  }
  return filled(buffer, value, offset, length);
}

bool VulkanFramePasses::filled(const std::shared_ptr<Buffer>& buffer, std::uint8_t value, std::uint64_t offset,
                               std::uint64_t size) {
  addStep(home_.frame, recycledCall(FillWork{buffer, dynamic_cast<TrackedBuffer*>(buffer.get()), value, offset, size}));
  return true;
}

bool VulkanFramePasses::uploadBuffer(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, const void* bytes,
                                     std::uint64_t length) {
  if (!refuseWhileOpen("an upload into a buffer")) return false;
  if (bytes == nullptr || !wordPartInside(buffer, offset, length)) {
    reportOnce("an upload into part of a buffer was refused: " + partWords(length, offset));
    return false;
  }
  const auto* first = static_cast<const std::uint8_t*>(bytes);
  // The bytes are copied now, so the caller's memory need not outlive the call.
  auto copy = std::make_shared<const std::vector<std::uint8_t>>(first, first + length);
  addStep(home_.frame, BufferUploadWork{buffer, dynamic_cast<TrackedBuffer*>(buffer.get()), offset, std::move(copy)});
  return true;
}

bool VulkanFramePasses::makeLevels(RenderTarget& target) {
  if (!refuseWhileOpen("a target's levels")) return false;
  // Only a one-level description is refused here; the other level checks happen when the step is
  // recorded, in recordTargetLevels.
  if (target.description().mipLevels == 1) {
    reportOnce(
        "a target's levels were asked for, and it was made with one level (a target with levels is made with "
        "TextureDescription::mipLevels); nothing was made.  This is a fault in the program.");
    return false;
  }
  home_.frame.makeLevels(target);
  return true;
}

void VulkanFramePasses::composeReads(const RenderTarget* target) {
  // Each target is added to the screen reads once.
  if (std::find(screenReads_.begin(), screenReads_.end(), target) == screenReads_.end()) {
    screenReads_.push_back(target);
  }
}

// A null object is ignored; objects are matched by address, so each one gets a single handler for
// this door.
void VulkanFramePasses::keepAlive(std::shared_ptr<const void> object, const RenderTarget* sampled) {
  if (!object) return;
  if (sampled != nullptr) composeReads(sampled);
  if (std::find(kept_->begin(), kept_->end(), object.get()) != kept_->end()) return;
  kept_->push_back(object.get());
  // The handler holds the object; it is let go once the handler has run, when the frame has completed.
  home_.frame.whenDone(recycledCall([object = std::move(object)] {}));
}

bool VulkanFramePasses::beginTracedScene(TracedScene& scene) {
  if (!refuseWhileOpen("a traced scene's slot")) return false;
  auto* door = dynamic_cast<DoorScene*>(&scene);
  if (door == nullptr) {
    reportOnce(
        "a traced scene this Vulkan device did not make was begun, so nothing is traced.  This is a fault in the "
        "program.");
    return false;
  }
  // The scene is listed only after doorBegin succeeds, so the destructor ends only scenes that
  // began.
  if (!door->doorBegin(home_.frame)) return false;
  begunScenes_->push_back(door);
  return true;
}

bool VulkanFramePasses::buildTracedScene(TracedScene& scene) {
  if (!refuseWhileOpen("a traced scene's build")) return false;
  auto* door = dynamic_cast<DoorScene*>(&scene);
  if (door == nullptr) {
    reportOnce(
        "a traced scene this Vulkan device did not make was to be built, so nothing is traced.  This is a fault "
        "in the program.");
    return false;
  }
  return door->build(home_.frame);
}

}  // namespace
}  // namespace detail

std::unique_ptr<FramePasses> makeFramePasses(RenderDevice& device, Frame& frame, ComputeDevice* compute,
                                             std::vector<const RenderTarget*>& screenReads) {
  // Returns null when the device has no Vulkan state to record with.
  detail::DeviceState* state = deviceHandles(device).state;
  if (state == nullptr) return nullptr;
  return std::make_unique<detail::VulkanFramePasses>(*state, frame, compute, screenReads);
}

}  // namespace lum::vulkan
