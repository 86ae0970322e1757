/*
 * Builds the pipelines of a progressive trace bake and decides which of its pictures the rest of
 * the renderer reads. create compiles the trace, develop, carry, lattice and optional smoothing
 * pipelines in one batch and fails when a needed one is missing. The picture queries pick in a
 * fixed order among the settled picture, the film or its smoothing, the set-aside film and the
 * former picture, and the bind methods bind that choice. settle copies the finished picture into
 * half floats and drops the working pictures; settleFormer does the same from the former picture.
 */
#include "rays/RaysBake.h"

#include <cstdlib>

#include "os/Log.h"
#include "render/PipelineDescription.h"
#include "render/PipelinesAtOnce.h"

namespace lum {

namespace {

constexpr const char* kTag = "RaysBake 1.1";
constexpr std::string_view kTraceEnding = "TraceFragment";
// Rays per pixel at which the film shows even without a current smoothing.
constexpr std::uint64_t kShowsAlone = 16;

bool environmentSet(const char* variable) { return std::getenv(variable) != nullptr; }

// The function tables of a scene written with tables of functions; empty for any other.
std::vector<FunctionTable> functionTablesOf(RenderDevice* device, const std::string& name) {
  // Only a name ending in TraceFragment with a non-empty prefix qualifies: caveTraceFragment looks
  // for caveTracedMeets, caveTracedLampOn and caveThing0 onwards; without them, or with no Thing
  // at all, the scene gets plain pipelines.
  if (name.size() < kTraceEnding.size() + 1 || !name.ends_with(kTraceEnding)) return {};
  const std::string prefix = name.substr(0, name.size() - kTraceEnding.size());
  if (!device->hasFunction(prefix + "TracedMeets") || !device->hasFunction(prefix + "TracedLampOn")) return {};
  std::vector<std::string> things;
  numberedFunctions(device, prefix + "Thing", 0, things);
  if (things.empty()) return {};
  // Table 20 holds TracedMeets then TracedMeets1 onwards, table 21 the lamp function, table 22 the
  // things in number order.
  FunctionTable meets{20, {prefix + "TracedMeets"}};
  numberedFunctions(device, prefix + "TracedMeets", 1, meets.functions);
  return {meets, FunctionTable{21, {prefix + "TracedLampOn"}}, FunctionTable{22, things}};
}

PipelineMaker makerOf(RenderDevice* device, std::string vertex, std::string fragment, PixelFormat colour,
                      std::vector<FunctionTable> tables = {}) {
  // Captures by value so the maker can run later, inside madeAtOnce.
  return [=]() -> std::shared_ptr<Pipeline> {
    if (!tables.empty()) return device->createTablePipeline(vertex, fragment, colour, tables);
    return device->createPipeline(vertex, fragment, colour, false, false, false, false, 1);
  };
}

bool bindView(PassScope& scope, const RenderTarget* picture, std::uint32_t slot) {
  // A null picture binds nothing and leaves the slot as it was.
  if (picture == nullptr) return false;
  scope.setTexture(picture->readView(), slot);
  return true;
}

}  // namespace

void numberedFunctions(RenderDevice* device, std::string_view stem, int first, std::vector<std::string>& into) {
  // Counts up from first to 63 and stops at the first missing name, so Thing0, Thing1, Thing3
  // yields only the first two; names are appended to what into already holds.
  for (int n = first; n < 64; ++n) {
    std::string name = std::string(stem) + std::to_string(n);
    if (device == nullptr || !device->hasFunction(name)) break;
    into.push_back(std::move(name));
  }
}

std::uint64_t pictureBytes(const RenderTarget* picture) {
  if (picture == nullptr) return 0;
  const TextureDescription& d = picture->description();
  // Formats not named here count 4 bytes a pixel; width is widened to 64 bits before multiplying,
  // e.g. 1920x1080 RGBA32Float is 33,177,600 bytes.
  std::uint64_t perPixel = 4;
  if (d.format == PixelFormat::RGBA16Float) perPixel = 8;
  if (d.format == PixelFormat::RGBA32Float) perPixel = 16;
  if (d.format == PixelFormat::R8Unorm) perPixel = 1;
  return std::uint64_t{d.width} * d.height * perPixel;
}

std::unique_ptr<PassScope> openBakePass(FramePasses& passes, RenderTarget& target, const char* label,
                                        std::span<RenderTarget* const> reads) {
  // One description a thread, refilled for each pass, so that a steady frame's passes ask the heap for nothing.
  thread_local PassDescription pass;
  pass.label = label;
  ColorAttachment colour;
  colour.target = &target;
  // The target's earlier contents are not loaded, so a pass opened here must cover the whole
  // target.
  colour.load = LoadAction::DontCare;
  pass.colorAttachments.assign(1, colour);
  pass.reads.assign(reads.begin(), reads.end());
  return passes.renderPass(pass);
}

bool RaysBake::create(RenderDevice* renderDevice, const char* traceFragment, const RaysSmoothing& smoothing,
                      const char* drawnFragment) {
  device = renderDevice;
  if (device == nullptr || traceFragment == nullptr) {
    logErr("%s: needs a render device and a scene's trace fragment.\n", kTag);
    return false;
  }
  name = traceFragment;
  platePipelineFull.reset();
  platePipelineHalf.reset();
  const std::vector<FunctionTable> tables = functionTablesOf(device, name);
  // Tracing needs trace pipelines allowed and, for a scene of function tables, a device that
  // supports them; guides are traced only when smoothing is asked, guidesTraced is set and the
  // scene traces itself.
  tracesItself = !noTracePipelines && (tables.empty() || device->hasFunctionTables());
  const std::string drawn = drawnFragment != nullptr ? drawnFragment : name;
  const bool smoothingAsked = smoothing.guideFragment != nullptr && smoothing.smoothFragment != nullptr;
  guidesTraced = smoothingAsked && smoothing.guidesTraced && tracesItself;
  const PipelineMaker none = [] { return std::shared_ptr<Pipeline>(); };
  // One pipeline traces whole sweeps and their bands alike: its vertex stage draws either the blocks of a band or
  // the triangle over the whole film, so the trace code is compiled once.
  std::vector<PipelineMaker> makers{
      tracesItself ? makerOf(device, "raysBlockVertex", drawn, PixelFormat::RGBA32Float, tables) : none,
      makerOf(device, "fullscreenVertex", "raysDevelopFragment", PixelFormat::RGBA16Float),
      makerOf(device, "fullscreenVertex", "raysCarryFragment", format),
      makerOf(device, "fullscreenVertex", "raysLatticeFragment", PixelFormat::RGBA16Float)};
  // The makers' order fixes the indexes read below: 0 trace, 1 develop, 2 carry, 3 lattice, then
  // with smoothing 4 guide and 5 smooth.
  if (smoothingAsked) {
    const std::string guide = smoothing.guideFragment;
    // A traced guide reuses the trace pipeline, so index 4 stays empty; otherwise the guide is
    // built with the scene's tables, from its Direct variant, or not at all.
    if (guidesTraced) {
      makers.push_back(none);
    } else if (tracesItself) {
      makers.push_back(makerOf(device, "fullscreenVertex", guide, PixelFormat::RGBA16Float, tables));
    } else if (device->hasFunction(guide + "Direct")) {
      makers.push_back(makerOf(device, "fullscreenVertex", guide + "Direct", PixelFormat::RGBA16Float));
    } else {
      makers.push_back(none);
    }
    makers.push_back(makerOf(device, "fullscreenVertex", smoothing.smoothFragment, PixelFormat::RGBA32Float));
  }
  std::vector<std::shared_ptr<Pipeline>> made = madeAtOnce(makers);
  tracePipeline = made[0];
  developPipeline = made[1];
  carryPipeline = made[2];
  latticePipeline = made[3];
  guidePipeline = guidesTraced ? tracePipeline : smoothingAsked ? made[4] : nullptr;
  smoothPipeline = smoothingAsked ? made[5] : nullptr;
  // The trace pipeline is required only when the scene traces itself; develop, carry and lattice
  // always are.
  if ((tracesItself && !tracePipeline) || !developPipeline || !carryPipeline || !latticePipeline) {
    logErr("%s: the pipelines for %s could not be built.\n", kTag, name.c_str());
    return false;
  }
  firstRoundFlag = smoothing.firstRoundFlag != 0;
  // With smoothing, the smooth pipeline is always required and the guide only for a scene that
  // traces itself.
  if (smoothingAsked && ((tracesItself && !guidePipeline) || !smoothPipeline)) {
    logErr("%s: the smoothing's pipelines for %s could not be built.\n", kTag, name.c_str());
    return false;
  }
  // Only whether each variable is set counts, not its value.
  plain = environmentSet("LUM_RAYS_PLAIN");
  wholeSweep = environmentSet("LUM_RAYS_WHOLE_SWEEP");
  emptySweep = environmentSet("LUM_RAYS_EMPTY_SWEEP");
  return true;
}

bool RaysBake::smoothedCurrent() const {
  // Current only when flagged and the smoothed picture matches the film's size, so a resized film
  // stops it being used.
  return !plain && smoothedCurrentFlag && smoothed && film &&
         smoothed->description().width == film->description().width &&
         smoothed->description().height == film->description().height;
}

// A region being refined holds the sweeps back, so a smoothing of the film as it stands shows once one is under
// way: the soft picture would otherwise stand for as long as the region takes, and after it.
bool RaysBake::smoothedShows() const {
  return smoothedCurrent() && (raysSmoothed >= smoothingShowsFrom || regionOn || regionsDone > 0);
}

bool RaysBake::shows() const {
  // Without rays nothing shows; after that the film shows when smoothing is off or cannot run, its
  // smoothing shows, a carried picture shows, or it reaches 16 rays a pixel.
  if (progress.raysPerPixel == 0) return false;
  return plain || !guidePipeline || !smoothPipeline || smoothedShows() || carriedShows ||
         progress.raysPerPixel >= kShowsAlone;
}

int RaysBake::state() const {
  // 2 when the film shows, 1 when a developed set-aside film stands in, else 0.
  if (shows()) return 2;
  return setAside && setAsideDeveloped ? 1 : 0;
}

bool RaysBake::building() const {
  return develops && film && developed && (progress.passes > 0 || progress.raysPerPixel > 0);
}

// A film that does not show yet is still shown rather than a dark screen when nothing else stands: a picture
// being built, coarse at first, tells the user more than black.
RenderTarget* RaysBake::shownPicture() const {
  if (shows()) return developed.get();
  if (setAside && setAsideDeveloped) return setAsideDeveloped.get();
  if (building()) return developed.get();
  return nullptr;
}

RenderTarget* RaysBake::picture() const {
  // Settled wins, then the showing film, then the set-aside film, then the former picture, which
  // may be null.
  if (settled) return settled.get();
  if (shows()) return film.get();
  if (setAside && setAsideDeveloped) return setAside.get();
  return former.get();
}

RenderTarget* RaysBake::bestPicture() const {
  if (settled) return settled.get();
  // As picture, but a showing smoothing is preferred to the raw film.
  if (shows()) return smoothedShows() ? smoothed.get() : film.get();
  if (setAside && setAsideDeveloped) return setAside.get();
  return former.get();
}

void RaysBake::keepChoices(FramePasses& passes) const {
  // Every candidate the picks above choose from goes to passes.keep, whichever of them ends up
  // bound.
  for (const std::shared_ptr<RenderTarget>& chosen :
       {developed, setAsideDeveloped, settled, smoothed, film, setAside, former}) {
    if (chosen) passes.keep(chosen);
  }
}

bool RaysBake::bindShown(PassScope& scope, std::uint32_t slot) const { return bindView(scope, shownPicture(), slot); }
bool RaysBake::bindPicture(PassScope& scope, std::uint32_t slot) const { return bindView(scope, picture(), slot); }
bool RaysBake::bindBest(PassScope& scope, std::uint32_t slot) const { return bindView(scope, bestPicture(), slot); }

std::pair<RenderTarget*, RenderTarget*> RaysBake::guides() const {
  // Guides are offered only when smoothing runs and both exist, so bindGuides binds either both or
  // neither.
  if (plain || !guidePipeline || !smoothPipeline || !facingGuide || !paintGuide) return {nullptr, nullptr};
  return {facingGuide.get(), paintGuide.get()};
}

bool RaysBake::bindGuides(PassScope& scope, std::uint32_t facingSlot, std::uint32_t paintSlot) const {
  const auto [facing, paint] = guides();
  if (facing == nullptr || paint == nullptr) return false;
  scope.setTexture(facing->readView(), facingSlot);
  scope.setTexture(paint->readView(), paintSlot);
  return true;
}

bool RaysBake::settle(FramePasses& passes) {
  // Settling happens once; a settled bake returns true straight away.
  if (settled) return true;
  // Refuses while a region refines, a round is under way, a film is set aside or held for a carry,
  // a fresh start is asked, or the film does not show yet.
  if (device == nullptr || !film || regionOn || round != 0 || setAside || preCarryFilm || freshStartAsked ||
      state() != 2) {
    return false;
  }
  const bool smooths = !plain && guidePipeline && smoothPipeline;
  // With smoothing on, only a current smoothing is settled, never the raw film.
  if (smooths && !smoothedCurrent()) return false;
  RenderTarget& source = smooths ? *smoothed : *film;
  // Built on first use and kept: the carry fragment drawn into a half-float picture.
  if (!settlePipeline) {
    settlePipeline = device->createPipeline("fullscreenVertex", "raysCarryFragment", PixelFormat::RGBA16Float, false,
                                            false, false, false, 1);
    if (!settlePipeline) return false;
  }
  TextureDescription description = source.description();
  description.format = PixelFormat::RGBA16Float;
  description.kernelWrites = 0;
  std::shared_ptr<RenderTarget> target = device->createRenderTarget(description);
  if (!target) return false;
  RenderTarget* const reads[] = {&source};
  std::unique_ptr<PassScope> scope = openBakePass(passes, *target, "rays: the picture settled into half floats", reads);
  if (!scope) return false;
  std::array<float, 32> uniforms{};
  uniforms[0] = 1.0f;
  scope->setPipeline(settlePipeline);
  scope->setUniforms(uniforms.data(), sizeof uniforms);
  scope->setTexture(source.readView(), 0);
  scope->drawFullscreenTriangle();
  scope.reset();
  // The pass just encoded reads film or smoothed, so both go to passes.keep before the references
  // below are dropped.
  passes.keep(film);
  passes.keep(smoothed);
  settled = std::move(target);
  for (auto* dropped :
       {&former, &film, &developed, &softLattice, &facingGuide, &paintGuide, &smoothed, &roundA, &roundB}) {
    dropped->reset();
  }
  return true;
}

void RaysBake::clearRegion() {
  regionOn = false;
  region = {};
  regionRays = 0;
}

void RaysBake::settleFormer() {
  if (!former) return;
  // The former picture becomes the settled one and its progress is restored; region, rounds and
  // the working pictures are cleared.
  settled = std::move(former);
  former.reset();
  progress = formerProgress;
  clearRegion();
  smoothedCurrentFlag = false;
  round = 0;
  carriedShows = false;
  for (auto* dropped : {&film, &developed, &softLattice, &setAside, &setAsideDeveloped, &preCarryFilm, &facingGuide,
                        &paintGuide, &smoothed, &roundA, &roundB}) {
    dropped->reset();
  }
}

void RaysBake::undoHandedPass() {
  // Restores the counts saved when a pass was handed on; clearing pending makes a second call do
  // nothing.
  if (!handedPending) return;
  progress = handedSnapshot.progress;
  totalRays = handedSnapshot.totalRays;
  freshStarts = handedSnapshot.freshStarts;
  handedPending = false;
}

std::uint64_t RaysBake::bytes() const {
  std::uint64_t sum = 0;
  // Sums thirteen pictures; a missing one adds 0.
  for (const auto* picture : {&film, &developed, &softLattice, &preCarryFilm, &setAside, &setAsideDeveloped,
                              &facingGuide, &paintGuide, &smoothed, &roundA, &roundB, &settled, &former}) {
    sum += pictureBytes(picture->get());
  }
  return sum;
}

std::shared_ptr<RenderTarget> RaysBake::makeTarget(std::uint32_t w, std::uint32_t h, PixelFormat pictureFormat,
                                                   bool kernelWrites) const {
  if (device == nullptr) return nullptr;
  TextureDescription description = describePicture(w, h, pictureFormat);
  description.kernelWrites = kernelWrites ? 1 : 0;
  return device->createRenderTarget(description);
}

bool RaysBake::ensureTarget(std::shared_ptr<RenderTarget>& target, PixelFormat pictureFormat) {
  // Only the size is compared: a target already width by height is kept whatever its format.
  if (target && target->description().width == width && target->description().height == height) return true;
  target = makeTarget(width, height, pictureFormat);
  return target != nullptr;
}

std::string plateLightFragmentName(const std::string& traceFragment) {
  // The name must be longer than TraceFragment and end with it: caveTraceFragment gives
  // cavePlateLightFragment, while TraceFragment alone gives an empty name.
  if (traceFragment.size() <= kTraceEnding.size() || !traceFragment.ends_with(kTraceEnding)) return {};
  return traceFragment.substr(0, traceFragment.size() - kTraceEnding.size()) + "PlateLightFragment";
}

}  // namespace lum
