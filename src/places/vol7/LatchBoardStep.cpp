/*
 * Turns each frame's sound into the latch board's motion. step clamps the frame time, advances the
 * timers that count only while sound is heard, and feeds beats, band rises and section changes
 * into workLatch, which sets latch targets, hooks the chain or makes a friend hop. Section work is
 * queued per latch in `pending` and released by step's own countdown after sectionEvent, so the
 * first queued latch fires in the same frame. Band and overall levels are followed after the latch
 * work, the big door's hysteresis reads them, and the frame ends in substeps of at most 1/240 s.
 * All randomness comes from the one `random` state through draw, so the order of draws fixes the
 * shuffle and every later choice.
 */
#include <algorithm>
#include <cmath>
#include <span>

#include "os/Random.h"
#include "places/vol7/LatchBoardState.h"

namespace lum {
namespace {

constexpr double kTurn = 2 * M_PI;
constexpr std::uint32_t kBoardSeed = 0x1A7CB0A2u;

// x moves towards `target`, closing 1 - exp(-dt / pace) of the gap: `rising` while below it, else `falling`.
void ease(double& x, double target, double rising, double falling, double dt) {
  // The pace is picked from x before the move, and the factor stays between 0 and 1, so x never
  // overshoots. With dt 0.01 and a pace of 0.04 it closes 1 - exp(-0.25), about 22%, of the gap.
  x += (target - x) * (1 - std::exp(-dt / (x < target ? rising : falling)));
}

// NaN, infinite and negative band values count as 0, so one bad band cannot poison a mean.
double positiveOrZero(float x) { return std::isfinite(x) && x > 0 ? double(x) : 0.0; }

// The beat's landing time: 0.8 of a beat, or 0.4 s without a usable rate.
double landingTime(double rate) { return std::isfinite(rate) && rate > 0.5 ? 0.8 / rate : 0.4; }

}  // namespace

// Decays the peak first, then lifts it to the floor or to x, so x / peak is at most 1 and the
// divisor never drops below the floor. Example: peak 0.01, decay 4, dt 1 gives 0.01 · exp(-0.25) ≈
// 0.0078, and x 0.004 answers about 0.51.
double LatchPeak::relative(double x, double dt) {
  if (dt > 0) peak *= std::exp(-dt / decay);
  peak = std::max({floor, peak, x});
  return std::clamp(x / peak, 0.0, 1.0);
}

float LatchBoardState::draw() {
  // The 24-bit unit value is read from `random` after xorshift32 advances it, so each draw depends
  // on all the draws before it.
  xorshift32(random);
  return float(unit24(random));
}

void LatchBoardState::resetBoard() {
  *this = LatchBoardState{LatchBoardState::Unsettled{}};
  // Replacing the whole object resets counts, timers and `random` too; the 720 unpushed chain
  // steps of 1/240 s are the three seconds of settling.
  for (int k = 0; k < 720; ++k) swingChain(0, kSubstep);
}

void LatchBoardState::seed(std::uint32_t s) {
  // A zero seed takes the board's own constant instead.
  random = s ? s : kBoardSeed;
  std::array<std::int32_t, kLatches> friends{0, 1, 2, 3, 4, 5};
  // Fisher–Yates from the top: for k = 6 down to 2 one of the first k friends is swapped into
  // place k - 1; the min keeps j below k should draw() * k round up to k.
  for (std::size_t k = 6; k >= 2; --k) {
    const std::size_t j = std::min(std::size_t(draw() * float(k)), k - 1);
    std::swap(friends[k - 1], friends[j]);
  }
  for (std::size_t i = 0; i < kLatches; ++i) {
    doors[i].friendNumber = friends[i];
    doors[i].idlePhase = double(draw()) * kTurn;
    latches[i].phase = double(draw()) * kTurn;
  }
  // Position and target are set together, so the mouse starts at its place rather than gliding
  // there.
  mouseSpot.position = mouseSpot.target = std::floor(draw() * 6.0f);
  mouseMoveTimer = double(draw()) * 20;
  doorTimer = double(draw()) * 20;
  // Even odds of the mouse starting in or out.
  mouseOut.position = mouseOut.target = draw() < 0.5f ? 0.0 : 1.0;
}

std::array<std::size_t, 2> LatchBoardState::bandGroup(std::size_t i, std::size_t count) {
  // Integer division spreads the groups: with 32 bands latch 0 takes bands 4..7, latch 4 takes
  // 20..23 and latch 5 takes 24..31, so the lowest eighth feeds no latch. With fewer than eight
  // bands a group can be empty.
  const std::size_t from = (i + 1) * count / 8;
  return {from, i + 1 == kLatches ? count : (i + 2) * count / 8};
}

// Level scales the swing, and followBands also turns the phase faster at higher level.
double LatchBoardState::wobble(std::size_t i) const { return latches[i].level * std::sin(latches[i].phase); }

bool LatchBoardState::openEnough(std::size_t i) const {
  const Latch& latch = latches[i];
  // Each kind has its own test: the chain must be off its hook, the gate must have had 0.3 s since
  // it was worked, the button must be within 0.1 of its target turn, and the rest must be more
  // than 0.9 of the way open.
  switch (i) {
    case chain: return !chainPoints.hooked;
    case gate: return latch.sinceMoved > 0.3;
    case button: return std::fabs(latch.mover.position - latch.mover.target) < 0.1;
    default: return latch.mover.position > 0.9;
  }
}

void LatchBoardState::step(const LatchBoardInput& in) {
  // A non-finite dt leaves the whole state untouched, timers included.
  if (!std::isfinite(in.dt)) return;
  // At most 0.1 s a frame, so no more than 24 substeps follow.
  const double dt = std::min(in.dt, 0.1);
  if (dt <= 0) return;
  // Below a peak of 0.004 the frame counts as silence and its beats are ignored.
  const bool sound = std::isfinite(in.peak) && in.peak > 0.004f;
  const bool beat = in.beatNow && sound;
  sinceBeat = beat ? 0.0 : std::min(60.0, sinceBeat + dt);
  const std::span<const float> bands = in.bands ? std::span<const float>(in.bands, in.bandCount) : std::span<const float>();
  std::int32_t rise = rises.step(bands, in.onset, in.kick, dt);
  // A bass rise within 0.12 s of a beat is dropped, so the bass of a beat just heard does not also
  // work a latch.
  if (rise == BandRiseFollower::kBass && sinceBeat <= 0.12) rise = BandRiseFollower::kNone;
  for (Latch& latch : latches) latch.sinceMoved = std::min(60.0, latch.sinceMoved + dt);
  // These timers advance only while sound is heard, so the 20 s door and mouse waits and each
  // door's openFor count music seconds.
  if (sound) {
    doorTimer = std::min(600.0, doorTimer + dt);
    mouseMoveTimer = std::min(600.0, mouseMoveTimer + dt);
    for (LittleDoor& door : doors) {
      if (door.mover.target <= 0) continue;
      door.openFor = std::min(600.0, door.openFor + dt);
      counts.longestOpen = std::max(counts.longestOpen, door.openFor);
    }
  }
  sinceBeatShut = std::min(60.0, sinceBeatShut + dt);
  if (beat) {
    ++counts.beats;
    beatImpulses(in.rate);
  }
  // Rises 1..7 map to latches 0..5, rises 6 and 7 both to the button; the 1.2 s limit in workLatch
  // still applies.
  if (rise >= 1 && rise <= 7) workLatch(std::size_t(std::min(rise - 1, 5)), Wish::toggle, true);
  if (in.section >= 1 && in.section <= 4) sectionEvent(in.section, in.rate);
  for (std::size_t i = 0; i < kLatches; ++i) {
    Latch& latch = latches[i];
    // Queued section work counts down and fires once, on the frame it falls below 0, with the mode
    // sectionEvent stored; it is not band work, so the 1.2 s limit does not hold it back.
    if (latch.pending < 0) continue;
    latch.pending -= dt;
    if (latch.pending >= 0) continue;
    workLatch(i, latch.pendingMode == 0 ? Wish::toggle : latch.pendingMode == 1 ? Wish::undo : Wish::doUp, false);
    latch.pending = -1;
  }
  // The door picked always has its latch undone, so the toggle does it up; sinceBeatShut restarts
  // only if the latch really moved.
  if (sound && (beat || in.kick)) {
    const std::int32_t shut = doorToShut(in.rate);
    if (shut >= 0 && workLatch(std::size_t(shut), Wish::toggle, true)) {
      sinceBeatShut = 0;
      ++counts.shutAtLongest;
    }
  }
  followBands(bands, dt);
  followOverall(bands, dt);
  // The big door follows the swell only 20 music seconds after its last change, opening above 0.8
  // and shutting below 0.45 so it does not flicker at one threshold.
  if (doorTimer >= 20) {
    if (!bigDoorOpen && relSmooth > 0.8) {
      openBigDoor();
    } else if (bigDoorOpen && relSmooth < 0.45) {
      shutBigDoor();
    }
  }
  silence = sound ? 0.0 : std::min(60.0, silence + dt);
  // `playing` eases towards 1 during the first 1.5 s of silence and towards 0 after, rising with
  // pace 0.5 s and falling with 1.2 s.
  ease(playing, silence < 1.5 ? 1.0 : 0.0, 0.5, 1.2, dt);
  const double sway = silence < 1.5 ? (latches[chain].level + latches[hasp].level) / 2 : 0.0;
  // NaN in either level leaves midSway as it was.
  if (std::isfinite(sway)) ease(midSway, sway, 0.06, 0.25, dt);
  // The small epsilon keeps an exact 1/60 s at 4 substeps of 1/240 s rather than 5 from rounding;
  // 0.1 s gives 24.
  const int substeps = std::max(1, int(std::ceil(dt * 240 - 1e-9)));
  for (int k = 0; k < substeps; ++k) substep(dt / substeps);
}

void LatchBoardState::beatImpulses(double rate) {
  const double landing = landingTime(rate);
  // Impulses only ever raise a speed. The knocker knocks while the big door is almost shut; the
  // mouse hops only when the door is well open and music is playing, and between 0.25 and 0.6
  // neither moves.
  if (bigDoor.position < 0.25) {
    // sqrt(100 · Δh) is the launch speed that climbs Δh against a deceleration of 50. At rate 2
    // the landing is 0.4 s, the height (0.4 / 0.5536)² ≈ 0.52, and from rest the speed about 7.2.
    const double height = std::clamp(std::pow(landing / 0.5535533905932738, 2), 0.25, 0.95);
    knockerSpeed = std::max(knockerSpeed, std::sqrt(100 * std::max(0.0, height - knockerHeight)));
  } else if (bigDoor.position > 0.6 && playing > 0.5) {
    // The hop is capped at 0.03 plus 0.06 of the instant level; sqrt(12 · Δh) matches a
    // deceleration of 6.
    const double height = std::min(std::pow(landing / 1.2844570503761732, 2), 0.03 + 0.06 * relInstant);
    hopSpeed = std::max(hopSpeed, std::sqrt(12 * std::max(0.0, height - hopHeight)));
  }
}

// Works latch `i`: the music toggles it (at most once in 1.2 s), a section undoes it, does it up or toggles it.
// A friend whose door has just opened hops instead. Answers whether the latch moved.
bool LatchBoardState::workLatch(std::size_t i, Wish wish, bool byBand) {
  Latch& latch = latches[i];
  LittleDoor& door = doors[i];
  // Band work on a latch is refused within 1.2 s of its last move.
  if (byBand && latch.sinceMoved < 1.2) return false;
  // A section's do-up leaves the gate and the button alone.
  if (!byBand && wish == Wish::doUp && (i == gate || i == button)) return false;
  // `undo` is true for an explicit undo or a toggle of a latch that is done up; a toggle of an
  // undone latch does it up.
  const bool undo = wish == Wish::undo || (wish == Wish::toggle && !latch.unlatched);
  // A door opened under 6 s ago and still ajar turns any do-up, or any work on an already undone
  // latch, into a hop of its friend: the latch stays, but sinceMoved restarts so band work waits
  // again, and the answer is false.
  if (door.mover.position > 0.05 && door.sinceOpened < 6 && (!undo || latch.unlatched)) {
    door.bobSpeed = std::max(door.bobSpeed, std::sqrt(6 * std::max(0.0, 0.05 - door.bob)));
    latch.sinceMoved = 0;
    ++counts.friendsBobbed;
    return false;
  }
  const bool doorShut = door.mover.position <= 0.05;
  switch (i) {
    case chain:
      // The chain is hooked back only when done up behind a shut door; an undo also marks it
      // unsettled.
      chainPoints.hooked = !undo && doorShut;
      chainPoints.settled = chainPoints.settled && !undo;
      break;
    // The gate lifts towards 0.5 for any wish, sqrt(80 · Δh) being the launch speed against a
    // deceleration of 40.
    case gate: gateSpeed = std::max(gateSpeed, std::sqrt(80 * std::max(0.0, 0.5 - gateLift))); break;
    case button:
      // The button turns one step on with every undo, and on a do-up only while its door is shut.
      if (doorShut || undo) latch.mover.target += 1;
      break;
    // A plain latch goes to 0 only when done up behind a shut door; otherwise it is sent to or
    // held at 1.
    default: latch.mover.target = !undo && doorShut ? 0.0 : 1.0;
  }
  latch.unlatched = undo;
  latch.sinceMoved = 0;
  ++latch.moves;
  return true;
}

// A change of section works all six latches a quarter beat apart from a random one, may move the mouse on and
// opens, shuts or turns round at the big door.
void LatchBoardState::sectionEvent(std::int32_t kind, double rate) {
  // Sections 1 and 3 undo every latch, 2 does them up and 4 toggles them.
  constexpr std::int32_t kModes[4] = {1, 2, 1, 0};
  // A quarter beat, clamped to 0.07..0.2 s; at rate 2 the latches go 0.125 s apart.
  const double gap = std::clamp(std::isfinite(rate) && rate > 0 ? 0.25 / rate : 0.2, 0.07, 0.2);
  const std::size_t start = std::min<std::size_t>(5, std::size_t(draw() * 6.0f));
  for (std::size_t k = 0; k < kLatches; ++k) {
    Latch& latch = latches[(start + k) % kLatches];
    // The start latch gets 0, so step's countdown after this call works it in the same frame;
    // earlier queued work is overwritten.
    latch.pending = double(k) * gap;
    latch.pendingMode = kModes[kind - 1];
  }
  // The mouse moves on one place at most every 20 music seconds.
  if (mouseMoveTimer >= 20) {
    mouseSpot.target += 1;
    mouseMoveTimer = 0;
  }
  // The big door opens after 20 s shut, shuts after 40 s open, and otherwise the mouse inside
  // swaps between in and out.
  if (!bigDoorOpen && doorTimer >= 20) {
    openBigDoor();
  } else if (bigDoorOpen && doorTimer >= 40) {
    shutBigDoor();
  } else if (bigDoorOpen) {
    mouseOut.target = 1 - mouseOut.target;
  }
  ++counts.sections;
}

// Opening restarts doorTimer and sends the mouse out; shutting restarts the timer but leaves
// mouseOut as it is.
void LatchBoardState::openBigDoor() {
  bigDoorOpen = true;
  doorTimer = 0;
  bigDoor.target = 1.4;
  ++counts.doorChanges;
  mouseOut.target = 1;
}

void LatchBoardState::shutBigDoor() {
  bigDoorOpen = false;
  doorTimer = 0;
  bigDoor.target = 0;
  ++counts.doorChanges;
}

// The door the beat shuts: the one open longest (six seconds at least) among the undone latches, when the
// doors' remaining times crowd each other at the music's pace.
std::int32_t LatchBoardState::doorToShut(double rate) const {
  // No shut within 0.8 s of the last one the beat made.
  if (sinceBeatShut < 0.8) return -1;
  // Doors that are no candidates sort to the end.
  std::array<double, kLatches> remaining;
  // Only the first `candidates` entries are read after the sort.
  remaining.fill(1e9);
  std::size_t candidates = 0;
  std::int32_t chosen = -1;
  for (std::size_t i = 0; i < kLatches; ++i) {
    const LittleDoor& door = doors[i];
    if (!latches[i].unlatched || door.mover.target <= 0) continue;
    remaining[candidates++] = 20 - door.openFor;
    // The chosen door is the one open longest among those open 6 s or more whose latch is out of
    // its 1.2 s wait.
    if (door.openFor >= 6 && latches[i].sinceMoved >= 1.2 && (chosen < 0 || door.openFor > doors[std::size_t(chosen)].openFor)) {
      chosen = std::int32_t(i);
    }
  }
  if (chosen < 0) return -1;
  std::sort(remaining.begin(), remaining.end());
  // The door shuts when the k-th smallest time left to 20 s is within k paces. At rate 2 the pace
  // is 1.3 s: doors open 19.5 and 19 s leave 0.5 and 1, and 1 ≤ 1.3 shuts the 19.5 s door; 19 and
  // 12 leave 1 and 8 and nothing shuts.
  const double pace = std::isfinite(rate) && rate > 0.5 ? 1 / rate + 0.8 : 1.8;
  for (std::size_t k = 0; k < candidates; ++k) {
    if (remaining[k] <= double(k) * pace) return chosen;
  }
  return -1;
}

void LatchBoardState::followBands(std::span<const float> bands, double dt) {
  for (std::size_t i = 0; i < kLatches; ++i) {
    Latch& latch = latches[i];
    // With no bands every group is empty, the mean is 0 and the levels fall away.
    const auto [from, to] = bandGroup(i, bands.size());
    double sum = 0;
    for (std::size_t b = from; b < to; ++b) sum += positiveOrZero(bands[b]);
    double mean = to > from ? sum / double(to - from) : 0.0;
    if (!std::isfinite(mean)) mean = 0;
    const double rel = latch.peak.relative(mean, dt);
    if (!std::isnan(rel)) ease(latch.level, rel, 0.04, 0.5, dt);
    // At level 1 the phase turns two full turns a second.
    latch.phase = std::fmod(latch.phase + 4 * M_PI * dt * latch.level, kTurn);
  }
}

void LatchBoardState::followOverall(std::span<const float> bands, double dt) {
  double sum = 0;
  for (const float band : bands) sum += positiveOrZero(band);
  double total = bands.empty() ? 0.0 : sum / double(bands.size());
  if (!std::isfinite(total)) total = 0;
  // The overall level rises with pace 0.5 s and falls with 2.5 s; relSmooth compares it with a
  // peak decaying over 30 s, relInstant the unsmoothed mean with that same peak.
  ease(overall, total, 0.5, 2.5, dt);
  relSmooth = overallPeak.relative(overall, dt);
  relInstant = std::clamp(total / std::max(0.002, overallPeak.peak), 0.0, 1.0);
}

}  // namespace lum
