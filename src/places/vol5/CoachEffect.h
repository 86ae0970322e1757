#pragma once
// The Coach: an old scenic coach from its side on a country highway at dusk. The still scene is baked
// progressively (see TracedPlace); the music drives the coach along the road at its beat, turns its wheels and
// lights its eight windows, all drawn over the baked picture from a picture of what each pixel meets first.
#include <array>
#include <cstdint>
#include <memory>

#include "places/traced/TracedPlace.h"
#include "places/vol5/CoachMotion.h"

namespace lum {

class Pipeline;
class RenderTarget;

class CoachEffect final : public TracedPlace {
 public:
  static constexpr const char* kTag = "CoachEffect 0.1";

  CoachEffect();
  ~CoachEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  void keepBeforeClosing() override;

  // The show and meets passes' block: aspect, thirds, two zeros, metres gone, speed, wheel turn, speed over the
  // wheel's radius, the eight smoothed band levels.
  std::array<float, 16> frameBlock() const;
  const CoachMotion& motion() const { return motion_; }
  std::uint64_t meetsDrawn() const { return meetsDrawn_; }
  const RenderTarget* meetsPicture() const { return meets_.get(); }

 private:
  void drawMeets(const FrameEncoder& encoder);

  std::shared_ptr<Pipeline> showPipeline_, darkPipeline_, meetsPipeline_;
  std::shared_ptr<RenderTarget> meets_;
  PixelSize meetsSize_;
  float meetsAspect_ = 0;
  std::uint64_t meetsDrawn_ = 0;
  CoachMotion motion_;
  CoachBands bands_;
  bool thirds_ = false;
  bool pinned_ = false;
  double step_ = 0;
  float aspect_ = 1;
};

std::unique_ptr<EffectModule> makeCoach();

}  // namespace lum
