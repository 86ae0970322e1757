/*
 * Runs the latch board as an effect module. create seeds the board and friend deck from the
 * launch, reads the logging switch, and makes the pipeline and a 2x2 grey fallback picture. hear
 * turns each hearing frame into a LatchBoardInput, steps the board, logs door lines and follows
 * the big door's friend. drawToScreen packs the block and draws one fullscreen triangle, binding
 * the current and incoming pictures. It does nothing without a pipeline.
 */
#include "places/vol7/LatchBoardEffect.h"

#include <algorithm>
#include <cmath>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "os/LaunchSeed.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "render/EncodeScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum {
namespace {

// Peak absolute sample; 0 for an empty wave.
float largestMagnitude(std::span<const float> samples) {
  float peak = 0;
  for (const float sample : samples) peak = std::max(peak, std::fabs(sample));
  return peak;
}

float aspectOf(const Texture* picture) {
  if (!picture) return 0;
  const TextureDescription& d = picture->description();
  // No picture, or one with zero height, reports 0, which the block replaces with its default.
  return d.height == 0 ? 0.0f : float(d.width) / float(d.height);
}

}  // namespace

// Gives the deck a fixed seed and friend 2, so friends() is usable before create, which replaces
// it.
LatchBoardEffect::LatchBoardEffect() { deck_.init(kFriendTag, 2); }

LatchBoardEffect::~LatchBoardEffect() = default;

bool LatchBoardEffect::create(const EffectContext& context) {
  device_ = context.device;
  photos_ = context.photos;
  // With fixed seeds the board gets the same seed every launch.
  state_.seed(seedsFixed() ? kSeedTag : seedFor(context.launch, kSeedTag));
  deck_ = FriendDeck::make(context.launch, kFriendTag, 2);
  // Syncing after seeding means only changes made by later steps cue a new friend.
  lastDoorChanges_ = state_.counts.doorChanges;
  logging_ = tunableText("LUM_LATCHBOARD_LOG").has_value();
  if (logging_) {
    const auto& d = state_.doors;
    logErr("latchboard-start: showing %u friends %d %d %d %d %d %d\n", context.launch, d[0].friendNumber,
           d[1].friendNumber, d[2].friendNumber, d[3].friendNumber, d[4].friendNumber, d[5].friendNumber);
  }
  if (!device_) {
    logErr("%s: needs a render device.\n", kTag);
    return false;
  }
  pipeline_ = device_->createPipeline("fullscreenVertex", "latchboardFragment", PixelFormat::RGBA16Float, false, false,
                                      false, false, 1);
  if (!pipeline_) {
    logErr("%s: its pipeline could not be made.\n", kTag);
    return false;
  }
  // Four half floats of 0.5 (0x3800) a pixel, two pixels a row.
  std::array<std::uint16_t, 16> grey;
  grey.fill(0x3800);
  blank_ = device_->createTexture(describePicture(2, 2, PixelFormat::RGBA16Float), grey.data(), sizeof(grey));
  if (!blank_) {
    logErr("%s: its blank picture could not be made.\n", kTag);
    return false;
  }
  return true;
}

void LatchBoardEffect::hear(const Hearing& hearing) {
  // Aspect and height keep their last valid values, so a zero or non-finite hearing value changes
  // nothing.
  if (std::isfinite(hearing.aspect) && hearing.aspect > 0) aspect_ = hearing.aspect;
  if (hearing.height != 0) height_ = hearing.height;
  // While paused, neither the slideshow, the board nor the friend fade advances.
  if (hearing.paused) return;
  // A non-finite or non-positive dt is passed on as 0.
  const double dt = std::isfinite(hearing.dt) && hearing.dt > 0 ? hearing.dt : 0.0;
  if (photos_) photos_->advance(dt);
  LatchBoardInput in;
  in.bands = hearing.bands;
  // The count is zeroed whenever the band pointer is null, so the two never disagree.
  in.bandCount = hearing.bands ? hearing.bandCount : 0;
  in.peak = largestMagnitude(hearing.wave);
  in.onset = hearing.onset;
  in.kick = hearing.kick;
  in.beatNow = hearing.trackerPulsed;
  in.section = hearing.section;
  in.rate = hearing.rate;
  in.dt = dt;
  state_.step(in);
  if (logging_) {
    // The line buffer is reused each frame and cleared first, so only this frame's lines are
    // written.
    lines_.clear();
    doorLines_.report(state_, hearing.seconds, lines_);
    for (const std::string& line : lines_) logErr("%s", line.c_str());
  }
  followBigDoorFriend(dt);
}

// A new friend is chosen for the big door when it has shut and the last change has faded in.
void LatchBoardEffect::followBigDoorFriend(double dt) {
  // A change while the big door is open is consumed without a cue. cue also drops requests while a
  // fade is running, so at most one friend change is under way.
  if (state_.counts.doorChanges != lastDoorChanges_) {
    lastDoorChanges_ = state_.counts.doorChanges;
    if (!state_.bigDoorOpen) deck_.cue();
  }
  if (dt > 0) deck_.fadeStep(dt);
}

void LatchBoardEffect::drawToScreen(const ScreenDraw& screen) {
  if (!screen.scope || !pipeline_) return;
  LatchBoardView view;
  view.aspect = aspect_;
  view.height = height_;
  view.friendShown = deck_.shown;
  view.friendNext = deck_.next;
  view.friendFade = deck_.fade;
  std::shared_ptr<Texture> current, incoming;
  if (photos_ && photos_->ready()) {
    const SlideshowFrame frame = photos_->frame();
    current = frame.current;
    incoming = frame.incoming;
    // The picture fade is 0 when there is no incoming picture.
    view.pictureFade = incoming ? frame.fade : 0.0f;
  }
  // view.pictureShown stays false without a current picture, even if an incoming one exists.
  view.pictureShown = current != nullptr;
  view.currentAspect = aspectOf(current.get());
  view.incomingAspect = aspectOf(incoming.get());
  LatchBoardBlock::fill(state_, view, block_);
  EncodeScope& scope = *screen.scope;
  scope.setDepthState(screen.depthOff);
  scope.setCullMode(EncodeScope::CullMode::None);
  scope.setPipeline(pipeline_);
  scope.setUniforms(block_.data(), sizeof(block_));
  // Missing pictures fall back to the grey blank, so both texture slots are bound.
  scope.setTexture((current ? current : blank_)->readView(), 0);
  scope.setTexture((incoming ? incoming : blank_)->readView(), 1);
  scope.drawFullscreenTriangle();
}

void LatchBoardEffect::statistics(std::vector<StatLine>& lines) {
  const char* moves[LatchBoardState::kLatches] = {"bolt moves", "hook moves", "chain moves",
                                                  "hasp moves", "gate lifts", "button turns"};
  // The labels are listed in latch order and indexed by latch number.
  for (std::size_t i = 0; i < LatchBoardState::kLatches; ++i) addCountStat(lines, moves[i], state_.latches[i].moves);
  const LatchBoardCounts& c = state_.counts;
  addCountStat(lines, "beats", c.beats);
  addCountStat(lines, "knocks", c.knocks);
  addCountStat(lines, "hops", c.hops);
  addCountStat(lines, "sections", c.sections);
  addCountStat(lines, "door opened or shut", c.doorChanges);
  addCountStat(lines, "little doors opened", c.doorsOpened);
  addCountStat(lines, "friends bobbed", c.friendsBobbed);
  addCountStat(lines, "friends changed places", c.friendsMoved);
  addCountStat(lines, "little doors waited for someone new", c.waits);
  addRealStat(lines, "longest wait for someone new, seconds", c.longestWait);
  addCountStat(lines, "little doors shut at their longest", c.shutAtLongest);
  addRealStat(lines, "longest a little door stood open, seconds of music", c.longestOpen);
  addRealStat(lines, "door open, radians", state_.bigDoor.position);
}

std::unique_ptr<EffectModule> makeLatchBoard() { return std::make_unique<LatchBoardEffect>(); }

}  // namespace lum
