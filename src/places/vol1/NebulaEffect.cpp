/*
 * Runs the nebula as an effect module. `create` builds four full-screen pipelines, the echo stage
 * and a one-texel blank picture. `hear` copies the frame's uniforms, advances the motion and the
 * slideshow, writes their values into the block at fixed byte offsets, and sizes the echo targets.
 * `encode` draws the scene into the echo stage and then fades and blurs it into the trail.
 * `drawToScreen` shows the trail through `show_`, or draws the scene directly while the echo stage
 * is not ready.
 */
#include "places/vol1/NebulaEffect.h"

#include <cmath>
#include <cstring>

#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// Byte offsets of the nebula's own words in its uniform block.
constexpr std::size_t kDriftOffset = 1772;
constexpr std::size_t kSwayOffset = 1776;
constexpr std::size_t kSettleOffset = 1780;
constexpr std::size_t kSettleBoostOffset = 1784;
constexpr std::size_t kHasPictureOffset = 1788;
constexpr std::size_t kFadeOffset = 1792;
constexpr std::size_t kAgeOffset = 1796;
constexpr std::size_t kFadeSecondsOffset = 1800;

constexpr std::array<double, 4> kSceneClear{0.0039, 0.0075, 0.0222, 1.0};
constexpr std::array<double, 4> kTrailClear{0, 0, 0, 1};

// Stores the value as a 32-bit float at a byte offset inside the block. `memcpy` writes those
// bytes without reading the block through a pointer of another type.
void put(FrameUniforms& block, std::size_t offset, double value) {
  const auto word = static_cast<float>(value);
  std::memcpy(reinterpret_cast<unsigned char*>(&block) + offset, &word, sizeof word);
}

// Every nebula pass draws into an RGBA16Float target. Only the blend and additive flags differ
// between callers.
std::shared_ptr<Pipeline> fullscreen(RenderDevice& device, const char* fragment, bool blend, bool additive) {
  return device.createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, blend, false, additive,
                               1);
}

}  // namespace

bool NebulaEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  // The device and the slideshow are both checked before anything is built, so an early failure
  // here leaves no pipelines behind.
  if (!device_) {
    logErr("%s: NEBULA needs a render device.\n", kTag);
    return false;
  }
  if (!photos_) {
    logErr("%s: NEBULA shows the slideshow's pictures and was handed no slideshow (effect/Effect, "
           "EffectContext::photos), so this effect cannot run.\n",
           kTag);
    return false;
  }
  scene_ = fullscreen(*device_, "nebulaFragment", false, false);
  deposit_ = fullscreen(*device_, "nebulaDepositFragment", true, true);
  fade_ = fullscreen(*device_, "nebulaFadeFragment", true, false);
  show_ = fullscreen(*device_, "nebulaShowFragment", false, false);
  noDepth_ = device_->createDepthState(false, false);
  // A failure of the echo stage fails the whole effect, although the pipelines built above stay
  // assigned.
  if (!echo_.create(*device_)) return false;
  // A 1 by 1 R8 texture holding 0. It is bound in either texture slot when the slideshow has no
  // current or no incoming picture.
  TextureDescription blank = describePicture(1, 1, PixelFormat::R8Unorm);
  const std::uint8_t zero = 0;
  blankTexel_ = device_->createTexture(blank, &zero, 1);
  if (!blankTexel_) {
    logErr("%s: NEBULA could not make the one texel it binds where no picture is chosen.\n", kTag);
    return false;
  }
  trail_.fade = fade_;
  trail_.deposit = deposit_;
  trail_.clearColour = kTrailClear;
  // This holds the address of `uniforms_`, which `hear` overwrites in place, so the trail
  // description never has to be set again.
  trail_.uniforms = &uniforms_;
  trail_.blur = true;
  return true;
}

void NebulaEffect::hear(const Hearing& hearing) {
  if (!hearing.uniforms || !device_ || !photos_) return;
  uniforms_ = *hearing.uniforms;
  const double dt = hearing.dt;
  motion_.step(dt, hearing.seconds, uniforms_.low, uniforms_.mid, uniforms_.high);
  put(uniforms_, kDriftOffset, motion_.drift());
  put(uniforms_, kSwayOffset, motion_.sway());

  // Steps of 0 or less, and steps of a second or more, advance the slideshow by 0, so a pause or a
  // long stall does not jump it forward.
  photos_->advance(dt > 0 && dt < 1 ? dt : 0);
  const SlideshowFrame frame = photos_->frame();
  // Set to 1 only when the slideshow is ready and has a current picture, and to 0 otherwise.
  put(uniforms_, kHasPictureOffset, photos_->ready() && frame.current ? 1.0 : 0.0);
  put(uniforms_, kFadeOffset, frame.fade);
  put(uniforms_, kAgeOffset, frame.age);
  put(uniforms_, kFadeSecondsOffset, frame.fade * frame.fadeSeconds);

  // The share of the way to settle this frame, with a 0.55 s time constant. At dt = 1/60 it is
  // about 0.030 and the boost word, 3.5 times that, is about 0.105. When time stands still both
  // are 0.
  const double settle = dt > 0 ? 1 - std::exp(-dt / 0.55) : 0;
  put(uniforms_, kSettleOffset, settle);
  put(uniforms_, kSettleBoostOffset, 3.5 * settle);
  echo_.ensureTargets(*device_, hearing.width, hearing.height);
}

void NebulaEffect::encode(const FrameEncoder& encoder) {
  // Nothing is encoded until the echo targets exist. `drawToScreen` then draws the scene straight
  // to the screen instead.
  if (!encoder.passes || !echo_.ready()) return;
  FramePasses& passes = *encoder.passes;
  // The screen pass samples the trail, so the frame keeps it until it has completed.
  passes.keep(echo_.historyB());
  if (std::unique_ptr<PassScope> scope = echo_.sceneInto(passes, EchoSceneStart::dontCare, kSceneClear, nullptr, {})) {
    drawScene(*scope, noDepth_);
  }
  echo_.fadeAndBlur(passes, trail_);
}

void NebulaEffect::drawScene(EncodeScope& scope, const std::shared_ptr<DepthState>& depth) {
  if (!scene_ || !photos_) return;
  scope.setPipeline(scene_);
  scope.setDepthState(depth);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(&uniforms_, sizeof uniforms_);
  const SlideshowFrame frame = photos_->frame();
  // Each texture slot always gets a view, falling back to the blank texel, so the shader never
  // samples an unbound slot.
  scope.setTexture(frame.current ? frame.current->readView() : blankTexel_->readView(), 0);
  scope.setTexture(frame.incoming ? frame.incoming->readView() : blankTexel_->readView(), 1);
  scope.drawFullscreenTriangle();
}

void NebulaEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope) return;
  // Until the echo targets exist, the scene is drawn straight to the screen using the screen's
  // depth-off state in place of `noDepth_`.
  if (!echo_.ready()) {
    drawScene(*screen.scope, screen.depthOff);
    return;
  }
  screen.scope->setDepthState(screen.depthOff);
  screen.scope->setCullMode(EncodeScope::CullMode::None);
  echo_.draw(*screen.scope, uniforms_, &show_);
}

std::unique_ptr<EffectModule> makeNebula() { return std::make_unique<NebulaEffect>(); }

}  // namespace lum
