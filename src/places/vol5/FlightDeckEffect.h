#pragma once
// The Flight Deck: an old airliner's flight deck at night over moonlit cloud, every needle on its panel moved by
// the music. The deck and the cloud are baked progressively (see TracedPlace) with no values of the place; the
// needles, the streak across the sky and the thing that passes now and then are drawn over the baked picture
// from the panel's block and a picture of what each pixel meets first. A slow first minute is announced.
#include <cstdint>
#include <memory>

#include "places/traced/SlowStartNotice.h"
#include "places/traced/TracedPlace.h"
#include "places/vol5/FlightDeckPanel.h"

namespace lum {

class Pipeline;
class RenderTarget;

class FlightDeckEffect final : public TracedPlace {
 public:
  static constexpr const char* kTag = "FlightDeckEffect 1.1";

  FlightDeckEffect();
  ~FlightDeckEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  void keepBeforeClosing() override;

  const FlightDeckGauges& gauges() const { return gauges_; }
  const FlightDeckFlight& flight() const { return flight_; }
  const RenderTarget* meetsPicture() const { return meets_.get(); }
  const SlowStartWatch& slowStart() const { return watch_; }
  // LUM_FLIGHTDECK_PASS: a 70-second period, and the kind its leading digits name (modulo 6), else chosen.
  static std::int32_t passKindFrom(const char* text);
  // The flight offset of a launch's seed: a whole number of five-minute periods and up to 30 s into one.
  static double offsetFor(std::uint32_t seed);

 private:
  void drawMeets(const FrameEncoder& encoder);

  std::shared_ptr<Pipeline> showPipeline_, darkPipeline_, meetsPipeline_;
  std::shared_ptr<RenderTarget> meets_;
  PixelSize meetsSize_;
  float meetsAspect_ = 0;
  SlowStartNotice notice_;
  SlowStartWatch watch_;
  FlightDeckGauges gauges_;
  FlightDeckFlight flight_;
  double beats_ = 0;
  double step_ = 0;
  float aspect_ = 1;
};

std::unique_ptr<EffectModule> makeFlightDeck();

}  // namespace lum
