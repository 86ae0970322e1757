#pragma once
// Catch: cut gems in a shallow box under a fixed camera. Dark gems and travellers walk on the beat; fallers
// drop in with the bars; a traveller tosses a faller back up, a dark gem strikes it into shards, and a
// scoreboard counts both since the music last changed. One full-screen pass ray-traces the gems and shards
// refracting a cloud picture painted once; a second stretches the (possibly smaller) corner it drew onto the
// screen.
#include <array>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "effect/MachineTier.h"
#include "hearing/Hearing.h"
#include "places/vol2/CatchBlocks.h"
#include "places/vol2/CatchScoreboard.h"
#include "places/vol2/CatchTitle.h"
#include "places/vol2/CatchWorld.h"

namespace lum {

class Pipeline;
class RenderTarget;
class Texture;

class CatchEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CatchEffect 1.0";
  static constexpr std::uint32_t kCloudWidth = 2304;
  static constexpr std::uint32_t kCloudHeight = 1536;
  static constexpr double kLeastScale = 0.4242640687119285;  // the square root of 0.18

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const CatchWorld* world() const { return world_.get(); }
  const CatchUniforms& uniforms() const { return uniforms_; }
  std::uint32_t scaledWidth() const { return scaledWidth_; }
  std::uint32_t scaledHeight() const { return scaledHeight_; }
  const std::shared_ptr<Texture>& scoreboardTexture() const { return scoreboardTexture_; }
  const std::shared_ptr<RenderTarget>& mainTarget() const { return mainTarget_; }

 private:
  bool makeResources();
  void readSwitches();
  void readScales();
  void listen(const Hearing& hearing);
  void scalePicture(const Hearing& hearing);
  void setScoreboard(double seconds, float peak);
  CatchCarving carvingOf() const;
  void drawClouds(FramePasses& passes);
  void drawCorner(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  TextRasterizer* text_ = nullptr;
  std::shared_ptr<DepthState> depthState_;
  std::unique_ptr<CatchWorld> world_;
  std::shared_ptr<DynamicBuffer> uniformBuffer_;
  std::shared_ptr<DynamicBuffer> shardBuffer_;
  std::unique_ptr<CatchShardBlock> shardStaging_;
  CatchScoreboard scoreboard_;
  CatchTitle title_;
  std::shared_ptr<Texture> scoreboardTexture_;
  std::shared_ptr<Texture> blankTexture_;
  std::shared_ptr<DynamicBuffer> carvingBuffer_;
  std::uint32_t carveSeed_ = 0;
  std::uint32_t scoreboardChanges_ = 0;
  bool noShards_ = false;
  bool noCarve_ = false;
  float swell_ = -1;
  std::shared_ptr<Pipeline> catchPipeline_;
  MachineTier tier_{MachineTier::standard};
  std::shared_ptr<RenderTarget> mainTarget_;
  std::shared_ptr<Pipeline> composePipeline_;
  std::shared_ptr<RenderTarget> cloudTarget_;
  std::shared_ptr<Pipeline> cloudPipeline_;
  bool cloudsDrawn_ = false;
  std::uint32_t scaledWidth_ = 0;
  std::uint32_t scaledHeight_ = 0;
  double scale_ = 0;
  double upscaled_ = 0;
  FrameUniforms frame_{};
  CatchUniforms uniforms_{};
  std::array<std::shared_ptr<DynamicBuffer>, 3> watchers_;
  std::size_t watcherCount_ = 0;
  bool ready_ = false;
};

std::unique_ptr<EffectModule> makeCatch();

}  // namespace lum
