/*
 * Runs the Rattles place. create builds the screen pipeline and a 1 by 1 grey fallback picture; on
 * a processor-drawing device it also builds a path that shades into a small picture and stretches
 * it, and then it seeds RattlesState. Each frame, hear turns the Hearing into a RattlesInput,
 * steps the state and may log a tab-separated row. encode, used only on the processor path, draws
 * into picture_ and sets drawn_; drawToScreen either stretches that picture or draws the rattles
 * directly. Both drawing paths go through drawRattles, which fills the uniform block from the
 * state and binds two pictures taken from the slideshow or the blank fallback.
 */
#include "places/vol7/RattlesEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "places/common/DrawnPicture.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// Header of the optional log. logRow writes the seconds first, then the frame's dt under step, and
// ends with the barrel angle, its tilt in degrees and one column per band, so the number of band
// columns follows bandCount.
constexpr char kColumns[] =
    "frame\tseconds\tstep\trms\tbeats\tkick\tkickStrength\that\thatStrength\tsection\tmelodyVoiced\tmelodyNote\t"
    "onset\taspect\tbarrelTurn\ttiltDegrees\tbands...";

// The root mean square over the finite samples; 0 without any.
double finiteRms(std::span<const float> samples) {
  // Sums in double and counts only finite samples, so a NaN or infinity is skipped instead of
  // spoiling the result: {0.5, NaN, -0.5} gives sqrt(0.5 / 2) = 0.5.
  double sum = 0;
  std::size_t counted = 0;
  for (const float sample : samples) {
    if (!std::isfinite(sample)) continue;
    sum += double(sample) * sample;
    ++counted;
  }
  return counted == 0 ? 0.0 : std::sqrt(sum / double(counted));
}

// Width over height of a bound picture; a zero-height description gives 1, so no division by zero
// happens here.
float aspectOf(const Texture& picture) {
  const TextureDescription& d = picture.description();
  return d.height == 0 ? 1.0f : float(d.width) / float(d.height);
}

}  // namespace

// The members go in reverse order: the log is closed first, then the blank picture and the pipeline let go.
RattlesEffect::~RattlesEffect() = default;

// Logs and fails if there is no device, or if a pipeline or the blank picture cannot be made. The
// device and slideshow pointers are stored before the check, so they are set even when create
// fails.
bool RattlesEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("rattlesVertex", "rattlesFragment", PixelFormat::RGBA16Float, false, false,
                                      false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be built.\n", kTag);
    return false;
  }
  // A one-pixel mid-grey picture that fills both texture slots whenever the slideshow has no
  // current picture, so drawRattles always has two textures to bind.
  TextureDescription blank = describePicture(1, 1, PixelFormat::R8Unorm);
  blank.callerByte0 = 2;
  const std::uint8_t grey = 128;
  blank_ = device_->createTexture(blank, &grey, 1);
  if (!blank_) {
    logErr("%s: could not make its blank picture.\n", kTag);
    return false;
  }
  // Only a processor-drawing device builds the small-picture path, and a failure there fails
  // create.
  processor_ = context.tier.processor;
  if (processor_ && !makeSmallPicturePath()) return false;
  // With fixed seeds every launch uses kSeedTag itself; otherwise the seed is derived from the
  // launch. The same value is passed to the log when it opens and resets the state.
  seed_ = seedsFixed() ? kSeedTag : seedFor(context.launch, kSeedTag);
  // A value in [0, 1) for the shader: seed 1000 gives 3 / 997 ≈ 0.003.
  seedFraction_ = float(seed_ % 997u) / 997.0f;
  // reset wipes all simulation state before reseeding, so create also restarts the rattles.
  state_.reset(seed_);
  return true;
}

// Copies the hearing into a RattlesInput. When the hearing carries no Heard, the kick and hat
// strengths and the hat keep their RattlesInput defaults.
RattlesInput RattlesEffect::inputFrom(const Hearing& hearing, double dt) const {
  RattlesInput in;
  in.bands = hearing.bands;
  // bandCount is forced to 0 when there is no band pointer, so the state never reads a count with
  // no array behind it.
  in.bandCount = hearing.bands ? hearing.bandCount : 0;
  in.rms = finiteRms(hearing.wave);
  in.beats = hearing.beats;
  in.rate = hearing.rate;
  in.trackerBeats = hearing.trackerBeats;
  in.trackerLocked = hearing.trackerLocked;
  in.kick = hearing.kick;
  if (const Heard* heard = hearing.heard) {
    in.kickStrength = heard->kickStrength;
    in.hat = heard->hat;
    in.hatStrength = heard->hatStrength;
  }
  in.section = hearing.section;
  in.melodyVoiced = hearing.melodyVoiced;
  in.melodyNote = hearing.melodyNote;
  in.onset = hearing.onset;
  // The stage is widened to at least 4:3. A portrait 0.5625 window gives widen = 1.333 / 0.5625 ≈
  // 2.37 and aspect 4/3, while a 16:9 window keeps widen 1 and aspect 1.778.
  const float shown = aspect_ > 0 ? aspect_ : 1.0f;
  const float widen = shown < 4.0f / 3.0f ? (4.0f / 3.0f) / shown : 1.0f;
  in.aspect = shown * widen;
  in.widen = widen;
  in.dt = dt;
  return in;
}

void RattlesEffect::hear(const Hearing& hearing) {
  // Aspect and height are refreshed before the pause check, so a paused place still draws at the
  // window's current shape. A non-finite or non-positive aspect becomes 1, and a zero height
  // becomes 1.
  aspect_ = std::isfinite(hearing.aspect) && hearing.aspect > 0 ? hearing.aspect : 1.0f;
  height_ = float(std::max<std::uint32_t>(hearing.height, 1));
  if (hearing.paused) return;
  // A negative or non-finite dt becomes 0, so the simulation never runs backwards.
  const double dt = std::isfinite(hearing.dt) && hearing.dt >= 0 ? hearing.dt : 0.0;
  // The slideshow advances by a third of the frame's seconds.
  if (photos_) photos_->advance(dt / 3);
  const RattlesInput input = inputFrom(hearing, dt);
  state_.step(input);
  // The row is logged after the step, so it shows the barrel angle just computed.
  logRow(input);
}

void RattlesEffect::logRow(const RattlesInput& in) {
  // Writes nothing unless the log opens. startRow takes the dt and returns the seconds written
  // first.
  if (!log_.open(kTag, "LUM_RATTLES_LOG", "rattles", seed_, kColumns)) return;
  std::FILE* file = log_.file();
  const double seconds = log_.startRow(in.dt);
  // Distance of the barrel angle from the nearest half turn, in degrees from 0 to 90. An angle of
  // 2.0 rad leaves a remainder of 2.0 − π ≈ −1.14, so the tilt is about 65.4.
  const double tilt = std::abs(std::remainder(state_.barrelAngle, std::numbers::pi)) * 180 / std::numbers::pi;
  std::fprintf(file, "\t%.6f\t%.17g\t%.17g\t%.17g\t%d\t%.17g\t%d\t%.17g\t%d\t%d\t%.17g\t%d\t%.17g\t%.17g\t%.3f",
               seconds, in.dt, in.rms, in.beats, in.kick, in.kickStrength, in.hat, in.hatStrength, in.section,
               in.melodyVoiced, in.melodyNote, in.onset, in.aspect, state_.barrelAngle, tilt);
  for (std::size_t i = 0; i < in.bandCount; ++i) std::fprintf(file, "\t%.9g", double(in.bands[i]));
  log_.endRow();
}

// Uses the window height kept by hear, and leaves the picture values at whatever fillRattlesBlock
// wrote.
RattlesBlock RattlesEffect::block() const {
  RattlesBlock block;
  fillRattlesBlock(state_, aspect_, height_, seedFraction_, block);
  return block;
}

std::array<const Texture*, 2> RattlesEffect::choosePictures(RattlesBlock& block) const {
  // Both slots start as the blank picture. With a current slideshow frame the picture is marked
  // shown and bound twice; during a fade the second slot takes the incoming picture and the fade
  // is clamped to 0..1. The aspects come from the pictures actually bound. Without a ready
  // slideshow, the block's picture values stay as fillRattlesBlock left them.
  std::array<const Texture*, 2> pictures = {blank_.get(), blank_.get()};
  if (photos_ && photos_->ready()) {
    const SlideshowFrame frame = photos_->frame();
    if (frame.current) {
      block[kRattlesPictureShown] = 1;
      pictures = {frame.current.get(), frame.current.get()};
      if (frame.incoming) {
        pictures[1] = frame.incoming.get();
        block[kRattlesPictureFade] = std::clamp(frame.fade, 0.0f, 1.0f);
      }
      block[kRattlesPictureAspects] = aspectOf(*pictures[0]);
      block[kRattlesPictureAspects + 1] = aspectOf(*pictures[1]);
    }
  }
  return pictures;
}

PixelSize RattlesEffect::shadedSize(std::uint32_t width, std::uint32_t height, bool processor) {
  return screenOrProcessorSize(width, height, processor);
}

bool RattlesEffect::makeSmallPicturePath() {
  // Builds the rattles' shaders with the fourth creation flag set, a plain stretch pipeline and
  // depthOff_ from createDepthState(false, false); any failure fails create. The pass description
  // is set up once with don't-care loads, because the fullscreen triangle rewrites the small
  // picture each frame.
  smallPipeline_ = device_->createPipeline("rattlesVertex", "rattlesFragment", PixelFormat::RGBA16Float, true, false,
                                           false, false, 1);
  stretchPipeline_ = device_->createPipeline("fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  depthOff_ = device_->createDepthState(false, false);
  if (!smallPipeline_ || !stretchPipeline_ || !depthOff_) {
    logErr("%s: its pipeline could not be built.\n", kTag);
    return false;
  }
  pass_.label = "the Rattles' picture";
  pass_.colorAttachments.resize(1);
  pass_.colorAttachments[0].load = LoadAction::DontCare;
  pass_.depth.load = LoadAction::DontCare;
  return true;
}

void RattlesEffect::drawRattles(EncodeScope& scope, float pictureHeight) const {
  // Culling is off so the fullscreen triangle's winding does not matter. pictureHeight is the
  // small picture's height on the processor path and the window height otherwise.
  scope.setCullMode(EncodeScope::CullMode::None);
  RattlesBlock values;
  fillRattlesBlock(state_, aspect_, pictureHeight, seedFraction_, values);
  const std::array<const Texture*, 2> pictures = choosePictures(values);
  scope.setTexture(pictures[0]->readView(), 0);
  scope.setTexture(pictures[1]->readView(), 1);
  scope.setUniforms(values.data(), sizeof(values));
  scope.drawFullscreenTriangle();
}

void RattlesEffect::encode(const FrameEncoder& encoder) {
  // Cleared first, so a frame whose target or pass fails makes drawToScreen show nothing rather
  // than the previous frame's picture.
  drawn_ = false;
  if (!processor_ || !encoder.passes) return;
  // Zero window sizes are raised to 1 before the shaded size is chosen.
  const PixelSize size = shadedSize(std::max(encoder.size.width, 1u), std::max(encoder.size.height, 1u), true);
  if (!ensurePictureWithDepth(*device_, size, picture_, pictureDepth_, kTag)) return;
  pass_.colorAttachments[0].target = picture_.get();
  pass_.depth.target = pictureDepth_.get();
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(pass_);
  if (!scope) return;
  scope->setPipeline(smallPipeline_);
  scope->setDepthState(depthOff_);
  drawRattles(*scope, float(size.height));
  // The pass is ended before drawn_ is set, and the picture is then kept with the frame's passes.
  scope.reset();
  drawn_ = true;
  encoder.passes->keep(picture_);
}

void RattlesEffect::drawToScreen(const ScreenDraw& screen) {
  // Both paths need pipeline_. On a processor device this only stretches picture_, and only if
  // encode drew it this frame; otherwise the rattles are shaded straight into the screen pass at
  // the window height.
  if (!screen.scope || !pipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  if (processor_) {
    if (!drawn_) return;
    scope.setPipeline(stretchPipeline_);
    scope.setTexture(picture_->readView(), 0);
    scope.drawFullscreenTriangle();
    return;
  }
  scope.setPipeline(pipeline_);
  drawRattles(scope, height_);
}

void RattlesEffect::statistics(std::vector<StatLine>& lines) {
  addRealStat(lines, "ball roll", state_.ballRoll);
  addRealStat(lines, "ring rock", state_.ringRock);
  addRealStat(lines, "barrel turn", state_.barrelAngle);
  addRealStat(lines, "paddles open", state_.paddlesOpen);
  addRealStat(lines, "roly-poly lean", state_.rolyLean);
  addRealStat(lines, "flower shake", state_.flowerShake);
  addRealStat(lines, "swell", state_.swell);
}

std::unique_ptr<EffectModule> makeRattles() { return std::make_unique<RattlesEffect>(); }

}  // namespace lum
