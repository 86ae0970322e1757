#pragma once
// Camping: a pasture at night seen from a fixed camera, with a simulated fire, embers flying from it, two
// long-haired cows dancing to the beat and a backdrop path traced once and composed with the live parts every
// frame. A swell of the music makes the fire flare, throws a burst of embers, sends a gust across the picture and
// makes the cows hop; every beat throws a few more embers; the fire's measured glow sets how strongly it lights
// the scene.
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "effect/Effect.h"
#include "places/common/CampingFire.h"
#include "places/common/SwellDetector.h"
#include "places/vol2/camping/CampingDance.h"
#include "places/vol2/camping/CampingEmbers.h"
#include "places/vol2/camping/CampingHerd.h"
#include "places/vol2/camping/CampingPasses.h"
#include "places/vol2/camping/CampingRecords.h"
#include "rays/RayFrameDoor.h"
#include "rays/TraceScale.h"

namespace lum {

// The campfire's grid: 80 by 136 by 80 cells of a centimetre; on a device that draws with the processor the same
// box in cells twice as wide, an eighth of the cells to step.
struct CampingFireCells {
  std::uint32_t x = 80, y = 136, z = 80;
  float cellSize = 0.01f;

  static CampingFireCells forDevice(bool processor) {
    return processor ? CampingFireCells{40, 68, 40, 0.02f} : CampingFireCells{};
  }
};

class CampingEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CampingEffect 2.0";

  // The place's own picture for a W x H screen: at most 3.7 million pixels (on a device that draws with the
  // processor, 544 by 306's), each side at least 16.
  static PixelSize fitted(std::uint32_t width, std::uint32_t height, bool processor = false);
  // The bounds of the divisor of the fire's traced frame. On a device that draws with the processor the picture
  // is already 544 by 306, so the fire is traced at two thirds of its side.
  static RayFrameScales fireFrameScales(bool processor);
  // The flare, 0 to 1, `since` seconds after a surge that began at level `start`.
  static double flare(double since, double start);
  // The backdrop's key: FNV-1a over the scene's bytes from `basis`.
  static std::uint64_t backdropKey(const CampingScene& scene, std::uint64_t basis);

  ~CampingEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  std::uint64_t surges() const { return surges_; }
  float light() const { return light_; }
  float effort() const { return effort_; }
  const CampingScene& liveScene() const { return scene_; }
  const std::shared_ptr<RenderTarget>& picture() const { return picture_; }

 private:
  void readEnvironment();
  bool rebuild(PixelSize size);
  bool makeFrameTargets(PixelSize size);
  bool bakeBackdrop(PixelSize size);
  void startSurge();
  void fillFrame(const Hearing& hearing, bool surging);
  bool encodeFrame(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  bool processor_ = false;  // traces at the processor's scale
  FrameDeadlines* deadlines_ = nullptr;
  AppBundle* bundle_ = nullptr;
  std::unique_ptr<CampingFire> fire_;
  std::unique_ptr<CampingEmbers> embers_;
  std::unique_ptr<CampingPasses> passes_;
  std::unique_ptr<CampingHerd> herd_;
  std::unique_ptr<RayFrameDoor> door_;
  std::shared_ptr<RenderTarget> picture_;
  std::shared_ptr<Pipeline> developPipeline_;
  std::shared_ptr<KernelPipeline> fireLiveKernel_;
  std::shared_ptr<RenderTarget> fireLive_;
  std::shared_ptr<RenderTarget> embersPicture_;
  SwellDetector swell_;
  CampingDance dance_;
  CampingScene scene_;
  CampingFrameBlock frameBlock_;
  TraceScale traceScale_;
  CampingView view_;
  std::array<std::uint32_t, 6> fireRect_{};  // width, height, x0, y0, x1, y1
  std::mt19937 random_{7};
  std::uint64_t keyBasis_ = 0;
  PixelSize bakedSize_{0, 0};
  PixelSize madeSize_{0, 0};
  double smoothedLight_ = -1;
  float light_ = 1.0f;
  float gustAngle_ = 0, gustSign_ = 1;
  double clock_ = 0;
  double lastSurge_ = -1e9;
  double surgeStartLevel_ = 0;
  float fireBaseIntensity_ = 0;
  float burstLeft_ = 0;
  float emberCarry_ = 0;
  float frameStep_ = 0;
  float fireBank_ = 0, fireStep_ = 0;
  std::int32_t fireFrames_ = 0;
  float effort_ = 1.0f;
  float effortSetting_ = -1;
  float lightSetting_ = 0;
  std::uint64_t frameIndex_ = 0;
  std::uint64_t surges_ = 0;
  bool frameReady_ = false;
  bool drawn_ = false;
};

std::unique_ptr<EffectModule> makeCamping();

}  // namespace lum
