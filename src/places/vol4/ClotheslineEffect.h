#pragma once
// The Clothesline: five pieces of washing on two lines behind a homestead in the low afternoon sun, blowing in
// the music's breeze. The washing is a GPU cloth of 46,120 particles (11,847 where the processor draws) pegged
// to its lines; the wind, a gust on every kick and a poke on other onsets move it. Three swallows hunt over the
// yard, now and then a hawk or a witch crosses the sky, and the rocking chair and the pump move with the beat.
// Every shader reads one scene block (ClotheslineScene.h), and the sun's shadow map darkens what the washing and
// the posts shade. Where the processor draws, the yard is drawn at 640 by 360's pixels and stretched to the
// screen, each fragment looking the shadow map up once.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol4/BirdModels.h"
#include "places/vol4/FlierBuffers.h"
#include "places/vol4/ClotheslineHearing.h"
#include "places/vol4/ClotheslineModel.h"
#include "places/vol4/ClotheslineScene.h"
#include "places/vol4/ClotheslineSettings.h"
#include "render/FramePasses.h"
#include "render/Geometry.h"

namespace lum {

class Buffer;
class Cloth;
class DynamicBuffer;
class KernelPipeline;
class Pipeline;

// The grass in three draws by distance, as its vertex function expects: the nearest blades with four segments
// of two triangles, the middle ones with two, the far ones (a few pixels tall) with one; {vertices, blades} a
// draw. Where the graphics are drawn by the processor a ninth of the blades, the near ones with two segments
// and the others with one: setting up their triangles and shading their vertices is the most of its picture's
// cost there, and a sixth still took the place to the edge of its frame budget.
using ClotheslineGrassDraws = std::array<std::array<std::uint32_t, 2>, 3>;
ClotheslineGrassDraws clotheslineGrassDraws(bool processor);
// Where the processor draws, the blades are one indexed list of triangles rather than instances: each row of a
// blade two vertices that the segments above and below it share, as the processor shades every vertex itself.
bool clotheslineGrassListed(bool processor);
// That list's indices: blade after blade, in the draws' order, each segment the two triangles of its square.
std::vector<std::uint32_t> clotheslineGrassIndices(bool processor);

class ClotheslineEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "ClotheslineEffect 0.1";
  static constexpr std::uint32_t kShadowSize = 2048;
  static constexpr std::uint32_t kProcessorShadowSize = 1024;  // where the processor draws
  // The look-ups of the sun's shadow map a fragment of the scene, and the pipelines' constant that says them: one
  // where the processor draws (its compare sampler still filters four texels), five elsewhere.
  static constexpr std::uint32_t kShadowTapsConstant = 6;
  static std::uint32_t shadowTaps(bool processor);

  ClotheslineEffect();
  ~ClotheslineEffect() override;

  // The picture's size for a screen: the screen's own, or where the processor draws, 640 by 360's pixels.
  static PixelSize drawnSize(std::uint32_t width, std::uint32_t height, bool processor);

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const ClotheslineModel& model() const { return model_; }
  const ClotheslineSceneBlock& sceneBlock() const { return sceneBlock_; }
  const ClotheslineSettings& settings() const { return settings_; }
  // The sun's shadow map the screen pass samples.
  const RenderTarget* sunShadowMap() const { return sunShadowMap_.get(); }
  const RenderTarget* streakPicture() const { return streakPicture_.get(); }
  // The yard as drawn where the processor draws, which the screen pass stretches; none elsewhere.
  const RenderTarget* picture() const { return picture_.get(); }
  // The moving props' parts and the posed fliers of the last scene refresh.
  const PartEntries& props() const { return props_; }
  const FlierBirds& swallowBirds() const { return swallowBirds_; }
  const FlierBirds& flierBirds() const { return flierBirds_; }

 private:
  bool makePipelines();
  std::shared_ptr<Pipeline> grassPipeline();
  std::shared_ptr<Pipeline> processorScenePipeline(const char* vertex, const char* fragment);
  bool makeShadow();
  bool makeCloth();
  bool makeHouse();
  bool makeBirds();
  void poseProps();
  void uploadProps(FramePasses& passes);
  void drawMoving(EncodeScope& scope, const std::shared_ptr<Pipeline>& props,
                  const std::shared_ptr<Pipeline>& fliers) const;
  void drawHouse(EncodeScope& scope, const std::shared_ptr<Pipeline>& boxes,
                 const std::shared_ptr<Pipeline>& wedges) const;
  void refreshScene(float aspect);
  void makeOwnPicture();
  void drawOwnPicture(const FrameEncoder& encoder);
  void drawScene(EncodeScope& scope, const ScreenDraw& depths) const;
  void shadowPass(FramePasses& passes);
  void bakeStreaks(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  bool processor_ = false;  // solves a coarser washing and strews fewer, wider blades
  std::shared_ptr<Pipeline> skyPipeline_;
  std::shared_ptr<Pipeline> groundPipeline_;
  std::shared_ptr<Pipeline> ropePipeline_;
  std::shared_ptr<Pipeline> clothPipeline_;
  std::shared_ptr<Pipeline> timberPipeline_;
  std::shared_ptr<Pipeline> grassPipeline_;
  std::shared_ptr<Buffer> grassIndices_;  // where the grass is one indexed list
  std::uint32_t grassIndexCount_ = 0;
  std::shared_ptr<Pipeline> houseBoxPipeline_;
  std::shared_ptr<Pipeline> houseWedgePipeline_;
  std::shared_ptr<Pipeline> screenPipeline_;
  std::shared_ptr<Pipeline> propPipeline_;
  std::shared_ptr<Pipeline> flierPipeline_;
  std::shared_ptr<Pipeline> curtainPipeline_;
  std::unique_ptr<Cloth> cloth_;
  std::shared_ptr<Buffer> clothPositions_;
  std::shared_ptr<Buffer> clothNormals_;
  std::shared_ptr<Buffer> drawnIndices_;  // the washing's triangles as drawn (ClotheslineWashing.h)
  std::shared_ptr<Buffer> garmentBuffer_;
  std::uint32_t clothIndexCount_ = 0;
  std::uint32_t drawnIndexCount_ = 0;
  std::shared_ptr<RenderTarget> sunShadowMap_;
  std::shared_ptr<Pipeline> clothShadowPipeline_;
  std::shared_ptr<Pipeline> timberShadowPipeline_;
  std::shared_ptr<Pipeline> houseBoxShadowPipeline_;
  std::shared_ptr<Pipeline> houseWedgeShadowPipeline_;
  std::shared_ptr<Pipeline> propShadowPipeline_;
  std::shared_ptr<Pipeline> flierShadowPipeline_;
  std::shared_ptr<DepthState> shadowDepthState_;
  std::shared_ptr<Buffer> houseBuffer_;
  std::uint32_t boxCount_ = 0;
  std::uint32_t screenCount_ = 0;
  std::uint32_t wedgeCount_ = 0;
  ClothStepSettings stepSettings_{8, 1, true, false, true, 0, 1};
  std::shared_ptr<RenderTarget> streakPicture_;
  std::shared_ptr<KernelPipeline> streakKernel_;
  ClotheslineStreakWindow streaks_;
  bool streaksDue_ = true;
  std::uint32_t streakBakes_ = 0;
  KernelPassDescription streakPass_;
  ClotheslineSceneBlock sceneBlock_{};
  ClotheslineModel model_;
  std::shared_ptr<DynamicBuffer> propsBuffer_;
  PartEntries props_;
  std::uint32_t propCount_ = 0;
  bool propsReady_ = false;
  BirdModel swallowModel_;
  BirdModel flierModel_;
  FlierBirds swallowBirds_;
  FlierBirds flierBirds_;
  ClotheslineSettings settings_;
  PassDescription shadowDescription_;
  // Where the processor draws: the yard drawn into a picture of 640 by 360's pixels, stretched to the screen.
  std::shared_ptr<RenderTarget> picture_;
  std::shared_ptr<RenderTarget> pictureDepth_;
  std::shared_ptr<Pipeline> stretchPipeline_;
  ScreenDraw ownDepths_;
  PassDescription pictureDescription_;
  bool pictureDrawn_ = false;
};

std::unique_ptr<EffectModule> makeClothesline();

}  // namespace lum
