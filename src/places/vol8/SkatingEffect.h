#pragma once
// The Skating Pond: a village pond at dusk seen from a fixed camera. The still scene (pond, houses, trees,
// lamps) is traced progressively; over it one show pass draws five skaters in three groups, a learner close to
// the camera pushing a frame, the string lights and every line the blades have cut, which stays in a kept layer
// of the ice for as long as the place is open. On a device that draws with the processor the show pass, which
// marches the figures and their mirror images through every pixel, draws a picture of 480 by 270's pixels that is
// stretched onto the screen.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "places/traced/SlowStartNotice.h"
#include "places/traced/TracedPlace.h"
#include "places/vol8/LearnerFigure.h"
#include "places/vol8/PondBodies.h"
#include "places/vol8/PondLearner.h"
#include "places/vol8/PondSkaters.h"
#include "places/vol8/PondSky.h"
#include "places/vol8/SkatingFigureLight.h"
#include "rays/BakedPlate.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class DynamicBuffer;
class KernelPipeline;
class Pipeline;
class EncodeScope;
class RenderTarget;
class Texture;

// The skaters' and the learner's bodies as one block for the show pass.
struct SkatingSceneBlock {
  std::array<SkaterBody, 5> skaters;
  LearnerBody learner;
};
static_assert(sizeof(SkatingSceneBlock) == 9920);

class SkatingEffect final : public TracedPlace {
 public:
  static constexpr const char* kTag = "SkatingEffect 2.0";

  SkatingEffect();
  ~SkatingEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  void keepBeforeClosing() override;
  // The bake's progress, marked steady once it has built for a minute with a picture to show.
  BakeProgress bakeProgress() override;

  // What the pond takes from a frame's hearing: the thirds of the bands, loudness, centroid and the flags.
  static PondHearing pondHearing(const Hearing& hearing, double step);
  // The folder the plate is read from: LUM_SKATING_PLATE, else the kept folder's pond plate, else empty.
  static std::string plateFolderPath(const char* variable, const std::string& keptFolder);
  // Pixels the learner and its mirror image cover on a picture of that size.
  static std::uint64_t learnerPixels(const LearnerBody& body, std::uint32_t width, std::uint32_t height);
  // The size the show pass draws at for a picture of `picture`: the picture's own, or the processor's smaller one.
  static PixelSize showSize(PixelSize picture, bool processor);

  const PondSkaters& skaters() const { return skaters_; }
  const PondLearner& learner() const { return learner_; }
  const SkatingShowRows& showRows() const { return show_; }
  std::uint64_t cutsLaid() const { return cutsLaid_; }
  const RenderTarget* iceLayer() const { return iceLayer_.get(); }

 private:
  void readPlate(const std::string& keptFolder);
  void keepPondPlate();
  bool makeLights(float aspect);
  void layCuts(const FrameEncoder& encoder);
  void steerBudget();
  // Whether this frame has figures, lights, the ice and a traced picture to show.
  bool showable();
  // The show pass (or the dark one while there is nothing to show) onto a target of `size`.
  void drawShow(EncodeScope& scope, PixelSize size);
  // On the processor: the show pass into its own smaller picture, which `drawToScreen` stretches.
  void encodeShownPicture(const FrameEncoder& encoder);
  // Asks the bake to start afresh once its film was remade at a new size with the old picture carried over.
  void restartOnNewFilm(bool takenUp);
  // The trace's constants: every lamp group lit, and the size of a film pixel at unit depth for the view traced
  // at `aspect` onto a film `filmHeight` pixels high.
  static std::array<float, 8> bakeConstants(float aspect, std::uint32_t filmHeight);

  std::shared_ptr<Pipeline> showPipeline_, darkPipeline_, stretchPipeline_;
  std::shared_ptr<RenderTarget> shownPicture_;  // the processor's show pass draws here; empty elsewhere
  PassDescription shownPass_;
  std::shared_ptr<KernelPipeline> clearKernel_, cutKernel_;
  std::shared_ptr<RenderTarget> iceLayer_;
  std::shared_ptr<Texture> face_;
  std::shared_ptr<DynamicBuffer> sceneBuffer_;
  std::shared_ptr<Buffer> lightsBuffer_;
  float lightsAspect_ = 0;
  bool iceLayerCleared_ = false;
  bool sceneBufferFresh_ = false;
  SlowStartNotice notice_;
  SlowStartWatch watch_;
  BakedPlate plate_;
  bool plateRead_ = false;
  PondLight skyLight_{}, iceLight_{};
  PondSkaters skaters_;
  PondLearner learner_;
  SkatingSceneBlock figures_{};
  std::vector<IceCut> pendingCuts_;
  SkatingShowRows show_{};
  double step_ = 0;
  float aspect_ = 1.6f;
  std::uint32_t pictureWidth_ = 0, pictureHeight_ = 0;
  std::uint64_t cutsLaid_ = 0;
  std::uint64_t filmGenerationSeen_ = 0;  // the bake's count of films remade with a picture carried over
};

std::unique_ptr<EffectModule> makeSkating();

}  // namespace lum
