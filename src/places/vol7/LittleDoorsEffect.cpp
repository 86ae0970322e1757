/*
 * Runs the little doors place. `create` needs a device; it picks the fragment that suits the
 * device's quad vote, makes the pipeline and a 1×1 blank texture, and seeds the board and the
 * friend deck from the launch. Each `hear` updates the layout, steps the board, then follows
 * closings, the slideshow and openings in that order. `awaitingPicture_` and `pictureArrived_`
 * carry the picture hand-over from `followClosings` to `followSlideshow`, `reportOpenings` and
 * `drawToScreen`. `drawToScreen` picks up to two textures, packs the uniform block and draws one
 * fullscreen triangle.
 */
#include "places/vol7/LittleDoorsEffect.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// The first of the device's ability flags tells that fragments can vote together per quad, so a quad can skip a
// door that none of its pixels can see.
bool quadVotes(const RenderDevice& device) { return device.limits().abilities[0] != 0; }

// Gives 0 for a missing texture or one of zero height.
float aspectOf(const Texture* picture) {
  if (!picture) return 0;
  const TextureDescription& d = picture->description();
  return d.height == 0 ? 0.0f : float(d.width) / float(d.height);
}

}  // namespace

// Members go in reverse order: the deck's bag, then the blank picture, then the pipeline.
LittleDoorsEffect::~LittleDoorsEffect() = default;

bool LittleDoorsEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  const bool votes = quadVotes(*device_);
  if (verbose()) {
    logOut("%s: %s\n", kTag,
           votes ? "the doors' reach asked of each quad" : "every door worked out at every pixel (no quad vote here)");
  }
  pipeline_ = device_->createPipeline("fullscreenVertex",
                                      votes ? "littledoorsFragment" : "littledoorsFragmentWithoutQuadVotes",
                                      PixelFormat::RGBA16Float, false, false, false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be made.\n", kTag);
    return false;
  }
  const std::uint8_t nothing = 0;
  // One zero texel that stands in any texture slot with no picture, so both slots are always
  // bound.
  blank_ = device_->createTexture(describePicture(1, 1, PixelFormat::R8Unorm), &nothing, 1);
  if (!blank_) {
    logErr("%s: its blank texture could not be made.\n", kTag);
    return false;
  }
  state_ = LittleDoorsState::seed(seedFor(context.launch, kSeedTag));
  deck_ = FriendDeck::make(context.launch, kFriendTag, 0);
  // Starting level with the seeded count means the first frame does not act on a closing.
  closingsSeen_ = state_.closings;
  reported_.fill(false);
  return true;
}

void LittleDoorsEffect::hear(const Hearing& hearing) {
  aspect_ = std::isfinite(hearing.aspect) && hearing.aspect > 0 ? hearing.aspect : 1.0f;
  // Views narrower than 4:3 are scaled up. Example: aspect 1 and height 720 give s ≈ 1.333 and a
  // pixel scale of about 0.0037. A height of 0 is treated as 1.
  const float s = aspect_ < 4.0f / 3.0f ? (4.0f / 3.0f) / aspect_ : 1.0f;
  pixelScale_ = 2.0f * s / float(std::max<std::uint32_t>(hearing.height, 1));
  // While paused, only the layout follows; the board, slideshow and reports stand still.
  if (hearing.paused) return;
  LittleDoorsSound sound;
  if (hearing.bands) sound.bands = std::span<const float>(hearing.bands, hearing.bandCount);
  sound.onset = hearing.onset;
  sound.kick = hearing.kick;
  sound.beats = hearing.beats;
  sound.rate = hearing.rate;
  sound.dt = hearing.dt;
  sound.trackerBeats = hearing.trackerBeats;
  sound.trackerLocked = hearing.trackerLocked;
  state_.step(sound, hearing.section);
  followClosings();
  if (photos_) followSlideshow(hearing.dt);
  reportOpenings(photos_ && photos_->ready());
}

bool LittleDoorsEffect::pictureDoorShut() const {
  const LittleDoorPanel& door = state_.doors[std::size_t(std::clamp(state_.pictureDoor, 0, 5))];
  return !door.open && door.opening < 0.01;
}

// Each time the picture door has swung and come to rest, the deck shows its next friend at once and the
// slideshow is asked for the next picture.
void LittleDoorsEffect::followClosings() {
  if (state_.closings == closingsSeen_) return;
  closingsSeen_ = state_.closings;
  // The bag moves on only when no other friend was already lined up. Either way the bag's current
  // friend is shown, with no fade.
  if (deck_.shown == deck_.next) deck_.bag.advance();
  deck_.shown = std::int32_t(deck_.bag.current());
  deck_.next = deck_.shown;
  deck_.fade = 0;
  if (photos_ && photos_->ready()) {
    // The step is only asked of a ready slideshow. The request stays pending until the picture
    // door opens.
    photos_->step(+1);
    awaitingPicture_ = true;
  }
}

void LittleDoorsEffect::followSlideshow(double dt) {
  const bool ready = photos_->ready();
  const bool shut = pictureDoorShut();
  // The slideshow is nudged on only while it is ready, the picture door is not shut and no
  // requested picture is pending.
  if (ready && !shut && !awaitingPicture_) photos_->nudge(+1);
  photos_->advance(std::isfinite(dt) && dt > 0 ? std::min(dt, 0.1) : 0.0);
  const SlideshowFrame frame = photos_->frame();
  const bool incoming = frame.incoming && frame.fade > 0;
  // A request lapses once the door has opened with no picture fading in.
  if (awaitingPicture_ && !shut && !incoming) awaitingPicture_ = false;
  // True while the requested picture is fading in. Drawing then shows it outright rather than
  // cross-fading it.
  pictureArrived_ = awaitingPicture_ && incoming;
}

void LittleDoorsEffect::reportOpenings(bool ready) {
  for (std::size_t i = 0; i < LittleDoorsState::kDoors; ++i) {
    const LittleDoorPanel& door = state_.doors[i];
    // The flag is cleared only when the door is fully at rest. A door that swings open again
    // before settling is therefore not counted twice.
    if (!door.open && door.opening < 0.01 && std::fabs(door.speed) < 0.05) reported_[i] = false;
    // A NaN `opening` on a door not meant to open counts as shut.
    if ((!door.open && !(door.opening >= 0.01)) || reported_[i]) continue;
    reported_[i] = true;
    ++openings_;
    if (!verbose()) continue;
    if (std::int32_t(i) != state_.pictureDoor) {
      logOut("%s: opening %u, door %d, friend %d\n", kTag, openings_, int(i), door.friendNumber);
    } else if (ready) {
      // Names the incoming picture while it arrives, else the current one.
      const std::string path = photos_->pathAt(pictureArrived_ ? 1 : 0);
      logOut("%s: opening %u, door %d, picture %s\n", kTag, openings_, int(i), path.c_str());
    } else {
      logOut("%s: opening %u, door %d, make-believe %d\n", kTag, openings_, int(i), deck_.shown);
    }
  }
}

void LittleDoorsEffect::drawToScreen(const ScreenDraw& screen) {
  // Nothing is drawn before `create` has succeeded.
  if (!screen.scope || !pipeline_ || !blank_) return;
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  std::shared_ptr<Texture> first, second;
  LittleDoorsView view;
  if (photos_ && photos_->ready()) {
    const SlideshowFrame frame = photos_->frame();
    // An arriving picture replaces the current one. Otherwise a slideshow fade in progress
    // cross-fades into the second slot.
    first = frame.incoming && pictureArrived_ ? frame.incoming : frame.current;
    if (!pictureArrived_ && frame.current && frame.incoming) {
      second = frame.incoming;
      view.fade = std::clamp(frame.fade, 0.0f, 1.0f);
    }
  }
  view.aspect = aspect_;
  view.pixelScale = pixelScale_;
  view.pictureShown = first != nullptr;
  view.firstAspect = aspectOf(first.get());
  view.secondAspect = aspectOf(second.get());
  view.friendShown = deck_.shown;
  LittleDoorsBlock::fill(state_, view, block_);
  scope.setPipeline(pipeline_);
  scope.setUniforms(block_.data(), sizeof(block_));
  // Slots without a picture get the blank texture.
  scope.setTexture((first ? first : blank_)->readView(), 0);
  scope.setTexture((second ? second : blank_)->readView(), 1);
  scope.drawFullscreenTriangle();
}

std::unique_ptr<EffectModule> makeLittleDoors() { return std::make_unique<LittleDoorsEffect>(); }

}  // namespace lum
