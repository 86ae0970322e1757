#pragma once
// Frost: the view out through a car's windshield as it drives through a tunnel of holiday lights at night. Frost
// grows on the glass step by step on the graphics, as fast as the music drives and in bursts on kicks, from
// crystals seeded on kicks; a wiper clears the glass once it is well frosted. The lights' four groups, their
// glow and their twinkle follow the bands.
#include <array>
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "places/common/ChangePacer.h"
#include "places/vol4/FrostModels.h"
#include "render/Geometry.h"

namespace lum {

class KernelPipeline;
class KernelScope;
class Pipeline;
class RenderTarget;
class SectionSource;

inline constexpr const char* kFrostTag = "FrostEffect 1.0";
inline constexpr int kFrostMostSteps = 8;

// What "frostGrow" and "frostWipe" are given: this step's number, the onset flash, the growth's speed-up and the
// crystal's angle; the crystal's point, size and whether this step seeds it; the wiper's rise, the aspect and
// how frosted the glass is.
using FrostGrowBlock = std::array<float, 12>;
// What "frostTrace" and the show pass are given: the aspect, the mask switch and the screen's size; the wiper's
// sweep and the tunnel position; the glow; the four groups' levels and their shares near the car.
using FrostViewBlock = std::array<float, 20>;

class FrostEffect final : public EffectModule {
 public:
  // The view through the glass is traced at half the glass's cells each way, or on a device that draws with the
  // processor, where the tunnel's dozens of arches are marched for every pixel, at a third.
  static PixelSize tracedSize(bool processor);

  ~FrostEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FrostGrowth& growth() const { return growth_; }
  const FrostGlow& glow() const { return glow_; }
  const FrostLights& lights() const { return lights_; }
  int pendingGrowth() const { return pendingGrowth_; }
  double speed() const { return speed_; }
  double tunnel() const { return tunnel_; }
  bool wiping() const { return wiping_; }
  int wipeCount() const { return wipeCount_; }
  // The pictures the show pass samples: the cover and the three traced pictures.
  std::array<const RenderTarget*, 4> shownTargets() const;
  FrostGrowBlock growBlock() const;
  FrostViewBlock viewBlock(float width, float height) const;

 private:
  void driveCar(double step);
  void moveWiper(const Hearing& hearing, double dt);
  void startWipe();
  void growGlass(KernelScope& scope);
  void traceGlass(KernelScope& scope);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> showPipeline_;
  std::shared_ptr<KernelPipeline> clearKernel_;
  std::shared_ptr<KernelPipeline> growKernel_;
  std::shared_ptr<KernelPipeline> wipeKernel_;
  std::shared_ptr<KernelPipeline> traceKernel_;
  std::array<std::shared_ptr<RenderTarget>, 2> frost_;
  std::shared_ptr<RenderTarget> cover_;
  std::array<std::shared_ptr<RenderTarget>, 3> traced_;
  int frostIndex_ = 0;
  bool glassCleared_ = false;
  PixelSize tracedSize_ = tracedSize(false);
  FrostGrowth growth_;
  FrostGlow glow_;
  FrostLights lights_;
  double speed_ = 0;
  double tunnel_ = 0;
  std::uint32_t pacerEventsSeen_ = 0;
  bool wiping_ = false;
  double wipeTime_ = 0;
  int wipeCount_ = 0;
  SectionSource* sectionSource_ = nullptr;
  ChangePacer pacer_;
  int pendingGrowth_ = 0;
  std::uint32_t growCounter_ = 0;
  float aspect_ = 1;
  bool maskShown_ = false;
};

std::unique_ptr<EffectModule> makeFrost();

}  // namespace lum
