#pragma once
// The Falls' GPU side: the ring of drops (one 32-byte record a column and rank), the kernels that give birth to
// a rank, carve the rock's tile, cut the rock into triangles and bend the traced water sheet, the scene's
// pipelines (sky, rock, water, wagon, the last two also traced), and, where the graphics trace rays, a ray scene
// of cliff, water sheet and wagon. Each frame: a kernel pass a rank born, the water's update in the ray scene and
// one render pass "the falls" into the Falls' picture.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "places/vol3/falls/CascadeUniforms.h"
#include "places/vol3/falls/FallsWagon.h"
#include "render/FramePasses.h"
#include "render/Resources.h"

namespace lum {

class RenderDevice;

class CascadePasses {
 public:
  static constexpr const char* kTag = "CascadePasses 3.0";
  static constexpr std::uint32_t kRockPoints = 13830;
  // The cliff's 48 by 40 quads come first in the rock's points, the floor's after them.
  static constexpr std::uint32_t kCliffPoints = 48 * 40 * 6;
  static constexpr std::size_t kRockBytes = std::size_t(kRockPoints) * sizeof(RayVertex);

  // `processor`: the device draws with the processor, where the dry floor mirrors the sky rather than a traced ray.
  static std::unique_ptr<CascadePasses> create(RenderDevice& device, const void* nativeDevice,
                                               std::uint32_t columns, std::uint32_t ranks, bool processor = false);
  bool buildScene(const CascadeUniforms& uniforms);

  void emitRank(FramePasses& passes, const CascadeUniforms& rank, const float* columnLevels);
  void encodeScene(FramePasses& passes, RenderTarget& surface, const CascadeUniforms& uniforms,
                   const FallsWagonRecord& wagon, std::uint32_t quads, const std::shared_ptr<Texture>& picture,
                   const std::shared_ptr<Texture>& previous);
  void readBackDrops(FramePasses& passes);
  bool dropAt(std::uint32_t rank, std::uint32_t column, std::array<float, 8>& drop) const;
  bool grab(FramePasses& passes, const RenderTarget& surface);
  // Tight rows of width × 8 bytes, however the graphics padded the rows they handed back; none until they came.
  const std::uint8_t* grabbedPixels(std::uint32_t& width, std::uint32_t& height);

  std::uint32_t columns() const { return columns_; }
  std::uint32_t ranks() const { return ranks_; }
  const std::shared_ptr<RenderTarget>& depthAttachment() const { return depthAttachment_; }
  // Whether the last encoded frame traced its reflections.
  bool tracedLastFrame() const { return tracedLastFrame_; }

 private:
  CascadePasses(RenderDevice& device, std::uint32_t columns, std::uint32_t ranks, bool processor);
  bool makeKernelsAndPipelines();
  bool makePlaceholders();
  bool makeBuffersAndTargets();
  bool carveRock();
  // Records the rock's mesh kernel writing its points into `points`.
  bool cutRock(FramePasses& passes, const std::shared_ptr<Buffer>& points, const CascadeUniforms& uniforms,
               const char* label);
  bool cutRockForRays(std::vector<RayVertex>& rock, const CascadeUniforms& uniforms);
  std::vector<RayVertex> waterSheet(const CascadeUniforms& uniforms) const;
  bool addWagon();
  bool ensureDepth(const RenderTarget& surface);
  bool updateWaterInScene(FramePasses& passes, const CascadeUniforms& uniforms);
  bool traceThisFrame(FramePasses& passes, const CascadeUniforms& uniforms, const FallsWagonRecord& wagon);
  void bindScene(PassScope& scope, bool traced);
  void drawRock(PassScope& scope, const CascadeUniforms& uniforms, bool traced);
  void drawWagon(PassScope& scope, const CascadeUniforms& uniforms, const FallsWagonRecord& wagon, bool traced);
  void drawWater(PassScope& scope, const CascadeUniforms& uniforms, std::uint32_t quads);

  RenderDevice& device_;
  std::uint32_t columns_;
  std::uint32_t ranks_;
  bool processor_;
  std::shared_ptr<KernelPipeline> emitKernel_, carveKernel_, rockMeshKernel_, sheetMeshKernel_;
  std::shared_ptr<Pipeline> waterPipeline_, skyPipeline_, carPipeline_, rockPipeline_, tracedRockPipeline_,
      tracedCarPipeline_;
  std::shared_ptr<Buffer> wagonVertices_, wagonCorners_;
  std::uint32_t wagonCornerCount_ = 0;
  std::shared_ptr<DepthState> depthTest_, depthAlways_;
  std::shared_ptr<Buffer> drops_;
  std::shared_ptr<RenderTarget> depthAttachment_;
  std::shared_ptr<Texture> whiteTexture_;
  std::shared_ptr<RenderTarget> rockTile_;
  // The rock's points, cut once by its kernel in the first frame drawn and read by the rock's draws after.
  std::shared_ptr<Buffer> rockPoints_;
  bool rockCut_ = false;
  std::shared_ptr<Buffer> placeholderBuffer160_, placeholderBuffer32_;
  std::shared_ptr<RayStructure> placeholderStructure_;
  std::shared_ptr<PixelsBack> grabBack_;
  std::vector<std::uint8_t> grabTight_;
  std::shared_ptr<BytesBack> probeBack_;
  std::shared_ptr<TracedScene> scene_;
  int cliffMesh_ = -1, floorMesh_ = -1, waterMesh_ = -1, wagonMesh_ = -1;
  std::vector<vulkan::TracedInstance> instances_;
  bool tracedLastFrame_ = false;
  // Refilled each frame, so that their lists keep their memory.
  PassDescription scenePass_;
  KernelPassDescription emitPass_, sheetPass_, rockCutPass_;
};

}  // namespace lum
