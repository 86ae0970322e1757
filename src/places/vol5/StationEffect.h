#pragma once
// The Filling Station: a diner and two old pumps at the blue hour after rain. The still scene is baked
// progressively (see TracedPlace) with no values of the place; the sign's five letters, the pumps' glasses and
// rolling figure, the lamp's pulse and the flies circling it are drawn over the baked picture from the station's
// block. A slow first minute is announced.
#include <cstdint>
#include <memory>

#include "places/traced/SlowStartNotice.h"
#include "places/traced/TracedPlace.h"
#include "places/vol5/StationMusic.h"

namespace lum {

class Pipeline;

class StationEffect final : public TracedPlace {
 public:
  static constexpr const char* kTag = "StationEffect 0.1";

  StationEffect();
  ~StationEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  void keepBeforeClosing() override;

  const StationGauges& gauges() const { return gauges_; }
  double stationClock() const { return clock_; }
  // The bake's paint guide, which the screen pass reads to tell the puddles from the asphalt, when its pixels are
  // those of the shown picture; none otherwise.
  RenderTarget* guideOnScreen() const;
  // The station clock's start for a launch's seed: a whole 16-second slot, 0 to 4,080 s.
  static double clockStartFor(std::uint32_t seed);

 private:
  std::shared_ptr<Pipeline> showPipeline_, darkPipeline_;
  SlowStartNotice notice_;
  SlowStartWatch watch_;
  StationGauges gauges_;
  StationFlies flies_;
  std::uint64_t carriesSeen_ = 0;
  bool thirds_ = false;
  double clock_ = 0;
  double clockBeat_ = 0;
  bool clockBeatHeard_ = false;
  double blockClock_ = 0;
  double step_ = 0;
  float aspect_ = 1;
};

std::unique_ptr<EffectModule> makeStation();

}  // namespace lum
