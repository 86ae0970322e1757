/*
 * Runs the Catch as an effect module. create builds the pipelines and buffers and seeds the world.
 * Each frame, hear makes sure the render targets exist, then listen measures the audio, feeds and
 * advances the world and fills the uniform, shard and carving buffers, noting in watchers_ each
 * one it updated. encode paints the cloud field once per new cloud picture and draws the scene
 * into a corner of the main target, which drawToScreen then composites. hear clears ready_ and the
 * watcher count first, so a frame whose targets fail draws nothing and reports no buffers.
 */
#include "places/vol2/CatchEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "render/FramePasses.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

constexpr std::uint32_t kWorldTag = 0x6C617463;  // "latc"
constexpr std::uint32_t kCarveTag = 0x6C617464;  // "latd"

bool switchOn(const char* name) {
  const std::optional<std::string> text = tunableText(name);
  // A tunable counts as on when it is set and does not start with '0'.
  return text && text->front() != '0';
}

// The mean of one third of the 192 band levels.
float bandMean(const FrameUniforms& frame, int third) {
  float sum = 0;
  // third 0, 1 and 2 cover bands 0 to 63, 64 to 127 and 128 to 191.
  for (int i = 0; i < 64; ++i) sum += frame.bands[third * 64 + i];
  return sum / 64;
}

std::uint32_t scaledSide(std::uint32_t side, double v) {
  const double scaled = std::round(double(side) * v);
  // The side is rounded and held between 1 and the full side: 1,920 at 0.5 gives 960, and a side
  // of 0 still gives 1.
  return std::uint32_t(std::clamp(scaled, 1.0, double(std::max<std::uint32_t>(side, 1))));
}

}  // namespace

bool CatchEffect::create(const EffectContext& context) {
  device_ = context.device;
  text_ = context.text;
  // The checks run in order, and each failure logs and returns before anything after it is made.
  if (device_ == nullptr) {
    logErr("%s: THE CATCH needs a render device.\n", kTag);
    return false;
  }
  if (text_ == nullptr) {
    logErr(
        "%s: THE CATCH shows a scoreboard and a carved title, and this program rasterises no text, so this effect "
        "cannot run here.  Any other effect will still start.\n",
        kTag);
    return false;
  }
  depthState_ = device_->createDepthState(false, false);
  if (!depthState_) {
    logErr("%s: the catch's depth state could not be made\n", kTag);
    return false;
  }
  catchPipeline_ = device_->createPipeline("fullscreenVertex", "catchFragment", PixelFormat::RGBA16Float, false, false,
                                           false, false, 1);
  if (!catchPipeline_) {
    logErr("%s: the catch pipeline could not be built\n", kTag);
    return false;
  }
  world_ = std::make_unique<CatchWorld>(seedFor(context.launch, kWorldTag));
  carveSeed_ = seedFor(context.launch, kCarveTag);
  // The world must exist before readSwitches, which calls setTrace on it.
  readSwitches();
  if (!makeResources()) return false;
  readScales();
  tier_ = MachineTier(MachineTier::standard);
  return true;
}

void CatchEffect::readSwitches() {
  world_->setTrace(switchOn("LUM_CATCH_TRACE"));
  noShards_ = switchOn("LUM_CATCH_NO_SHARDS");
  noCarve_ = switchOn("LUM_CATCH_NO_CARVE");
  if (const std::optional<std::string> swell = tunableText("LUM_CATCH_SWELL"))
    swell_ = std::clamp(float(std::strtod(swell->c_str(), nullptr)), 0.0f, 1.0f);
}

bool CatchEffect::makeResources() {
  uniformBuffer_ = device_->createDynamicBuffer(sizeof(CatchUniforms));
  if (!uniformBuffer_) {
    logErr("%s: the catch buffer could not be made\n", kTag);
    return false;
  }
  shardBuffer_ = device_->createDynamicBuffer(sizeof(CatchShardBlock));
  if (!shardBuffer_) {
    logErr("%s: the catch shard buffer could not be made\n", kTag);
    return false;
  }
  shardStaging_ = std::make_unique<CatchShardBlock>();
  // A 1×1 texture of one zero byte stands in for the scoreboard until one is drawn, and for the
  // title always.
  TextureDescription blank = describePicture(1, 1, PixelFormat::R8Unorm);
  blank.callerByte0 = 2;
  const std::uint8_t zero = 0;
  blankTexture_ = device_->createTexture(blank, &zero, 1);
  if (!blankTexture_) {
    logErr("%s: the catch scoreboard's blank could not be made\n", kTag);
    return false;
  }
  carvingBuffer_ = device_->createDynamicBuffer(sizeof(CatchCarving));
  if (!carvingBuffer_) {
    logErr("%s: the catch carving buffer could not be made\n", kTag);
    return false;
  }
  composePipeline_ = device_->createPipeline("fullscreenVertex", "catchComposeFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  if (!composePipeline_) {
    logErr("%s: the catch composite pipeline could not be built\n", kTag);
    return false;
  }
  cloudPipeline_ = device_->createPipeline("fullscreenVertex", "catchCloudFieldFragment", PixelFormat::RGBA16Float,
                                           false, false, false, false, 1);
  if (!cloudPipeline_) {
    logErr("%s: the catch cloud field pipeline could not be built\n", kTag);
    return false;
  }
  return true;
}

void CatchEffect::readScales() {
  if (const std::optional<std::string> text = tunableText("LUM_CATCH_SCALE")) {
    const double value = std::strtod(text->c_str(), nullptr);
    // A NaN fails both comparisons and is reported as ignored.
    if (value >= kLeastScale && value <= 1) {
      scale_ = value;
    } else {
      logErr("%s: LUM_CATCH_SCALE=%s is ignored; it must lie between %.2f and 1.\n", kTag, text->c_str(), kLeastScale);
    }
  }
  if (const std::optional<std::string> text = tunableText("LUM_CATCH_UPSCALED")) {
    const double value = std::strtod(text->c_str(), nullptr);
    if (std::isfinite(value) && value > 0) {
      upscaled_ = value;
    } else {
      logErr("%s: LUM_CATCH_UPSCALED=%s is ignored; it must be a pixel count.\n", kTag, text->c_str());
    }
  }
}

void CatchEffect::hear(const Hearing& hearing) {
  // These are cleared first so a frame that returns early encodes nothing and hands out no buffers
  // from the frame before.
  watcherCount_ = 0;
  ready_ = false;
  // frame_ is copied even when nothing can be drawn.
  if (hearing.uniforms != nullptr) frame_ = *hearing.uniforms;
  if (device_ == nullptr) return;
  mainTarget_ = Surface::ensure(*device_, mainTarget_, hearing.width, hearing.height, 0, "the Catch");
  if (!mainTarget_) return;
  const std::shared_ptr<RenderTarget> clouds =
      Surface::ensure(*device_, cloudTarget_, kCloudWidth, kCloudHeight, 0, "the Catch's clouds");
  if (!clouds) return;
  // A new cloud picture starts unpainted, so the flag is cleared for drawClouds to paint it again.
  if (clouds != cloudTarget_) cloudsDrawn_ = false;
  cloudTarget_ = clouds;
  ready_ = true;
  // listen also needs the world, the uniform buffer and this frame's heard audio.
  if (world_ && uniformBuffer_ && hearing.heard != nullptr) listen(hearing);
}

void CatchEffect::listen(const Hearing& hearing) {
  world_->setAspect(frame_.aspect);
  const std::span<const float> samples = hearing.heard->samples;
  double squares = 0;
  float peak = 0;
  for (const float sample : samples) {
    // Squares are summed in double so long sample spans lose less precision.
    squares += double(sample) * sample;
    peak = std::max(peak, std::fabs(sample));
  }
  // With no samples the rms is 0 instead of 0/0.
  const float rms = samples.empty() ? 0.0f : float(std::sqrt(squares / double(samples.size())));
  const Heard& heard = *hearing.heard;
  world_->feed(CatchHeard{heard.kick, heard.kickStrength, heard.onset, heard.onsetStrength, heard.hat,
                          heard.hatStrength, peak, rms, bandMean(frame_, 0), bandMean(frame_, 1), bandMean(frame_, 2)});
  world_->advance(float(hearing.dt), hearing.beats, hearing.rate);
  // packUniforms expects a zeroed block, so the last frame's values are wiped first.
  uniforms_ = CatchUniforms{};
  packUniforms(*world_, float(hearing.seconds), uniforms_);
  // A set LUM_CATCH_SWELL pins swell, hit glow and hat glow to one value on every frame.
  if (swell_ >= 0) uniforms_.swell = uniforms_.hitGlow = uniforms_.hatGlow = swell_;
  // The graphics time of a frame is not fed to the tier: the program already draws a slow machine's pictures
  // smaller and stretches them, and a second shrink here on top of it left the gems soft and blocky and the
  // scoreboard's words unreadable. The tier keeps its scale of 1, so only LUM_CATCH_SCALE draws a corner.
  scalePicture(hearing);
  // Only buffers that took their update are listed, at most three per frame.
  if (uniformBuffer_->update(&uniforms_, sizeof uniforms_)) watchers_[watcherCount_++] = uniformBuffer_;
  if (shardBuffer_ && shardStaging_) {
    packShards(*world_, *shardStaging_);
    // The shards are still packed in full, but a count of 0 tells the shaders there are none.
    if (noShards_) shardStaging_->count = 0;
    if (shardBuffer_->update(shardStaging_.get(), sizeof(CatchShardBlock))) watchers_[watcherCount_++] = shardBuffer_;
  }
  setScoreboard(hearing.seconds, peak);
  // This program hands the place no title texts (their version stays 0), so the title stays idle and no
  // picture is ever set for it; the blank is bound in its place.
  title_.update(hearing.seconds, hearing.beats, hearing.rate, hearing.section != 0, std::int32_t(scoreboard_.changes()),
                0, std::string(), std::string());
  const CatchCarving carving = carvingOf();
  // The carving is built after the title update, so it reads this frame's visibility.
  if (carvingBuffer_->update(&carving, sizeof carving)) watchers_[watcherCount_++] = carvingBuffer_;
}

// Where the chisel is: zero while no title shows, but for whether carving is switched off and how visible the
// title is.
CatchCarving CatchEffect::carvingOf() const {
  CatchCarving carving;
  carving.noCarve = noCarve_ ? 1.0f : 0.0f;
  carving.visibility = title_.easedVisibility();
  return carving;
}

void CatchEffect::scalePicture(const Hearing& hearing) {
  // An explicit scale wins. Otherwise the square root of the tier's scale, held to 0.18..1,
  // applies to each side so the area follows the tier: a tier scale of 0.25 halves each side.
  const double v = scale_ > 0 ? scale_ : std::sqrt(std::clamp(tier_.scale(), 0.18, 1.0));
  scaledWidth_ = scaledSide(hearing.width, v);
  scaledHeight_ = scaledSide(hearing.height, v);
  // scaleX and scaleY give the share of the full picture that is drawn, 1 for a zero side.
  uniforms_.scaleX = hearing.width == 0 ? 1.0f : float(scaledWidth_) / float(hearing.width);
  uniforms_.scaleY = hearing.height == 0 ? 1.0f : float(scaledHeight_) / float(hearing.height);
}

void CatchEffect::setScoreboard(double seconds, float peak) {
  const bool changed = scoreboard_.update(seconds, peak, 0, world_->helped(), world_->shattered());
  // Each new scoreboard change count resets the world's loudest level, whether or not a new
  // picture follows.
  if (scoreboard_.changes() != scoreboardChanges_) {
    scoreboardChanges_ = scoreboard_.changes();
    world_->resetLoudest();
  }
  if (!changed) return;
  const TextPicture picture = text_->rasterizeRuns(scoreboard_.textRuns(), "HelveticaNeue-Bold", nullptr);
  // An empty rasterisation keeps the previous texture, and so does a failed texture creation
  // below.
  if (picture.empty()) return;
  TextureDescription description = describePicture(picture.width, picture.height, PixelFormat::R8Unorm);
  description.callerByte0 = 2;
  if (std::shared_ptr<Texture> made = device_->createTexture(description, picture.coverage.data(), picture.width))
    scoreboardTexture_ = std::move(made);
}

std::span<const std::shared_ptr<DynamicBuffer>> CatchEffect::frameWatchers() {
  // The span covers only this frame's updated buffers, and the next hear resets it.
  return {watchers_.data(), watcherCount_};
}

void CatchEffect::encode(const FrameEncoder& encoder) {
  // Nothing is drawn until hear has made both targets this frame.
  if (encoder.passes == nullptr || !ready_) return;
  drawClouds(*encoder.passes);
  drawCorner(*encoder.passes);
}

// The clouds are painted once into each new cloud picture and then only read.
void CatchEffect::drawClouds(FramePasses& passes) {
  if (cloudsDrawn_ || !cloudTarget_ || !cloudPipeline_) return;
  PassDescription description;
  description.label = "the Catch's cloud field";
  ColorAttachment colour;
  colour.target = cloudTarget_.get();
  // The full-screen triangle writes every pixel, so the old contents need not be loaded.
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  description.colorAttachments.push_back(colour);
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setPipeline(cloudPipeline_);
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&frame_, sizeof frame_);
  scope->drawFullscreenTriangle();
  cloudsDrawn_ = true;
}

void CatchEffect::drawCorner(FramePasses& passes) {
  if (!catchPipeline_ || !mainTarget_ || scaledWidth_ == 0 || scaledHeight_ == 0) return;
  PassDescription description;
  description.label = "the Catch's corner";
  ColorAttachment colour;
  colour.target = mainTarget_.get();
  colour.load = LoadAction::DontCare;
  colour.store = StoreAction::Store;
  colour.clearColor = {0.0039, 0.0075, 0.0222, 1.0};
  description.colorAttachments.push_back(colour);
  // The cloud picture is declared as read by this pass and is bound as texture 2 below.
  if (cloudTarget_) description.reads.push_back(cloudTarget_.get());
  std::unique_ptr<PassScope> scope = passes.renderPass(description);
  if (!scope) return;
  scope->setPipeline(catchPipeline_);
  // Only the scaledWidth_ by scaledHeight_ region at the origin is drawn into.
  scope->setViewport(0, 0, scaledWidth_, scaledHeight_);
  scope->setDepthState(depthState_);
  scope->setCullMode(EncodeScope::CullMode::None);
  scope->setUniforms(&frame_, sizeof frame_);
  if (uniformBuffer_) scope->setFragmentBuffer(uniformBuffer_, 2);
  if (shardBuffer_) scope->setFragmentBuffer(shardBuffer_, 3);
  // Buffers 2, 3 and 4 hold the uniforms, shards and carving. Texture 0 is the scoreboard or the
  // blank, 1 is the blank in the title's place and 2 is the clouds.
  scope->setTexture(scoreboardTexture_ ? scoreboardTexture_->readView() : blankTexture_->readView(), 0);
  if (carvingBuffer_) scope->setFragmentBuffer(carvingBuffer_, 4);
  scope->setTexture(blankTexture_->readView(), 1);
  if (cloudTarget_) scope->setTexture(cloudTarget_->readView(), 2);
  scope->drawFullscreenTriangle();
  // Releasing the scope ends the pass before the target is handed to keep.
  scope.reset();
  passes.keep(mainTarget_);
}

void CatchEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr || !mainTarget_ || !composePipeline_ || !uniformBuffer_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(composePipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&frame_, sizeof frame_);
  // The compose pass reads the uniform block too, including the scales that say how much of the
  // main target was drawn.
  scope.setFragmentBuffer(uniformBuffer_, 2);
  scope.setTexture(mainTarget_->readView(), 0);
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeCatch() { return std::make_unique<CatchEffect>(); }

}  // namespace lum
