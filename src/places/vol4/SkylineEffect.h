#pragma once
// The Skyline: a city at nightfall across a river, the moon beyond it. Its windows light with the music: each
// tower follows a band, new sounds, kicks and hats light bursts of windows that ripple out, the beacons on the
// roofs chase round the bar, and the crowns of the tallest towers take the melody's colour. The sky, the towers
// and their lamps (each pair of draws the city and its reflection in the river) are drawn into a picture usually
// smaller than the window, sized by the rightsizer or LUM_SKYLINE_DIVISOR, and stretched onto the screen.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "effect/Effect.h"
#include "places/vol4/MelodyFollower.h"
#include "places/vol4/SkylineLights.h"
#include "render/FramePasses.h"
#include "render/Rightsizer.h"

namespace lum {

class Pipeline;

// The shaders' 320 bytes: twenty rows of four words (rows 2 holds whole numbers).
struct SkylineValues {
  std::array<std::array<float, 4>, 20> rows{};
};
static_assert(sizeof(SkylineValues) == 320);

class SkylineEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SkylineEffect 1.0";
  static constexpr std::uint32_t kPartsPerTower = 42;
  static constexpr std::uint32_t kTowerVertices = 96;
  static constexpr std::uint32_t kLampVertices = 6;

  ~SkylineEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const SkylineLights& lights() const { return lights_; }
  const MelodyFollower& follower() const { return follower_; }
  const Rightsizer& rightsizer() const { return rightsizer_; }
  std::uint32_t divisor() const { return divisor_; }
  bool divisorFixed() const { return divisorFixed_; }
  double phase() const { return phase_; }
  const RenderTarget* picture() const { return picture_.get(); }
  // The values as the next draw of the city reads them.
  void fillValues(SkylineValues& values, PixelSize picture) const;

 private:
  bool ensurePictures(PixelSize size);
  void drawCity(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> skyPipeline_;
  std::shared_ptr<Pipeline> towerPipeline_;
  std::shared_ptr<Pipeline> lampPipeline_;
  std::shared_ptr<Pipeline> compositePipeline_;
  std::shared_ptr<DepthState> depthWrite_;
  std::shared_ptr<DepthState> depthTest_;
  std::shared_ptr<DepthState> depthOff_;
  std::shared_ptr<RenderTarget> picture_;
  std::shared_ptr<RenderTarget> pictureDepth_;
  bool drawn_ = false;
  std::uint32_t divisor_ = 1;
  bool divisorFixed_ = false;
  Rightsizer rightsizer_;
  double phase_ = 0;
  double beats_ = 0;
  SkylineLights lights_;
  MelodyFollower follower_;
  PassDescription pass_;  // kept from frame to frame, so that a frame allocates nothing
  SkylineValues values_;
};

// The divisor LUM_SKYLINE_DIVISOR asks for: its leading decimal number when it is 1 to 8 (anything after the
// digits is ignored); none for any other text.
std::optional<std::uint32_t> skylineDivisorFrom(const char* text);

// Towers laid across a picture of that aspect, two rows of them with a margin either side.
std::uint32_t skylineTowerCount(float aspect);

// The lights' four inputs from a frame: the means of the low quarter, the middle half and the high quarter of
// the bands, and three times the sound's root mean square, each within 0 to 1.
std::array<float, 4> skylineInputs(const Hearing& hearing);

std::unique_ptr<EffectModule> makeSkyline();

}  // namespace lum
