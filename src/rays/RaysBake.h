#pragma once
// The progressive path-traced picture that traced places and paintings draw through. The owner's trace
// fragment draws a few rays a pixel into a 32-bit float film again and again, keeping the running mean of every
// ray traced; after each pass the film is developed into a half-float picture for display. On request the bake
// draws two guides and smooths the film in five rounds, begun as a sweep ends; a new picture size carries the film
// over; a fresh start shows the old picture until the new film shows; settling keeps one half-float picture and
// frees the rest.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effect/Effect.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "rays/FilmSize.h"
#include "rays/RaysProgress.h"

namespace lum {

struct RaysBake;

struct RaysSmoothing {
  const char* guideFragment = nullptr;
  const char* smoothFragment = nullptr;
  std::uint8_t firstRoundFlag = 0;
  // The trace fragment draws the guides too, where its header float 22 asks: the guides are drawn by the trace
  // pipeline, as a whole sweep is, and no pipeline of their own is made (`guideFragment` is then not used).
  bool guidesTraced = false;
};

struct RaysPassSettings {
  std::int32_t headerValue = 0;
  std::int32_t raysPerPass = 1;  // used within 1..8
  std::int32_t divisor = 0;      // below 1: chosen from the pixel count
  std::uint32_t pixelBudget = 0;  // most pixels a pass; 0 for no limit
  std::uint8_t limitByRays = 0;
  std::uint64_t raysWanted = 0;
  double secondsWanted = 0;  // 0 or less: 120
  std::uint8_t smooth = 0;
  std::int32_t seedOffset = 0;
  std::uint64_t raysWindow = 0;  // once reached, passes redraw without adding rays
  std::int32_t bandsMost = 0;    // 0 counts as 1; at most 1024
};

struct RaysPassBinds {
  std::function<void(PassScope&)> binder;
  std::vector<RenderTarget*> reads;
  ~RaysPassBinds() {
    reads.clear();
    binder = nullptr;
  }
};

// One pass of rays handed to an owner that draws it itself.
struct RaysHandedPass {
  RaysBake* bake = nullptr;
  RenderTarget* film = nullptr;
  std::array<float, 32> header{};
  const void* uniforms = nullptr;
  std::size_t uniformBytes = 0;
  bool freshStart = false;
};

class RaysPassTaker {
 public:
  virtual ~RaysPassTaker() = default;
  virtual bool take(const RaysHandedPass& pass) = 0;
};

// What a bake's smoothing hands a maker of shared guides: its picture's size, the smoothing's header, its block
// and binds, and its guide pipeline.
struct RaysGuideAsk {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::array<float, 32>* header = nullptr;
  const void* uniforms = nullptr;
  std::size_t uniformBytes = 0;
  const RaysPassBinds* binds = nullptr;
  const std::shared_ptr<Pipeline>* pipeline = nullptr;
  bool traced = false;  // the pipeline is the trace pipeline, drawn as drawTracedGuides does
};

// An owner's object that draws the two guides in the bake's place: either into the bake's own pictures (`draw`),
// or, when it `lends`, into pictures of its own that several bakes share (`lend` hands them over, drawn).
class RaysGuideMaker {
 public:
  virtual ~RaysGuideMaker() = default;
  virtual bool draw(FramePasses&, RenderTarget&, RenderTarget&) { return false; }
  virtual bool lends() const { return false; }
  virtual bool lend(FramePasses&, const RaysGuideAsk&, std::shared_ptr<RenderTarget>&, std::shared_ptr<RenderTarget>&) {
    return false;
  }
};

// What one pass of rays does, worked out before it is drawn.
struct RaysPassPlan {
  std::uint64_t rays = 1;  // V: rays a pixel this pass adds
  double weight = 1;
  std::uint64_t seed = 0;
  std::int32_t bands = 1;
  std::int32_t bandIndex = 0;
  bool endsSweep = true;
  bool counts = true;
  bool fresh = false;
  bool region = false;
  PixelRect rect;
};

// The first surface the middle of each pixel's line meets, read back for a plate.
struct RaysPlateSurface {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<float> depth, position, normal, object, albedo, kind;
};

struct RaysPlateTurns {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<float> reflectRays, reflectShare, throughRays, throughShare;
};

struct RaysBake {
  const void* ownTracer = nullptr;
  RaysPassTaker* passTaker = nullptr;
  struct {
    RaysProgress progress;
    std::uint64_t totalRays = 0;
    std::uint64_t freshStarts = 0;
  } handedSnapshot;
  bool handedPending = false;
  bool filmWrittenByKernels = false;
  RenderDevice* device = nullptr;
  std::string name;
  std::shared_ptr<Pipeline> platePipelineFull, platePipelineHalf;
  std::int32_t plateLightKind = 0;
  std::array<float, 8> plateParams{};
  std::shared_ptr<Pipeline> tracePipeline, developPipeline, carryPipeline, latticePipeline;
  std::shared_ptr<Pipeline> settlePipeline;
  std::shared_ptr<RenderTarget> settled;
  std::shared_ptr<RenderTarget> former;
  RaysProgress formerProgress;
  PixelFormat format = PixelFormat::RGBA32Float;
  std::shared_ptr<RenderTarget> film, developed, preCarryFilm, setAside, setAsideDeveloped;
  // The soft picture's lattice, a texel a point (one for every 16 by 16 pixels of the film at most), drawn before
  // each soft develop.
  std::shared_ptr<RenderTarget> softLattice;
  RaysProgress setAsideProgress;
  bool freshStartAsked = false;
  RaysProgress progress;
  bool regionOn = false;
  std::array<float, 4> region{};
  std::uint64_t regionRays = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t divisor = 1;
  std::uint64_t totalRays = 0;
  std::uint64_t freshStarts = 0;
  std::uint64_t carries = 0;
  std::uint64_t regionsDone = 0;
  float aspect = 0;
  std::shared_ptr<Pipeline> guidePipeline, smoothPipeline;
  bool guidesTraced = false;  // guidePipeline is tracePipeline (RaysSmoothing::guidesTraced)
  std::shared_ptr<RenderTarget> facingGuide, paintGuide;
  const void* guidesElsewhere = nullptr;
  RaysGuideMaker* guideMaker = nullptr;
  std::shared_ptr<RenderTarget> smoothed, roundA, roundB;
  std::vector<std::uint8_t> guideUniforms;
  float guideAspect = 0;
  bool smoothedCurrentFlag = false;  // the `smoothedCurrent` field; smoothedCurrent() adds its conditions
  std::int32_t round = 0;
  std::uint64_t totalAtRoundStart = 0;
  std::uint64_t totalSmoothed = 0;
  std::uint64_t raysAtRoundStart = 0;
  std::uint64_t raysSmoothed = 0;  // rays a pixel of the film the last smoothing smoothed
  std::uint64_t smoothings = 0;
  std::uint64_t developments = 0;  // times `developed` was drawn
  std::int32_t regionRaysThisPass = 1;
  bool carriedShows = false;
  bool limitByRaysCopy = false;
  double secondsWantedCopy = 0;
  bool plain = false;
  bool tracesItself = true;
  bool noTracePipelines = false;
  bool wholeSweep = false;
  bool emptySweep = false;
  bool firstRoundFlag = false;
  bool develops = true;
  // Owner: at a new size a film not fit to show is begun afresh rather than carried. An owner that shows the
  // picture being built sets it: the few rays of a small first picture, stretched, would show as blocks and grain
  // that the new size's bands then cover one by one.
  bool carriesOnlyShown = false;
  // Owner: the rays a pixel a smoothing must have smoothed before its picture shows. An owner that shows the
  // picture being built sets 2: a smoothing of one ray a pixel leaves its noise as blotches of light a few pixels
  // across, a mottle between the soft picture and the sharp one, where the soft picture can stand a sweep longer.
  std::uint64_t smoothingShowsFrom = 1;
  // Owner: a first sweep's soft picture is developed at its first band and then only once the bands traced cover
  // the soft lattice's closest spacing, not at each wider lattice between, so that it takes two looks at most
  // before the sharp picture. An owner whose sweeps are cut into many bands sets it: past 68 bands the first band
  // covers only a lattice of 64 pixels or more, and the soft picture changed look once for each finer one.
  bool softLooksAtMostTwo = false;

  bool create(RenderDevice* device, const char* traceFragment, const RaysSmoothing& smoothing,
              const char* drawnFragment = nullptr);
  bool encode(const FrameEncoder& encoder, const RaysPassSettings& settings, float aspect, double timeStep,
              const void* uniforms, std::size_t uniformBytes, const RaysPassBinds& binds);
  bool encodeWithoutBinds(const FrameEncoder& encoder, const RaysPassSettings& settings, float aspect,
                          double timeStep, const void* uniforms, std::size_t uniformBytes);
  bool smooth(const FrameEncoder& encoder, const RaysPassSettings& settings, const void* uniforms,
              std::size_t uniformBytes, const RaysPassBinds& binds,
              const std::pair<RenderTarget*, RenderTarget*>* roundPictures = nullptr);

  int state() const;
  bool shows() const;
  // The film has been traced into and developed since it began, though it may not show yet: what it holds can be
  // shown while nothing better stands.
  bool building() const;
  bool smoothedCurrent() const;
  // The smoothed picture is current and smoothed enough rays to show, or a region holds the sweeps back.
  bool smoothedShows() const;
  RenderTarget* shownPicture() const;
  bool bindShown(PassScope& scope, std::uint32_t slot) const;
  RenderTarget* picture() const;
  bool bindPicture(PassScope& scope, std::uint32_t slot) const;
  RenderTarget* bestPicture() const;
  bool bindBest(PassScope& scope, std::uint32_t slot) const;
  // Keeps every picture the three choices above may answer alive for the frame, declared as read by its screen
  // pass.
  void keepChoices(FramePasses& passes) const;
  std::pair<RenderTarget*, RenderTarget*> guides() const;
  bool bindGuides(PassScope& scope, std::uint32_t facingSlot, std::uint32_t paintSlot) const;
  bool settle(FramePasses& passes);
  void settleFormer();
  void undoHandedPass();
  std::uint64_t bytes() const;

  // Read-backs that run a frame of their own and wait for it; the queue handle is not used.
  std::vector<float> heldFloats(const void* queue = nullptr);
  std::vector<float> plateLayer(const void* queue, int layer, bool fullFloats, const void* uniforms,
                                std::size_t uniformBytes, const RaysPassBinds& binds);
  RaysPlateSurface plateFirstSurface(const char* plateFragment, const void* uniforms, std::size_t uniformBytes,
                                     const RaysPassBinds& binds);
  RaysPlateTurns plateTurns(const char* plateFragment, const void* uniforms, std::size_t uniformBytes,
                            const RaysPassBinds& binds);
  bool makePlatePipelines(const char* plateFragment);

  // The passes of a frame.
  bool tracePass(FramePasses& passes, const FrameEncoder& encoder, const RaysPassSettings& settings, float aspect,
                 double timeStep, const void* uniforms, std::size_t uniformBytes, const RaysPassBinds& binds);
  bool smoothingPasses(FramePasses& passes, const RaysPassSettings& settings, const void* uniforms,
                       std::size_t uniformBytes, const RaysPassBinds& binds,
                       const std::pair<RenderTarget*, RenderTarget*>* roundPictures);
  // Develops `source` into `developed`: as it is, or, for a film not fit to show, blended softly from a lattice
  // whose points take their light from blocks that the first `bandsTraced` of a sweep's `bands` bands cover (all
  // of them when the two are equal).
  void develop(FramePasses& passes, RenderTarget& source, std::int32_t bandsTraced = 0, std::int32_t bands = 0);
  // Counts the pass of `plan`, then develops the film it drew into.
  void countAndDevelop(FramePasses& passes, const RaysPassPlan& plan, const RaysPassSettings& settings,
                       double timeStep);
  bool carry(FramePasses& passes, RenderTarget& oldFilm, float scale);
  bool ensureTarget(std::shared_ptr<RenderTarget>& target, PixelFormat pictureFormat);

 private:
  bool remakeFilm(FramePasses& passes, const RaysSize& size, float newAspect, bool filmShowed);
  // Draws the soft picture's lattice of `source` for a develop with the `sweep` header; false when it cannot.
  bool drawSoftLattice(FramePasses& passes, RenderTarget& source, const std::array<float, 4>& sweep);
  void takeFreshStart();
  bool planPass(const RaysPassSettings& settings, RaysPassPlan& plan) const;
  bool drawPassOfRays(FramePasses& passes, const RaysPassPlan& plan, const std::vector<std::uint8_t>& block,
                      const RaysPassBinds& binds);
  void countPass(const RaysPassPlan& plan, const RaysPassSettings& settings, double timeStep);
  void clearRegion();
  std::array<float, 32> passHeader(const RaysPassPlan& plan, const RaysPassSettings& settings, float aspectNow) const;
  bool drawGuides(FramePasses& passes, const std::array<float, 32>& header, const void* uniforms, std::size_t length,
                  const RaysPassBinds& binds);
  bool borrowGuides(FramePasses& passes, const std::array<float, 32>& header, const void* uniforms,
                    std::size_t length, const RaysPassBinds& binds);
  // The first round's counts of rays (and the region's) in the smoothing header.
  void addRoundZero(std::array<float, 32>& header, const RaysPassSettings& settings) const;
  std::shared_ptr<RenderTarget> makeTarget(std::uint32_t w, std::uint32_t h, PixelFormat pictureFormat,
                                           bool kernelWrites = false) const;
};

// Bytes of graphics memory a picture takes, from its description.
std::uint64_t pictureBytes(const RenderTarget* picture);

// The smoothing's two guides drawn by `pipeline`: header float 14 is 0 for the facing guide and 1 for the paint
// guide; false when a pass is refused.
bool drawSmoothingGuides(FramePasses& passes, const std::shared_ptr<Pipeline>& pipeline,
                         const std::array<float, 32>& header, const void* uniforms, std::size_t length,
                         const RaysPassBinds& binds, RenderTarget& facingGuide, RenderTarget& paintGuide);

// The two guides drawn by a trace pipeline whose fragment draws them where header float 22 is 1, each as a whole
// sweep into a picture of full floats (the picture the trace reads in place); false when a pass is refused.
bool drawTracedGuides(FramePasses& passes, const std::shared_ptr<Pipeline>& tracePipeline,
                      const std::array<float, 32>& header, const void* uniforms, std::size_t length,
                      const RaysPassBinds& binds, RenderTarget& facingGuide, RenderTarget& paintGuide);

// The pictures' format of guides drawn by a guide pipeline (half floats) or by the trace pipeline (full floats).
PixelFormat guideFormat(bool traced);

// A render pass onto one target whose contents are not needed, reading `reads`; empty when refused.
std::unique_ptr<PassScope> openBakePass(FramePasses& passes, RenderTarget& target, const char* label,
                                        std::span<RenderTarget* const> reads);

// The bands a sweep of a film starting now is cut into: as many as the pixel budget asks, at most bandsMost
// (0 counts as 1) and 1024.
std::int32_t sweepBands(std::uint32_t width, std::uint32_t height, std::uint32_t pixelBudget, std::int32_t bandsMost);
// Whether, after the first `traced` of a sweep's `bands` bands, the bands traced cover a finer lattice of the
// film's blocks than one band fewer did (the first band always does): the one change a first sweep's developed
// picture shows.
bool sweepLatticeGrows(std::int32_t traced, std::int32_t bands);
// Whether, after the first `traced` of a sweep's `bands` bands, the bands traced have just completed every block
// of the soft picture's closest lattice, its points 16 pixels apart.
bool sweepCompletesSoftLattice(std::int32_t traced, std::int32_t bands);
// Whether a first sweep's soft picture is developed after its first `traced` of `bands` bands: whenever the
// lattice grows, or, for an owner that asks two looks at most, after the first band and the band completing the
// closest lattice.
bool firstSweepDevelops(std::int32_t traced, std::int32_t bands, bool twoLooksAtMost);
// The region's pixel rectangle within a film.
PixelRect regionRect(const std::array<float, 4>& region, std::uint32_t width, std::uint32_t height);
// LUM_RAYS_BAND as (count << 32) | index, 0 for the whole picture; and the same read once a run.
std::uint64_t raysBand();
std::uint64_t bakeRowBand();
// Writes the block to the file LUM_RAYS_UNIFORMS_KEPT names, when it is set.
void keepBakeUniforms(const void* block, std::size_t length);
// A read-back as four floats a pixel; empty unless filled with exactly `pixels` pixels of the given kind.
std::vector<float> pixelsToFloats(const PixelsBack* readBack, std::uint64_t pixels, bool halfFloats);
// Splits plate layers 0 to 2 into the first surface's arrays.
RaysPlateSurface splitPlateSurface(std::int32_t width, std::int32_t height, const std::vector<float>& layer0,
                                   const std::vector<float>& layer1, const std::vector<float>& layer2);
// For names of 14 characters or more ending in "TraceFragment", that prefix + "PlateLightFragment"; else empty.
std::string plateLightFragmentName(const std::string& traceFragment);
// Appends stem + n for n = first, first + 1, ... below 64 while the device has that function.
void numberedFunctions(RenderDevice* device, std::string_view stem, int first, std::vector<std::string>& into);

}  // namespace lum
