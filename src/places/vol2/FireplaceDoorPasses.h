#pragma once
// All of the Fireplace's GPU work: five kernels, the flames' volume grid, the light-map atlas and its surface
// list, the television's prefiltered picture and the three pictures the trace converges in. The effect prepares
// the light map when the room is built, sizes the trace in `hear` and records up to five passes a frame.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "places/vol2/FireplaceRoom.h"
#include "places/vol2/FireplaceUniforms.h"
#include "render/FramePasses.h"
#include "render/Geometry.h"

namespace lum {

class Buffer;
class KernelPipeline;
class KernelScope;
class RenderDevice;
class RenderTarget;
class Texture;
class TextureReadView;

// Binds the effect's traced scene to a kernel pass.
using SceneBinder = std::function<void(KernelScope&)>;

// The flames' volume grid: 256 by 64 by 16 cells, or on a device that draws with the processor half as many
// along each side (the flames are soft, and that device traces a small picture of them).
GridSize fireplaceFlameCells(bool processor);

class FireplaceDoorPasses {
 public:
  static constexpr const char* kTag = "FireplaceDoorPasses 2.0";
  static constexpr std::uint32_t kAtlas = 1024;
  static constexpr std::size_t kMostSurfaces = 64;

  // `processor`: the device draws with the processor, which takes the flames' smaller grid.
  static std::unique_ptr<FireplaceDoorPasses> create(RenderDevice& device, bool processor = false);
  ~FireplaceDoorPasses();

  // Releases the old light map and makes a new, unbaked one for these surfaces.
  bool prepareLightMap(std::span<const LightMapSurface> surfaces);
  bool bakeStep(FramePasses& passes, const SceneBinder& binder, const FireplaceUniforms& uniforms);
  // Once only: false, recording nothing, when the map was already smoothed.
  bool smoothLightMap(FramePasses& passes);
  bool stepFlame(FramePasses& passes, const FireplaceUniforms& uniforms);
  bool makeTraceTargets(std::uint32_t width, std::uint32_t height);
  // The television's picture as the trace reads it: the source copied with its smaller levels, or the source
  // itself when it cannot be; null without a source.
  const TextureReadView* prefilterTelevision(FramePasses& passes, const Texture* source);
  bool trace(FramePasses& passes, const SceneBinder& binder, const FireplaceUniforms& uniforms,
             const TextureReadView* television, const std::array<const TextureReadView*, 3>& pictures);

  bool hasTraceTargets() const { return traceSum_ && converged_; }
  bool hasLightMap() const { return baked_ != nullptr; }
  bool isSmoothed() const { return isSmoothed_; }
  const std::shared_ptr<RenderTarget>& convergedPicture() const { return converged_; }
  const std::shared_ptr<RenderTarget>& flameGrid() const { return flameGrid_; }
  // The light map the trace reads: the smoothed one once there is one, else the baked one.
  RenderTarget* currentLightMap() const { return isSmoothed_ ? smoothed_.get() : baked_.get(); }
  const TextureReadView& onePixelView() const;

 private:
  explicit FireplaceDoorPasses(RenderDevice& device) : device_(device) {}
  bool makeKernels();
  void releaseLightMap();

  RenderDevice& device_;
  std::shared_ptr<KernelPipeline> traceKernel_, bakeKernel_, smoothKernel_, flameKernel_, copyKernel_;
  std::shared_ptr<RenderTarget> television_;
  std::array<std::uint32_t, 2> televisionSize_{};
  std::shared_ptr<RenderTarget> flameGrid_;
  GridSize flameCells_{};
  std::shared_ptr<RenderTarget> smoothed_;
  bool isSmoothed_ = false;
  std::shared_ptr<Buffer> surfaces_;
  std::shared_ptr<RenderTarget> bakeSum_, baked_;
  std::uint32_t surfaceCount_ = 0;
  std::uint32_t widest_ = 0, tallest_ = 0;
  std::shared_ptr<RenderTarget> traceSum_, converged_, traceAux_;
  std::array<std::uint32_t, 2> traceSize_{};
  std::shared_ptr<Texture> onePixel_;
  // Kept so that a frame describes its passes without building lists anew.
  KernelPassDescription flamePass_, bakePass_, smoothPass_, televisionPass_, tracePass_;
};

}  // namespace lum
