/*
 * Runs the turkeys as an effect module in three stages a frame. hear clamps the picture size,
 * makes the field picture anew when its size changes, steps the flock unless paused and rewrites
 * the uniform blocks. encode draws the next sixteenth of the field picture into field_ until all
 * 16 bands are done. drawToScreen composites the shown field with the mist, then draws the birds
 * and any live breath puffs. keptField_ holds the last complete field, so a finished picture stays
 * on screen while a replacement is drawn band by band, and its presence is the field-ready flag
 * written into the blocks.
 */
#include "places/vol8/TurkeysEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/vol8/TurkeysMist.h"
#include "render/FramePasses.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// The letters TRKY, mixed into the flock's seed.
constexpr std::uint32_t kSeedTag = 0x54524B59;
// Handed through to the field picture's description.
constexpr std::uint8_t kFieldUsage = 2;

// Means of the lowest, middle and highest third of the bands; all 0 with fewer than three bands.
void bandThirds(const Hearing& hearing, TurkeysHeard& heard) {
  // With no band array n counts as 0, leaving low, mid and high at 0.
  const std::size_t n = hearing.bands ? hearing.bandCount : 0;
  if (n < 3) return;
  const std::size_t third = n / 3;
  double sums[3] = {0, 0, 0};
  // Bands past three whole thirds join the highest: with 10 bands, third is 3 and bands 6 to 9 all
  // go into sums[2].
  for (std::size_t j = 0; j < n; ++j) sums[std::min<std::size_t>(j / third, 2)] += hearing.bands[j];
  heard.low = static_cast<float>(sums[0] / third);
  heard.mid = static_cast<float>(sums[1] / third);
  heard.high = static_cast<float>(sums[2] / third);
}

TurkeysHeard composeHeard(const Hearing& hearing, double aspect) {
  TurkeysHeard heard;
  heard.dt = hearing.dt;
  heard.rate = hearing.rate;
  bandThirds(hearing, heard);
  // peak is the largest absolute sample of the wave; the flock counts anything under 0.01 as
  // silence.
  for (float sample : hearing.wave) heard.peak = std::max(heard.peak, std::fabs(sample));
  heard.kick = hearing.kick;
  heard.onset = hearing.onset;
  // Without a detailed hearing record, the hat and the two strengths keep their defaults.
  if (hearing.heard) {
    heard.hat = hearing.heard->hat;
    heard.hatStrength = hearing.heard->hatStrength;
    heard.onsetStrength = hearing.heard->onsetStrength;
  }
  heard.section = hearing.section;
  heard.aspect = aspect;
  return heard;
}

}  // namespace

// Seeds with 1 so the flock is valid before create reseeds it from the launch.
TurkeysEffect::TurkeysEffect() { resetFlock(flock_, 1); }

void TurkeysEffect::resetFlock(TurkeysFlock& flock, std::uint32_t seed) { flock.reset(seed); }

PixelRect TurkeysEffect::bandRows(std::int32_t band, std::uint32_t width, std::uint32_t height) {
  const auto b = static_cast<std::uint32_t>(band);
  // With height 1080, band 0 starts at row 0 and band 1 at 1080 / 16 = 67.5, rounded down to 67;
  // the last band ends exactly at the height.
  const std::uint32_t y0 = b * height / kBands;
  const std::uint32_t y1 = (b + 1) * height / kBands;
  // A picture under 16 rows leaves some bands with no rows of their own; they still get one row so
  // the scissor is never empty.
  return {0, y0, width, std::max(y1 - y0, 1u)};
}

bool TurkeysEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (!device_) {
    logErr("%s: the Wild Turkeys need a render device.\n", kTag);
    return false;
  }
  const auto make = [&](const char* vertex, const char* fragment, bool blend) {
    // Every pipeline draws into a half-float RGBA target; only the bird and breath pipelines blend
    // over what is below.
    return device_->createPipeline(vertex, fragment, PixelFormat::RGBA16Float, false, blend, false, false, 1);
  };
  fieldPipeline_ = make("fullscreenVertex", "turkeysFieldFragment", false);
  compositePipeline_ = make("fullscreenVertex", "turkeysCompositeFragment", false);
  birdPipeline_ = make("turkeysBirdVertex", "turkeysBirdFragment", true);
  breathPipeline_ = make("turkeysBreathVertex", "turkeysBreathFragment", true);
  flatDepth_ = device_->createDepthState(false, false);
  if (!fieldPipeline_ || !compositePipeline_ || !birdPipeline_ || !breathPipeline_ || !flatDepth_) {
    logErr("%s: a pipeline of the Wild Turkeys could not be built (the reason is just above); any other "
           "visualizer will still start.\n",
           kTag);
    return false;
  }
  TextureDescription mist = describePicture(kTurkeysMistSize, kTurkeysMistSize, PixelFormat::R8Unorm);
  mist.callerByte0 = kFieldUsage;
  // The mist texels depend only on kSeedTag, so the mist is the same each launch; the flock below
  // also mixes in the launch's seed.
  const std::vector<std::uint8_t> texels = turkeysMistTexels(kSeedTag);
  mist_ = device_->createTexture(mist, texels.data(), kTurkeysMistSize);
  if (!mist_) {
    logErr("%s: the Wild Turkeys' mist could not be made; any other visualizer will still start.\n", kTag);
    return false;
  }
  resetFlock(flock_, seedFor(context.launch, kSeedTag));
  return true;
}

void TurkeysEffect::hear(const Hearing& hearing) {
  // Cleared first so encode and drawToScreen skip this frame if hear returns early.
  ready_ = false;
  if (!device_) return;
  const PixelSize size{std::max(hearing.width, 1u), std::max(hearing.height, 1u)};
  // The camera changes only with the aspect, so it is rebuilt only when the size changes.
  if (!(size == size_)) {
    size_ = size;
    camera_ = TurkeysCamera::forPicture(size);
  }
  // Before ensure may replace field_, a field fully drawn for the current generation is held in
  // keptField_ so it stays shown.
  if (field_ && bandsFor_ == fieldGeneration_ && bandsDrawn_ >= kBands) keptField_ = field_;
  // Measured against the old picture, before ensure; having no picture yet counts as a new size.
  const bool sameSize = field_ && field_->description().width == size.width &&
                        field_->description().height == size.height;
  field_ = Surface::ensure(*device_, field_, size.width, size.height, kFieldUsage, "the turkeys' field");
  if (!field_) {
    // With no field picture the band progress is cleared, so drawing starts over once one exists.
    bandsFor_ = 0;
    bandsDrawn_ = 0;
    return;
  }
  // A new generation restarts the band count even if ensure returns a picture at the same address.
  if (!sameSize) ++fieldGeneration_;
  if (bandsFor_ != fieldGeneration_) {
    bandsFor_ = fieldGeneration_;
    bandsDrawn_ = 0;
  } else if (bandsDrawn_ >= kBands) {
    keptField_ = field_;
  }
  // While paused the flock stands still, but the blocks are still rewritten, so camera, size and
  // field flag stay current.
  if (!hearing.paused) flock_.step(composeHeard(hearing, camera_.aspect));
  upload();
  ready_ = true;
}

void TurkeysEffect::upload() { blocks_.write(flock_, camera_, size_, keptField_ != nullptr); }

const RenderTarget* TurkeysEffect::shownField() const { return keptField_ ? keptField_.get() : field_.get(); }

void TurkeysEffect::encode(const FrameEncoder& encoder) {
  if (!ready_ || !field_ || !encoder.passes) return;
  // The target the screen will read is kept for this frame's passes, even once all bands are
  // drawn.
  encoder.passes->keep(keptField_ ? keptField_ : field_);
  if (bandsDrawn_ >= kBands) return;
  PassDescription description;
  description.label = "the Turkeys' field, a band";
  ColorAttachment colour;
  colour.target = field_.get();
  // The first band does not load earlier contents; later ones load, so the rows already drawn
  // remain.
  colour.load = bandsDrawn_ == 0 ? LoadAction::DontCare : LoadAction::Load;
  colour.store = StoreAction::Store;
  description.colorAttachments.push_back(colour);
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(description);
  if (!scope) return;
  const TextureDescription& picture = field_->description();
  // The scissor confines the full-screen triangle to this band's rows, spreading the field's cost
  // over 16 frames.
  scope->setScissor(bandRows(bandsDrawn_, picture.width, picture.height));
  scope->setPipeline(fieldPipeline_);
  scope->setDepthState(flatDepth_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(blocks_.birds.data(), blocks_.birds.size());
  scope->drawFullscreenTriangle();
  // Ends the pass before the field is marked finished.
  scope.reset();
  // After the sixteenth band the new picture becomes the kept one and the header flag is set at
  // once, because upload ran before this pass.
  if (++bandsDrawn_ == kBands) {
    keptField_ = field_;
    blocks_.setFieldReady();
    ++fieldsDrawn_;
  }
}

void TurkeysEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !ready_ || !field_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(compositePipeline_);
  scope.setUniforms(blocks_.birds.data(), blocks_.birds.size());
  scope.setTexture(shownField()->readView(), 0);
  scope.setTexture(mist_->readView(), 1);
  scope.drawFullscreenTriangle();
  scope.setPipeline(birdPipeline_);
  scope.setUniforms(blocks_.birds.data(), blocks_.birds.size());
  // Six vertices per instance make one quad for each of the kBirds birds.
  scope.drawTrianglesInstanced(6, 0, TurkeysFlock::kBirds, 0);
  // Puffs are drawn only when write found live ones, with the breath block as their uniforms.
  if (blocks_.breathsShown > 0) {
    scope.setPipeline(breathPipeline_);
    scope.setUniforms(blocks_.breathBlock.data(), blocks_.breathBlock.size());
    scope.drawTrianglesInstanced(6, 0, blocks_.breathsShown, 0);
  }
}

void TurkeysEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "turkeys pecks", static_cast<std::uint64_t>(flock_.pecks));
  addCountStat(lines, "turkeys heads up", static_cast<std::uint64_t>(flock_.headsUpCount));
  addCountStat(lines, "turkeys breaths", static_cast<std::uint64_t>(flock_.breathCount));
  addCountStat(lines, "turkeys struts", static_cast<std::uint64_t>(flock_.struts));
  addCountStat(lines, "turkeys turns", static_cast<std::uint64_t>(flock_.turns));
  addCountStat(lines, "turkeys fields drawn", fieldsDrawn_);
  addRealStat(lines, "turkeys walking", flock_.walking);
}

BakeProgress TurkeysEffect::bakeProgress() {
  if (keptField_) return {};
  // Reports progress until a complete field is kept: 5 of 16 bands give 5 × 100 / 16 = 31.
  return BakeProgress{1, 0, bandsDrawn_ * 100 / kBands, false};
}

std::unique_ptr<EffectModule> makeTurkeys() { return std::make_unique<TurkeysEffect>(); }

}  // namespace lum
