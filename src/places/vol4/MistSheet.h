#pragma once
// The mist screen's moving parts on the graphics: a sheet of mist stepped as a small fluid on 480 by 336 cells,
// 512 falling drops and a 512 by 512 pool of waves the drops splash into, all stepped in one kernel pass a frame
// in a fixed order.
#include <array>
#include <cstdint>
#include <memory>

namespace lum {

class Buffer;
class FramePasses;
class KernelPipeline;
class KernelScope;
class RenderDevice;
class RenderTarget;

// Where the sheet's pressure is solved: its grid and the rounds of relaxation a step.
struct MistPressure {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int rounds = 0;
  std::uint64_t cellRounds() const { return std::uint64_t{width} * height * std::uint64_t(rounds); }
};

class MistSheet {
 public:
  // The sheet's own solve, or on a device that draws with the processor a coarser grid in fewer rounds.
  static MistPressure pressureFor(bool processor);
  // Makes the kernels, fields and buffers; false when any of them is missing.
  bool make(RenderDevice& device, bool processor = false);
  const MistPressure& pressureSolve() const { return solve_; }
  // The frame's kernel pass: the first time it clears every field; then, when the step is above 0, steps the
  // sheet, the drops and the pool with the music's block.
  void run(FramePasses& passes, double step, const std::array<float, 16>& block);
  bool cleared() const { return cleared_; }
  const std::shared_ptr<RenderTarget>& velocity() const { return velocity_[velocityIndex_]; }
  const std::shared_ptr<RenderTarget>& density() const { return density_[densityIndex_]; }
  const std::shared_ptr<RenderTarget>& waveImage() const { return waveImage_; }
  const std::shared_ptr<Buffer>& drops() const { return drops_; }

 private:
  void clear(KernelScope& scope);
  void stepSheet(KernelScope& scope, const std::array<float, 16>& block);
  void stepDropsAndPool(KernelScope& scope, const std::array<float, 16>& block);

  enum Kernel {
    kClear,
    kCurl,
    kForces,
    kAdvect,
    kDivergence,
    kJacobi,
    kProject,
    kDrops,
    kPullClear,
    kWave,
    kSplashClear,
    kKernelCount
  };
  static const char* kernelName(Kernel kernel, bool processor);
  std::array<std::shared_ptr<KernelPipeline>, kKernelCount> kernels_;
  MistPressure solve_;
  std::array<std::shared_ptr<RenderTarget>, 2> velocity_;
  std::array<std::shared_ptr<RenderTarget>, 2> density_;
  std::array<std::shared_ptr<RenderTarget>, 2> pressure_;
  std::shared_ptr<RenderTarget> divergence_;
  std::shared_ptr<RenderTarget> curl_;
  std::array<std::shared_ptr<RenderTarget>, 3> waveHeight_;
  std::shared_ptr<RenderTarget> waveImage_;
  std::shared_ptr<Buffer> drops_;
  std::shared_ptr<Buffer> pull_;
  std::shared_ptr<Buffer> splash_;
  int waveIndex_ = 1;
  int velocityIndex_ = 0;
  int densityIndex_ = 0;
  bool cleared_ = false;
};

}  // namespace lum
