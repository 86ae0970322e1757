/*
 * Feeds each frame's hearing into a `BackhoeState` and draws that state through one fragment
 * pipeline. The uniform block is filled by `BackhoeBlock::fill`, and then `choosePictures`
 * overwrites its picture values from the slideshow. `create` must succeed first: it seeds the
 * state, builds the pipelines and makes a 1 by 1 blank texture that is bound in place of any
 * missing picture. `hear` steps the sandpit and advances the slideshow. On a processor tier
 * `encode` draws the sandpit into `picture_` and `drawToScreen` stretches it; otherwise
 * `drawToScreen` draws the sandpit directly.
 */
#include "places/vol7/BackhoeEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Heard.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "places/common/DrawingSize.h"
#include "places/vol7/DinosaurInput.h"
#include "render/EncodeScope.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// Float offset 8, the whole of group 2: the fade, the current picture's aspect, the incoming
// picture's aspect and whether an incoming picture exists.
constexpr std::size_t kPictureGroup = 2 * 4;
// Float offset 7, the last float of group 1, set to 1 whenever the slideshow is ready.
constexpr std::size_t kPictureShown = 1 * 4 + 3;

// Width over height, for example 1920 by 1080 gives about 1.78; either side being 0 gives 1 rather
// than dividing by zero.
float aspectOf(const Texture& picture) {
  const TextureDescription& d = picture.description();
  return d.width == 0 || d.height == 0 ? 1.0f : float(d.width) / float(d.height);
}

}  // namespace

// Without the processor this answers an empty size, meaning no offscreen target; `encode` always
// asks with `true`.
PixelSize BackhoeEffect::sandpitSize(std::uint32_t width, std::uint32_t height, bool processor) {
  if (!processor) return {};
  return screenOrProcessorSize(width, height, true);
}

// Seeding with 0 gives the state its unseeded defaults even if `create` is never called.
BackhoeEffect::BackhoeEffect() { state_.resetArm(0); }

BackhoeEffect::~BackhoeEffect() = default;

bool BackhoeEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  // When `seedsFixed()` holds, every launch digs the same way from `kSeedTag`; otherwise the seed
  // is derived from the launch and the tag.
  state_.resetArm(seedsFixed() ? kSeedTag : seedFor(context.launch, kSeedTag));
  pipeline_ = device_->createPipeline("fullscreenVertex", "backhoeFragment", PixelFormat::RGBA16Float, false, false,
                                      false, false, 1);
  processor_ = context.tier.processor;
  if (processor_) {
    show_ = device_->createPipeline("fullscreenVertex", "backhoeShowFragment", PixelFormat::RGBA16Float, false, false,
                                    false, false, 1);
  }
  if (!pipeline_ || (processor_ && !show_)) {
    logErr("%s: its pipeline could not be built.\n", kTag);
    return false;
  }
  // One RGBA16Float pixel is four 16-bit channels, so 8 zero bytes make a single all-zero pixel.
  const std::uint8_t zeros[8] = {};
  blank_ = device_->createTexture(describePicture(1, 1, PixelFormat::RGBA16Float), zeros, sizeof(zeros));
  if (!blank_) {
    logErr("%s: its blank texture could not be made.\n", kTag);
    return false;
  }
  return true;
}

void BackhoeEffect::hear(const Hearing& hearing) {
  // Guards against bad hearing: the aspect falls back to 1, and the sizes are at least 1 pixel so
  // later size calculations never see 0.
  aspect_ = std::isfinite(hearing.aspect) && hearing.aspect > 0 ? hearing.aspect : 1.0f;
  height_ = std::max<std::uint32_t>(hearing.height, 1);
  width_ = std::max<std::uint32_t>(hearing.width, 1);
  BackhoeInput in;
  in.dt = hearing.dt;
  in.paused = hearing.paused;
  // Null bands become an empty span, so `bandThirds` still answers three values.
  const std::array<float, 3> thirds =
      bandThirds(hearing.bands ? std::span<const float>(hearing.bands, hearing.bandCount) : std::span<const float>());
  in.low = thirds[0];
  in.mid = thirds[1];
  in.high = thirds[2];
  in.kick = hearing.kick;
  in.hat = hearing.heard && hearing.heard->hat;
  in.section = hearing.section;
  in.beats = hearing.beats;
  in.rate = hearing.rate;
  state_.step(in);
  // The state handles pausing itself; the pictures simply stay still while paused or when there is
  // no slideshow.
  if (!photos_ || hearing.paused) return;
  followPictures(std::isfinite(hearing.dt) ? std::max(hearing.dt, 0.0) : 0.0);
}

// The pictures move on only while the backhoe digs, at about a third of real time; a newly arrived picture is
// held up for a while.
void BackhoeEffect::followPictures(double dt) {
  // Below 0.05 counts as not digging. For example, a dig rate of 0.5 over dt 0.016 advances the
  // slideshow by 0.5 × 0.016 × 0.32 = 0.00256.
  const double digging = state_.digRate >= 0.05 ? state_.digRate : 0.0;
  photos_->advance(digging * dt * 0.32);
  const bool ready = photos_->ready();
  const SlideshowFrame frame = ready ? photos_->frame() : SlideshowFrame{};
  // A picture counts as newly found when a current picture exists and either a change is under way
  // or none was shown last frame. Only the rising edge restarts `pictureTimer`.
  const bool found = ready && frame.current && (frame.incoming || !pictureShown_);
  if (found && !pictureFound_) state_.pictureTimer = 6;
  pictureFound_ = found;
  pictureShown_ = ready && frame.current;
}

std::array<const Texture*, 2> BackhoeEffect::choosePictures(std::span<float, BackhoeBlock::kFloats> block) const {
  // Both texture slots always hold a texture, so the two binds in `drawSandpit` never see null.
  std::array<const Texture*, 2> pictures = {blank_.get(), blank_.get()};
  if (!photos_ || !photos_->ready()) return pictures;
  const SlideshowFrame frame = photos_->frame();
  // Written after `fill` has set its defaults, so a ready slideshow is flagged even when it has no
  // current picture yet.
  block[kPictureShown] = 1;
  if (!frame.current) return pictures;
  pictures[0] = frame.current.get();
  const float currentAspect = aspectOf(*pictures[0]);
  // With no incoming picture: no fade, an incoming aspect of 1 and the incoming flag cleared.
  block[kPictureGroup + 0] = 0;
  block[kPictureGroup + 1] = currentAspect;
  block[kPictureGroup + 2] = 1;
  block[kPictureGroup + 3] = 0;
  if (frame.incoming) {
    pictures[1] = frame.incoming.get();
    block[kPictureGroup + 0] = std::clamp(frame.fade, 0.0f, 1.0f);
    block[kPictureGroup + 2] = aspectOf(*pictures[1]);
    block[kPictureGroup + 3] = 1;
  }
  return pictures;
}

void BackhoeEffect::drawSandpit(EncodeScope& scope, std::uint32_t height) {
  // `fill` must run before `choosePictures`, because `choosePictures` overwrites `fill`'s picture
  // defaults in the same block.
  BackhoeBlock::fill(state_, aspect_, height, block_);
  const std::array<const Texture*, 2> pictures = choosePictures(block_);
  scope.setPipeline(pipeline_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setUniforms(block_.data(), sizeof(block_));
  scope.setTexture(pictures[0]->readView(), 0);
  scope.setTexture(pictures[1]->readView(), 1);
  scope.drawFullscreenTriangle();
}

void BackhoeEffect::encode(const FrameEncoder& encoder) {
  // Only the processor tier draws offscreen; otherwise `drawToScreen` does all the work.
  if (!processor_ || !encoder.passes || !pipeline_) return;
  const PixelSize size = sandpitSize(width_, height_, true);
  // The target is rebuilt whenever the wanted size changes; if that fails, nothing is drawn this
  // frame.
  if (!picture_ || picture_->description().width != size.width || picture_->description().height != size.height) {
    picture_ = device_->createRenderTarget(describePicture(size.width, size.height, PixelFormat::RGBA16Float));
    if (!picture_) return;
  }
  picturePass_.label = "the sandpit";
  // `DontCare` loading is enough because the fullscreen triangle writes every pixel.
  picturePass_.colorAttachments.assign(1, {picture_.get(), LoadAction::DontCare, StoreAction::Store, {0, 0, 0, 1}});
  std::unique_ptr<PassScope> scope = encoder.passes->renderPass(picturePass_);
  if (!scope) return;
  drawSandpit(*scope, size.height);
  scope.reset();
  encoder.passes->keep(picture_);
}

void BackhoeEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !pipeline_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  if (!processor_) {
    // A screen height of 0 falls back to the last heard height.
    drawSandpit(scope, screen.size.height ? screen.size.height : height_);
    return;
  }
  // On the processor tier nothing is shown until `encode` has produced `picture_`.
  if (!picture_ || !show_) return;
  scope.setPipeline(show_);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setTexture(picture_->readView(), 0);
  scope.drawFullscreenTriangle();
}

void BackhoeEffect::statistics(std::vector<StatLine>& lines) {
  addCountStat(lines, "rounds dug", std::uint64_t(state_.roundsDug));
  addCountStat(lines, "trips to the heap", std::uint64_t(state_.tripsToHeap));
  addCountStat(lines, "toys found", std::uint64_t(state_.toysFound));
  addCountStat(lines, "songs", std::uint64_t(state_.songs));
  addRealStat(lines, "heap sand", state_.heapSand());
}

std::unique_ptr<EffectModule> makeBackhoe() { return std::make_unique<BackhoeEffect>(); }

}  // namespace lum
