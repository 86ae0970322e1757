#pragma once
// The Wild Turkeys: nine turkeys crossing a frosty field at dawn to the music's weight, pecking on the kicks.
// The field is a picture of the frame's size drawn once, a sixteenth of its rows a frame, and then kept; every
// frame the screen pass lays it down with ground mist read from a small tiling picture of noise made at the
// start, and draws the birds and their breath as instanced quads whose shapes the shaders make from the records
// of the bird and breath blocks. The flock walks on the processor.
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "places/vol8/TurkeysBlocks.h"
#include "places/vol8/TurkeysFlock.h"
#include "render/Geometry.h"

namespace lum {

class Pipeline;
class RenderTarget;
class Texture;

class TurkeysEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "TurkeysEffect 1.0";
  static constexpr std::int32_t kBands = 16;

  TurkeysEffect();

  // The flock's starting state for this seed.
  static void resetFlock(TurkeysFlock& flock, std::uint32_t seed);
  // The rows of band `band` of a picture `height` rows high: the first row and how many (at least one).
  static PixelRect bandRows(std::int32_t band, std::uint32_t width, std::uint32_t height);

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  BakeProgress bakeProgress() override;

  const TurkeysFlock& flock() const { return flock_; }
  const TurkeysBlocks& blocks() const { return blocks_; }
  std::int32_t bandsDrawn() const { return bandsDrawn_; }
  const RenderTarget* shownField() const;

 private:
  void upload();

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> fieldPipeline_;
  std::shared_ptr<Pipeline> compositePipeline_;
  std::shared_ptr<Pipeline> birdPipeline_;
  std::shared_ptr<Pipeline> breathPipeline_;
  std::shared_ptr<DepthState> flatDepth_;
  std::shared_ptr<RenderTarget> field_;
  std::shared_ptr<RenderTarget> keptField_;
  std::shared_ptr<Texture> mist_;
  // Every new field picture gets the next number, so that a new picture at an old picture's address is still
  // told apart from it.
  std::uint64_t fieldGeneration_ = 0;
  std::uint64_t bandsFor_ = 0;
  std::int32_t bandsDrawn_ = 0;
  TurkeysFlock flock_;
  TurkeysCamera camera_;
  TurkeysBlocks blocks_;
  PixelSize size_;
  std::uint64_t fieldsDrawn_ = 0;
  bool ready_ = false;
};

std::unique_ptr<EffectModule> makeTurkeys();

}  // namespace lum
