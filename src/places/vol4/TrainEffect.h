#pragma once
// The Express: the country at night through the window of an express's compartment, the compartment reflected
// in the glass. The compartment is a stored picture drawn down once to the window's size when there is one that
// is wide enough; otherwise one fragment function traces the whole view, compartment and all, every frame.
#include <cstdint>
#include <memory>
#include <string>

#include "effect/Effect.h"
#include "places/vol4/TrainRide.h"
#include "places/vol4/TrainValues.h"

namespace lum {

class Pipeline;
class RenderTarget;
class Texture;

class TrainEffect final : public EffectModule {
 public:
  ~TrainEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const TrainRide& ride() const { return ride_; }
  bool hasStoredPicture() const { return storedPicture_ != nullptr; }
  bool drawnReady() const { return drawnReady_; }
  const RenderTarget* drawnDown() const { return drawnDown_.get(); }

 private:
  void keepStoredPicture();
  bool storedPathFor(std::uint32_t width, std::uint32_t height, TrainDrawDown& drawDown);
  bool fitDrawnDown(std::uint32_t width, std::uint32_t height);
  void drawDown(const FrameEncoder& encoder, const TrainDrawDown& drawDown);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> scenePipeline_;
  std::shared_ptr<Texture> storedPicture_;
  std::shared_ptr<Pipeline> storedPipeline_;
  std::string bakeOutPath_;
  bool tracedSaid_ = false;
  std::shared_ptr<Pipeline> showPipeline_;
  std::shared_ptr<RenderTarget> drawnDown_;
  std::uint32_t drawnWidth_ = 0;
  std::uint32_t drawnHeight_ = 0;
  bool drawnReady_ = false;
  TrainRide ride_;
  TrainValues values_{};
};

std::unique_ptr<EffectModule> makeExpress();

}  // namespace lum
