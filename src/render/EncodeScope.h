#pragma once
// The draw scope every render pass is drawn through: set a pipeline, bind pictures, buffers and small byte
// blocks, set depth, stencil, culling, viewport and scissor, and draw. Effects receive it as a `PassScope` from
// their frame's passes, which records every call and replays it at submission on the frame's own scope; code
// handed an `EncodeScope` reference (the program's screen pass) calls the same operations on it.
#include <cstdint>
#include <memory>

#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum {

class EncodeScope {
 public:
  // The values are Vulkan's cull mode bits.
  enum class CullMode : std::uint32_t { None = 0, Front = 1, Back = 2 };
  enum class FillMode : std::uint32_t { Fill = 0, Lines = 1 };
  enum class Winding : std::uint8_t { Clockwise = 0, CounterClockwise = 1 };

  virtual ~EncodeScope() = default;

  virtual void setPipeline(const std::shared_ptr<Pipeline>& pipeline) = 0;
  // A picture the fragment function reads at `index`.
  virtual void setTexture(const TextureReadView& view, std::uint32_t index) = 0;
  virtual void setVertexTexture(const TextureReadView& view, std::uint32_t index) = 0;
  // One block of at most 4,096 bytes that both functions read at buffer index 0; copied at once.
  virtual void setUniforms(const void* bytes, std::uint64_t length) = 0;
  virtual void setDepthState(const std::shared_ptr<DepthState>& state) = 0;
  virtual void setStencilReference(std::uint32_t reference) = 0;
  // On when the constant or the slope bias is not zero.
  virtual void setDepthBias(float depthBias, float slopeScale, float clamp) = 0;
  virtual void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) = 0;
  virtual void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) = 0;
  // Twelve bytes of factors a patch, for drawQuadPatches.
  virtual void setTessellationFactorBuffer(const std::shared_ptr<Buffer>& buffer) = 0;
  // Patches firstPatch to firstPatch + patches - 1: each reads its factors, and the evaluation stage receives its
  // number, counted from the start of the factor buffer. Large surfaces draw in chunks, because some drivers
  // number the patches of a long tessellated draw wrongly once they split it into batches.
  virtual void drawQuadPatches(std::uint32_t patches, std::uint32_t firstPatch) = 0;
  virtual void setFillMode(FillMode mode) = 0;
  virtual void drawLines(std::uint32_t vertexCount) = 0;
  virtual void drawTriangles(std::uint32_t vertexCount, std::uint32_t firstVertex) = 0;
  virtual void drawTrianglesInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex,
                                      std::uint32_t instanceCount, std::uint32_t firstInstance) = 0;
  // Unsigned 32-bit indices.
  virtual void drawIndexedTriangles(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) = 0;
  virtual void drawIndexedLines(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount) = 0;
  virtual void setCullMode(CullMode mode) = 0;
  // Always answers true.
  virtual bool setFrontFacing(Winding winding) = 0;
  // One triangle covering the targets, formed by the pipeline's vertex function from the vertex index.
  virtual void drawFullscreenTriangle() = 0;
  // In the targets' pixels from their top-left corner.
  virtual void setViewport(double x, double y, double width, double height) = 0;
  // Width and height 0: no scissor beyond the viewport.
  virtual void setScissor(const PixelRect& rect) = 0;
  // Small blocks of at most 4,096 bytes at a buffer index of one function; copied at once.
  virtual void setVertexBytes(const void* bytes, std::uint64_t length, std::uint32_t index) = 0;
  virtual void setFragmentBytes(const void* bytes, std::uint64_t length, std::uint32_t index) = 0;
  virtual void setVertexBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                                 std::uint32_t index) = 0;
  virtual void setFragmentBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset,
                                   std::uint32_t index) = 0;
  virtual void drawIndexedTrianglesInstanced(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                                             std::uint32_t instanceCount) = 0;
  virtual void drawIndexedTrianglesInstancedFrom(const std::shared_ptr<Buffer>& indices, std::uint32_t indexCount,
                                                 std::uint32_t firstIndex, std::int32_t baseVertex,
                                                 std::uint32_t instanceCount, std::uint32_t firstInstance) = 0;
  // Records of 16 bytes (vertex count, instance count, first vertex, first instance) from `offset`, written by a
  // kernel.
  virtual void drawTrianglesIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset,
                                     std::uint32_t drawCount) = 0;
  virtual void drawTriangleStripInstanced(std::uint32_t vertexCount, std::uint32_t firstVertex,
                                          std::uint32_t instanceCount, std::uint32_t firstInstance) = 0;
  virtual void setFragmentRayStructure(const std::shared_ptr<RayStructure>& structure, std::uint32_t index) = 0;
  // The scene's three buffers at three fragment buffer indices.
  virtual void setFragmentTracedScene(const std::shared_ptr<TracedScene>& scene, std::uint32_t first,
                                      std::uint32_t second, std::uint32_t third) = 0;
};

}  // namespace lum
