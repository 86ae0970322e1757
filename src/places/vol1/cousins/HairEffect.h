#pragma once
// Cousins at the Movies: a small cinema seen from behind its audience. Rows of long-haired cousins nod to the
// music while another place plays as the film on the screen; every head's hair is solved on the processor each
// frame on worker threads and drawn as thin ribbons grown from its guide strands, shadowed by a lamp; a sign
// with the program's name hangs on each side wall; now and then a cousin walks out and back, and now and then
// the audience raise their phones and sway them to the beat.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "effect/Effect.h"
#include "effect/MachineTier.h"
#include "hearing/Hearing.h"
#include "places/common/Camera.h"
#include "places/vol1/cousins/HairAudience.h"
#include "places/vol1/cousins/HairFilm.h"
#include "places/vol1/cousins/HairHead.h"
#include "places/vol1/cousins/HairHearing.h"
#include "places/vol1/cousins/HairPhone.h"
#include "places/vol1/cousins/HairSettings.h"
#include "places/vol1/cousins/HairSolveCrew.h"
#include "places/vol1/cousins/HairView.h"
#include "places/vol1/cousins/OutingPath.h"
#include "places/vol1/dancer/Shoetap.h"

namespace lum {

class Buffer;
class DepthState;
class DynamicBuffer;
class EffectProjector;
class Pipeline;
class RenderDevice;
class RenderTarget;
class Texture;
class TextRasterizer;

// What the passes draw one head from, nearest head first.
struct HairHeadDraw {
  std::array<float, 16> strandsMatrix{};  // view-projection × the seat
  std::array<float, 16> scalpMatrix{};    // view-projection × the posed head
  std::array<float, 3> eyeInHead{};
  float perGuide = 0;
  std::uint32_t segments = 0;
  float firstPoint = 0;
  std::array<float, 3> deepColour{};
  std::array<float, 3> lightColour{};
  float widthScale = 1;
  float yaw = 0;
  float beatNod = 0;
  float beatSway = 0;
};
static_assert(sizeof(HairHeadDraw) == 192);

// The sway of one head this frame, and where its body walks.
struct HairMotion {
  float heading = 0;
  float accelerationX = 0;
  float accelerationZ = 0;
  float lean = 0;
  float turn = 0;
  float nod = 0;
  bool walking = false;
};

class HairEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "HairEffect 1.0";
  static constexpr std::uint32_t kStrandVertexCount = 3317760;

  explicit HairEffect(HairSolveCrew::Starter starter = HairSolveCrew::startThread);
  ~HairEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void setOwnClock(bool own) override { ownClock_ = own; }
  std::string_view nowShowing() override;

  std::shared_ptr<Texture> makeSign();

  const HairSettings& settings() const { return settings_; }
  const std::vector<HairHead>& heads() const { return solvers_; }
  const std::vector<HairHeadDraw>& drawRecords() const { return heads_; }
  const std::vector<PhoneLight>& phones() const { return phones_; }
  const HairHearing& hearingSummary() const { return summary_; }
  const HairFilm* film() const { return film_.get(); }
  float signAspect() const { return signAspect_; }
  std::uint64_t segmentIndexCount() const { return segmentIndexCount_; }
  std::uint32_t solveThreads() const { return crew_.threads(); }
  bool ready() const { return ready_; }
  bool guidesUploaded() const { return guidesUploaded_; }
  const RenderTarget* sceneTarget() const { return sceneTarget_.get(); }

 private:
  class RoomDraw;

  void makeRoomPipelines(std::uint32_t samples);
  void makeLampPipelines();
  void makePictures();
  void chooseTier();
  void makeBuffers();
  bool makeSceneTargets();
  void placeCamera();
  void measureTier();
  void chooseStrandsPerGuide();
  void seatAudience(double now);
  void walkTheOuting(double now);
  void sizeHeads();
  void sway();
  void solve();
  void solveShare(std::uint32_t worker);
  void gatherGuides();
  void raisePhones(double now);
  void fillDrawRecords();
  void writeSlots();
  void stepFilm();
  bool fillBlurList(std::uint32_t sceneHeight);
  void listWatchers();
  void reportSolve(double now);

  void drawLamp(FramePasses& passes);
  void drawLampStrands(EncodeScope& scope, const std::shared_ptr<Pipeline>& pipeline);
  void drawHeads(EncodeScope& scope);
  void drawStrands(EncodeScope& scope, std::uint32_t asked);
  void drawRoom(EncodeScope& scope);
  void drawFilmLight(FramePasses& passes);
  void makeMultisampled();
  void drawRoomPass(FramePasses& passes);
  void drawPast(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  TextRasterizer* words_ = nullptr;
  HairSettings settings_;
  // On a device that draws with the processor the film and the scene are drawn smaller and stretched.
  bool processor_ = false;
  Hearing hearing_{};
  FrameUniforms uniforms_{};
  bool ownClock_ = false;

  std::shared_ptr<Pipeline> backgroundPipeline_;
  std::shared_ptr<Pipeline> hairPipeline_;
  std::shared_ptr<Pipeline> scalpPipeline_;
  std::shared_ptr<Pipeline> markerPipeline_;
  std::shared_ptr<Pipeline> quadPipeline_;
  std::shared_ptr<Pipeline> roomPipeline_;
  std::shared_ptr<Pipeline> filmLightPipeline_;
  std::shared_ptr<Pipeline> lampDepthPipeline_;
  std::shared_ptr<Pipeline> lampLayersPipeline_;
  std::shared_ptr<Pipeline> screenPipeline_;
  std::shared_ptr<Pipeline> signPipeline_;
  std::shared_ptr<Pipeline> plainPipeline_;
  std::shared_ptr<Pipeline> composePipeline_;
  std::shared_ptr<Pipeline> pastPipeline_;
  std::shared_ptr<DepthState> depthTestWrite_;
  std::shared_ptr<DepthState> depthTestOnly_;
  std::shared_ptr<DepthState> depthNone_;

  std::shared_ptr<RenderTarget> lampLayers_;
  std::shared_ptr<RenderTarget> lampDepth_;
  std::shared_ptr<RenderTarget> movieTarget_;
  std::shared_ptr<RenderTarget> filmLightTarget_;
  std::shared_ptr<Texture> signTexture_;
  float signAspect_ = 0;
  std::shared_ptr<RenderTarget> sceneTarget_;
  std::shared_ptr<RenderTarget> sceneDepth_;
  std::shared_ptr<RenderTarget> msaaColour_;
  std::shared_ptr<RenderTarget> msaaDepth_;
  std::shared_ptr<RenderTarget> pastTarget_;
  bool pastShown_ = false;
  bool singleSampled_ = false;  // the multisampled attachments were refused: the room is drawn without them
  std::uint8_t lampReady_ = 0;
  std::uint32_t lampFrame_ = 0;

  std::shared_ptr<DynamicBuffer> guideBuffer_;
  std::vector<HairPoint> guideStaging_;
  std::shared_ptr<Buffer> segmentIndices_;
  std::uint64_t segmentIndexCount_ = 0;
  std::uint32_t strandVertexCount_ = 0;
  std::shared_ptr<DynamicBuffer> blurList_;
  bool blurListReady_ = false;

  std::vector<HairSeat> seats_;
  std::vector<HairHead> solvers_;
  std::vector<HairStyle> styles_;
  std::vector<std::uint32_t> palette_;
  std::vector<HairMotion> motions_;
  std::vector<HairHeadDraw> heads_;
  std::vector<PhoneLight> phones_;
  std::array<bool, HairSettings::kMostHeads> asleep_{};
  OutingPath walker_;
  bool walking_ = false;
  HairOutingSchedule outings_;
  HairPhoneSchedule phoneSchedule_;
  HairHearing summary_;
  HairSolveCrew crew_;
  HairSolveCrew::Job solveJob_;
  std::uint32_t workers_ = 1;
  double solveSum_ = 0;
  double solveWorst_ = 0;
  std::uint64_t solveFrames_ = 0;
  double lastReport_ = -1;
  bool guidesUploaded_ = false;

  HairCamera camera_;
  MachineTier tier_{MachineTier::standard};
  std::uint32_t tierLevel_ = MachineTier::standard;
  double strandsPerGuide_ = 10;
  std::uint32_t strandsPerGuideWhole_ = 10;
  HairSupersample supersample_;
  std::array<std::uint32_t, 2> drawable_{0, 0};

  std::unique_ptr<HairFilm> film_;

  bool ready_ = false;
  std::array<std::shared_ptr<DynamicBuffer>, 2> watchers_;
  std::size_t watcherCount_ = 0;

  Shoetap dancer_;
  bool dancerReady_ = false;

  bool drawPathSaid_ = false;
  bool boundSaid_ = false;
  std::uint32_t lastTotal_ = 0;
};

std::unique_ptr<EffectModule> makeHair();

}  // namespace lum
