#pragma once
// The Mist Screen: a curtain of mist falls from a brass rod in a dark room, drops falling from it into a pool,
// and a projector behind it (the lamp) throws a picture onto the mist: one of five other places of this volume
// drawn live, or the user's chosen pictures or videos. A segment clock shows the time, the weekday and the date in
// the user's order. The music moves the mist; a change in the music or the arrow keys move the lamp on.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/common/ChangePacer.h"
#include "places/vol4/MistClock.h"
#include "places/vol4/MistMusic.h"
#include "places/vol4/MistSheet.h"

namespace lum {

class Pipeline;
class ProjectedEffect;
class Texture;

inline constexpr const char* kMistTag = "MistEffect 1.0";

// The place the lamp shows for scene 0 to 4.
std::string_view mistSceneName(std::uint64_t scene);
// A picture of aspect `aspect` fitted in the lamp's frame: its share of the frame across and down.
std::array<float, 2> mistFit(double aspect);

class MistEffect final : public EffectModule {
 public:
  ~MistEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  std::string_view nowShowing() override;
  CommandResult command(std::uint8_t code, std::int32_t direction) override;
  std::string_view hint() override;

  const MistClockFace& clockFace() const { return clockFace_; }
  std::uint64_t scene() const { return scene_; }
  double fade() const { return fade_; }
  bool lampShowing() const { return projected_ != nullptr; }
  const MistSheet& sheet() const { return sheet_; }
  const RenderTarget* lampPicture() const { return lampPicture_.get(); }

 private:
  void readClock();
  void stepLamp(double dt, std::uint8_t wanted);
  void startLamp();
  std::array<float, 40> drawValues(const ScreenDraw& screen);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> showPipeline_;
  std::shared_ptr<Pipeline> dropPipeline_;
  MistSheet sheet_;
  double lampLevel_ = 0;
  MistMusic music_;
  double sheetStep_ = 0;
  double sheetFrame_ = 0;
  float aspect_ = 1;
  EffectProjector* projector_ = nullptr;
  std::unique_ptr<ProjectedEffect> projected_;
  std::shared_ptr<RenderTarget> lampPicture_;
  Hearing hearing_;
  bool lampStarted_ = false;
  SectionSource* sectionSource_ = nullptr;
  ChangePacer pacer_;
  std::uint32_t pacerEventsSeen_ = 0;
  std::uint64_t scene_ = 0;
  double fade_ = 1;
  bool changing_ = false;
  int direction_ = 1;
  PhotoSlideshow* slideshow_ = nullptr;
  VideoWall* videoWall_ = nullptr;
  std::uint8_t source_ = 0;
  std::shared_ptr<Texture> shownPicture_;
  MistClockFace clockFace_;
  std::uint8_t dateOrder_ = 0;
  bool twelveHour_ = true;
  bool pinned_ = false;
  std::shared_ptr<Texture> previousPicture_;
};

std::unique_ptr<EffectModule> makeMist();

}  // namespace lum
