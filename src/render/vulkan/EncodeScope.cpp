/*
 * Carries out each pass-scope call on the pass's command buffer as it arrives. Dynamic state
 * (viewport, scissor, cull, winding, depth, stencil, bias) is set with vkCmdSet* at once, while
 * buffers, textures and byte blocks are only stored in the scope's slot arrays and flagged with
 * needsBinding_ for prepareDraw to bind before the next draw. Every draw first checks its own
 * counts and buffer sizes, then goes through prepareDraw, and only then records vkCmdDraw*. A call
 * that cannot be honoured is reported through report (each text once per pass) or, for draws,
 * refuseDraw, which also counts it, and the pass goes on. resetDynamicState sets every dynamic
 * state this file touches, so it gives each pass a known start.
 */
#include "render/vulkan/EncodeScope.h"

#include <algorithm>
#include <cmath>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/PipelineObject.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanDepthState.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan::detail {
namespace {

// setCullMode hands the enum's number straight to vkCmdSetCullMode, where 0, 1 and 2 are none,
// front and back in Vulkan; any larger number is dropped without a report.
constexpr std::uint32_t kMostCullMode = 2;

// Pins a value to [0, limit] and truncates it. Callers floor or ceil first, so the cut is exact:
// floor(-3.5) = -4 becomes 0, and ceil(110.5) = 111 with a limit of 100 becomes 100. The caller
// has already refused non-finite input.
std::int64_t clampTo(double value, std::uint32_t limit) {
  return static_cast<std::int64_t>(std::clamp(value, 0.0, static_cast<double>(limit)));
}

}  // namespace

// Holds references, so the frame and the prepared pass must outlive the scope.
VulkanEncodeScope::VulkanEncodeScope(const PassFrame& frame, VkCommandBuffer commands, const PreparedPass& pass)
    : frame_(frame), commands_(commands), pass_(pass) {}

void VulkanEncodeScope::resetDynamicState() {
  setViewport(0, 0, pass_.width, pass_.height);
  vkCmdSetCullMode(commands_, VK_CULL_MODE_NONE);
  vkCmdSetFrontFace(commands_, VK_FRONT_FACE_CLOCKWISE);
  // With a depth target the test is on, but with compare ALWAYS and no writes it lets every
  // fragment through until a depth state is set.
  vkCmdSetDepthTestEnable(commands_, pass_.depthPicture != nullptr ? VK_TRUE : VK_FALSE);
  vkCmdSetDepthWriteEnable(commands_, VK_FALSE);
  vkCmdSetDepthCompareOp(commands_, VK_COMPARE_OP_ALWAYS);
  vkCmdSetDepthBiasEnable(commands_, VK_FALSE);
  vkCmdSetDepthBias(commands_, 0.0f, 0.0f, 0.0f);
  vkCmdSetStencilTestEnable(commands_, VK_FALSE);
  vkCmdSetStencilOp(commands_, VK_STENCIL_FACE_FRONT_AND_BACK, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP,
                    VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS);
  // 255 selects all eight stencil bits for both compare and write.
  vkCmdSetStencilCompareMask(commands_, VK_STENCIL_FACE_FRONT_AND_BACK, 255);
  vkCmdSetStencilWriteMask(commands_, VK_STENCIL_FACE_FRONT_AND_BACK, 255);
  vkCmdSetStencilReference(commands_, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
}

// A failed cast also catches a null pipeline, since the cast of null gives null.
void VulkanEncodeScope::setPipeline(const std::shared_ptr<Pipeline>& pipeline) {
  auto candidate = std::dynamic_pointer_cast<VulkanPipeline>(pipeline);
  if (!candidate) {
    report("a draw was handed a pipeline this Vulkan device did not make (or none), so its draws are not made.  "
           "This is a fault in the program.");
    // Dropping the old pipeline as well means later draws find none bound rather than drawing with
    // a stale one.
    pipeline_.reset();
    pipelineFitsPass_ = false;
    return;
  }
  // The frame keeps the pipeline alive while the command buffer that uses it is in flight.
  keep(candidate);
  pipeline_ = std::move(candidate);
  needsBinding_ = true;
  // A pipeline that does not fit is still stored; the mismatch is kept in pipelineFitsPass_ and
  // reported once.
  pipelineFitsPass_ = pipelineFits(*pipeline_);
  if (!pipelineFitsPass_) {
    report("the pipeline '" + pipeline_->name + "' was made for other targets than this pass's (" +
           passTargetsText() + "), so its draws are not made.  This is a fault in the program.");
  }
  // Each pipeline change brings the fill mode back to the support's wireframe setting, so a
  // setFillMode call lasts only until the next setPipeline.
  fillLines_ = frame_.support.wireframe();
}

void VulkanEncodeScope::setTexture(const TextureReadView& view, std::uint32_t index) {
  bindTexture(view, index, false);
}

void VulkanEncodeScope::setVertexTexture(const TextureReadView& view, std::uint32_t index) {
  bindTexture(view, index, true);
}

void VulkanEncodeScope::setUniforms(const void* bytes, std::uint64_t length) {
  // Null or empty bytes are ignored without a report, and the slots already bound stay as they
  // are.
  if (bytes == nullptr || length == 0) return;
  if (length > kLargestByteBlock) {
    report("a uniform block of " + std::to_string(length) +
           " bytes was set; a block is at most 4096 bytes, and anything larger is a buffer the device makes once.  "
           "This is a fault in the program.");
    return;
  }
  BufferSlot slot;
  if (!placeBytes(bytes, length, slot)) {
    report("there was no memory for this frame's uniform blocks, so draws that read them are not made.");
    return;
  }
  // Uniforms always take index 0 of both stages, replacing any buffer or bytes bound there;
  // placeBytes has already raised needsBinding_.
  vertexBuffers_[0] = slot;
  fragmentBuffers_[0] = slot;
}

void VulkanEncodeScope::setDepthState(const std::shared_ptr<DepthState>& state) {
  const auto* depth = dynamic_cast<const VulkanDepthState*>(state.get());
  if (depth == nullptr) {
    report("a depth state this Vulkan device did not make (or none) was set, and is not.  This is a fault in the "
           "program.");
    return;
  }
  // Tests are enabled only when the pass has the matching target, whatever the depth state asks
  // for.
  const bool hasDepth = pass_.depthPicture != nullptr;
  const bool hasStencil = pass_.stencilPicture != nullptr;
  vkCmdSetDepthTestEnable(commands_, hasDepth ? VK_TRUE : VK_FALSE);
  vkCmdSetDepthCompareOp(commands_,
                         depth->compares != 0 ? static_cast<VkCompareOp>(depth->compare) : VK_COMPARE_OP_ALWAYS);
  vkCmdSetDepthWriteEnable(commands_, hasDepth && depth->writes != 0 ? VK_TRUE : VK_FALSE);
  constexpr auto kBoth = VK_STENCIL_FACE_FRONT_AND_BACK;
  // A full stencil state brings its own ops and masks, and returns before the compare mask is
  // reset to 255 below.
  if (depth->fullStencil != 0) {
    vkCmdSetStencilTestEnable(commands_, hasStencil ? VK_TRUE : VK_FALSE);
    vkCmdSetStencilOp(commands_, kBoth, static_cast<VkStencilOp>(depth->stencilFail),
                      static_cast<VkStencilOp>(depth->stencilPass), static_cast<VkStencilOp>(depth->depthFail),
                      static_cast<VkCompareOp>(depth->stencilCompare));
    vkCmdSetStencilCompareMask(commands_, kBoth, depth->stencilReadMask);
    vkCmdSetStencilWriteMask(commands_, kBoth, depth->stencilWriteMask);
    return;
  }
  // Mode 1 writes the reference wherever a fragment passes the stencil test, even if it fails the
  // depth test; mode 2 passes only where the stored value differs from the reference and writes
  // nothing. Other nonzero modes turn the test on and leave the ops as they were.
  vkCmdSetStencilTestEnable(commands_, hasStencil && depth->stencilMode != 0 ? VK_TRUE : VK_FALSE);
  if (depth->stencilMode == 1) {
    vkCmdSetStencilOp(commands_, kBoth, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_REPLACE, VK_STENCIL_OP_REPLACE,
                      VK_COMPARE_OP_ALWAYS);
    vkCmdSetStencilWriteMask(commands_, kBoth, 255);
  } else if (depth->stencilMode == 2) {
    vkCmdSetStencilOp(commands_, kBoth, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP,
                      VK_COMPARE_OP_NOT_EQUAL);
    vkCmdSetStencilWriteMask(commands_, kBoth, 0);
  }
  vkCmdSetStencilCompareMask(commands_, kBoth, 255);
}

void VulkanEncodeScope::setStencilReference(std::uint32_t reference) {
  vkCmdSetStencilReference(commands_, VK_STENCIL_FACE_FRONT_AND_BACK, reference);
}

void VulkanEncodeScope::setDepthBias(float depthBias, float slopeScale, float clamp) {
  // A NaN counts as not zero throughout.
  if (!(clamp == 0.0f) && !device().facts.depthBiasClamp) {
    report("a depth bias asked for a clamp, which these graphics cannot do, so it is unclamped.");
    clamp = 0.0f;
  }
  // Bias is enabled when either term is nonzero; a NaN term counts as nonzero and enables it.
  const bool on = !(depthBias == 0.0f) || !(slopeScale == 0.0f);
  vkCmdSetDepthBiasEnable(commands_, on ? VK_TRUE : VK_FALSE);
  // Vulkan's order is constant factor, clamp, slope factor, hence clamp in the middle.
  vkCmdSetDepthBias(commands_, depthBias, clamp, slopeScale);
}

void VulkanEncodeScope::setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) {
  bindBuffer(buffer, index, true);
}

void VulkanEncodeScope::setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) {
  bindBuffer(buffer, index, false);
}

void VulkanEncodeScope::setTessellationFactorBuffer(const std::shared_ptr<Buffer>& buffer) {
  // The factors' slot spans the whole buffer view: its offset within the VkBuffer and its full
  // size.
  const BufferAccess* access = buffer ? bufferAccess(*buffer) : nullptr;
  if (access == nullptr) {
    report("tessellation factors in a buffer this Vulkan device did not make (or none) were bound, and are not.  "
           "This is a fault in the program.");
    return;
  }
  keep(buffer);
  tessellationFactors_ = {access->buffer(), access->offset(), access->size(), VK_NULL_HANDLE, false};
  needsBinding_ = true;
}

void VulkanEncodeScope::drawQuadPatches(std::uint32_t patches, std::uint32_t firstPatch) {
  if (patches == 0) return;
  // In 64 bits, so that a first patch near the top of its range cannot wrap the sum past the check.
  const std::uint64_t end = std::uint64_t{firstPatch} + patches;
  // The bound range is checked only when a factor buffer is bound. Example: 120 bytes hold 10
  // patches; firstPatch 8 and patches 3 give end 11, needing 132 bytes, so the draw is refused.
  if (tessellationFactors_.buffer != VK_NULL_HANDLE && tessellationFactors_.range < kFactorBytesPerPatch * end) {
    refuseDraw("a draw of " + std::to_string(patches) + " patches from patch " + std::to_string(firstPatch) +
               " was asked, and the tessellation factors bound hold " +
               std::to_string(tessellationFactors_.range / kFactorBytesPerPatch) +
               "; it was refused rather than read past their end.  This is a fault in the program.");
    return;
  }
  // The patch flag lets prepareDraw choose the tessellating variant.
  if (!prepareDraw(kTriangles, fillLines_, true)) return;
  // The first patch is the draw's first vertex, so the built-in stages read it as the vertex index.
  vkCmdDraw(commands_, patches, 1, firstPatch, 0);
}

void VulkanEncodeScope::setFillMode(FillMode mode) { fillLines_ = mode == FillMode::Lines; }

void VulkanEncodeScope::drawLines(std::uint32_t vertexCount) {
  // Fewer than two vertices draw nothing, silently and uncounted; line draws never take the
  // wireframe fill.
  if (vertexCount < 2 || !prepareDraw(kLines, false, false)) return;
  vkCmdDraw(commands_, vertexCount, 1, 0, 0);
}

void VulkanEncodeScope::drawTriangles(std::uint32_t vertexCount, std::uint32_t firstVertex) {
  if (vertexCount < 3 || !prepareDraw(kTriangles, fillLines_, false)) return;
  vkCmdDraw(commands_, vertexCount, 1, firstVertex, 0);
}

void VulkanEncodeScope::drawTrianglesInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex,
                                               std::uint32_t instanceCount, std::uint32_t firstInstance) {
  if (vertexCount < 3 || instanceCount == 0 || !prepareDraw(kTriangles, fillLines_, false)) return;
  vkCmdDraw(commands_, vertexCount, instanceCount, firstVertex, firstInstance);
}

void VulkanEncodeScope::drawIndexedTriangles(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) {
  drawIndexed(false, indices, indexCount, 3, 1, 0, 0, 0);
}

void VulkanEncodeScope::drawIndexedLines(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) {
  drawIndexed(true, indices, indexCount, 2, 1, 0, 0, 0);
}

void VulkanEncodeScope::setCullMode(CullMode mode) {
  const auto value = static_cast<std::uint32_t>(mode);
  // Larger values leave the previous cull mode in force.
  if (value > kMostCullMode) return;
  vkCmdSetCullMode(commands_, value);
}

bool VulkanEncodeScope::setFrontFacing(Winding winding) {
  vkCmdSetFrontFace(commands_,
                    winding == Winding::CounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE);
  // Every winding can be set here, so the result is always true.
  return true;
}

void VulkanEncodeScope::drawFullscreenTriangle() {
  // Always filled, never wireframe, and no vertex buffer is read.
  if (!prepareDraw(kTriangles, false, false)) return;
  vkCmdDraw(commands_, 3, 1, 0, 0);
}

void VulkanEncodeScope::setViewport(double x, double y, double width, double height) {
  // Rejects NaN, infinities and zero or negative sides, keeping the previous viewport and scissor.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) || !(width > 0) ||
      !(height > 0)) {
    report("a viewport with no area (or not a number) was set, and is not.  This is a fault in the program.");
    return;
  }
  // The negative height turns Y over: clip-space +Y points to the top of the targets.
  const VkViewport viewport{static_cast<float>(x), static_cast<float>(y + height), static_cast<float>(width),
                            static_cast<float>(-height), 0.0f, 1.0f};
  vkCmdSetViewport(commands_, 0, 1, &viewport);
  // The viewport's pixel cover, cut to the targets. Example: x 10.5, width 100, pass width 100
  // gives left floor(10.5) = 10, right ceil(110.5) = 111 cut to 100, so a width of 90.
  const std::int64_t left = clampTo(std::floor(x), pass_.width);
  const std::int64_t right = clampTo(std::ceil(x + width), pass_.width);
  const std::int64_t top = clampTo(std::floor(y), pass_.height);
  const std::int64_t bottom = clampTo(std::ceil(y + height), pass_.height);
  viewportRect_ = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                   static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
  // The scissor is re-derived, because the viewport rectangle bounds it.
  applyScissor();
}

void VulkanEncodeScope::setScissor(const PixelRect& rect) {
  // The whole-target rectangle also counts as an explicit scissor, whose intersection with the
  // viewport is just the viewport.
  if (rect.meansWhole()) {
    scissor_ = {0, 0, pass_.width, pass_.height};
  } else if (rect.width == 0 || rect.height == 0 || rect.right() > pass_.width || rect.bottom() > pass_.height) {
    report("a scissor of " + std::to_string(rect.width) + " by " + std::to_string(rect.height) + " at (" +
           std::to_string(rect.x) + ", " + std::to_string(rect.y) + ") is not wholly inside the targets (" +
           std::to_string(pass_.width) + " by " + std::to_string(pass_.height) +
           "), and is not set.  This is a fault in the program.");
    return;
  } else {
    scissor_ = {static_cast<std::int32_t>(rect.x), static_cast<std::int32_t>(rect.y), rect.width, rect.height};
  }
  applyScissor();
}

// The scissor in force: the viewport's rectangle, cut to the explicit scissor when one is set.
void VulkanEncodeScope::applyScissor() {
  PixelArea applied = viewportRect_;
  // A zero-sized scissor_ means none has been set, which is its starting value, so the viewport
  // rectangle is used alone.
  if (scissor_.width != 0 && scissor_.height != 0) {
    // Intersection in 64 bits so that x plus width cannot overflow. Example: viewport (0, 0, 100,
    // 100) and scissor (50, 50, 80, 80) give (50, 50, 50, 50); rectangles that do not overlap give
    // zero sides, which clips everything.
    const std::int64_t left = std::max<std::int64_t>(viewportRect_.x, scissor_.x);
    const std::int64_t top = std::max<std::int64_t>(viewportRect_.y, scissor_.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{viewportRect_.x} + viewportRect_.width,
                                                      std::int64_t{scissor_.x} + scissor_.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{viewportRect_.y} + viewportRect_.height,
                                                       std::int64_t{scissor_.y} + scissor_.height);
    applied = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::uint32_t>(std::max<std::int64_t>(right - left, 0)),
               static_cast<std::uint32_t>(std::max<std::int64_t>(bottom - top, 0))};
  }
  const VkRect2D rect{{applied.x, applied.y}, {applied.width, applied.height}};
  vkCmdSetScissor(commands_, 0, 1, &rect);
}

void VulkanEncodeScope::setVertexBytes(const void* bytes, std::uint64_t length, std::uint32_t index) {
  bindBytes(bytes, length, index, true);
}

void VulkanEncodeScope::setFragmentBytes(const void* bytes, std::uint64_t length, std::uint32_t index) {
  bindBytes(bytes, length, index, false);
}

void VulkanEncodeScope::setVertexBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                                          std::uint32_t index) {
  bindBufferAt(buffer, offset, index, true);
}

void VulkanEncodeScope::setFragmentBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                                            std::uint32_t index) {
  bindBufferAt(buffer, offset, index, false);
}

void VulkanEncodeScope::drawIndexedTrianglesInstanced(const std::shared_ptr<Buffer>& indices,
                                                      std::uint32_t indexCount, std::uint32_t instanceCount) {
  if (instanceCount == 0) return;
  drawIndexed(false, indices, indexCount, 3, instanceCount, 0, 0, 0);
}

void VulkanEncodeScope::drawIndexedTrianglesInstancedFrom(const std::shared_ptr<Buffer>& indices,
                                                          std::uint32_t indexCount, std::uint32_t firstIndex,
                                                          std::int32_t baseVertex, std::uint32_t instanceCount,
                                                          std::uint32_t firstInstance) {
  if (instanceCount == 0) return;
  drawIndexed(false, indices, indexCount, 3, instanceCount, firstIndex, baseVertex, firstInstance);
}

void VulkanEncodeScope::drawTrianglesIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset,
                                              std::uint32_t drawCount) {
  if (drawCount == 0) return;
  // A null argument buffer is caught here too and refused as a draw.
  const BufferAccess* access = arguments ? bufferAccess(*arguments) : nullptr;
  if (access == nullptr) {
    refuseDraw("an indirect draw was handed a buffer this Vulkan device did not make (or none), so it is not made.  "
               "This is a fault in the program.");
    return;
  }
  // Each record is 16 bytes, four 32-bit numbers; offset 32 with 3 draws needs 80 bytes. Vulkan
  // requires the offset to be a multiple of 4.
  const std::uint64_t needed = offset + kIndirectRecordBytes * drawCount;
  if (offset % 4 != 0 || access->size() < needed) {
    refuseDraw(std::to_string(drawCount) + " indirect draws were asked for from byte " + std::to_string(offset) +
               " of a buffer of " + std::to_string(access->size()) + " bytes, which needs " + std::to_string(needed) +
               " and a place a multiple of 4; they were refused rather than read past the end.  This is a fault in the "
               "program.");
    return;
  }
  // Records written on the device may carry a nonzero first instance, which Vulkan allows only
  // with this feature.
  if (!device().facts.drawIndirectFirstInstance) {
    refuseDraw("draws whose numbers a kernel wrote were asked for, and " + device().facts.deviceName +
               " does not offer drawIndirectFirstInstance, which they need; an updated graphics driver is the remedy.");
    return;
  }
  if (!prepareDraw(kTriangles, fillLines_, false)) return;
  // The graphics read the records while the frame is in flight, so the frame holds the buffer until then.
  keep(arguments);
  // Offsets given by the caller are relative to the buffer view, so the view's own offset within
  // the VkBuffer is added.
  const std::uint64_t start = access->offset() + offset;
  if (device().facts.multiDrawIndirect) {
    vkCmdDrawIndirect(commands_, access->buffer(), start, drawCount, kIndirectRecordBytes);
    return;
  }
  // Without multiDrawIndirect, Vulkan allows only one draw per indirect call, so each 16-byte
  // record gets its own call.
  for (std::uint32_t i = 0; i < drawCount; ++i) {
    vkCmdDrawIndirect(commands_, access->buffer(), start + kIndirectRecordBytes * i, 1, kIndirectRecordBytes);
  }
}

void VulkanEncodeScope::drawTriangleStripInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex,
                                                   std::uint32_t instanceCount, std::uint32_t firstInstance) {
  // Fewer than three vertices or no instances draw nothing, silently and uncounted.
  if (vertexCount < 3 || instanceCount == 0 || !prepareDraw(kTriangleStrip, fillLines_, false)) return;
  vkCmdDraw(commands_, vertexCount, instanceCount, firstVertex, firstInstance);
}

void VulkanEncodeScope::setFragmentRayStructure(const std::shared_ptr<RayStructure>& structure,
                                                std::uint32_t index) {
  const auto* bound = dynamic_cast<const BoundStructure*>(structure.get());
  if (bound == nullptr) {
    report("a ray structure this Vulkan device did not make (or none) was bound, and is not.  This is a fault in "
           "the program.");
    return;
  }
  // The structure is kept alive with the frame, and its backing buffer is bound like any fragment
  // buffer at the same index.
  keep(structure);
  bindBuffer(bound->bound(), index, false);
}

void VulkanEncodeScope::setFragmentTracedScene(const std::shared_ptr<TracedScene>&, std::uint32_t, std::uint32_t,
                                               std::uint32_t) {}

}  // namespace lum::vulkan::detail
