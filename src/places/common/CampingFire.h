#pragma once
// A fire simulated on the graphics in a box of cells: a smoke-and-flame fluid whose scalar fields are advected
// forward, backward and corrected, which burns, swirls with vorticity and is kept free of divergence by a pressure
// solve with one coarse level. After a step it can measure its own glow: a kernel sums the light emitted by each
// block of 4 x 4 x 4 cells into a buffer read back without waiting, and the owner reads the mean a few frames later.
// The campfire place makes one of 80 x 136 x 80 cells, the cave place one of 48 x 76 x 48; the fire only records
// work into the frames its owner hands it, on the main thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "places/common/PendingReadBacks.h"

namespace lum {

class Buffer;
class FramePasses;
class KernelPipeline;
class RenderDevice;
class RenderTarget;

// The 96 bytes every fire kernel reads at slot 0. The constants are what the kernels make of the fire: the
// shaders' shared include names each one.
struct CampingFireBlock {
  std::uint32_t cellsX = 0, cellsY = 0, cellsZ = 0;
  std::uint32_t steps = 0;
  float stepSeconds = 0;
  float cellSize = 0;
  float fireTime = 0;
  float relax = 0.8f;
  std::array<float, 4> constantsA{7.0f, 0.4f, 24.0f, 9.0f};
  float constantB = 4.5f;
  float lightPassOn = 0;
  std::array<float, 2> constantsC{12.0f, 0.25f};
  float intensity = 11.0f;
  std::array<float, 3> constantsD{0.45f, 0.12f, 2.0f};
  float placeValue = 0;
  std::array<std::uint32_t, 3> reserved{};
};
static_assert(sizeof(CampingFireBlock) == 96);
static_assert(offsetof(CampingFireBlock, constantsA) == 32 && offsetof(CampingFireBlock, intensity) == 64 &&
              offsetof(CampingFireBlock, placeValue) == 80);

class CampingFire {
 public:
  static constexpr const char* kTag = "CampingFire 2.0";

  // A side of the coarse grid: half the fine side, rounded up.
  static std::uint32_t coarseCells(std::uint32_t cells) { return (cells + 1) / 2; }
  // The fine block with its cells halved, its cell doubled and a relax of 1.
  static CampingFireBlock coarseBlockOf(const CampingFireBlock& fine);
  // The mean of the floats a glow read-back holds (their sum in 64 bits over their count); -1 when it holds none.
  static float meanGlow(std::span<const std::uint8_t> bytes);

  static std::unique_ptr<CampingFire> create(RenderDevice& device, bool lightPass, std::uint32_t cellsX,
                                             std::uint32_t cellsY, std::uint32_t cellsZ, float cellSize,
                                             float placeValue);

  void encodeStep(FramePasses& passes, float seconds);
  void encodeGlow(FramePasses& passes);
  // The mean glow of the newest finished read-back; the last one measured, or -1 before any has landed.
  float measuredLight();

  const CampingFireBlock& block() const { return block_; }
  const CampingFireBlock& coarseBlock() const { return coarse_; }
  float intensity() const { return block_.intensity; }
  void setIntensity(float intensity) { block_.intensity = intensity; }
  // The log bed's radius and the fuel it feeds a second: a place that makes its fire surge widens the bed.
  void setBedRadius(float radius) { block_.constantsD[0] = radius; }
  void setFuelFeed(float feed) { block_.constantsC[0] = feed; }
  float fireTime() const { return block_.fireTime; }
  // What readers sample: the scalar fields of the latest step (with its whole chain of levels), the current
  // velocity and the light volume (made with the light pass only; it stays as made otherwise).
  const std::shared_ptr<RenderTarget>& scalarVolume() const { return scalar_[0]; }
  const std::shared_ptr<RenderTarget>& velocityVolume() const { return velocity_[0]; }
  const std::shared_ptr<RenderTarget>& lightVolume() const { return light_; }
  std::uint64_t bytes() const { return bytes_; }
  // Read-backs of the glow still waiting, at most eight.
  std::size_t glowsWaiting() const { return glows_.waiting(); }

 private:
  struct Kernels {
    std::shared_ptr<KernelPipeline> advect, correct, react, curl, forces, divergence, jacobi, project, restrict_,
        prolong, residual, zero, lightVolume, glowCells;
  };

  bool makeKernels(RenderDevice& device);
  bool makeVolumes(RenderDevice& device);
  std::shared_ptr<RenderTarget> makeVolume(RenderDevice& device, bool coarse, bool fourChannels, bool levels);

  CampingFireBlock block_;
  CampingFireBlock coarse_;
  Kernels kernels_;
  std::array<std::shared_ptr<RenderTarget>, 2> velocity_;
  std::array<std::shared_ptr<RenderTarget>, 2> scalar_;
  std::array<std::shared_ptr<RenderTarget>, 2> advected_;
  std::array<std::shared_ptr<RenderTarget>, 2> pressure_;
  std::shared_ptr<RenderTarget> curl_;
  std::shared_ptr<RenderTarget> divergence_;
  std::shared_ptr<RenderTarget> residual_;
  std::shared_ptr<RenderTarget> coarseResidual_;
  std::array<std::shared_ptr<RenderTarget>, 2> coarsePressure_;
  std::shared_ptr<RenderTarget> light_;
  std::shared_ptr<Buffer> glow_;
  std::array<std::uint32_t, 4> glowBlock_{};
  PendingReadBacks glows_;
  float measuredLight_ = -1;
  bool lightPass_ = false;
  std::uint64_t bytes_ = 0;
};

}  // namespace lum
