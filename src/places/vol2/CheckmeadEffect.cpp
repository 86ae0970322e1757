/*
 * Runs the meadow effect once per frame. create builds the device objects, the walk and the
 * butterflies; hear moves the walk, chooses the made and traced sizes, culls the visible ground
 * tiles into the tile buffer and asks the passes to prepare meshes; encode records the meadow and
 * stretch passes; drawToScreen develops the last stretched picture onto the screen. hear must run
 * before encode and drawToScreen in a frame, because it fills uniforms_, tiles_, tilesUploaded_
 * and the butterfly records that those two read. ready_ stays false from each frame rebuild until
 * a stretch has been encoded, so a new, empty frame is never developed.
 */
#include "places/vol2/CheckmeadEffect.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "effect/FrameDeadlines.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/common/MadeSize.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

constexpr std::uint32_t kSeedTag = 0x43484543;  // CHEC
// Fixed capacity of both the tile buffer and tiles_; visibleTiles is never asked for more than
// this.
constexpr std::size_t kTileRecords = 16384;
// Smallest value accepted for LUM_CHECKMEAD_SCALE.
constexpr double kLeastScale = 0.1;
// Lower bound given to traceScale_; tracedDivisor maps the span from this bound to the upper bound
// onto 0..1.
constexpr double kLeastTrace = 0.18;
// The processor's made picture is half the sides of 1280 by 720: divided by 1.5 it is traced at a third of them.
constexpr float kProcessorDivisor = 1.5f;

// Peak absolute sample, skipping NaN and infinities; an empty or all-silent wave gives 0, which
// the walk and the butterflies read as quiet.
float loudestOf(std::span<const float> wave) {
  float loudest = 0;
  for (const float sample : wave) {
    if (std::isfinite(sample)) loudest = std::max(loudest, std::fabs(sample));
  }
  return loudest;
}

// Width in the high 32 bits and height in the low ones, so two sizes share a key only if both
// sides match; 640 by 360 gives (640 << 32) | 360.
std::uint64_t sizeKey(PixelSize size) { return std::uint64_t(size.width) << 32 | size.height; }

}  // namespace

PixelSize CheckmeadEffect::madeSize(std::uint32_t width, std::uint32_t height, double budget) {
  return madeSizeWithin(width, height, budget);
}

PixelSize CheckmeadEffect::tierMadeSize(std::uint32_t width, std::uint32_t height, bool processor) {
  // hear bypasses this when LUM_CHECKMEAD_UPSCALED supplies its own budget.
  return madeSize(width, height, processor ? DeviceTier::processorPixels : kPixelBudget);
}

RayFrameScales CheckmeadEffect::frameScales(bool processor) {
  // These are the least and most divisors handed to RayFrameDoor::make; on the processor both
  // equal kProcessorDivisor, and on a graphics card they span 1 to 2.
  return processor ? RayFrameScales{kProcessorDivisor, kProcessorDivisor} : RayFrameScales{1.0f, 2.0f};
}

float CheckmeadEffect::detailFalloff(bool processor) {
  return processor ? kCheckmeadProcessorFalloff : kCheckmeadDetailFalloff;
}

CheckmeadEffect::~CheckmeadEffect() = default;

bool CheckmeadEffect::create(const EffectContext& context) {
  device_ = context.device;
  processor_ = context.tier.processor;
  deadlines_ = context.deadlines;
  // Both pointers are dereferenced later without checks, so create fails before anything is built.
  if (device_ == nullptr || deadlines_ == nullptr) {
    logErr(
        "%s: CHECKMEAD needs a render device and the frame's deadlines, and the program handed it neither, so it "
        "cannot run.  This is a fault in the program, not this computer; any other place will still open.\n",
        kTag);
    return false;
  }
  std::string reason;
  // A failure here is only logged so that the pipeline and buffer are still attempted and one
  // combined failure message follows.
  passes_ = CheckmeadDoorPasses::create(*device_, reason);
  if (!passes_) logErr("%s: CHECKMEAD's meadow could not be prepared: %s.\n", kTag, reason.c_str());
  developPipeline_ = device_->createPipeline("fullscreenVertex", "checkmeadDevelopFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  tileBuffer_ = device_->createDynamicBuffer(kTileRecords * sizeof(CheckmeadTile));
  if (!passes_ || !developPipeline_ || !tileBuffer_) {
    logErr(
        "%s: CHECKMEAD's pass, its film pass or its tile buffer could not be built, so this effect cannot run.  A "
        "message just above may say why.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  // The order is fixed: watchedCount_ 1 exposes only the tile buffer, and 2 adds the mesh list.
  watched_ = {tileBuffer_, passes_->meshListBuffer()};
  // The walk and the butterflies share one seed.
  const std::uint32_t seed = seedFor(context.launch, kSeedTag);
  walk_ = std::make_unique<CheckmeadWalk>(seed);
  walk_->setDetailFalloff(detailFalloff(processor_));
  butterflies_ = std::make_unique<CheckmeadButterflies>(seed);
  // Sized once to full capacity so visibleTiles can write into it without reallocating.
  tiles_.assign(kTileRecords, CheckmeadTile{});
  traceScale_.reset(kLeastTrace, 1.0, 1.0);
  // ensureFrame holds traceScale_ again for one deadlines window whenever it rebuilds the frame.
  traceScale_.hold(deadlines_->windowSeconds());
  // Must follow the creation of walk_, because the reach and flat-ground settings are written into
  // it.
  readEnvironment();
  return true;
}

void CheckmeadEffect::readEnvironment() {
  if (const std::optional<std::string> text = tunableText("LUM_CHECKMEAD_SCALE")) {
    const std::optional<double> value = decimalIn(*text);
    // A NaN fails both comparisons and is rejected; an accepted value fixes the traced width at
    // that fraction of the screen width.
    if (value && *value >= kLeastScale && *value <= 1) {
      scaleOverride_ = *value;
    } else {
      logErr("%s: LUM_CHECKMEAD_SCALE=%s is ignored; it must lie between %.2f and 1.\n", kTag, text->c_str(),
             kLeastScale);
    }
  }
  if (const std::optional<std::string> text = tunableText("LUM_CHECKMEAD_REACH")) {
    const std::optional<double> value = decimalIn(*text);
    // setReach also clamps to 40 m, so larger values are accepted but capped.
    if (value && std::isfinite(*value) && *value >= 0) {
      walk_->setReach(float(*value));
    } else {
      logErr("%s: LUM_CHECKMEAD_REACH=%s is ignored; it must be metres, 0 or more.\n", kTag, text->c_str());
    }
  }
  if (const std::optional<std::string> text = tunableText("LUM_CHECKMEAD_UPSCALED")) {
    const std::optional<double> value = decimalIn(*text);
    if (value && std::isfinite(*value) && *value > 0) {
      // A zero or rejected value leaves the override at 0, which hear reads as "use the tier's
      // budget".
      pixelBudgetOverride_ = *value;
    } else {
      logErr("%s: LUM_CHECKMEAD_UPSCALED=%s is ignored; it must be a pixel count.\n", kTag, text->c_str());
    }
  }
  // Only the presence of the tunable matters here, not its text.
  walk_->setFlatGround(tunableSet("LUM_CHECKMEAD_FLAT_GROUND"));
}

bool CheckmeadEffect::ensureFrame(PixelSize made) {
  // An existing frame of the same full size is kept, so a rebuild happens only when the made size
  // changes.
  if (frame_ && frame_->fullSize[0] == made.width && frame_->fullSize[1] == made.height) return true;
  // After a failure at this size no frame exists, so the attempt and its log line are not repeated
  // every frame until the size changes.
  if (!frame_ && sizeKey(made) == failedSize_) return false;
  // The old frame is dropped before the new one is made, and ready_ stays false until encode
  // stretches into the new frame.
  frame_.reset();
  ready_ = false;
  traceScale_.hold(deadlines_->windowSeconds());
  std::string why;
  const RayFrameScales scales = frameScales(processor_);
  frame_ = RayFrameDoor::make(*device_, made.width, made.height, scales.least, scales.most, false, why,
                              RayFrameDoor::Writer::Raster);
  if (frame_) {
    failedSize_ = 0;
    return true;
  }
  // A later success at any size clears this back to 0.
  failedSize_ = sizeKey(made);
  logErr("%s: CHECKMEAD's frame could not be made (%s), so nothing is drawn; any other place will still open.\n", kTag,
         why.c_str());
  return false;
}

float CheckmeadEffect::tracedDivisor(PixelSize made) const {
  const double madeWidth = made.width, madePixels = double(made.area());
  // With an override, the traced width is the screen width times the scale; for example, made
  // width 1600, screen 1920 and scale 0.5 give 1600 / 960 ≈ 1.67.
  if (scaleOverride_ > 0) return float(madeWidth / std::max(1.0, double(width_) * scaleOverride_));
  const double p = std::clamp((traceScale_.smoothedValue - traceScale_.lowBound) /
                                  std::max(traceScale_.highBound - traceScale_.lowBound, 1e-6),
                              0.0, 1.0);
  // Targets 0.5 to 1.5 million traced pixels as p runs from 0 to 1.
  const double wanted = 500000 + 1000000 * p;
  // The min keeps the divisor at 1 or above. For example, a 1,500,000-pixel made size at p = 0
  // wants 500,000 pixels, which gives sqrt(3) ≈ 1.73, while p = 1 gives 1.
  return float(std::sqrt(madePixels / std::max(1.0, std::min(wanted, madePixels))));
}

void CheckmeadEffect::hear(const Hearing& hearing) {
  // Cleared before any early return, so a frame that stops short watches no buffers, and encode
  // passes no tiles.
  tilesUploaded_ = false;
  watchedCount_ = 0;
  width_ = hearing.width;
  height_ = hearing.height;
  if (!walk_ || !passes_ || !tileBuffer_) return;
  const float loudest = loudestOf(hearing.wave);
  walk_->setLoudest(loudest);
  walk_->advance(float(hearing.dt));
  // Overruns and near misses from this tick steer the smoothed trace effort that tracedDivisor
  // reads.
  const DeadlineTally tally = deadlines_->tick(hearing.dt);
  traceScale_.update(int(tally.overruns), int(tally.nearMisses), hearing.dt);
  const PixelSize made = pixelBudgetOverride_ > 0 ? madeSize(width_, height_, pixelBudgetOverride_)
                                                   : tierMadeSize(width_, height_, processor_);
  // On failure frame_ is null, so encode and drawToScreen both return early.
  if (!ensureFrame(made)) return;
  // Set before the jitter, because the jitter and the uniforms read the traced size that this
  // produces.
  frame_->setScale(tracedDivisor(made));
  float jx = 0, jy = 0;
  // The jitter depends on the frame index and on the ratio of made width to traced width. The
  // frame stores its negation, while the uniforms get it as is.
  traceJitter(frameIndex_, float(made.width) / float(std::max(1u, frame_->tracedSize[0])), jx, jy);
  frame_->tracedJitter = {-jx, -jy};
  walk_->fillUniforms(uniforms_, hearing.aspect, float(frame_->tracedSize[0]), float(frame_->tracedSize[1]), jx, jy);
  tileCount_ = std::uint32_t(walk_->visibleTiles(tiles_.data(), tiles_.size()));
  // With zero tiles nothing is uploaded, tilesUploaded_ stays false, and encode hands the passes a
  // null tile buffer.
  if (tileCount_ > 0) tilesUploaded_ = tileBuffer_->update(tiles_.data(), tileCount_ * sizeof(CheckmeadTile));
  // The mesh list counts as updated only when prepareAsks reports a positive count; otherwise only
  // the tile buffer is watched.
  if (tilesUploaded_) watchedCount_ = passes_->prepareAsks(tiles_.data(), tileCount_, uniforms_.detailFalloff) > 0 ? 2 : 1;
  if (butterflies_) {
    // The quiet cue uses the same 0.001 threshold as the walk's silence test.
    const CheckmeadButterflyCues cues{hearing.bands, hearing.bandCount, hearing.beats, hearing.onset,
                                      loudest < 0.001f};
    butterflies_->advance(float(hearing.dt), uniforms_, cues);
    butterflyCount_ = std::uint32_t(butterflies_->copyForKernel(butterflyRecords_.data(), butterflyRecords_.size()));
  }
  // Advances only on frames that reach this point, so the jitter sequence pauses while no frame
  // exists.
  ++frameIndex_;
}

std::span<const std::shared_ptr<DynamicBuffer>> CheckmeadEffect::frameWatchers() {
  // Only the first watchedCount_ entries are the buffers hear updated this frame.
  return {watched_.data(), watchedCount_};
}

void CheckmeadEffect::encode(const FrameEncoder& encoder) {
  if (!passes_ || !frame_ || encoder.passes == nullptr) return;
  FramePasses& passes = *encoder.passes;
  const std::shared_ptr<DynamicBuffer> tiles = tilesUploaded_ ? tileBuffer_ : nullptr;
  const bool drawn = passes_->encode(passes, *frame_, uniforms_, tiles, butterflyRecords_.data(), butterflyCount_);
  // ready_ becomes true once a draw and its stretch have both been encoded, and only a rebuild in
  // ensureFrame clears it.
  if (drawn && frame_->encodeStretch(passes)) ready_ = true;
  // While ready, the picture that drawToScreen samples is handed to passes.keep every frame,
  // including frames where nothing new was drawn.
  if (ready_) passes.keep(frame_->stretchedPictures[frame_->lastWritten]);
}

void CheckmeadEffect::drawToScreen(const ScreenDraw& screen) {
  if (!ready_ || !frame_ || !developPipeline_ || screen.scope == nullptr) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(developPipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  const bool sameSize = frame_->fullSize[0] == screen.size.width && frame_->fullSize[1] == screen.size.height;
  // The third value is 0 when the frame's full size equals the screen size and 1 otherwise.
  const float block[4] = {1.0f, 1.0f, sameSize ? 0.0f : 1.0f, 0.0f};
  scope.setUniforms(block, sizeof block);
  scope.setTexture(frame_->stretchedPictures[frame_->lastWritten]->readView(), 0);
  scope.drawFullscreenTriangle();
}

void CheckmeadEffect::statistics(std::vector<StatLine>& lines) {
  double triangles = 0;
  // Triangle counts are estimated from each tile's mid distance, half the sum of its near and far
  // distances, under the current falloff.
  for (std::uint32_t i = 0; i < tileCount_; ++i) {
    triangles += CheckmeadDoorPasses::triangleEstimate(0.5f * (tiles_[i].nearDistance + tiles_[i].farDistance),
                                                      uniforms_.detailFalloff);
  }
  addCountStat(lines, "tiles", tileCount_);
  addRealStat(lines, "triangles_million", triangles / 1e6);
  addRealStat(lines, "quiet", walk_ ? walk_->quietness() : 0.0);
  addRealStat(lines, "effort", traceScale_.smoothedValue);
}

std::unique_ptr<EffectModule> makeCheckmead() { return std::make_unique<CheckmeadEffect>(); }

}  // namespace lum
