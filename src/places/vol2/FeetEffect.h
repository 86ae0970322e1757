#pragma once
// Dancing: a floor seen from a low eye on which pairs of empty shoes stroll across, gather into a band of five
// that taps and line-dances to the music, change formation and break up again, with a pair of spats that may
// visit. The place sizes its picture, feeds the band and the spats from the hearing, prepares and uploads the
// frame's shoes, records the three passes and develops the picture onto the screen.
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/common/SwellDetector.h"
#include "places/vol2/FeetBand.h"
#include "places/vol2/FeetFrame.h"
#include "places/vol2/FeetPasses.h"
#include "places/vol2/FeetSpats.h"

namespace lum {

class Pipeline;

class FeetEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "FeetEffect 1.0";

  FeetEffect();
  ~FeetEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  const std::shared_ptr<RenderTarget>& picture() const { return picture_; }
  FeetPasses* passes() const { return passes_.get(); }
  const FeetFrame& frame() const { return frame_; }
  const FeetBand& band() const { return band_; }
  const FeetSpats& spats() const { return spats_; }
  PixelSize drawSize() const { return drawSize_; }
  double clock() const { return clock_; }

 private:
  bool followDrawingSize(const Hearing& hearing);
  void stepDancers(const Hearing& hearing, double dt, double meanSquare, bool sounding);
  void stepSpats(const Hearing& hearing, double dt, bool sounding);

  RenderDevice* device_ = nullptr;
  std::unique_ptr<FeetPasses> passes_;
  std::shared_ptr<RenderTarget> picture_;
  bool uploaded_ = false;
  std::shared_ptr<Pipeline> develop_;
  // The device draws with the processor: the shoes are baked coarser and the picture drawn at the processor's size.
  bool processor_ = false;
  FeetBand band_;
  FeetSpats spats_;
  bool spatsSettingRead_ = false;
  std::uint64_t bandSections_ = 0;
  SwellDetector swell_;
  FeetFrame frame_;
  PixelSize drawSize_{};
  double clock_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t surges_ = 0;
  bool prepared_ = false;
  bool drawn_ = false;
};

std::unique_ptr<EffectModule> makeDancing();

}  // namespace lum
