#pragma once
// The Rattles: six cartoon rattles on a pastel quilt, each moved by its own sixth of the music, hopping on the
// beat, trading spots with the featured one in front, soap bubbles rising on onsets, and the user's picture
// (and the incoming one while the slideshow fades) in a quilted frame above them. `RattlesState` moves them;
// this place feeds it the hearing, logs a row a frame when asked and draws one fullscreen triangle.
#include <memory>

#include "effect/Effect.h"
#include "places/vol7/BusyFrameLog.h"
#include "places/vol7/RattlesBlock.h"
#include "places/vol7/RattlesState.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;
class Texture;

class RattlesEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "RattlesEffect 1.0";
  static constexpr std::uint32_t kSeedTag = 0x52A77135u;

  // The pixels the quilt and the rattles are shaded at for a window: its own, or 640 by 360's on the processor.
  static PixelSize shadedSize(std::uint32_t width, std::uint32_t height, bool processor);

  ~RattlesEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const RattlesState& state() const { return state_; }
  // The block as the next screen pass would send it, without the pictures' values.
  RattlesBlock block() const;

 private:
  RattlesInput inputFrom(const Hearing& hearing, double dt) const;
  void logRow(const RattlesInput& input);
  // Sets the block's picture values and answers the two pictures to bind.
  std::array<const Texture*, 2> choosePictures(RattlesBlock& block) const;
  void drawRattles(EncodeScope& scope, float pictureHeight) const;
  bool makeSmallPicturePath();

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::shared_ptr<Texture> blank_;
  // A device that draws with the processor shades every pixel itself: there the quilt and the rattles are drawn
  // into a picture of 640 by 360's pixels, which the screen pass stretches over the window.
  bool processor_ = false;
  std::shared_ptr<Pipeline> smallPipeline_;
  std::shared_ptr<Pipeline> stretchPipeline_;
  std::shared_ptr<DepthState> depthOff_;
  std::shared_ptr<RenderTarget> picture_;
  std::shared_ptr<RenderTarget> pictureDepth_;
  PassDescription pass_;  // kept from frame to frame, so that a frame allocates nothing
  bool drawn_ = false;
  RattlesState state_;
  float aspect_ = 1;
  float height_ = 1;
  float seedFraction_ = 0;
  std::uint32_t seed_ = 0;
  BusyFrameLog log_;
};

std::unique_ptr<EffectModule> makeRattles();

}  // namespace lum
