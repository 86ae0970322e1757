#pragma once
// Razoz, a sheet pulled by the music: the user's chosen pictures on a grid of 192 by 128 cells whose vertices
// are displaced by a small floating-point field, which six warp points (MorphWarp) render each frame. Without
// pictures the sheet shows a glowing lattice, so the pull is still seen.
#include <array>
#include <memory>
#include <span>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "render/FramePasses.h"
#include "places/vol1/MorphWarp.h"

namespace lum {

class PhotoSlideshow;
class Pipeline;
class Texture;

class MorphEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "MorphEffect 1.0";
  static constexpr std::uint32_t kCellsAcross = 192;
  static constexpr std::uint32_t kCellsDown = 128;

  // The sheet's cells across and down: 192 by 128, or on a device that draws with the processor, where every
  // small triangle costs its own set-up, 96 by 64, still finer than the warp field that moves them.
  static std::array<std::uint32_t, 2> sheetCells(bool processor);

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const MorphWarp& warp() const { return warp_; }
  const std::shared_ptr<RenderTarget>& field() const { return field_; }

 private:
  void ensureField(std::uint32_t width, std::uint32_t height);
  void report(std::uint32_t width, std::uint32_t height, float aspect);

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> sheet_;
  std::shared_ptr<Pipeline> fieldPipeline_;
  std::shared_ptr<RenderTarget> field_;
  std::shared_ptr<Texture> blankTexel_;
  std::shared_ptr<DynamicBuffer> pointsBuffer_;
  std::array<WarpPoint, MorphWarp::kPoints> points_{};
  std::array<std::uint32_t, 2> fieldSize_{};
  std::array<std::uint32_t, 2> cells_ = sheetCells(false);
  MorphWarp warp_;
  FrameUniforms uniforms_{};
  std::array<std::shared_ptr<DynamicBuffer>, 1> watchers_;
  std::size_t watcherCount_ = 0;
  // Refilled each frame, so that its list keeps its memory.
  PassDescription fieldPass_;
};

std::unique_ptr<EffectModule> makeMorph();

}  // namespace lum
