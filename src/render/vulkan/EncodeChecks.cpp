/*
 * Records a render pass's resource bindings and draws. Binding calls check an incoming texture or
 * buffer, keep it alive with the frame, store it in that stage's slot table, and mark
 * needsBinding_. Each draw runs through checkAndBindDraw: it confirms the pipeline suits the pass,
 * binds the pipeline variant when it changes, rebuilds the descriptor set through
 * bindDrawResources when anything was rebound, and orders in-place reads between draws.
 * prepareDraw counts each refusal on the device, and drawIndexed adds index-buffer bounds before
 * recording.
 */
#include <algorithm>
#include <bit>

#include "render/vulkan/EncodeScope.h"
#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/LocalReads.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/PipelineObject.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan::detail {
namespace {

// Offsets into a buffer must be multiples of this, in addition to the device's own storage-offset
// alignment.
constexpr std::uint64_t kByteBlockAlignment = 16;

const char* stageWord(bool vertexStage) { return vertexStage ? "vertex" : "fragment"; }

}  // namespace

// Rejects views made by another device and indices past the table. Either way the slot keeps what
// it held before.
void VulkanEncodeScope::bindTexture(const TextureReadView& view, std::uint32_t index, bool vertexStage) {
  const auto* vulkanView = dynamic_cast<const VulkanReadView*>(&view);
  if (vulkanView == nullptr) {
    report("a texture this Vulkan device did not make was bound, and is not.  This is a fault in the program.");
    return;
  }
  if (index >= kTextureIndices) {
    report("a texture was bound at index " + std::to_string(index) +
           "; this backend has 64 a stage (VulkanBindings).  This is a fault in the program.");
    return;
  }
  (vertexStage ? vertexTextures_ : fragmentTextures_)[index] = vulkanView->picture;
  keep(viewOwner(view));
  needsBinding_ = true;
}

void VulkanEncodeScope::bindBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index, bool vertexStage) {
  const BufferAccess* access = buffer ? bufferAccess(*buffer) : nullptr;
  if (access == nullptr) {
    report("a buffer this Vulkan device did not make (or none) was bound, and is not.  This is a fault in the "
           "program.");
    return;
  }
  if (index >= kBufferIndices) {
    report("a buffer was bound at index " + std::to_string(index) +
           "; this backend has 32 a stage (VulkanBindings).  This is a fault in the program.");
    return;
  }
  keep(buffer);
  (vertexStage ? vertexBuffers_ : fragmentBuffers_)[index] = {access->buffer(), access->offset(), access->size(),
                                                             access->structure(), access->scene() != nullptr};
  needsBinding_ = true;
}

void VulkanEncodeScope::bindBytes(const void* bytes, std::uint64_t length, std::uint32_t index, bool vertexStage) {
  // A null or empty block is ignored without a report.
  if (bytes == nullptr || length == 0) return;
  if (length > kLargestByteBlock || index >= kBufferIndices) {
    report(std::to_string(length) + " bytes were set at " + stageWord(vertexStage) + " buffer " +
           std::to_string(index) +
           "; bytes are at most 4096, at an index below 32 (VulkanBindings).  This is a fault in the program.");
    return;
  }
  BufferSlot slot;
  // The bytes are copied into the frame's memory, and the slot points at that copy, so the
  // caller's block need not outlive the call.
  if (!placeBytes(bytes, length, slot)) {
    report("there was no memory for this frame's bytes, so draws that read them are not made.");
    return;
  }
  (vertexStage ? vertexBuffers_ : fragmentBuffers_)[index] = slot;
}

void VulkanEncodeScope::bindBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                                     std::uint32_t index, bool vertexStage) {
  const BufferAccess* access = buffer ? bufferAccess(*buffer) : nullptr;
  // A zero offset takes the whole-buffer path. A missing buffer or a bad index is also routed
  // there, so that bindBuffer makes the report.
  if (offset == 0 || access == nullptr || index >= kBufferIndices) {
    bindBuffer(buffer, index, vertexStage);
    return;
  }
  const std::uint64_t align = device().properties.limits.minStorageBufferOffsetAlignment;
  const std::uint64_t base = access->offset();
  // The offset must lie inside the buffer and be a multiple of 16, and the absolute position must
  // meet the device alignment. For example, with alignment 64, base 0 and offset 48, 48 passes the
  // 16 check but fails the 64 check and is refused.
  if (offset >= access->size() || offset % kByteBlockAlignment != 0 || (align != 0 && (base + offset) % align != 0)) {
    report("a buffer was bound " + std::to_string(offset) + " bytes in, which is past its end or not a multiple of " +
           std::to_string(std::max(kByteBlockAlignment, align)) + ", the least step " + device().facts.deviceName +
           " binds a buffer at; it is not bound.  Bind it from its start, or keep its parts at multiples of 256 "
           "bytes.");
    return;
  }
  keep(buffer);
  (vertexStage ? vertexBuffers_ : fragmentBuffers_)[index] = {access->buffer(), base + offset,
                                                             access->size() - offset, VK_NULL_HANDLE, false};
  needsBinding_ = true;
}

bool VulkanEncodeScope::pipelineFits(const VulkanPipeline& candidate) const {
  const PipelineSettings& made = candidate.settings;
  // A pipeline fits only when its colour formats match the pass's in count and order, its depth
  // and stencil presence match, and its sample count matches. A sample count of 0 is treated as 1.
  if (made.colors.size() != pass_.colourFormats.size()) return false;
  for (std::size_t i = 0; i < made.colors.size(); ++i) {
    if (static_cast<std::uint8_t>(made.colors[i]) != pass_.colourFormats[i]) return false;
  }
  const bool hasDepth = pass_.depthPicture != nullptr;
  if (made.depth != hasDepth || made.stencil != (pass_.stencilPicture != nullptr)) return false;
  if (std::max<std::uint32_t>(made.samples, 1) != pass_.samples) return false;
  return !hasDepth || made.depthFormat == pass_.depthPicture->description.format;
}

// The pass's targets as a refused pipeline's text names them: "RGBA16Float, BGRA8Unorm, depth, 1 samples".
std::string VulkanEncodeScope::passTargetsText() const {
  std::string colours;
  for (std::uint8_t code : pass_.colourFormats) {
    const std::string_view name = pixelFormatName(static_cast<PixelFormat>(code));
    // Formats with no name are left out of the text.
    if (name.empty()) continue;
    if (!colours.empty()) colours += ", ";
    colours += name;
  }
  if (colours.empty()) colours = "no colour";
  if (pass_.depthPicture != nullptr) colours += ", depth";
  if (pass_.stencilPicture != nullptr) colours += ", stencil";
  return colours + ", " + std::to_string(pass_.samples) + " samples a pixel";
}

bool VulkanEncodeScope::prepareDraw(std::uint8_t kind, bool lines, bool patches) {
  // Every refused draw is counted on the device, whether or not a report was made.
  if (checkAndBindDraw(kind, lines, patches)) return true;
  device().drawsRefused.fetch_add(1);
  return false;
}

bool VulkanEncodeScope::checkAndBindDraw(std::uint8_t kind, bool lines, bool patches) {
  if (!pipeline_) {
    report("a draw was asked for with no pipeline set, so it is not made.  This is a fault in the program.");
    return false;
  }
  // A pipeline already found not to fit the pass is refused silently, because that was reported
  // when it was set.
  if (!pipelineFitsPass_) return false;
  const std::string& name = pipeline_->name;
  if (patches != pipeline_->settings.tessellated) {
    report(patches ? "patches were asked of '" + name +
                         "', which is not a tessellated pipeline (RenderDevice::createTessellationPipeline), so the "
                         "draw is not made.  This is a fault in the program."
                   : "'" + name +
                         "' is a tessellated pipeline, which draws patches alone (drawQuadPatches), so the draw is "
                         "not made.  This is a fault in the program.");
    return false;
  }
  // These are targets the pipeline reads in place that the pass left unmarked. countr_zero names
  // the lowest of them. For example, pipeline mask 0b110 against pass mask 0b010 leaves 0b100,
  // target 2.
  const std::uint32_t unmarked = pipeline_->readInPlaceMask & ~pass_.inPlaceMask;
  if (unmarked != 0) {
    report("'" + name + "' reads its colour target " + std::to_string(std::countr_zero(unmarked)) +
           " in place, which the pass did not mark so (ColorAttachment::readInPlace), so nothing orders it after "
           "the draws before it, and the draw is not made.  Mark that target readInPlace.");
    return false;
  }
  // Wireframe falls back to filled triangles rather than refusing the draw.
  if (lines && !device().facts.fillModeNonSolid) {
    report("wireframe was asked for, which these graphics cannot draw, so triangles are filled.");
    lines = false;
  }
  const VkPipeline variant = pipeline_->variant(kind, lines ? 1 : 0);
  if (variant == VK_NULL_HANDLE) return false;
  // Rebinding only on a change avoids redundant binds. A new variant forces a fresh descriptor
  // set, since the set was written for the previous layout.
  if (variant != boundVariant_) {
    vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, variant);
    boundVariant_ = variant;
    needsBinding_ = true;
  }
  if (needsBinding_) {
    if (!bindDrawResources()) return false;
    // The flag is cleared only after a successful bind, so a refused draw retries the whole set on
    // the next draw.
    needsBinding_ = false;
  }
  ++drawCount_;
  // The first draw of the pass needs no barrier. After that, a barrier goes between two draws when
  // either one reads a target in place.
  if (pass_.inPlaceMask != 0) {
    const bool reads = pipeline_->readInPlaceMask != 0;
    if (drawnInPass_ && (reads || lastReadInPlace_)) localReadBarrier(frame_, commands_, pass_, drawCount_);
    drawnInPass_ = true;
    lastReadInPlace_ = reads;
  }
  return true;
}

void VulkanEncodeScope::drawIndexed(bool linesDraw, const std::shared_ptr<Buffer>& indices,
                                    std::uint32_t indexCount, std::uint32_t minimum, std::uint32_t instanceCount,
                                    std::uint32_t firstIndex, std::int32_t baseVertex, std::uint32_t firstInstance) {
  // A draw with fewer indices than `minimum` draws nothing and is dropped without a report.
  if (indexCount < minimum) return;
  const BufferAccess* access = indices ? bufferAccess(*indices) : nullptr;
  if (access == nullptr) {
    refuseDraw("an indexed draw was handed an index buffer this Vulkan device did not make (or none), so it is not "
               "made.  This is a fault in the program.");
    return;
  }
  // The size needed is computed in 64 bits so that a large firstIndex plus indexCount cannot wrap
  // and pass the check.
  const std::uint64_t needed = kIndexBytes * (std::uint64_t{firstIndex} + indexCount);
  if (access->size() < needed) {
    refuseDraw("a draw asked for " + std::to_string(indexCount) + " indices from the " + std::to_string(firstIndex) +
               "-th, which needs " + std::to_string(needed) + " bytes, from a buffer holding only " +
               std::to_string(access->size()) + "; it was refused rather than read past the end.  This is a fault in "
               "the program.");
    return;
  }
  // A lines draw asks for the lines variant without wireframe. Triangles take the scope's fill
  // setting.
  const bool prepared = linesDraw ? prepareDraw(kLines, false, false) : prepareDraw(kTriangles, fillLines_, false);
  if (!prepared) return;
  keep(indices);
  // Indices are read as 32-bit values from the buffer's own offset, and firstIndex is counted from
  // there.
  vkCmdBindIndexBuffer(commands_, access->buffer(), access->offset(), VK_INDEX_TYPE_UINT32);
  vkCmdDrawIndexed(commands_, indexCount, instanceCount, firstIndex, baseVertex, firstInstance);
}

}  // namespace lum::vulkan::detail
