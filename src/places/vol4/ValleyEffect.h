#pragma once
// The valley: one effect for two places, the sheep by day and the balloons at dawn. Three layers make the
// picture: a land map drawn once (meadows, walls, buildings, trees and roads with the ground's height), a view of
// the valley baked from it at the size the pixel budget allows (again only when that size changes, in bands
// under the old view), and the live things drawn over it every frame from instance buffers: sheep and dogs,
// biplanes with their shadows and smoke, balloons, trucks and the parachute. The live layer is drawn into a
// picture of the budgeted size and stretched over the screen.
#include <array>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol4/ValleyFrameData.h"
#include "places/vol4/ValleyScene.h"
#include "places/vol4/ValleySettings.h"
#include "render/FramePasses.h"
#include "render/Rightsizer.h"

namespace lum {

class DepthState;
class DynamicBuffer;
class Pipeline;

struct ValleyView {
  std::shared_ptr<RenderTarget> sun;  // the sunlit share of the land's light; alpha the distance along the ray
  std::shared_ptr<RenderTarget> rest;  // the sky's share; alpha 1 where land was met
  std::uint32_t width = 0, height = 0, rowsBaked = 0;

  bool complete() const { return sun && height > 0 && rowsBaked >= height; }
};

class ValleyEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "ValleyEffect 1.0";
  static constexpr std::uint32_t kLandMapSide = 2048;

  explicit ValleyEffect(const ValleySettings& settings);
  ~ValleyEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const ValleyScene& scene() const { return *scene_; }
  const ValleyView& view() const { return view_; }
  bool landMapBaked() const { return landMapBaked_; }
  const RenderTarget* landMap() const { return landMap_.get(); }
  // The live layer drawn this frame, which the screen stretches; null when none was.
  const RenderTarget* liveLayer() const { return pictureDrawn_ ? picture_.get() : nullptr; }

 private:
  struct Pipelines {
    std::shared_ptr<Pipeline> sky, bake, viewSun, viewRest, sheep, heroShadow, hero, plane, planeShadow, puff,
        balloon, chute, truck, compose;
  };

  std::shared_ptr<Pipeline> makePipeline(const char* vertex, const char* fragment, bool depth, bool blend);
  void makePipelines();
  bool madeEverything() const;
  void keepBudget(const Hearing& hearing);
  void uploadInstances(FramePasses* passes);
  bool upload(const std::shared_ptr<DynamicBuffer>& buffer, const void* bytes, std::size_t count,
              FramePasses* passes);
  PixelSize wantedViewSize(PixelSize window) const;
  void followViewSize(PixelSize size);
  ValleyView makeViewPictures(PixelSize size);
  void bakeView(FramePasses& passes);
  void bakeBand(FramePasses& passes, RenderTarget& target, const std::shared_ptr<Pipeline>& pipeline,
                const void* uniforms, std::size_t size, std::uint32_t firstRow, std::uint32_t rows);
  bool ensurePicture(PixelSize size);
  void drawPicture(FramePasses& passes);
  bool drawLive(EncodeScope& scope, PixelSize size, const std::shared_ptr<DepthState>& balloonDepth,
                const std::shared_ptr<DepthState>& plainDepth);
  void drawAnimals(EncodeScope& scope);
  void drawPlanes(EncodeScope& scope);
  void drawBalloons(EncodeScope& scope, const std::shared_ptr<DepthState>& balloonDepth,
                    const std::shared_ptr<DepthState>& plainDepth);
  void setViewTextures(EncodeScope& scope) const;

  const ValleySettings settings_;
  std::unique_ptr<ValleyScene> scene_;
  RenderDevice* device_ = nullptr;
  Pipelines pipelines_;
  std::shared_ptr<DepthState> depthOn_, depthOff_;
  std::shared_ptr<RenderTarget> landMap_;
  bool landMapBaked_ = false;
  std::shared_ptr<DynamicBuffer> herdBuffer_, trailBuffer_, balloonBuffer_;
  std::shared_ptr<Buffer> plainBalloonMesh_, cowBalloonMesh_;
  std::uint32_t plainBalloonVertices_ = 0, cowBalloonVertices_ = 0;
  ValleyLandmarks landmarks_;

  std::unique_ptr<ValleyAnimalInstances> animals_;
  std::unique_ptr<ValleyBalloonInstances> balloonInstances_;
  bool animalsUploaded_ = false, trailUploaded_ = false, balloonsUploaded_ = false;

  ValleyView view_, oldView_;
  std::shared_ptr<RenderTarget> picture_, pictureDepth_;
  bool pictureDrawn_ = false;
  ValleyConstants constants_;
  PassDescription bandPass_, picturePass_;  // kept from frame to frame, so that a frame allocates nothing

  Rightsizer rightsizer_;
  std::uint64_t askedPixels_ = 0;
  bool budgetAsked_ = false, budgetMeasuring_ = false;
  std::uint32_t budgetPixels_ = 0;
  std::uint32_t ladderFirst_ = 0, ladderLast_ = 0;
  std::string deviceName_;
};

std::unique_ptr<EffectModule> makeSheep();
std::unique_ptr<EffectModule> makeBalloons();

}  // namespace lum
