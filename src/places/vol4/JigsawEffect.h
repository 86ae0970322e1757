#pragma once
// The Jigsaw: the user's video, picture or a live picture of another place of this volume as a puzzle of 70,
// 160 or 294 pieces on a felt table by lamplight. On every beat a piece (two or three when the music swells)
// lifts off the pile beside the board and flies to its place; now and then one is first held over a wrong place
// or two. A finished puzzle is admired for eight beats and then flies to the next puzzle's pile while the
// picture changes; a change in the music sweeps an unfinished one away the same way.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/common/ChangePacer.h"
#include "places/vol4/JigsawPoses.h"
#include "places/vol4/JigsawPuzzle.h"

namespace lum {

class Buffer;
class Pipeline;
class ProjectedEffect;
class Texture;
class TextureReadView;

inline constexpr const char* kJigsawTag = "JigsawEffect 1.0";
inline constexpr std::uint32_t kJigsawMostPieces = 294;

// The cut for a picture of this height in pixels: 10 x 7 below 1500, 16 x 10 below 2400, else 21 x 14.
std::array<std::uint32_t, 2> jigsawCutFor(std::uint32_t height);
// The place the pieces show for puzzle `number` when they show another place.
std::string_view jigsawSceneFor(std::uint32_t number);

class JigsawEffect final : public EffectModule {
 public:
  JigsawEffect();
  ~JigsawEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  std::string_view nowShowing() override;

  // What the pieces show: 0 their own colours, 1 the chosen picture, 2 the video frame, 3 another place.
  std::uint8_t source() const { return source_; }
  const JigsawPuzzle& puzzle() const { return puzzle_; }
  std::uint32_t cols() const { return cols_; }
  std::uint32_t rows() const { return rows_; }
  bool hasWords() const { return wordsTexture_ != nullptr; }
  const std::array<float, 12>& lineRects() const { return lineRects_; }
  bool sceneShown() const { return currentScene_ != nullptr; }
  // The pictures the scenes are drawn into, which the screen pass samples; null where there is none.
  std::array<const RenderTarget*, 2> sceneTargets() const {
    return {currentSceneTarget_.get(), nextSceneTarget_.get()};
  }
  // Makes a new cut and everything that depends on it; false, after a line, keeps the old one.
  bool cut(std::uint32_t cols, std::uint32_t rows);

 private:
  bool makeBoxLid(std::uint32_t pieces);
  void orderPieces();
  void preparePiles();
  PiecePose poseAt(std::uint32_t position) const;
  void sweepAway();
  void advancePictures(double dt);
  void chooseSource();
  void runScenes(const FrameEncoder& encoder);
  std::unique_ptr<ProjectedEffect> openScene(std::uint32_t number, std::shared_ptr<RenderTarget>& target);
  struct Pictures;
  Pictures pictures(std::array<float, 32>& uniforms) const;

  RenderDevice* device_ = nullptr;
  EffectProjector* projector_ = nullptr;
  std::unique_ptr<ProjectedEffect> currentScene_;
  std::unique_ptr<ProjectedEffect> nextScene_;
  std::shared_ptr<RenderTarget> currentSceneTarget_;
  std::shared_ptr<RenderTarget> nextSceneTarget_;
  std::uint32_t sceneCount_ = 0;
  bool sceneMade_ = false;
  bool nextAsked_ = false;
  std::uint8_t source_ = 0;
  Hearing heard_;
  SectionSource* sectionSource_ = nullptr;
  ChangePacer pacer_;
  std::vector<std::uint32_t> order_;
  std::uint32_t cols_ = 0;
  std::uint32_t rows_ = 0;
  std::uint32_t cutSeed_ = 0;
  PhotoSlideshow* slideshow_ = nullptr;
  VideoWall* videoWall_ = nullptr;
  std::shared_ptr<Pipeline> tablePipeline_;
  std::shared_ptr<Pipeline> piecePipeline_;
  std::shared_ptr<Pipeline> shadowPipeline_;
  TextRasterizer* text_ = nullptr;
  bool wordless_ = false;
  std::shared_ptr<Texture> wordsTexture_;
  std::array<float, 12> lineRects_{};
  std::shared_ptr<Texture> blankTexture_;
  std::shared_ptr<Buffer> topFaces_;
  std::shared_ptr<Buffer> sides_;
  std::uint32_t topCount_ = 0;
  std::uint32_t sideCount_ = 0;
  std::shared_ptr<DynamicBuffer> instanceBuffer_;
  std::vector<PieceInstance> instances_;
  bool encoded_ = false;
  std::vector<std::uint32_t> orderOf_;
  std::uint32_t orderCount_ = 0;
  JigsawPuzzle puzzle_;
  std::vector<PiecePose> piles_;
  std::vector<PiecePose> nextPiles_;
  std::uint32_t pilesCount_ = 0;
  float pilesAspect_ = 0;
  bool pilesValid_ = false;
  std::uint32_t slideCount_ = 0;
  double slidePhase_ = 0;
  float aspect_ = 1;
};

std::unique_ptr<EffectModule> makeJigsaw();

}  // namespace lum
