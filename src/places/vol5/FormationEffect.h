#pragma once
// The Formation: eight jets in echelon over the country from 20,000 feet, each following one eighth of the band
// levels and trailing smoke of its own colour. They hold station on the music, climb, dive and loop, roll
// together or in ripples, change the formation's shape, break away to show off alone, are passed by other jets,
// and leave when the music stops and come back when it starts. An eye drifts beside the trail. Everything is
// drawn by full-screen fragment functions from one frame record; on a large picture the smoke is drawn first
// into a smaller picture of about 960 × 540 pixels.
#include <array>
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "places/vol5/FormationBands.h"
#include "places/vol5/FormationEye.h"
#include "places/vol5/FormationFlight.h"
#include "places/vol5/FormationFrame.h"
#include "places/vol5/FormationJets.h"
#include "places/vol5/FormationMusic.h"
#include "places/vol5/FormationPasses.h"
#include "places/vol5/FormationTrails.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;

class FormationEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "FormationEffect 0.1";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  // The smaller picture the smoke was drawn into this frame, or empty.
  const std::shared_ptr<RenderTarget>& smokePicture() const { return smokePicture_; }
  bool smokeReady() const { return smokeReady_; }
  double distance() const { return distance_; }

 private:
  FormationFrame compose(const std::array<float, 8>& leans) const;
  void drawStart(std::uint32_t launch);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> formationPipeline_, smokePipeline_, overPipeline_;
  std::shared_ptr<RenderTarget> smokePicture_;
  PixelSize smokeSize_;
  bool smokeReady_ = false;
  bool smokeWhole_ = false;
  PassDescription smokePass_;
  FormationBands bands_;
  FormationApproach approach_;
  FormationFlight flight_;
  FormationMusic music_;
  FormationEye eye_;
  FormationJets jets_;
  FormationDeparture departure_;
  FormationPass pass_;
  FormationTrails trails_;
  FormationLean turnLean_;
  std::int32_t movesHeard_ = 0;
  std::int32_t figuresBegun_ = 0;
  double distance_ = 0;
  float aspect_ = 1;
};

std::unique_ptr<EffectModule> makeFormation();

}  // namespace lum
