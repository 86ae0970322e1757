#pragma once
// The frame's own draw scope: every call acts at once on the pass's command buffer, inside its rendering.
// Effects never hold one: the render pass runner makes one for each pass it draws and replays the pass's
// recorded calls on it. It checks every call against the bound pipeline and the device; a call it refuses is
// reported once per pass ("In the pass '...': ...") and skipped, and the pass goes on.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "render/PassScope.h"
#include "render/vulkan/EncodeRecords.h"

namespace lum::vulkan::detail {

class VulkanPipeline;

class VulkanEncodeScope final : public PassScope {
 public:
  VulkanEncodeScope(const PassFrame& frame, VkCommandBuffer commands, const PreparedPass& pass);

  // The state every pass starts with: the whole targets, no culling, clockwise fronts, depth tested only
  // with a depth target and never written, no bias, no stencil test.
  void resetDynamicState();

  void setPipeline(const std::shared_ptr<Pipeline>& pipeline) override;
  void setTexture(const TextureReadView& view, std::uint32_t index) override;
  void setVertexTexture(const TextureReadView& view, std::uint32_t index) override;
  void setUniforms(const void* bytes, std::uint64_t length) override;
  void setDepthState(const std::shared_ptr<DepthState>& state) override;
  void setStencilReference(std::uint32_t reference) override;
  void setDepthBias(float depthBias, float slopeScale, float clamp) override;
  void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) override;
  void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) override;
  void setTessellationFactorBuffer(const std::shared_ptr<Buffer>& buffer) override;
  void drawQuadPatches(std::uint32_t patches, std::uint32_t firstPatch) override;
  void setFillMode(FillMode mode) override;
  void drawLines(std::uint32_t vertexCount) override;
  void drawTriangles(std::uint32_t vertexCount, std::uint32_t firstVertex) override;
  void drawTrianglesInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex, std::uint32_t instanceCount,
                              std::uint32_t firstInstance) override;
  void drawIndexedTriangles(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) override;
  void drawIndexedLines(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) override;
  void setCullMode(CullMode mode) override;
  bool setFrontFacing(Winding winding) override;
  void drawFullscreenTriangle() override;
  void setViewport(double x, double y, double width, double height) override;
  void setScissor(const PixelRect& rect) override;
  void setVertexBytes(const void* bytes, std::uint64_t length, std::uint32_t index) override;
  void setFragmentBytes(const void* bytes, std::uint64_t length, std::uint32_t index) override;
  void setVertexBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t index) override;
  void setFragmentBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                           std::uint32_t index) override;
  void drawIndexedTrianglesInstanced(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                                     std::uint32_t instanceCount) override;
  void drawIndexedTrianglesInstancedFrom(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                                         std::uint32_t firstIndex, std::int32_t baseVertex,
                                         std::uint32_t instanceCount, std::uint32_t firstInstance) override;
  void drawTrianglesIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset,
                             std::uint32_t drawCount) override;
  void drawTriangleStripInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex, std::uint32_t instanceCount,
                                  std::uint32_t firstInstance) override;
  void setFragmentRayStructure(const std::shared_ptr<RayStructure>& structure, std::uint32_t index) override;
  // The recorded scope replays a traced scene as three fragment buffers, so nothing reaches this one.
  void setFragmentTracedScene(const std::shared_ptr<TracedScene>& scene, std::uint32_t first, std::uint32_t second,
                              std::uint32_t third) override;

 private:
  // A whole-pixel rectangle: x and y signed, the sides unsigned.
  struct PixelArea {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };

  // Records (EncodeRecords.cpp).
  void report(const std::string& text);
  // `report`, for a draw that is not made: counted among the device's refused draws.
  void refuseDraw(const std::string& text);
  bool placeBytes(const void* bytes, std::uint64_t length, BufferSlot& slot);
  void keep(std::shared_ptr<void> object);
  DeviceState& device() const;

  // Checks (EncodeChecks.cpp).
  void bindTexture(const TextureReadView& view, std::uint32_t index, bool vertexStage);
  void bindBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index, bool vertexStage);
  void bindBytes(const void* bytes, std::uint64_t length, std::uint32_t index, bool vertexStage);
  void bindBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t index,
                    bool vertexStage);
  // The checks and bindings before a draw; false, counted as a refused draw, when it must not be made.
  bool prepareDraw(std::uint8_t kind, bool lines, bool patches);
  bool checkAndBindDraw(std::uint8_t kind, bool lines, bool patches);
  void drawIndexed(bool linesDraw, const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                   std::uint32_t minimum, std::uint32_t instanceCount, std::uint32_t firstIndex,
                   std::int32_t baseVertex, std::uint32_t firstInstance);
  bool pipelineFits(const VulkanPipeline& candidate) const;
  std::string passTargetsText() const;

  // The draw's descriptor set (DrawDescriptors.cpp).
  bool bindDrawResources();
  VkDescriptorPool poolInUse(bool fresh);

  void applyScissor();

  const PassFrame& frame_;
  VkCommandBuffer commands_;
  const PreparedPass& pass_;
  std::shared_ptr<VulkanPipeline> pipeline_;
  bool pipelineFitsPass_ = false;
  VkPipeline boundVariant_ = VK_NULL_HANDLE;
  bool needsBinding_ = true;
  bool fillLines_ = false;
  bool drawnInPass_ = false;
  bool lastReadInPlace_ = false;
  std::uint32_t drawCount_ = 0;
  std::array<BufferSlot, kBufferIndices> vertexBuffers_{};
  std::array<BufferSlot, kBufferIndices> fragmentBuffers_{};
  BufferSlot tessellationFactors_;
  std::array<PictureRecord*, kTextureIndices> vertexTextures_{};
  std::array<PictureRecord*, kTextureIndices> fragmentTextures_{};
  std::set<std::string> reported_;
  PixelArea scissor_;
  PixelArea viewportRect_;
};

}  // namespace lum::vulkan::detail
