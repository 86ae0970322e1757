#pragma once
// Sea: fish, dolphins and orcas leaping on the music, a cormorant fishing, a flock crossing the sky, a ship on
// the horizon and a buoy in the foreground, seen from a camera gliding forward over open water. The place sizes
// its picture, steps the animal schedule, moves the ship and the flock, turns the poses into instance records,
// fills the shaders' block, uploads, draws and develops the picture onto the screen.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/common/BandSums.h"
#include "places/vol2/OceanPasses.h"
#include "places/vol2/OceanRecords.h"
#include "places/vol2/OceanScene.h"
#include "places/vol2/OceanShip.h"

namespace lum {

class Pipeline;

class OceanEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "OceanEffect 1.0";
  static constexpr std::size_t kBirds = 7;

  // The sea grid's columns and rows: 260 by 192, or on a device that draws with the processor, which sets up
  // every triangle itself, half as many each way; the water's light and ripples are still shaded per pixel.
  static std::array<std::uint32_t, 2> seaGrid(bool processor);

  OceanEffect();
  ~OceanEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  const std::shared_ptr<RenderTarget>& picture() const { return picture_; }
  OceanPasses* passes() const { return passes_.get(); }
  const OceanUniforms& uniforms() const { return uniforms_; }
  const OceanScene& scene() const { return scene_; }
  const OceanShip& ship() const { return ship_; }
  std::uint32_t drawWidth() const { return drawWidth_; }
  std::uint32_t drawHeight() const { return drawHeight_; }

 private:
  bool followDrawingSize(const Hearing& hearing);
  void fillCamera();
  void moveShip(double dt);
  void addPoses();
  void moveFlock(double dt);
  void addSplashes();

  RenderDevice* device_ = nullptr;
  bool processor_ = false;  // draws at most 640 by 360's pixels
  std::unique_ptr<OceanPasses> passes_;
  std::shared_ptr<RenderTarget> picture_;
  bool uploaded_ = false;
  bool uploadTried_ = false;  // this frame's hear reached the upload
  std::shared_ptr<Pipeline> developPipeline_;
  OceanScene scene_;
  BandSums bandState_{};
  OceanUniforms uniforms_{};
  std::vector<OceanInstance> instances_;
  std::vector<OceanSplashRecord> splashRecords_;
  std::uint32_t drawWidth_ = 0, drawHeight_ = 0;
  double clock_ = 0;
  double timeOffset_ = 0;
  double seaClock_ = 0;
  double shipX_ = 0, shipDistance_ = 0, shipDirection_ = 0;
  bool shipStarted_ = false;
  OceanShip ship_;
  double flockX_ = 0, flockDistance_ = 0, flockDirection_ = 0;
  std::uint64_t ships_ = 0;
  double shipPhase_ = 0, flockPhase_ = 0;
  std::uint32_t shipSeed_ = 0;
  bool freshFrame_ = false;
  bool pictureReady_ = false;
};

std::unique_ptr<EffectModule> makeSea();

}  // namespace lum
