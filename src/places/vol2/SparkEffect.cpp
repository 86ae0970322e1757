/*
 * Runs the Spark place on the renderer. create builds two pipelines, a sprite buffer and a depth
 * state, then seeds the SparkSystem. Once a frame, hear feeds the system this frame's hits and
 * wave peak, advances it and uploads its sprites. encode clears the place's own surface and draws
 * the sprites into it as instanced quads, and drawToScreen composes that surface with one
 * fullscreen triangle. ready_ links these steps: hear clears it first and sets it only after a
 * successful upload, so encode and frameWatchers skip a stale or failed buffer.
 */
#include "places/vol2/SparkEffect.h"

#include <algorithm>
#include <cmath>

#include "hearing/Heard.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"

namespace lum {
namespace {

// The place's four letters, SPK1, mixed into its seed.
constexpr std::uint32_t kSeedTag = 0x53504B31;

// An empty wave gives 0, so no wave reads as silence.
float peakOf(std::span<const float> wave) {
  float peak = 0;
  for (const float sample : wave) peak = std::max(peak, std::fabs(sample));
  return peak;
}

}  // namespace

bool SparkEffect::create(const EffectContext& context) {
  device_ = context.device;
  if (device_ == nullptr) {
    logErr("%s: THE SPARK needs a render device.\n", kTag);
    return false;
  }
  spritePipeline_ =
      device_->createPipeline("sparkVertex", "sparkFragment", PixelFormat::RGBA16Float, false, true, false, true, 1);
  composePipeline_ = device_->createPipeline("fullscreenVertex", "sparkComposeFragment", PixelFormat::RGBA16Float,
                                             false, false, false, false, 1);
  spriteBuffer_ = device_->createDynamicBuffer(kSpriteBytes);
  depthState_ = device_->createDepthState(false, false);
  // One failed resource fails create as a whole. system_ is made only after this check, so after a
  // failure it stays null and hear's check turns every frame into one without sprites.
  if (!spritePipeline_ || !composePipeline_ || !spriteBuffer_ || !depthState_) {
    logErr(
        "%s: the spark's pipelines or its sprite buffer could not be built, so this effect cannot run.  Any "
        "other effect will still start.\n",
        kTag);
    return false;
  }
  system_ = std::make_unique<SparkSystem>(seedFor(context.launch, kSeedTag));
  // Sized once to the same count kSpriteBytes holds, so writeSprites, which stops at this
  // capacity, cannot outgrow the GPU buffer.
  sprites_.assign(SparkSystem::kMostSprites, SparkSprite{});
  return true;
}

void SparkEffect::hear(const Hearing& hearing) {
  // Cleared first so any early return below leaves nothing drawn or watched this frame; the
  // uniforms are still taken.
  ready_ = false;
  if (hearing.uniforms != nullptr) uniforms_ = *hearing.uniforms;
  if (device_ == nullptr) return;
  surface_ = Surface::ensure(*device_, surface_, hearing.width, hearing.height, 0, "the spark");
  if (!surface_ || !system_ || !spriteBuffer_) return;
  // Without a heard frame the system is not advanced, so its clock stands still.
  if (hearing.heard == nullptr) return;
  const Heard& heard = *hearing.heard;
  system_->feed(
      SparkHits{heard.kick, heard.kickStrength, heard.hat, heard.hatStrength, heard.onset, peakOf(hearing.wave)});
  system_->advance(float(hearing.dt), hearing.beats, hearing.rate);
  spriteCount_ = std::uint32_t(system_->writeSprites(sprites_.data(), sprites_.size(), hearing.aspect));
  // With no sprites nothing is uploaded and ready_ stays false; a failed update also leaves it
  // false.
  if (spriteCount_ > 0) ready_ = spriteBuffer_->update(sprites_.data(), spriteCount_ * sizeof(SparkSprite));
}

std::span<const std::shared_ptr<DynamicBuffer>> SparkEffect::frameWatchers() {
  if (!ready_) return {};
  return {&spriteBuffer_, 1};
}

void SparkEffect::encode(const FrameEncoder& encoder) {
  if (!surface_ || encoder.passes == nullptr) return;
  encoder.passes->keep(surface_);
  PassDescription description;
  description.label = "the Spark's lights";
  ColorAttachment colour;
  colour.target = surface_.get();
  // The surface is cleared before the sprite check, so a frame without sprites composes the clear
  // colour rather than last frame's lights.
  colour.load = LoadAction::Clear;
  colour.clearColor = {0.0039, 0.0075, 0.0222, 1.0};
  description.colorAttachments.push_back(colour);
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(description);
  if (!scope) return;
  if (spritePipeline_ && ready_ && spriteCount_ > 0) {
    scope->setPipeline(spritePipeline_);
    scope->setDepthState(depthState_);
    scope->setCullMode(EncodeScope::CullMode::None);
    scope->setUniforms(&uniforms_, sizeof uniforms_);
    scope->setVertexBuffer(spriteBuffer_, 2);
    // Six vertices for each sprite quad, one instance per sprite, reading sprites from vertex
    // buffer slot 2.
    scope->drawTrianglesInstanced(6, 0, spriteCount_, 0);
  }
}

void SparkEffect::drawToScreen(const ScreenDraw& screen) {
  if (screen.scope == nullptr || !surface_ || !composePipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setPipeline(composePipeline_);
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  scope.setTexture(surface_->readView(), 0);
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeSpark() { return std::make_unique<SparkEffect>(); }

}  // namespace lum
