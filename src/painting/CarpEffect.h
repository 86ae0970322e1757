#pragma once
// The Carp Streamer: a print of carp streamers flying over a town, its streamers, banners, clumps, boat and
// walkers moved by the music's wind on the processor and the whole picture drawn by one costly shader from the
// scene block. The still picture is kept, drawn once in three stages, and each frame only the tiles where
// something moves are drawn afresh over the stage behind it; the rest are copied.
#include <array>
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "painting/CarpMoves.h"
#include "painting/CarpScene.h"
#include "painting/CarpStageMap.h"

namespace lum {

class Pipeline;

class CarpEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CarpEffect 1.0";

  ~CarpEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  bool drawsWhole() const { return whole_; }
  const CarpScene& scene() const { return scene_; }
  const CarpMoveList& moves() const { return moves_; }
  // The kept print's three stages, for a screen pass that must order its reads after their drawing.
  const std::array<std::shared_ptr<RenderTarget>, 3>& keptStages() const { return stages_; }

 private:
  bool makePipelines();
  void sendMoves(std::uint32_t width, std::uint32_t height);
  bool stagesCurrent(std::uint32_t width, std::uint32_t height) const;
  bool makeStages(std::uint32_t width, std::uint32_t height);
  bool drawStages(FramePasses& passes, std::uint32_t width, std::uint32_t height);
  bool tilesUsable(const ScreenDraw& screen) const;
  void drawTiles(EncodeScope& scope);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> wholePicture_;
  std::shared_ptr<Pipeline> keptStage_;
  std::shared_ptr<Pipeline> stillTiles_;
  std::array<std::shared_ptr<Pipeline>, 4> fromStage_;  // from nothing, the town, the road, the print
  std::array<std::shared_ptr<RenderTarget>, 3> stages_;
  bool keptDrawn_ = false;
  bool whole_ = false;
  std::array<float, 4> screenUniforms_{};
  CarpStageMap tiles_{1, 1};
  CarpMoveList moves_;
  double shownShare_ = 1.0;
  CarpScene scene_;
  std::array<std::shared_ptr<DynamicBuffer>, 2> buffers_;  // the scene block, then the move list
  std::size_t written_ = 0;
};

std::unique_ptr<EffectModule> makeCarp();

}  // namespace lum
