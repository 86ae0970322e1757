#pragma once
// Lilywater: a water display on a lily pond, painted. Eight nozzles in the pond throw shaped bursts of water on
// the beat; the droplets live in a pool on the graphics that a kernel steps, and the splashes it records come
// back to decide how finely the rippling surface is cut. The pond, its lilies and its rim are drawn at a reduced
// size, then painted onto the screen in dabs, and the droplets are drawn over them at full size.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/common/PendingReadBacks.h"
#include "places/vol3/lilywater/SpoutDrawSizes.h"
#include "places/vol3/lilywater/SpoutRecords.h"
#include "places/vol3/lilywater/SpoutShow.h"
#include "render/FramePasses.h"
#include "render/Rightsizer.h"

namespace lum {

class Buffer;
class DepthState;
class DynamicBuffer;
class KernelPipeline;
class Pipeline;
class RenderDevice;
class RenderTarget;

class SpoutEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SpoutEffect 1.0";

  SpoutEffect();
  ~SpoutEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  const SpoutShow& show() const { return show_; }
  const std::vector<SpoutPatchFactors>& patchFactors() const { return factors_; }
  const std::shared_ptr<RenderTarget>& pond() const { return pond_; }
  std::uint32_t divisor() const { return divisor_; }

 private:
  bool makePipelines();
  bool makeBuffers();
  void rightsize(const Hearing& hearing);
  void measure(const Hearing& hearing);
  void ensurePond(const Hearing& hearing);
  void surfaceDetail(std::uint32_t pictureHeight);
  void upload();
  void logNow();
  void watch(const std::shared_ptr<DynamicBuffer>& buffer);
  void takeCensus();
  void stepDroplets(FramePasses& passes);
  void findFlowers(FramePasses& passes);
  void countFlowers(FramePasses& passes);
  void drawPond(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  SpoutDrawSizes sizes_;
  std::string deviceName_;
  struct Pipelines {
    std::shared_ptr<Pipeline> water, upscale, surface, lily, rim, drop, dab;
  } pipelines_;
  std::shared_ptr<DepthState> depthOn_, depthOff_;
  std::shared_ptr<KernelPipeline> stepKernel_, lilyKernel_;
  std::shared_ptr<Buffer> pool_, censusBuffer_, splashes_, splashCount_, lilies_, lilyCount_, rims_, rimCount_;
  std::shared_ptr<DynamicBuffer> stateBuffer_, factorBuffer_;
  std::shared_ptr<RenderTarget> pond_, pondDepth_;
  KernelPassDescription stepPass_, flowerPass_;
  PassDescription pondPass_;

  FrameUniforms uniforms_{};
  SpoutState state_{};
  std::vector<SpoutPatchFactors> factors_;
  std::array<SpoutSplash, kSpoutSplashes> splashCopy_{};
  PendingReadBacks censusBacks_, splashBacks_, lilyCountBacks_, rimCountBacks_;
  // The lilies and rim things drawn: every slot of their lists until the counts found come back.
  std::uint32_t lilyInstances_ = kSpoutLilies, rimInstances_ = kSpoutRims;
  SpoutCensus census_{};
  bool factorsAccepted_ = false, stateAccepted_ = false;
  std::array<std::shared_ptr<DynamicBuffer>, 2> watchers_;
  std::size_t watcherCount_ = 0;

  SpoutShow show_{0};
  Rightsizer rightsizer_;
  bool measuring_ = false, asked_ = false;
  std::uint64_t askedPixels_ = 0;
  double rate_ = 0;
  std::uint32_t divisor_ = 0;
  double frameMs_ = 0;
  std::uint32_t width_ = 0, height_ = 0;
  double lastLog_ = 0;
  bool noDabs_ = false;
};

std::unique_ptr<EffectModule> makeLilywater();

}  // namespace lum
