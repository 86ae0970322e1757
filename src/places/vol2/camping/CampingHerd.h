#pragma once
// The pasture's two long-haired cows. Built once: their shape is sampled as a signed field on the graphics in
// slabs of 16 layers, meshed into a hide by the level-surface mesher, its points measured by a kernel (normal,
// colour, coat, bone), and hair locks scattered over the coated hide, one per 1.44 square centimetres. Each frame
// a kernel turns the dance's poses into bones, and the hides and locks are drawn at four samples (one on a device
// that draws with the processor) into a small picture covering only where the herd stands.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "places/vol2/camping/CampingCoat.h"
#include "places/vol2/camping/CampingRecords.h"

namespace lum {

class Buffer;
class DepthState;
class FramePasses;
class KernelPipeline;
class Pipeline;
class RenderDevice;
class RenderTarget;

// The sampling record of the cows' field, 32 bytes.
struct CampingCowGrid {
  std::array<float, 3> origin{-0.78f, -0.02f, -0.5f};
  float cell = 0.005f;
  std::array<std::uint32_t, 3> count{381, 241, 201};
  std::uint32_t reserved = 0;

  // The same box for a device that draws with the processor, in cells two and a half times as wide: the hide it
  // meshes has about a sixth of the triangles, each still smaller than the locks that cover it.
  static CampingCowGrid forDevice(bool processor) {
    return processor ? CampingCowGrid{{-0.78f, -0.02f, -0.5f}, 0.0125f, {153, 97, 81}, 0} : CampingCowGrid{};
  }
};
static_assert(sizeof(CampingCowGrid) == 32);

// How the herd is drawn: its hide's grid, the samples a pixel, whether the locks are one indexed list rather than
// an instance each, the steps of a lock, the share of the kept locks drawn and their width in percent. On a device
// that draws with the processor: one sample a pixel, the hide's inner faces left out (the hide is closed, so they
// never show), and an eighth of the locks, 2.8 times as wide, in three steps, listed; every triangle, sample and
// instance costs that device its own work.
struct CampingHerdShape {
  CampingCowGrid grid;
  std::uint32_t samples = 4;
  bool innerFacesCulled = false;
  bool locksListed = false;
  std::uint32_t lockSegments = 6;
  float lockShare = 1.0f;
  std::uint32_t lockWidthPercent = 100;

  static CampingHerdShape forDevice(bool processor) {
    return processor ? CampingHerdShape{CampingCowGrid::forDevice(true), 1, true, true, 3, 0.125f, 280}
                     : CampingHerdShape{};
  }
  std::uint32_t lockVertices() const { return 2 * lockSegments + 2; }
};

// Where the herd is drawn on the picture.
struct CampingHerdRect {
  std::uint32_t x0 = 0, y0 = 0, width = 0, height = 0;
};

class CampingHerd {
 public:
  static constexpr const char* kTag = "CampingHerd 2.0";
  static constexpr std::uint32_t kSlabLayers = 16;
  static constexpr std::uint64_t kBoneBytes = 896;

  // The rectangle from the cows' screen corners (smallest and largest of each cow) on a W x H picture, padded by
  // four pixels, clamped to the picture, never narrower or lower than one pixel.
  static CampingHerdRect rectangleOf(const std::array<float, 8>& corners, std::uint32_t width, std::uint32_t height);
  // Locks drawn on each cow at a detail of 0 to 1: at least one, at most all kept.
  static std::uint32_t locksDrawn(std::uint32_t kept, float detail);
  // The triangles of `locks` strips of `perLock` vertices as one list: lock L's strip is vertices perLock x L to
  // perLock x (L + 1) - 1.
  static std::vector<std::uint32_t> lockListIndices(std::uint32_t locks, std::uint32_t perLock);

  static std::unique_ptr<CampingHerd> create(RenderDevice& device, const CampingScene& scene,
                                             const CampingHerdShape& shape = {});

  bool sizeFor(const CampingScene& scene);
  bool encode(FramePasses& passes, const CampingScene& scene, float clock, float detail);

  const std::shared_ptr<RenderTarget>& picture() const { return picture_; }
  const CampingHerdRect& rect() const { return rect_; }
  // The bones the last encode posed: fourteen column-major 4x4 matrices, the first cow's seven, then the second's.
  const std::shared_ptr<Buffer>& bones() const { return bones_; }
  std::uint32_t keptLocks() const { return keptLocks_; }
  std::uint32_t hideTriangles() const { return hideCorners_ / 3; }
  std::uint64_t bytes() const;

 private:
  CampingHerd(RenderDevice& device, const CampingHerdShape& shape) : device_(device), shape_(shape) {}
  bool build(const CampingScene& scene);
  bool sample(std::vector<float>& field);
  bool fillPoints(const CampingScene& scene, const std::shared_ptr<Buffer>& buffer, std::uint32_t count,
                  std::vector<CampingCowPoint>& points);
  bool makeTargets();

  RenderDevice& device_;
  CampingHerdShape shape_;
  std::shared_ptr<KernelPipeline> sampleKernel_, pointsKernel_, bonesKernel_, rectKernel_;
  std::shared_ptr<Pipeline> hidePipeline_, lockPipeline_;
  std::shared_ptr<DepthState> depth_;
  std::shared_ptr<Buffer> hideVertices_, cornerBuffer_, locks_, bones_, lockIndices_;
  std::shared_ptr<RenderTarget> picture_, colour_, depthTarget_;
  std::uint32_t hideCorners_ = 0;
  std::uint32_t keptLocks_ = 0;
  std::uint32_t scatteredLocks_ = 0;
  std::uint32_t hideVertexCount_ = 0;
  std::array<std::uint32_t, 2> madeFor_{};
  CampingHerdRect rect_;
};

}  // namespace lum
