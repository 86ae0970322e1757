#pragma once
// Burble: a low flight over an endless water tank. Every sound event lets a coloured drop fall into the water
// ahead of the camera and each drop sends out a travelling, dispersing ring; a reference grid can be laid on
// the water, a sky with the local time on it closes the picture, a teapot hangs above the horizon and a motion
// trail can smear the picture over time. The water is lifted from a shared height field, drawn as patches the
// graphics subdivide finely only where the ripples need it.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol1/BurbleFlight.h"
#include "places/vol1/BurbleLights.h"
#include "places/vol1/BurbleSpectrum.h"
#include "places/vol1/BurbleTank.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class Pipeline;
class Texture;

struct BurbleSwitches {
  std::int32_t layers = 0;  // 0 surface, 1 surface and grid, 2 grid
  std::uint8_t skyClock = 0;
  std::uint8_t trail = 0;
  std::uint8_t heightField = 1;
  std::uint8_t table = 1;
  std::uint8_t patches = 1;
};

class BurbleEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "BurbleEffect 1.0";
  static constexpr std::uint32_t kFieldSide = 512;
  static constexpr std::uint32_t kPatchCount = BurbleTank::kPatches * BurbleTank::kPatches;
  static constexpr std::uint32_t kTankCells = 768;
  static constexpr double kReportSeconds = 5;

  ~BurbleEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  CommandResult command(std::uint8_t code, std::int32_t direction) override;
  CommandResult toggle(std::uint8_t code) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const BurbleSwitches& switches() const { return switches_; }
  const BurbleTank& tank() const { return tank_; }
  const BurbleFlight& flight() const { return flight_; }
  const std::shared_ptr<RenderTarget>& sceneTarget() const { return scene_; }
  // The picture the screen pass shows: the trail once it holds one and is on, else the scene.
  std::shared_ptr<RenderTarget> shownPicture() const;
  bool trailHoldsPicture() const { return trailHolds_; }

 private:
  struct Pipelines {
    std::shared_ptr<Pipeline> water, grid, waterOverField, field, fieldTable, teapot, tessWater, tessGrid, sky,
        trail, screen;
  };

  void makeResources();
  void checkFeatures();
  bool hasDrawing() const;
  bool ensureTargets(std::uint32_t width, std::uint32_t height);
  bool ensureGrids();
  void writeCamera(const Camera& camera, float aspect);
  void placeTeapot(const Camera& camera);
  void updateClock(double clock);
  void stepWater(const Hearing& hearing);
  void steer(const Hearing& hearing);
  void writeLights();
  void report(const Hearing& hearing);
  void watch(const std::shared_ptr<DynamicBuffer>& buffer);

  bool fieldDrawn() const;
  bool patchesDrawn() const;
  void encodeField(FramePasses& passes);
  void encodeWater(FramePasses& passes);
  void encodeGrid(FramePasses& passes);
  void encodeTrail(FramePasses& passes);
  void fillScenePass(PassDescription& pass, const char* label, LoadAction colourLoad);
  CommandResult report(std::uint8_t code) const;
  CommandResult refuse(std::uint8_t code) const;

  RenderDevice* device_ = nullptr;
  TextRasterizer* text_ = nullptr;
  Pipelines pipelines_;
  std::array<std::shared_ptr<DynamicBuffer>, 2> teapotBuffers_;
  std::size_t teapotIndex_ = 0;
  std::uint32_t teapotVertices_ = 0;
  std::shared_ptr<DynamicBuffer> factorBuffer_;
  std::shared_ptr<RenderTarget> fieldA_;
  std::shared_ptr<RenderTarget> fieldB_;
  std::shared_ptr<Texture> rippleTable_;
  std::shared_ptr<DynamicBuffer> dropsBuffer_;
  std::shared_ptr<DepthState> writeTest_;
  std::shared_ptr<DepthState> testOnly_;
  std::shared_ptr<DepthState> always_;

  std::shared_ptr<RenderTarget> scene_;
  std::array<std::shared_ptr<RenderTarget>, 2> trails_;
  std::size_t trailIndex_ = 0;
  bool trailHolds_ = false;
  std::shared_ptr<RenderTarget> depth_;

  bool gridsMade_ = false;
  std::shared_ptr<Buffer> tankVertices_;
  std::shared_ptr<Buffer> tankTriangles_;
  std::uint32_t tankIndexCount_ = 0;
  std::shared_ptr<Buffer> gridVertices_;
  std::shared_ptr<Buffer> gridSegments_;
  std::uint32_t gridIndexCount_ = 0;

  std::shared_ptr<Texture> clockPicture_;
  std::shared_ptr<Texture> blankClock_;
  std::string clockText_;

  BurbleSwitches switches_;
  BurbleSpectrum spectrum_;
  BurbleSteering steering_;
  bool steered_ = false;
  BurbleFlight flight_;
  BurbleLights lights_;
  BurbleTank tank_;
  std::array<BurbleTeapotVertex, kTeapotIndexCount> teapot_{};
  std::vector<std::uint16_t> factors_;
  FrameUniforms uniforms_{};
  bool paused_ = false;
  double lastBeats_ = 0;
  bool heardBefore_ = false;
  double reportStart_ = -1;
  std::array<std::shared_ptr<DynamicBuffer>, 4> watchers_;
  std::size_t watcherCount_ = 0;
  PassDescription fieldPass_;
  PassDescription waterPass_;
  PassDescription gridPass_;
  PassDescription trailPass_;
};

std::unique_ptr<EffectModule> makeBurble();

}  // namespace lum
