#pragma once
// The Kit's particles on the GPU: a pool of 32-byte particles seeded once, stepped every frame (launching what
// each drum throws and carrying the rest under gravity), splatted into a per-drum coverage count of every pixel
// of a target, and resolved into the drums' colours.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "places/vol3/KitDrums.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class KernelPipeline;
class Pipeline;
class RenderDevice;
class RenderTarget;

class KitPasses {
 public:
  static constexpr const char* kTag = "KitPasses 1.1";
  static constexpr std::uint32_t kLargestPool = 1048576;
  static constexpr std::size_t kParticleBytes = 32;

  // Empty, after one log line, when a kernel, the resolve pipeline or the particle buffer cannot be made.
  static std::unique_ptr<KitPasses> create(RenderDevice& device, std::uint32_t pool);

  void step(FramePasses& passes, KitUniforms& block, const KitDrum* drums, std::size_t n);
  void draw(FramePasses& passes, RenderTarget& target, KitUniforms& block, const KitDrum* drums, std::size_t n);
  std::uint32_t count() const { return pool_; }

 private:
  bool ensureCoverage(std::size_t entries, std::size_t pixels);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<KernelPipeline> seed_;
  std::shared_ptr<KernelPipeline> stepKernel_;
  std::shared_ptr<KernelPipeline> splat_;
  std::shared_ptr<Pipeline> resolve_;
  std::shared_ptr<Buffer> particles_;
  std::shared_ptr<Buffer> coverage_;
  std::size_t coverageEntries_ = 0;
  std::uint32_t pool_ = 1;
  bool seeded_ = false;
  // Refilled each frame, so that their lists keep their memory.
  KernelPassDescription stepPass_;
  KernelPassDescription splatPass_;
  PassDescription resolvePass_;
};

}  // namespace lum
