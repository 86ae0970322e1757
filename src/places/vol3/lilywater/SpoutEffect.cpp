/*
 * Drives the pond's droplet effect frame by frame. hear steps the show from the music, sizes the
 * pond picture, computes tessellation factors and uploads the shared state. encode runs the
 * droplet and flower kernels and draws the pond into its offscreen picture. drawToScreen lays that
 * picture, the dabs and the droplets over the screen. stateBuffer_ is read by every kernel and
 * draw, and stateAccepted_, set only when its upload succeeds, gates both encode and drawToScreen;
 * counts and splashes arrive through read-backs, so the processor works from earlier frames'
 * results.
 */
#include "places/vol3/lilywater/SpoutEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol3/lilywater/SpoutRipples.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

constexpr std::uint32_t kPondTag = 0x504F4E44;  // "POND"
constexpr std::size_t kSplashBytes = kSpoutSplashes * sizeof(SpoutSplash);
constexpr std::size_t kLilyBytes = 36, kRimBytes = 24;
// One flower-kernel thread per cell of a 68 × 68 grid, 4,624 threads in all.
constexpr std::uint32_t kFlowerCells = 68 * 68;
constexpr double kLogEvery = 5.0;

bool dabsTurnedOff() {
  // The environment is read once, so the setting holds for the life of the process.
  static const bool off = std::getenv("LUM_NO_DABS") != nullptr;
  return off;
}

// Threads per group: as many as the kernel allows, but at most 256.
std::uint32_t groupOf(const KernelPipeline& kernel) { return std::min(kernel.maxThreadsPerGroup(), 256u); }

}  // namespace

SpoutEffect::SpoutEffect() = default;
SpoutEffect::~SpoutEffect() = default;

bool SpoutEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (device_ == nullptr) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // Must be chosen before the pipelines are made, because the dab pipeline's vertex function name
  // comes from it.
  sizes_ = spoutDrawSizes(context.tier.processor);
  if (!makePipelines()) {
    logErr("%s: the display's pipelines or its state buffer could not be built.\n", kTag);
    return false;
  }
  if (!makeBuffers()) return false;
  show_ = SpoutShow(seedFor(context.launch, kPondTag));
  noDabs_ = dabsTurnedOff();
  return true;
}

bool SpoutEffect::makePipelines() {
  Pipelines& p = pipelines_;
  p.water = device_->createPipeline("spoutWaterVertex", "spoutWaterFragment", PixelFormat::RGBA16Float, true, false,
                                    false, false, 1);
  p.upscale = device_->createPipeline("spoutWaterVertex", "spoutUpscaleFragment", PixelFormat::RGBA16Float, false,
                                      false, false, false, 1);
  // Kept for rightsize, which passes it as the machine in its ask.
  deviceName_ = std::string(device_->name());
  p.surface = device_->createTessellationPipeline("spoutSurfaceVertex", "spoutSurfaceFragment",
                                                  PixelFormat::RGBA16Float, true, kSpoutLargestFactor, false);
  p.lily = device_->createPipeline("spoutLilyVertex", "spoutLilyFragment", PixelFormat::RGBA16Float, true, false,
                                   false, false, 1);
  p.rim = device_->createPipeline("spoutRimVertex", "spoutRimFragment", PixelFormat::RGBA16Float, true, false, false,
                                  false, 1);
  depthOn_ = device_->createDepthState(true, true);
  depthOff_ = device_->createDepthState(false, false);
  // One factor record per patch, uploaded each frame into factorBuffer_.
  factors_.assign(kSpoutPatches, SpoutPatchFactors{});
  factorBuffer_ = device_->createDynamicBuffer(factors_.size() * sizeof(SpoutPatchFactors));
  p.drop = device_->createPipeline("spoutDropVertex", "spoutDropFragment", PixelFormat::RGBA16Float, false, true,
                                   false, false, 1);
  p.dab = device_->createPipeline(sizes_.dabVertex, "spoutDabFragment", PixelFormat::RGBA16Float, false, true, false,
                                  false, 1);
  stateBuffer_ = device_->createDynamicBuffer(sizeof(SpoutState));
  // Any missing pipeline, depth state or buffer makes create fail.
  return p.water && p.upscale && p.surface && p.lily && p.rim && p.drop && p.dab && depthOn_ && depthOff_ &&
         factorBuffer_ && stateBuffer_;
}

bool SpoutEffect::makeBuffers() {
  // The pool holds 32 bytes per droplet.
  pool_ = device_->createStorageBuffer(nullptr, std::size_t(kSpoutDroplets) * 32);
  if (!pool_) {
    logErr("%s: the droplet pool could not be built.\n", kTag);
    return false;
  }
  stepKernel_ = device_->makeKernel("spoutStep");
  lilyKernel_ = device_->makeKernel("spoutLilyFind");
  if (!stepKernel_) {
    logErr("%s: the droplet kernel '%s' could not be built.\n", kTag, "spoutStep");
    return false;
  }
  lilies_ = device_->createStorageBuffer(nullptr, kSpoutLilies * kLilyBytes);
  // Each count buffer holds a single 32-bit count, which is filled with zero before the flower
  // kernel runs each frame.
  lilyCount_ = device_->createStorageBuffer(nullptr, 4);
  rims_ = device_->createStorageBuffer(nullptr, kSpoutRims * kRimBytes);
  rimCount_ = device_->createStorageBuffer(nullptr, 4);
  if (!lilyKernel_ || !lilies_ || !lilyCount_ || !rims_ || !rimCount_) {
    logErr("%s: the flower kernel '%s' or its list could not be built.\n", kTag, "spoutLilyFind");
    return false;
  }
  censusBuffer_ = device_->createStorageBuffer(nullptr, sizeof(SpoutCensus));
  if (!censusBuffer_) {
    logErr("%s: the droplet census could not be allocated.\n", kTag);
    return false;
  }
  splashes_ = device_->createStorageBuffer(nullptr, kSplashBytes);
  splashCount_ = device_->createStorageBuffer(nullptr, 4);
  // The processor's copy of the splash record is reset; the patch factors are computed from it
  // until the first read-back arrives.
  splashCopy_ = {};
  if (!splashes_ || !splashCount_) {
    logErr("%s: the splash record could not be allocated.\n", kTag);
    return false;
  }
  return true;
}

// Runs once a frame, before encoding, and the order of steps matters. The show steps at the rate
// chosen so far and fills state_. The pond is then sized and the patch factors computed from that
// state's eye and grid. Only after that is everything uploaded. stateAccepted_ starts false each
// frame, so a frame whose upload fails draws nothing.
void SpoutEffect::hear(const Hearing& hearing) {
  watcherCount_ = 0;
  stateAccepted_ = false;
  // Without new uniforms, the previous frame's are kept.
  if (hearing.uniforms != nullptr) std::memcpy(&uniforms_, hearing.uniforms, sizeof uniforms_);
  SpoutHeard heard{hearing.dt,   hearing.paused, hearing.trackerPulsed, hearing.onset, hearing.kick, hearing.rate,
                   hearing.tempo, uniforms_.low,  uniforms_.mid,         uniforms_.high};
  // Probe lines are logged only on onsets and only while LUM_SPOUT_PROBE is set; unlike
  // LUM_NO_DABS, it is checked every frame.
  if (std::getenv("LUM_SPOUT_PROBE") != nullptr && hearing.onset) {
    logErr("%s: probe peak=%.3f mean=%.3f low=%.3f mid=%.3f high=%.3f\n", kTag,
           double(heard.low + heard.mid + heard.high), double(show_.meanEnergy()), double(heard.low),
           double(heard.mid), double(heard.high));
  }
  show_.step(heard, rate_);
  if (show_.shotChange().changed) {
    logErr("%s: shot '%s' (%s, drive %.2f, %s)\n", kTag, spoutShotName(show_.shot()), show_.shotChange().list,
           double(show_.meanEnergy()), show_.shotChange().onSurge ? "on a surge" : "overdue");
  }
  show_.fillState(state_);
  rightsize(hearing);
  measure(hearing);
  ensurePond(hearing);
  upload();
  if (show_.time() - lastLog_ >= kLogEvery) {
    lastLog_ = show_.time();
    logNow();
  }
}

// Asks the rightsizer once per drawable size: a change to a new nonzero pixel count asks again,
// and a zero size is ignored. If the rightsizer decides without measuring, the rate and divisor
// are set at once; otherwise measuring_ hands the work to measure over the following frames.
void SpoutEffect::rightsize(const Hearing& hearing) {
  const std::uint64_t pixels = std::uint64_t{hearing.width} * hearing.height;
  if (pixels != askedPixels_ && pixels != 0 && asked_) asked_ = false;
  if (asked_ || pixels == 0) return;
  asked_ = true;
  askedPixels_ = pixels;
  RightsizeAsk ask;
  ask.name = "spout";
  ask.machine = deviceName_;
  ask.pixels = pixels;
  // A frame budget of 33.33 ms, about 30 frames a second.
  ask.budgetMs = 33.33;
  ask.refreshHz = displayRefreshHz();
  ask.ladder = {5000, 12000};
  ask.divisors = {2, 3};
  measuring_ = !rightsizer_.decide(ask);
  if (!measuring_ && rightsizer_.decided()) {
    rate_ = rightsizer_.chosenPixels();
    divisor_ = rightsizer_.chosenDivisor();
  }
}

void SpoutEffect::measure(const Hearing& hearing) {
  if (!measuring_) return;
  // While measuring, the show runs at the rate being tried. A frame without a GPU time reuses the
  // last one measured.
  rate_ = rightsizer_.pixels();
  if (hearing.gpuSeconds > 0) frameMs_ = hearing.gpuSeconds * 1000;
  rightsizer_.measure(frameMs_, show_.dt());
  // The choice becomes final only once the rightsizer is idle or concluded.
  if (rightsizer_.state() != Rightsizer::idle && rightsizer_.state() != Rightsizer::concluded) return;
  measuring_ = false;
  rate_ = rightsizer_.chosenPixels();
  divisor_ = rightsizer_.chosenDivisor();
  logErr(
      "%s: %.0f droplets a second a nozzle at a %u of the drawable each way, from here on (%.2f ms at the bottom of "
      "the ladder, %.2f at the top, %.2f predicted).\n",
      kTag, rate_, divisor_, rightsizer_.msFirst(), rightsizer_.msLast(), rightsizer_.predictedMs());
}

void SpoutEffect::ensurePond(const Hearing& hearing) {
  width_ = hearing.width;
  height_ = hearing.height;
  // Until a divisor is chosen, the pond is drawn at half size each way; 1920 × 1080 with divisor 3
  // gives 640 × 360.
  const std::uint32_t d = divisor_ != 0 ? divisor_ : 2;
  const std::uint32_t w = std::max(1u, width_ / d), h = std::max(1u, height_ / d);
  pond_ = Surface::ensure(*device_, pond_, w, h, 0, "spout");
  // The depth target is rebuilt only when the pond's size changes. It is marked tile-only: the
  // pond pass clears it and never stores it.
  if (!pondDepth_ || pondDepth_->description().width != w || pondDepth_->description().height != h) {
    TextureDescription depth = describePicture(w, h, PixelFormat::Depth32Float);
    depth.tileOnly = 1;
    pondDepth_ = device_->createRenderTarget(depth);
  }
  if (!pondDepth_) {
    logErr("%s: could not allocate the %ux%u depth buffer the pond sorts itself with.\n", kTag, w, h);
  }
  surfaceDetail(h);
}

void SpoutEffect::surfaceDetail(std::uint32_t pictureHeight) {
  if (!splashes_) return;
  // The newest splash record that has come back replaces the copy; a missing or short one leaves
  // the previous copy in place.
  if (const std::shared_ptr<BytesBack> back = splashBacks_.takeNewestFinished()) {
    if (back->bytes.size() >= kSplashBytes) std::memcpy(splashCopy_.data(), back->bytes.data(), kSplashBytes);
  }
  const SpoutView view{state_.eye, state_.focal, state_.gridOrigin, float(pictureHeight)};
  fillSpoutPatchFactors(splashCopy_, state_.time, view, factors_);
}

void SpoutEffect::upload() {
  // A buffer is watched this frame only if its update was accepted. A rejected state upload leaves
  // stateAccepted_ false, which skips both encode and drawToScreen.
  factorsAccepted_ = factorBuffer_->update(factors_.data(), factors_.size() * sizeof(SpoutPatchFactors));
  if (factorsAccepted_) watch(factorBuffer_);
  stateAccepted_ = stateBuffer_->update(&state_, sizeof state_);
  if (stateAccepted_) watch(stateBuffer_);
}

void SpoutEffect::watch(const std::shared_ptr<DynamicBuffer>& buffer) {
  // Watchers beyond the array's capacity are dropped; hear resets the count each frame.
  if (watcherCount_ < watchers_.size()) watchers_[watcherCount_++] = buffer;
}

std::span<const std::shared_ptr<DynamicBuffer>> SpoutEffect::frameWatchers() {
  return {watchers_.data(), watcherCount_};
}

void SpoutEffect::logNow() {
  const SpoutThrows throws = spoutThrows(show_.shot());
  logErr(
      "%s: %s  note=%.2f beats (%.0f ms)  bursts=%llu  water: alive=%u dead=%u (total %u of %u)  eye %.1f,%.1f,%.1f  "
      "shot '%s' with %u spouts, throws %.1f to %.1f m  patches=%u held=%d middle-factor=%u finest=%u\n",
      kTag, show_.mode(), show_.noteBeats(), show_.burstLength() * 1000, (unsigned long long)show_.bursts(),
      census_.alive, census_.dead, census_.alive + census_.dead, kSpoutDroplets, double(state_.eye[0]),
      double(state_.eye[1]), double(state_.eye[2]), spoutShotName(show_.shot()), 8u, double(throws.least),
      double(throws.greatest), kSpoutGridCells, factorsAccepted_ ? 1 : 0,
      unsigned(fromHalf(factors_[kSpoutPatches / 2][4])), kSpoutLargestFactor);
}

void SpoutEffect::takeCensus() {
  const std::shared_ptr<BytesBack> back = censusBacks_.takeNewestFinished();
  // A missing or short read-back keeps the last census, so the counts trail the GPU by the
  // read-back's delay.
  if (!back || back->bytes.size() < sizeof(SpoutCensus)) return;
  std::memcpy(&census_, back->bytes.data(), sizeof census_);
}

// The order of steps is needed. The last census is taken before the buffer is cleared to zero for
// the step kernel to count into. The read-backs are queued after the step, so they capture this
// frame's census and splashes. The flower kernel runs after the step and is given the splashes.
// Its counts are read back after it runs, and the pond is drawn last, from the lists.
void SpoutEffect::encode(const FrameEncoder& encoder) {
  if (encoder.passes == nullptr || !stepKernel_ || !pool_ || !censusBuffer_ || !splashes_ || !splashCount_ ||
      !stateAccepted_) {
    return;
  }
  FramePasses& passes = *encoder.passes;
  takeCensus();
  passes.fill(censusBuffer_, 0);
  stepDroplets(passes);
  censusBacks_.add(passes.readBack(*censusBuffer_));
  splashBacks_.add(passes.readBack(*splashes_));
  findFlowers(passes);
  if (sizes_.countedFlowers) countFlowers(passes);
  drawPond(passes);
}

// The flowers lie on cells fixed to the pond, so the counts the kernel found hold from frame to frame: drawn
// instances past them would only be hidden by their vertex functions.
void SpoutEffect::countFlowers(FramePasses& passes) {
  const auto newest = [](PendingReadBacks& backs, std::uint32_t most, std::uint32_t& count) {
    const std::shared_ptr<BytesBack> back = backs.takeNewestFinished();
    if (!back || back->bytes.size() < sizeof count) return;
    std::memcpy(&count, back->bytes.data(), sizeof count);
    // A count above the list's capacity is clamped to it; when no read-back has finished, the
    // previous count stays.
    count = std::min(count, most);
  };
  newest(lilyCountBacks_, kSpoutLilies, lilyInstances_);
  newest(rimCountBacks_, kSpoutRims, rimInstances_);
  if (!lilyCount_ || !rimCount_) return;
  lilyCountBacks_.add(passes.readBack(*lilyCount_));
  rimCountBacks_.add(passes.readBack(*rimCount_));
}

void SpoutEffect::stepDroplets(FramePasses& passes) {
  // The pass description, naming the four buffers the kernel writes, is built on the first frame
  // and reused after that.
  if (stepPass_.buffersWritten.empty()) {
    stepPass_ = {"the spout's droplets, stepped",
                 {pool_.get(), censusBuffer_.get(), splashes_.get(), splashCount_.get()},
                 {},
                 {}};
  }
  std::unique_ptr<KernelScope> scope = passes.kernelPass(stepPass_);
  if (!scope) return;
  scope->setPipeline(stepKernel_);
  scope->setBuffer(pool_, 0);
  scope->setBuffer(stateBuffer_, 1);
  scope->setBuffer(censusBuffer_, 2);
  scope->setBuffer(splashes_, 3);
  scope->setBuffer(splashCount_, 4);
  const std::uint32_t group = groupOf(*stepKernel_);
  // One thread per droplet slot.
  scope->dispatchThreads({kSpoutDroplets, 1, 1}, {group, 1, 1});
}

void SpoutEffect::findFlowers(FramePasses& passes) {
  if (!lilyKernel_ || !lilies_ || !lilyCount_ || !rims_ || !rimCount_) return;
  // Both counts are cleared before the kernel runs, so each frame's lists start empty.
  passes.fill(lilyCount_, 0);
  passes.fill(rimCount_, 0);
  if (flowerPass_.buffersWritten.empty()) {
    flowerPass_ = {"the pond's flowers, found", {lilies_.get(), lilyCount_.get(), rims_.get(), rimCount_.get()}, {}, {}};
  }
  std::unique_ptr<KernelScope> scope = passes.kernelPass(flowerPass_);
  if (!scope) return;
  scope->setPipeline(lilyKernel_);
  scope->setBuffer(stateBuffer_, 0);
  scope->setBuffer(lilies_, 1);
  scope->setBuffer(lilyCount_, 2);
  scope->setBuffer(splashes_, 3);
  scope->setBuffer(rims_, 4);
  scope->setBuffer(rimCount_, 5);
  const std::uint32_t group = groupOf(*lilyKernel_);
  scope->dispatchThreads({kFlowerCells, 1, 1}, {group, 1, 1});
}

void SpoutEffect::drawPond(FramePasses& passes) {
  if (!pond_ || !pipelines_.water) return;
  // The description is kept between frames, so that a steady frame sizes nothing.
  if (pondPass_.colorAttachments.empty()) {
    pondPass_.label = "the pond";
    // Colour is not loaded, because the water's full-screen triangle is drawn first across the
    // whole target. Depth is cleared to 1 and discarded after the pass.
    pondPass_.colorAttachments.push_back({nullptr, LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 0}});
  }
  pondPass_.colorAttachments[0].target = pond_.get();
  pondPass_.depth = {pondDepth_.get(), LoadAction::Clear, StoreAction::DontCare, 1.0};
  std::unique_ptr<PassScope> scope = passes.renderPass(pondPass_);
  if (!scope) return;
  // The copy carries the pond's size, which leaves uniforms_ with the drawable's size for the
  // screen draws.
  FrameUniforms pondUniforms = uniforms_;
  pondUniforms.width = float(pond_->description().width);
  pondUniforms.height = float(pond_->description().height);
  scope->setPipeline(pipelines_.water);
  // The water is the backdrop and is drawn without depth. The tessellated surface, the lilies and
  // the rim things then depth-test against each other.
  scope->setDepthState(depthOff_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&pondUniforms, sizeof pondUniforms);
  scope->setFragmentBuffer(stateBuffer_, 2);
  scope->drawFullscreenTriangle();
  if (pipelines_.surface && factorBuffer_ && pondDepth_) {
    scope->setPipeline(pipelines_.surface);
    scope->setDepthState(depthOn_);
    scope->setUniforms(&pondUniforms, sizeof pondUniforms);
    scope->setVertexBuffer(stateBuffer_, 2);
    scope->setVertexBuffer(splashes_, 3);
    scope->setFragmentBuffer(stateBuffer_, 2);
    scope->setFragmentBuffer(splashes_, 3);
    scope->setTessellationFactorBuffer(factorBuffer_);
    // A row of the grid a draw: lavapipe numbers the patches of one long tessellated draw wrongly once it cuts
    // them finely, and a row is short enough to stay whole.
    for (std::uint32_t row = 0; row < kSpoutGridCells; ++row) {
      // Row r draws kSpoutGridCells patches starting at patch r·kSpoutGridCells.
      scope->drawQuadPatches(kSpoutGridCells, row * kSpoutGridCells);
    }
    if (pipelines_.lily && lilies_ && lilyCount_) {
      scope->setPipeline(pipelines_.lily);
      scope->setUniforms(&pondUniforms, sizeof pondUniforms);
      scope->setVertexBuffer(stateBuffer_, 2);
      scope->setVertexBuffer(splashes_, 3);
      scope->setVertexBuffer(lilies_, 4);
      scope->setVertexBuffer(lilyCount_, 5);
      scope->setFragmentBuffer(stateBuffer_, 2);
      // lilyInstances_ and rimInstances_ are refreshed from read-back counts only when
      // sizes_.countedFlowers is set.
      scope->drawTrianglesInstanced(sizes_.lilyVertices, 0, lilyInstances_, 0);
    }
    if (pipelines_.rim && rims_ && rimCount_) {
      scope->setPipeline(pipelines_.rim);
      scope->setUniforms(&pondUniforms, sizeof pondUniforms);
      scope->setVertexBuffer(stateBuffer_, 2);
      scope->setVertexBuffer(splashes_, 3);
      scope->setVertexBuffer(rims_, 4);
      scope->setVertexBuffer(rimCount_, 5);
      scope->setFragmentBuffer(stateBuffer_, 2);
      scope->drawTrianglesInstanced(sizes_.rimVertices, 0, rimInstances_, 0);
    }
  }
  scope.reset();
  passes.keep(pond_);
}

void SpoutEffect::drawToScreen(const ScreenDraw& screen) {
  // Draws over the screen in order: the pond picture upscaled, then the dabs that paint over it,
  // then the droplets on top.
  if (screen.scope == nullptr || !stateAccepted_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  if (pond_ && pipelines_.upscale) {
    scope.setPipeline(pipelines_.upscale);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setTexture(pond_->readView(), 0);
    scope.drawFullscreenTriangle();
  }
  if (!noDabs_ && pipelines_.dab && pond_) {
    scope.setPipeline(pipelines_.dab);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setTexture(pond_->readView(), 0);
    scope.setVertexTexture(pond_->readView(), 0);
    scope.setVertexBuffer(stateBuffer_, 3);
    scope.setVertexBuffer(splashes_, 4);
    // Each dab is two triangles (six vertices) and samples the pond in both its vertex and
    // fragment stages. There are 256 × 192 dabs, or 128 × 96 on the processor.
    scope.drawTrianglesInstanced(6, 0, sizes_.dabs, 0);
  }
  if (pipelines_.drop && pool_) {
    scope.setPipeline(pipelines_.drop);
    scope.setUniforms(&uniforms_, sizeof uniforms_);
    scope.setVertexBuffer(pool_, 2);
    scope.setVertexBuffer(stateBuffer_, 3);
    // One quad for every droplet slot, with the pool bound to the vertex stage.
    scope.drawTrianglesInstanced(6, 0, kSpoutDroplets, 0);
  }
}

void SpoutEffect::statistics(std::vector<StatLine>& table) {
  addCountStat(table, "bursts", show_.bursts());
  addCountStat(table, "droplets", show_.launched());
  addCountStat(table, "alive", census_.alive);
  // The note length the bursts are timed by now: a sixteenth of a beat, a thirty-second over bright music.
  addRealStat(table, "note_beats", show_.noteBeats());
  addRealStat(table, "burst_ms", show_.burstLength() * 1000);
}

// hear uses the device and the buffers that create makes, so create must have succeeded before the
// effect is driven.
std::unique_ptr<EffectModule> makeLilywater() { return std::make_unique<SpoutEffect>(); }

}  // namespace lum
