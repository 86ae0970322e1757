#pragma once
// The Backhoe in the Sandpit: a toy backhoe digs a round of sand every eight beats and pours it into a dump truck
// that tips it onto the heap; the heap keeps the song. `BackhoeState` runs the sandpit; this place feeds it the
// hearing, moves the user's pictures on while the backhoe digs and draws one fullscreen triangle with two
// pictures bound beside its block.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "render/FramePasses.h"
#include "render/Geometry.h"
#include "places/vol7/BackhoeBlock.h"
#include "places/vol7/BackhoeState.h"

namespace lum {

class EncodeScope;
class Pipeline;
class RenderTarget;
class Texture;

class BackhoeEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "BackhoeEffect 1.0";
  static constexpr std::uint32_t kSeedTag = 0x4241434Bu;  // "BACK"

  // The pixels the sandpit is drawn at before the screen: none of its own on a real graphics card, which draws it
  // straight onto the screen; 640 by 360's on a device that draws with the processor.
  static PixelSize sandpitSize(std::uint32_t width, std::uint32_t height, bool processor);

  BackhoeEffect();
  ~BackhoeEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const BackhoeState& state() const { return state_; }

 private:
  void followPictures(double dt);
  // Sets the block's picture values and answers the two pictures to bind.
  std::array<const Texture*, 2> choosePictures(std::span<float, BackhoeBlock::kFloats> block) const;
  // Binds the block and the pictures and draws the sandpit over the scope's whole target of `height` pixels.
  void drawSandpit(EncodeScope& scope, std::uint32_t height);

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<Texture> blank_;
  // On a device that draws with the processor the sandpit is drawn at 640 by 360's pixels into `picture_`, then
  // stretched to the screen through `show_`.
  bool processor_ = false;
  std::shared_ptr<Pipeline> show_;
  std::shared_ptr<RenderTarget> picture_;
  std::uint32_t width_ = 1;
  PassDescription picturePass_;
  BackhoeState state_;
  std::array<float, BackhoeBlock::kFloats> block_{};
  float aspect_ = 1;
  std::uint32_t height_ = 1;
  bool pictureFound_ = false;
  bool pictureShown_ = false;
};

std::unique_ptr<EffectModule> makeBackhoe();

}  // namespace lum
