#pragma once
// The place that brings a still painting to life: opened from its description and its framing, its lamp groups
// are path-traced progressively, each through a bake of its own, kept on disk once traced and taken up again at
// the next opening; every frame the music weighs the lamp groups and the frame composes them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/Effect.h"
#include "painting/CameraChoice.h"
#include "painting/CastAndPlate.h"
#include "painting/CleanGroups.h"
#include "painting/ComposeDraws.h"
#include "painting/ComposeState.h"
#include "painting/EyeSwing.h"
#include "painting/Framing.h"
#include "painting/GrainLine.h"
#include "painting/GrainMaps.h"
#include "painting/GroupBatches.h"
#include "painting/LampGroups.h"
#include "painting/LampLevels.h"
#include "painting/LiveRowValues.h"
#include "painting/MadeAhead.h"
#include "painting/MovingThings.h"
#include "painting/PaintedPictures.h"
#include "painting/PaintingCloth.h"
#include "painting/PaintingFigures.h"
#include "painting/PaintingGuides.h"
#include "painting/PaintingModels.h"
#include "painting/PathBudget.h"
#include "painting/PicturePoll.h"
#include "painting/PaintingParameters.h"
#include "painting/PaintingSettings.h"
#include "painting/PaintingRows.h"
#include "painting/SteeringRecord.h"
#include "painting/StopStepping.h"
#include "rays/KeptKey.h"
#include "rays/RaysBake.h"
#include "rays/RaysKeeper.h"
#include "render/FramePasses.h"
#include "render/PixelFormat.h"
#include "win/BakesLookup.h"

namespace lum {

class EncodeScope;
class Pipeline;
struct RaysPlateGroup;

class PaintingEffect : public EffectModule {
 public:
  static constexpr const char* kTag = "PaintingEffect 1.0";

  explicit PaintingEffect(const PaintingDescription& description);
  ~PaintingEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  std::shared_ptr<RenderTarget> pictureAsDrawn() override;
  void keepBeforeClosing() override;
  bool wantsWiderPicture(std::uint32_t width, std::uint32_t height) override;
  BakeProgress bakeProgress() override;
  void statistics(std::vector<StatLine>& lines) override;
  CommandResult command(std::uint8_t code, std::int32_t direction) override;
  std::string_view hint() override;
  // The graphics' variant flag, which chooses the rows' variant fragments and divisors; false without a device.
  bool deviceFlag() const;
  // Every lamp group has its finished picture.
  bool allGroupsSettled() const;
  const PicturePoll& picturePoll() const { return poll_; }

  const std::string& name() const { return name_; }
  const Framing& framing() const { return framing_; }
  int groupCount() const { return groupCount_; }
  int stopCount() const { return stops_; }
  const SmoothingChoice& smoothing() const { return smoothing_; }
  double settleSeconds() const { return settleSeconds_; }
  const LampLevels& lampLevels() const { return levels_; }
  // The lamp groups' weights, of which the painting uses its group count.
  const std::array<float, 16>& weights() const { return levels_.weights; }
  // The current stop's bake and block of a lamp group, and any bake's block by its place in the list.
  const RaysBake& bake(int group) const { return *bakes_[bakeOf(group)]; }
  const PaintingParameters& block(int group) const { return blocks_[bakeOf(group)]; }
  const PaintingParameters& bakeBlock(int bake) const { return blocks_[static_cast<std::size_t>(bake)]; }
  const RaysBake& bakeAt(int bake) const { return *bakes_[static_cast<std::size_t>(bake)]; }
  // On the processor: the bake's smoothed picture came out clean, and it traces no further in this opening.
  bool restsClean(int bake) const {
    const auto b = static_cast<std::size_t>(bake);
    return clean_.clean(*bakes_[b], b);
  }
  // The stop shown: the camera, or the swing stop nearest the eye's turn.
  int stopShown() const { return currentStop_; }
  const EyeSwing& eyeSwing() const { return eyeSwing_; }
  // The block the frame is seen with: the camera shown's, or the middle stop's with the eye turned by the swing.
  const PaintingParameters& frameBlock() const { return frameBlock_; }
  double clock() const { return clock_; }
  RaysKeptKey groupKey(int bake, std::uint32_t width, std::uint32_t height) const;
  std::uint64_t takenUp() const { return takenUp_; }
  std::int32_t mapMode() const { return mapMode_; }
  bool widerShown() const { return widerShown_; }
  std::uint32_t tracedWidth() const { return tracedWidth_; }
  const LiveThingRow* liveRow(int slot) const { return liveRows_[static_cast<std::size_t>(slot)]; }
  // The live-thing rows' values as their scene functions left them this frame.
  const LiveRowValues& liveValues() const { return liveValues_; }
  const LiveDivisor& liveDrawDivisor() const { return liveDivisor_; }
  const std::shared_ptr<Buffer>& randomNumbers() const { return randomNumbers_; }
  const PaintingSettings& settings() const { return settings_; }
  bool hasLiveEnlarge() const { return liveEnlarge_ != nullptr; }
  const RenderTarget* heldPicture() const { return heldPicture_.get(); }
  const PaintingCast& cast() const { return cast_; }
  const PaintingPlate& plate() const { return plate_; }
  const PathBudget& pathBudget() const { return budget_; }
  // The keeper of this painting's own folder, which writes the pictures kept while running on threads of its own.
  const RaysKeeper& ownKeeper() const { return own_; }
  bool hasLens() const { return lens_ != nullptr; }
  bool hasGrainMap() const { return grainMapMade_; }
  // The passes that make the grain and importance maps and the steering pictures; empty where not made.
  const GrainPasses& grainPasses() const { return grainPasses_; }
  const RenderTarget* steersNothing() const { return steersNothing_.get(); }
  const std::vector<SteeringRecord>& steeringRecords() const { return steeringRecords_; }
  const PaintingModels* models() const { return models_.get(); }
  const PaintingCloth& cloth(int slot) const { return cloths_[static_cast<std::size_t>(slot)]; }
  const std::vector<FunctionTable>& functionTables() const { return tables_; }
  const MovingThing& movingThing(int slot) const { return things_[static_cast<std::size_t>(slot)]; }
  const MovingThingPasses& movingThingPasses() const { return thingPasses_; }
  bool tracesGroupsAtOnce() const { return groupsKernel_ != nullptr; }
  // What the one picture was last composed from, and the live-thing rows' boxes in the traced picture.
  const ComposeState& composedFrom() const { return composeKey_; }
  const RowBoxes& rowBoxes(int slot) const { return rowBoxes_[static_cast<std::size_t>(slot)]; }
  // The scale the live things are drawn at this frame, and the picture they are drawn on when it is above 1.
  float liveScale() const { return liveScale_; }
  const RenderTarget* smallerLive() const { return smallerLive_.get(); }
  // What the painted thing shows of the user's pictures and videos this frame.
  const PaintedPictures& paintedPictures() const { return painted_; }

 private:
  // How a lamp group's first sweep goes: the divisor it is traced at, the sweeps the bake had counted when it
  // first traced at the traced size, and the film width it was last kept or taken up at; the rays a pixel its
  // last smoothing began at.
  struct FirstSweep {
    std::int32_t divisor = 1;
    bool atSize = false;
    std::uint64_t sweepsAtSize = 0;
    std::uint32_t keptWidth = 0;
    std::uint64_t smoothedRays = 0;
  };
  // The group's progress with only this opening's seconds of building: a picture taken up is refined for the
  // settle seconds again before it rests.
  RaysProgress openedProgress(std::size_t b) const;
  bool readFraming(const EffectContext& context);
  std::size_t bakeOf(int group) const { return static_cast<std::size_t>(currentStop_ * groupCount_ + group); }
  int groupOf(std::size_t bake) const { return static_cast<int>(bake % static_cast<std::size_t>(groupCount_)); }
  double swingDegrees() const;
  void swingEye(const Hearing& hearing);
  bool stopPictured(int stop) const;
  void startAtStopShown();
  void chooseCamera(const Hearing& hearing);
  int bakeAfter(int traced);
  std::int32_t passKind(std::size_t b) const;
  float grainExposure() const;
  void makeShownMaps(FramePasses& passes);
  void measureCleanness(FramePasses& passes);
  bool steerBake(FramePasses& passes, std::size_t b, std::uint32_t pixels);
  const PaintingParameters& tracedBlock(std::size_t b, bool steered);
  void countSteeredPass(std::size_t b, std::uint32_t pixels, std::uint64_t passesBefore);
  void bindTraced(PassScope& scope) const;
  void drawMap(EncodeScope& scope, float share);
  void keepShownMaps(FramePasses& passes);
  // What a frame's gathering has left: the rays a pixel its gatherings aim at, the budget, and whether it traced.
  struct GatheringTurn {
    std::uint64_t target = 0;
    std::uint64_t budget = 0;
    float aspect = 1;
    bool traced = false;
  };
  bool mayTakeUp() const;
  void gatheringBlock(PaintingParameters& block, const MovingThing& thing, int level) const;
  RaysKeptKey gatheringKey(int mover, int group, int level) const;
  void placeThingBox(MovingThing& thing, float aspect);
  void takeUpGathering(const FrameEncoder& box, int slot, int group, int level);
  void traceGathering(const FrameEncoder& box, int slot, int group, int level, GatheringTurn& turn);
  bool thingCaughtUp(const MovingThing& thing) const;
  void gather(const FrameEncoder& encoder, std::size_t bake, float aspect, std::uint64_t budget);
  bool waitsForGatherings(std::size_t bake) const;
  void keepAGathering(FramePasses& passes);
  BakesLookup askForPictures() const;
  void lookForWidePictures();
  std::uint64_t keepGatheringsNow();
  std::uint64_t gatheringBudget(std::size_t bake, bool waited, std::uint32_t pixels) const;
  bool makeBakes();
  std::shared_ptr<Pipeline> fullscreen(const std::string& fragment, PixelFormat format, bool blends);
  std::shared_ptr<Pipeline> optionalPass(const char* fragment, PixelFormat format, bool blends);
  void makeLens();
  bool makePicturePasses();
  void makeGrainAndSteering();
  void smoothUnshown(const FrameEncoder& encoder, int traced);
  void smoothWhole(const FrameEncoder& encoder, std::size_t b);
  bool smoothsNow(std::size_t b) const;
  bool openLiveRows(MadeAhead& ahead, bool variant);
  GatheringMaking gatheringMaking() const;
  bool openRowThings();
  bool makeLiveEnlargeAndHeld();
  bool openCastFor(const KernelMaker& ahead);
  bool openAssets(const EffectContext& context);
  bool openCloth(int slot, bool processor);
  void chooseWiderPicture(const EffectContext& context, const std::string& keptFolder);
  bool openKeepers(const EffectContext& context, bool bakesFound, const std::string& bakesFolder);
  bool picturesTakeUp(const std::string& pictures, bool keptFolderUsable) const;
  bool settled(std::size_t b) const;
  bool mayKeep() const;
  void keep();
  std::vector<RaysPlateGroup> plateAsks(int camera);
  void writePlate(const char* root);
  PaintingFigures figures() const;
  void rowFigures(LiveRowFigures& figures, std::size_t k) const;
  bool atTracedSize(const RaysBake& bake) const;
  bool sweptAtSize(std::size_t b) const;
  bool sweepToKeep(std::size_t b) const;
  void keepGroup(std::size_t b, FramePasses& passes);
  void keepWhileRunning(FramePasses& passes);
  std::uint32_t pixelsFor(const RaysBake& bake) const;
  std::int32_t sweepDivisor(const RaysBake& bake) const;
  std::uint32_t traceGroup(const FrameEncoder& encoder, std::size_t b);
  void drawFirstFrame(PixelSize size);
  void takeUpKept(const FrameEncoder& encoder, std::size_t b);
  void takeUpNearest(const FrameEncoder& encoder, std::size_t b);
  void traceAndKeep(const FrameEncoder& traced);
  std::array<float, 4> thingBox(const MovingThing& thing, std::uint32_t width, std::uint32_t height) const;
  bool thingShown(const MovingThing& thing, const std::shared_ptr<Pipeline>& pipeline) const;
  void stirDraw(ComposeState& key, int slot, float phase) const;
  void paintedDraw(ComposeState& key) const;
  void liveRowDraw(ComposeState& key, int slot) const;
  void buildComposeKey(ComposeState& key) const;
  void placeRowBoxes();
  const std::vector<const RenderTarget*>& picturesRead(const RenderTarget* own);
  bool composeSkipped(bool sameTarget);
  void compose(FramePasses& passes);
  bool bindGroupPictures(PassScope& scope);
  const RenderTarget* pictureOrStandIn(const RaysBake& bake) const;
  void rehearseCompose(FramePasses& passes);
  bool bindGatherings(PassScope& scope, const MovingThing& thing, int levelA, int levelB, bool groupsStandIn = false);
  bool drawOnePicture(PassScope& scope);
  void bindPaintedPictures(PassScope& scope);
  void drawInBox(PassScope& scope, const std::shared_ptr<Pipeline>& pipeline, const ComposeDraw& draw);
  void drawLiveRows(PassScope& scope);
  void bindCast(PassScope& scope, std::size_t row);
  void bindCloth(PassScope& scope, std::size_t row);
  void smallerLivePass(FramePasses& passes);
  void heldPass(FramePasses& passes);
  bool readsInPlace() const;
  void castPass(FramePasses& passes, const std::shared_ptr<Buffer>& buffer, const LiveBytes& live);
  void stillCast(FramePasses& passes);
  void composeCast(FramePasses& passes);
  void platePass(FramePasses& passes, PixelSize picture);
  void emptyPlate(FramePasses& passes);
  // A plate's two targets and the rows of them laid so far.
  struct PlateLaid {
    RenderTarget& a;
    RenderTarget& b;
    std::uint32_t& rows;
  };
  bool plateBand(FramePasses& passes, PixelSize picture, PlateLaid laid, const PaintingParameters& block);
  bool makeStopPlates(PixelSize picture);
  void layStopPlate(FramePasses& passes, PixelSize picture, SwingBetween between);
  bool makeEyePictures(PixelSize picture);
  void swingPass(FramePasses& passes, PixelSize picture);
  void eyeNowPass(FramePasses& passes, PixelSize picture, SwingBetween between,
                  const std::array<RenderTarget*, 14>& stopPictures);
  void lensPass(FramePasses& passes);
  void clothPasses(FramePasses& passes, PixelSize picture);
  void clothSeen(FramePasses& passes, std::size_t k, PixelSize picture);
  void clothCover(FramePasses& passes, std::size_t k);
  void keepShown(FramePasses& passes);
  const std::shared_ptr<RenderTarget>& shownPicture() const;

  std::string name_;
  PaintingDescription description_;
  double settleSeconds_ = 45;
  RenderDevice* device_ = nullptr;
  Framing framing_;
  std::string framingText_;
  int groupCount_ = 1;
  int stops_ = 1;
  int currentStop_ = 0;
  SmoothingChoice smoothing_;
  std::vector<FunctionTable> tables_;              // its tables of shader functions, where its tracer has them
  std::shared_ptr<KernelPipeline> groupsKernel_;  // traces its lamp groups together, where the graphics allow
  GroupBatches batches_;                          // the passes its groups hand over, traced together
  std::unique_ptr<PaintingGuides> guides_;       // its groups' smoothing guides, drawn once for them all
  std::vector<std::unique_ptr<RaysBake>> bakes_;
  std::vector<PaintingParameters> blocks_;
  std::vector<RaysKeeper::Kept> kept_;
  std::vector<FirstSweep> firstSweeps_;
  std::vector<double> secondsTakenUp_;  // each bake's seconds of building when this opening took its picture up
  std::shared_ptr<Pipeline> compose_, enlarge_, dark_, lens_, steering_;
  std::array<std::shared_ptr<Pipeline>, 7> grain_;
  bool grainMapMade_ = false;
  GrainPasses grainPasses_;
  std::shared_ptr<RenderTarget> steersNothing_;  // bound where a traced group is not steered
  const RenderTarget* standIn_ = nullptr;        // a group's picture while the compose is rehearsed
  std::vector<SteeringRecord> steeringRecords_;  // one a bake
  GrainLine grainLine_;  // the verbose line of its rays and grain
  GrainMaps shownMaps_, steerMaps_;  // the maps the x key shows, and those the traced group is steered by
  CleanGroups clean_;                // on the processor: the groups whose smoothed picture came out clean
  std::vector<std::uint8_t> measurable_;  // the bakes at the traced size, whose smoothed picture may be judged
  PaintingParameters traceBlock_;    // the traced bake's block with its steering row
  RenderTarget* steeringBound_ = nullptr;  // the steering picture bound while its bake's pass is recorded
  bool steeredStep_ = false;
  std::uint64_t steeredPasses_ = 0;
  float steerTileShare_ = 0;
  PaintingParameters gatherBlock_;  // the gathering traced now: its group's block at its phase and box
  std::uint64_t gatheringsTakenUp_ = 0;
  std::uint64_t framesWaited_ = 0;  // frames a group was not traced while its gatherings caught up
  PaintingSettings settings_;
  std::array<MovingThing, kMovingThings> things_;
  PhotoSlideshow* photos_ = nullptr;  // the user's pictures and videos, for the painted thing
  VideoWall* videos_ = nullptr;
  PaintedPictures painted_;
  std::array<PaintedThingHook, 2> rowHooks_;  // the hooks of the live-thing rows' moving things
  MovingThingPasses thingPasses_;
  std::array<const LiveThingRow*, 2> liveRows_{};
  LiveRowValues liveValues_;
  std::array<std::shared_ptr<Pipeline>, 2> livePipelines_;
  LiveDivisor liveDivisor_;
  std::shared_ptr<Buffer> randomNumbers_;
  std::shared_ptr<Pipeline> liveEnlarge_, held_;
  std::shared_ptr<RenderTarget> heldPicture_;
  PaintingCast cast_;
  PaintingPlate plate_;
  // The composed picture at the traced size, what it was last made from, and this frame's record to compare.
  std::shared_ptr<RenderTarget> composed_;
  bool composeDrawn_ = false;
  ComposeState composeKey_, frameKey_;
  // Kept so that a frame's compose and the passes before it allocate nothing.
  PassDescription onePicturePass_, smallerPass_, heldPass_, clothPass_, coverPass_;
  KernelPassDescription castPass_, platePass_;
  std::vector<const RenderTarget*> picturesRead_;
  std::array<RowBoxes, 2> rowBoxes_;
  LiveBytes liveBytes_;
  float liveScale_ = 1;
  std::shared_ptr<RenderTarget> smallerLive_;
  // The composed picture seen through the swinging eye's lens, and whether this frame's compose drew it.
  std::shared_ptr<RenderTarget> lensPicture_;
  bool lensDrawn_ = false;
  PassDescription lensPass_;
  KernelPassDescription eyePass_;
  std::int32_t skippedInARow_ = 0;
  std::uint64_t composesSkipped_ = 0;
  std::uint64_t tracedFrames_ = 0;
  std::unique_ptr<PaintingModels> models_;
  RaysPassBinds traceBinds_;  // the models bound into every trace pass, made once they are
  std::array<PaintingCloth, 2> cloths_;
  RaysKeeper own_;
  RaysKeeper shipped_;
  RaysKeptKey keyTemplate_;
  std::uint32_t tracedWidth_ = 1920, tracedHeight_ = 1200;
  PathBudget budget_;
  std::uint32_t fixedPixels_ = 0;  // LUM_PAINTING_PIXELS
  bool flatOut_ = false;           // LUM_PAINTING_FLAT_OUT: no group settles, and each step traces it whole
  int currentGroup_ = 0;           // the bake traced last
  EyeSwing eyeSwing_;
  CameraChoice cameras_;
  StopStepping stepping_;
  PaintingParameters frameBlock_;
  double clock_ = 0;
  double firstClock_ = -1;  // the clock when the pictures were first said not to be had
  PicturePoll poll_;
  bool wideDownloaded_ = false;  // the wide picture shown came from the picture pack's download
  bool wideRefusedSince_ = false;
  std::uint64_t shippedTakenUp_ = 0;
  bool liveForbidden_ = false;  // shipped, and LUM_PAINTING_TRACE_LIVE=0 with no other setting that traces
  bool widerExists_ = false;
  bool widerShown_ = false;
  std::string wideFolder_;
  bool keepAsked_ = false;
  std::string lastPlateFolder_;  // the plate is written into a folder once
  double keepEvery_ = 180;
  double sinceKept_ = 0;
  int nextGroup_ = 0;
  double dt_ = 0;
  bool paused_ = false;
  std::uint64_t takenUp_ = 0;
  std::uint64_t fewestRaysTakenUp_ = 0;
  std::uint64_t picturesComposed_ = 0;
  bool shownOnce_ = false;
  float screenAspect_ = 1.6f;
  std::uint64_t darkFrames_ = 0;  // frames drawn dark after a picture was shown
  std::int32_t mapMode_ = 0;      // 0 none, 1 the grain map, 2 the importance map
  FramingRow lampRow_;  // the framing row the lamp levels follow, with plain groups breathing
  LampLevels levels_;
};

// A plain painting made by name.
std::unique_ptr<EffectModule> paintingByName(const char* name);

}  // namespace lum
