/*
 * Steps the card stunt once a frame and packs the result into the show that the shaders read. step
 * first runs settle, which tracks whether a slideshow change is still pending. It then dispatches
 * on state_ to that state's code and forces a lowering whenever the music goes quiet outside
 * silence, lowering and idle. Last, handOver copies the fields into show_ and logs any change of
 * state or wave. Every transition goes through go, which stamps stateStart_, so each state
 * measures its own elapsed time t.
 */
#include "places/vol2/HalftimeStunt.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Log.h"
#include "places/vol2/HalftimeStep.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr const char* kTag = "HalftimeEffect 1.0";
constexpr double kMoveSeconds = 0.6;  // raising, lowering or stowing the cards
constexpr double kFlipSeconds = 8;
constexpr double kWaveSeconds = 7;
constexpr double kSwaySeconds = 10;
constexpr double kSettleSeconds = 6;
// The silence cycle's marks: cards up from 3 s, the flip 5.6 s in, down from 14.45 s.
constexpr double kSilenceRise = 3;
constexpr double kSilenceFlip = 5.6;
constexpr double kSilenceFall = 14.45;
constexpr int kBlockColumns = 65;

float smooth(double x) { return smoothstep01(float(x)); }

// Width over height, or 1 with no picture; the height is floored at 1 so a zero-height texture
// cannot divide by zero. For example, 1920 by 1080 gives about 1.778.
float aspectOf(const Texture* picture) {
  if (!picture) return 1;
  const TextureDescription& d = picture->description();
  return float(d.width) / float(std::max<std::uint32_t>(d.height, 1));
}

bool between(StuntState state, std::initializer_list<StuntState> states) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

}  // namespace

// Indexed by the enum's value, so the names must stay in the enum's order.
const char* stuntStateName(StuntState state) {
  static constexpr const char* kNames[] = {"silence",  "lowering", "raising", "plain",   "flipping", "holding",
                                           "idle",     "stowing",  "waiting", "waving",  "swaying"};
  return kNames[std::size_t(state)];
}

const char* cardWaveName(int wave) {
  static constexpr const char* kNames[kCardWaves] = {"left to right",    "right to left",
                                                     "top to bottom",    "bottom to top",
                                                     "out from the middle", "in from the edges",
                                                     "ripple",           "all at once, scattered",
                                                     "corner to corner"};
  // The clamp makes an out-of-range wave name the nearest pattern instead of reading past the
  // table.
  return kNames[std::clamp(wave, 0, kCardWaves - 1)];
}

// The rise's argument reaches 1 at 3.6 s and the fall's at 15.05 s, which is exactly
// kSilenceCycle, so each cycle ends fully lowered. For example, q = 3.3 is halfway through the
// rise.
float silenceRaised(double q) {
  if (q < kSilenceRise) return 0;
  if (q < kSilenceFall) return smooth((q - kSilenceRise) / kMoveSeconds);
  return 1 - smooth((q - kSilenceFall) / kMoveSeconds);
}

// Slot 1 holds the card picture from the start because silence, the first state, always shows slot
// 1.
HalftimeStunt::HalftimeStunt() { slots_[1].kind = SlotKind::cardPicture; }

void HalftimeStunt::go(StuntState state, double now) {
  state_ = state;
  stateStart_ = now;
}

// Remembers how high the cards are now, so the lowering eases down from there instead of jumping
// from fully raised.
void HalftimeStunt::lowerFrom(double now) {
  raisedAtStart_ = raised_;
  go(StuntState::lowering, now);
}

// A new slideshow generation or a user step stamps pendingChange_ with now. The result is true
// when nothing is pending. It is false while the offer differs from lastShown_, or until 6 s have
// passed since the stamp. offerAspect_ is refreshed on every frame, whatever the result.
bool HalftimeStunt::settle(double now, const StuntCues& cues) {
  if (cues.generation != generation_ || cues.stepped) {
    generation_ = cues.generation;
    pendingChange_ = now;
  }
  offerAspect_ = aspectOf(cues.offer.get());
  if (pendingChange_ < 0) return true;
  if (cues.offer && cues.offer != lastShown_) return false;
  if (now < pendingChange_ + kSettleSeconds) return false;
  pendingChange_ = -1;
  return true;
}

void HalftimeStunt::step(double now, const StuntCues& cues, bool& stowRequest, std::uint32_t& counter,
                         StuntHands& hands) {
  // Runs before the switch so that offerAspect_ is current for the lowering and holding code.
  const bool settled = settle(now, cues);
  const double t = now - stateStart_;
  switch (state_) {
    case StuntState::silence:
      stepSilence(now, t, cues, hands);
      break;
    case StuntState::lowering:
      stepLowering(now, t, cues, hands);
      break;
    case StuntState::raising:
      raised_ = smooth(t / kMoveSeconds);
      if (t >= kMoveSeconds) {
        // An empty active slot goes to plain, which flips to the other slot on its own.
        go(slots_[std::size_t(active_)].kind == SlotKind::plain ? StuntState::plain : StuntState::holding, now);
      }
      break;
    case StuntState::plain:
      // Flips on a beat once 2 s have passed, or at 4 s regardless.
      if ((t >= 2 && cues.newBeat) || t >= 4) {
        wave_ = (wave_ + 1) % kCardWaves;
        flipStart_ = now;
        go(StuntState::flipping, now);
      }
      break;
    case StuntState::flipping:
      // fade_ falls by one per second of frame time; lastFrame_ is the previous frame's now, set
      // in handOver.
      fade_ = std::max(0.0f, fade_ - float(now - lastFrame_));
      if (t >= kFlipSeconds) {
        active_ = 1 - active_;
        // With flipStart_ at kNoFlip, sinceFlip becomes hugely negative until the next flip.
        flipStart_ = kNoFlip;
        go(StuntState::holding, now);
      }
      break;
    case StuntState::holding:
      stepHolding(now, t, cues, settled, stowRequest, counter, hands);
      break;
    case StuntState::idle:
      raised_ = 0;
      if (cues.quiet) {
        go(StuntState::silence, now);
      } else if (cues.offer) {
        // Lowering from 0 makes stepLowering rebuild the stand cards and try slot 0 again.
        raisedAtStart_ = 0;
        go(StuntState::lowering, now);
      }
      break;
    case StuntState::stowing:
      raised_ = (1 - smooth(t / kMoveSeconds)) * raisedAtStart_;
      if (t >= kMoveSeconds) {
        raised_ = 0;
        waitingStart_ = now;
        go(StuntState::waiting, now);
      }
      break;
    case StuntState::waiting: {
      const double w = now - waitingStart_;
      // Breaks after a loud hit, on a beat once 12 s have passed, or at 24 s at the latest.
      if (cues.loudHit || w >= 24 || (cues.newBeat && w >= 12)) startBreak(now, counter);
      break;
    }
    case StuntState::waving:
      // The angle sweeps 0 to 2π over 7 s, and the envelope ramps up over the first 0.8 s and down
      // over the last 0.8 s. At t = 3.5, the angle is π and the envelope is 1.
      waveAngle_ = std::min(t / kWaveSeconds, 1.0) * 2 * std::numbers::pi;
      waveEnvelope_ = float(std::min(t / 0.8, 1.0) * std::min(std::max(kWaveSeconds - t, 0.0) / 0.8, 1.0));
      if (t >= kWaveSeconds) {
        waveEnvelope_ = 0;
        go(StuntState::raising, now);
      }
      break;
    case StuntState::swaying:
      sway_ = float(std::min(t / 0.8, 1.0) * std::min(std::max(kSwaySeconds - t, 0.0) / 0.8, 1.0));
      if (t >= kSwaySeconds) {
        sway_ = 0;
        go(StuntState::raising, now);
      }
      break;
  }
  // Silence, lowering and idle handle quiet themselves; any other state starts lowering from its
  // current height.
  if (cues.quiet && !between(state_, {StuntState::silence, StuntState::lowering, StuntState::idle})) lowerFrom(now);
  handOver(now);
}

void HalftimeStunt::stepSilence(double now, double t, const StuntCues& cues, StuntHands& hands) {
  hands.closeProjection();
  if (!cues.quiet) {
    lowerFrom(now);
    return;
  }
  // flipStart_ is set so that sinceFlip equals q − 5.6, which is negative before the flip mark.
  // The wave moves on one pattern per cycle. For example, with baseWave_ 7 in the third cycle: (2
  // + 7) mod 9 = 0.
  const double q = std::fmod(t, kSilenceCycle);
  raised_ = silenceRaised(q);
  flipStart_ = now - (q - kSilenceFlip);
  active_ = 0;
  slots_[0].kind = SlotKind::plain;
  slots_[1].kind = SlotKind::cardPicture;
  slots_[0].picture = slots_[1].picture = cardPicture_;
  wave_ = int(std::fmod(std::floor(t / kSilenceCycle) + baseWave_, double(kCardWaves)));
  fade_ = 0;
}

void HalftimeStunt::stepLowering(double now, double t, const StuntCues& cues, StuntHands& hands) {
  raised_ = (1 - smooth(t / kMoveSeconds)) * raisedAtStart_;
  if (t < kMoveSeconds) return;
  raised_ = 0;
  fade_ = 0;
  hands.closeProjection();
  // In quiet it builds the 65-column block and returns to silence. Otherwise it lays out stand
  // cards for the offer's shape and loads slot 0, going idle when there is nothing to load.
  if (cues.quiet) {
    hands.buildCardBlock(kBlockColumns);
    go(StuntState::silence, now);
    return;
  }
  hands.buildStandCards(offerAspect_);
  layoutAspect_ = offerAspect_;
  active_ = 0;
  flipStart_ = kNoFlip;
  go(hands.loadSlot(0) ? StuntState::raising : StuntState::idle, now);
}

void HalftimeStunt::stepHolding(double now, double t, const StuntCues& cues, bool settled, bool& stowRequest,
                                std::uint32_t& counter, StuntHands& hands) {
  // The fade begins 15 s into a hold, and its argument reaches 1 at 23 s.
  fade_ = smooth((t - 15) * 0.125);
  const PictureSlot& shown = slots_[std::size_t(active_)];
  const bool projecting = shown.kind == SlotKind::projectedPlace;
  // With a projector and no offer, a change is new when nothing is projecting yet or a place is
  // requested. Otherwise, it is new when a projection is showing or the offer differs from the
  // last picture shown.
  const bool somethingNew = !cues.offer && cues.projector ? !projecting || cues.placeRequested
                                                          : projecting || cues.offer != lastShown_;
  // 0 marks an undrawn hold, so each hold draws one length between 8 and 10 s.
  if (holdTime_ == 0) holdTime_ = 8 + 2 * counterDraw(counter);
  const bool moment = (t >= holdTime_ && cues.newBeat) || t >= holdTime_ + 2;
  // A stow waits for a moment and wins over a change. An unsettled change goes at once, while a
  // settled one waits for a moment.
  const bool stow = stowRequest && moment && (!somethingNew || settled);
  const bool change = somethingNew && (!settled || moment) && !stow;
  if (stow) {
    stowRequest = false;
    holdTime_ = 0;
    raisedAtStart_ = raised_;
    go(StuntState::stowing, now);
    return;
  }
  if (!change) return;
  holdTime_ = 0;
  pendingChange_ = -1;
  // A new shape needs rebuilt stand cards, so the stunt lowers instead of flipping; if the load
  // fails, it stays in holding.
  if (std::fabs(offerAspect_ - layoutAspect_) > 0.01f) {
    lowerFrom(now);
  } else if (hands.loadSlot(1 - active_)) {
    wave_ = (wave_ + 1) % kCardWaves;
    flipStart_ = now;
    go(StuntState::flipping, now);
  }
}

// Alternates waves and sways, starting with a wave; each wave takes two counter draws, a start
// angle in [0, 2π) and a direction that is even odds either way.
void HalftimeStunt::startBreak(double now, std::uint32_t& counter) {
  if (waveNext_) {
    waveStart_ = 2 * std::numbers::pi * counterDraw(counter);
    waveDirection_ = counterDraw(counter) < 0.5f ? -1.0f : 1.0f;
    waveAngle_ = 0;
    waveEnvelope_ = 0;
    go(StuntState::waving, now);
  } else {
    sway_ = 0;
    go(StuntState::swaying, now);
  }
  waveNext_ = !waveNext_;
}

void HalftimeStunt::handOver(double now) {
  lastFrame_ = now;
  show_.raised = raised_;
  show_.sinceFlip = float(now - flipStart_);
  show_.wave = float(wave_);
  show_.activeSlot = float(active_);
  show_.fade = fade_;
  show_.kinds = {float(slots_[0].kind), float(slots_[1].kind)};
  show_.waveAngle = float(waveAngle_);
  show_.waveStart = float(waveStart_);
  show_.waveEnvelope = waveEnvelope_;
  show_.waveDirection = waveDirection_;
  show_.sway = sway_;
  // Silence always shows slot 1, the card picture; during a flip, the incoming slot is shown once
  // 1.225 s have passed.
  if (state_ == StuntState::silence) {
    show_.shownSlot = 1;
  } else if (state_ == StuntState::flipping && now - flipStart_ >= 1.225) {
    show_.shownSlot = 1 - active_;
  } else {
    show_.shownSlot = active_;
  }
  const PictureSlot& shown = slots_[std::size_t(show_.shownSlot)];
  show_.shownKind = float(shown.kind);
  const bool picture = shown.kind == SlotKind::chosenPicture || shown.kind == SlotKind::cardPicture;
  // Plain and projected slots report an aspect of 1.
  show_.shownAspect = picture ? aspectOf(shown.picture.get()) : 1.0f;
  logChange();
}

void HalftimeStunt::logChange() {
  // loggedState_ starts at −1, so the first frame logs when verbose.
  if (int(state_) == loggedState_ && wave_ == loggedWave_) return;
  loggedState_ = int(state_);
  loggedWave_ = wave_;
  if (verbose()) logOut("%s: cards %s, wave %s\n", kTag, stuntStateName(state_), cardWaveName(wave_));
}

// The slots' kinds are kept; only their textures and targets are dropped.
void HalftimeStunt::release() {
  lastShown_.reset();
  cardPicture_.reset();
  for (PictureSlot& slot : slots_) {
    slot.picture.reset();
    slot.target.reset();
  }
}

}  // namespace lum
