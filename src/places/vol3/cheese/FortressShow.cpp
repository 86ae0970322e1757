/*
 * Runs the fortress's timeline and writes it into the block the shaders draw from. step, called
 * once a frame, advances time and eases the cannon. It also turns the bouts between playing,
 * leaving and arriving, eases the American's story values and steps the banner. After that it
 * loads, fires, lobs and lands balls. Each landed ball makes a hole and a shouted word, and each
 * shot places a new target clear of the holes so far.
 */
#include "places/vol3/cheese/FortressShow.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr double kLeaving = 2.4, kArriving = 2.6;
constexpr double kLoading = 0.7, kReload = 0.25;
constexpr float kAimed = 0.004f;
// load counts rack_ down 9, 8 … 0 and restarts at 9 (also from any value above 9), so balls come
// out 12, 11, 10, 8 … 2 in turn.
constexpr std::array<std::uint32_t, 10> kRack = {2, 3, 4, 5, 6, 7, 8, 10, 11, 12};

// Easing that does not depend on frame rate: after dt = tau the value has covered about 63% of the
// way, and dt 0 leaves it as it was.
float eased(float from, float to, double dt, double tau) { return from + (to - from) * float(1 - std::exp(-dt / tau)); }

}  // namespace

FortressShow::FortressShow(std::uint32_t cheese, std::uint32_t targetSeed, std::uint32_t lobCounter,
                           std::uint32_t wordCounter)
    : cheese_(cheese % kFortressCheeses), words_(wordCounter), targetSeed_(targetSeed), lobCounter_(lobCounter) {
  // A launch time of -1 marks a slot as unused and, being the smallest, makes fire and lob pick it
  // first.
  for (auto& launch : block_.ballLaunch) launch = {0, 0, 0, -1};
  for (auto& launch : block_.lobLaunch) launch = {0, 0, 0, -1};
  holes_.reserve(block_.holes.size());
  banner_.hang({0, 80, 0}, 0);
  placeTarget();
  // The cannon starts on the first target, so the first shot need not wait for easing.
  aim_ = target_.aim;
}

void FortressShow::placeTarget() { target_ = placeFortressTarget(cheese_, targetSeed_, holes_); }

void FortressShow::step(const FortressHeard& heard) {
  // Paused or negative frames count as 0, which freezes the easing, the story and the banner.
  const double dt = heard.paused ? 0.0 : std::max(heard.dt, 0.0);
  time_ += dt;
  block_.head = {heard.height == 0 ? 1.0f : float(heard.width) / float(heard.height), float(time_),
                 float(holesMade_), float(heard.width)};
  ease(dt);
  turnBouts(dt, heard.beats);
  tellStory(heard, dt);
  const FortressVec offset{block_.cheese[0], block_.cheese[1], block_.cheese[2]};
  bannerMoved_ = banner_.step(time_, dt, offset, story_[0]);
  block_.beat[0] = float(heard.beats);
  if (heard.baked) load();
  // One step per two beats; fire sets lastStep_, so at most one ball goes per step.
  const std::int64_t step = std::int64_t(std::floor(heard.beats * 0.5));
  const bool live = !heard.paused && heard.baked && bout_ == FortressBout::playing;
  if (live && cheese_ == kAmerican && step != lastStep_) shoutForTheAmerican(step);
  // lastStep_ changes only when a ball fires, so a step whose aim is still off can fire later in
  // that step once the aim settles. Balls in flight count with the holes, so a bout never fires
  // more balls than its hole count.
  if (live && cheese_ != kAmerican && armed_ && step != lastStep_ &&
      ballsInFlight() + holesMade_ < fortressCheese(cheese_).holes && std::fabs(aim_.yaw - target_.aim.yaw) <= kAimed &&
      std::fabs(aim_.pitch - target_.aim.pitch) <= kAimed) {
    fire(step);
  }
  if (live && cheese_ == kStilton) lob(heard);
  knock(dt);
  land();
}

void FortressShow::ease(double dt) {
  const float droop = story_[1];
  aim_.yaw = eased(aim_.yaw, target_.aim.yaw, dt, 0.35);
  // A droop of 1 brings the pitch to -0.035 whatever the target's pitch.
  aim_.pitch = eased(aim_.pitch, target_.aim.pitch + droop * (-0.035f - target_.aim.pitch), dt, 0.35);
  block_.cannon[0] = aim_.yaw;
  block_.cannon[1] = aim_.pitch;
}

bool FortressShow::done() const {
  return cheese_ == kAmerican ? steps_ >= 16 : holesMade_ >= fortressCheese(cheese_).holes;
}

bool FortressShow::allLanded() const {
  for (std::size_t i = 0; i < fired_.size(); ++i) {
    if (fired_[i] && !landed_[i]) return false;
  }
  return true;
}

std::uint32_t FortressShow::ballsInFlight() const {
  std::uint32_t flying = 0;
  for (std::size_t i = 0; i < fired_.size(); ++i) flying += fired_[i] && !landed_[i] ? 1 : 0;
  return flying;
}

void FortressShow::turnBouts(double dt, double beats) {
  boutTimer_ += dt;
  // Leaving waits for every fired ball to land, including a cheddar's bounce.
  if (bout_ == FortressBout::playing && done() && allLanded()) {
    bout_ = FortressBout::leaving;
    boutTimer_ = 0;
  } else if (bout_ == FortressBout::leaving && boutTimer_ >= kLeaving) {
    bout_ = FortressBout::arriving;
    boutTimer_ = 0;
    holesMade_ = 0;
    holes_.clear();
    block_.holes = {};
    // The next bout takes the next cheese in a cycle of seven, with the knock cleared and a fresh
    // target on the emptied face.
    cheese_ = (cheese_ + 1) % kFortressCheeses;
    cannonHit_ = -1;
    placeTarget();
  } else if (bout_ == FortressBout::arriving && boutTimer_ >= kArriving) {
    bout_ = FortressBout::playing;
    boutTimer_ = 0;
    steps_ = 0;
    boutBeats_ = beats;
    // Only two-beat steps that begin after the bout has started count toward it.
    lastStep_ = std::int64_t(std::floor(beats * 0.5));
  }
  block_.head[2] = float(holesMade_);
  // While leaving, the slice moves off along (8, 90, 160) by o squared and reaches it at 2.4 s;
  // while arriving, it falls from 80 up by v cubed; while playing, the offset is zero.
  const float o = float(boutTimer_ / kLeaving), v = float(1 - boutTimer_ / kArriving);
  FortressVec offset;
  if (bout_ == FortressBout::leaving) offset = {8 * o * o, 90 * o * o, 160 * o * o};
  if (bout_ == FortressBout::arriving) offset = {0, 80 * v * v * v, 0};
  block_.cheese = {offset.x, offset.y, offset.z, float(cheese_)};
}

void FortressShow::tellStory(const FortressHeard& heard, double dt) {
  // The story runs only while the American's bout is played: arriving, the bout's first beat is not known yet.
  const bool telling = cheese_ == kAmerican && bout_ == FortressBout::playing;
  const std::array<float, 5> goal = telling ? fortressStory(heard.beats - boutBeats_) : std::array<float, 5>{};
  if (dt > 0) {
    // Outside the American's bout the goal is all zeros, so the story eases back to rest.
    for (std::size_t i = 0; i < story_.size(); ++i) story_[i] = eased(story_[i], goal[i], dt, 0.5);
  }
  block_.story = {story_[2], story_[3], story_[4], 0};
}

void FortressShow::load() {
  // Loading starts only when the cannon is disarmed, idle and past the 0.25 s reload gap, and
  // never for the American; 0.7 s later the cannon is armed.
  if (!armed_ && loadStart_ < 0 && time_ >= nextLoad_ && cheese_ != kAmerican) {
    rack_ = rack_ == 0 || rack_ > 9 ? 9 : rack_ - 1;
    loaded_ = kRack[rack_];
    loadStart_ = time_;
  }
  if (loadStart_ >= 0 && time_ - loadStart_ >= kLoading) {
    armed_ = true;
    loadStart_ = -1;
  }
  block_.beat[3] = float(rack_);
  block_.loading = {float(loadStart_), float(loaded_), float(rack_), 0};
}

void FortressShow::shoutForTheAmerican(std::int64_t step) {
  lastStep_ = step;
  const std::uint32_t before = steps_++;
  // Only every other step shouts, so a word comes every four beats. n runs 0, 1, 2 … as steps_
  // reaches 2, 4, 6 …, wraps after 4, and picks the side: -1 for even n, 1 for odd.
  if (before % 2 == 0) return;
  const std::uint32_t n = (steps_ / 2 - 1) % 5;
  words_.putUp(kAmerican, wordCounts_[kAmerican], n % 2 == 0 ? -1.0f : 1.0f, time_, std::int32_t(n));
}

void FortressShow::fire(std::int64_t step) {
  lastStep_ = step;
  std::size_t slot = 0;
  for (std::size_t i = 1; i < block_.ballLaunch.size(); ++i) {
    if (block_.ballLaunch[i][3] < block_.ballLaunch[slot][3]) slot = i;
  }
  const FortressVec d = fortressDirection(aim_);
  const FortressVec m = fortressMuzzle(aim_);
  // Gravity leaves z alone, so the flight time is the z distance to the face over the z speed.
  const float flight = (kFortressFace - m.z) / (kFortressBallSpeed * d.z);
  block_.ballLaunch[slot] = {m.x, m.y, m.z, float(time_)};
  block_.ballVelocity[slot] = {kFortressBallSpeed * d.x, kFortressBallSpeed * d.y, kFortressBallSpeed * d.z, flight};
  block_.ballNumber[slot] = {float(loaded_), d.x, d.y, d.z};
  // The ball keeps the target it was fired at, because the target moves right after.
  ballTargets_[slot] = target_;
  fired_[slot] = true;
  landed_[slot] = bounced_[slot] = false;
  armed_ = false;
  nextLoad_ = time_ + kReload;
  block_.cannon[2] = block_.beat[1] = float(time_);
  ++shots_;
  ++targetSeed_;
  // The new target avoids landed holes only; balls still in flight are not yet in holes_.
  placeTarget();
}

void FortressShow::lob(const FortressHeard& heard) {
  const std::int64_t step = std::int64_t(std::floor(heard.beats * 0.25));
  if (step == lastLobStep_) return;
  lastLobStep_ = step;
  std::size_t slot = 0;
  for (std::size_t i = 1; i < block_.lobLaunch.size(); ++i) {
    if (block_.lobLaunch[i][3] < block_.lobLaunch[slot][3]) slot = i;
  }
  const std::uint32_t base = lobCounter_++ * 0x9E3779B1u;
  const FortressVec start{(2 * fortressDraw(base, 71) - 1) * 20, (2 * fortressDraw(base, 72) - 1) * 12 + 26, 167};
  const float side = fortressDraw(base, 74) < 0.5f ? -1.0f : 1.0f;
  FortressVec aim{2 * side, 40, -20};
  float flight = 2.88f;
  lobHits_[slot] = false;
  // One lob in five flies high, past the cannon to z -20. The rest take 2.4 s and come down beside
  // the cannon, and while it is unhit four in ten of those strike it.
  if (fortressDraw(base, 73) >= 0.2f) {
    flight = 2.4f;
    lobHits_[slot] = cannonHit_ < 0 && fortressDraw(base, 76) < 0.4f;
    aim = lobHits_[slot] ? FortressVec{1.35f, 31.65f, 7.6f}
                         : FortressVec{(1.4f + 2.5f * fortressDraw(base, 75)) * side, 31.36f, 7.6f};
  }
  block_.lobLaunch[slot] = {start.x, start.y, start.z, float(time_)};
  // Adding g x t / 2 (4.905 x flight) to the vertical speed makes the lob reach aim.y exactly at
  // flight; from y 26 to 31.65 over 2.4 s that speed is about 14.13.
  block_.lobVelocity[slot] = {(aim.x - start.x) / flight, (aim.y - start.y) / flight + 4.905f * flight,
                              (aim.z - start.z) / flight, flight};
}

void FortressShow::knock(double dt) {
  for (std::size_t i = 0; i < lobHits_.size(); ++i) {
    if (lobHits_[i] && time_ - block_.lobLaunch[i][3] >= block_.lobVelocity[i][3]) {
      lobHits_[i] = false;
      // Only the first hit of a bout counts; turnBouts resets cannonHit_ to -1.
      if (cannonHit_ < 0) cannonHit_ = time_;
    }
  }
  float& knock = block_.beat[2];
  if (cannonHit_ >= 0) {
    const double ratio = std::min(1.0, (time_ - cannonHit_) / 0.35);
    // The knock ramps in as a square over 0.35 s, holds at 1 for the rest of the bout, then fades
    // out over 0.6 s.
    knock = float(ratio * ratio);
  } else if (knock > 0) {
    knock = std::max(0.0f, knock - float(dt / 0.6));
  }
}

void FortressShow::land() {
  for (std::size_t slot = 0; slot < fired_.size(); ++slot) {
    if (!fired_[slot] || landed_[slot]) continue;
    if (time_ - block_.ballLaunch[slot][3] < block_.ballVelocity[slot][3]) continue;
    landed_[slot] = true;
    // A ball's second landing after a bounce makes no hole.
    if (bounced_[slot]) continue;
    addHole(slot);
    if (cheese_ == kCheddar) bounce(slot);
    ++holesMade_;
    block_.head[2] = float(holesMade_);
    words_.putUp(cheese_, wordCounts_[cheese_], ballTargets_[slot].x, time_);
  }
}

void FortressShow::addHole(std::size_t slot) {
  // Past the block's hole capacity no hole is stored, though land still counts it.
  if (holes_.size() >= block_.holes.size()) return;
  const FortressTarget& at = ballTargets_[slot];
  const FortressCheese& cheese = fortressCheese(cheese_);
  float t = float(time_) + 2;
  if (cheese.dent) t = 1.0f;
  if (cheese.openAtOnce) t = 0.0f;
  const FortressHole hole{at.x, at.y, at.radius * cheese.radiusShare, t};
  block_.holes[holes_.size()] = {hole.x, hole.y, hole.radius, hole.t};
  holes_.push_back(hole);
}

void FortressShow::bounce(std::size_t slot) {
  std::array<float, 4>& launch = block_.ballLaunch[slot];
  std::array<float, 4>& velocity = block_.ballVelocity[slot];
  const float t = float(time_) - launch[3];
  const FortressVec at{launch[0] + velocity[0] * t, launch[1] + velocity[1] * t - 4.905f * t * t,
                       launch[2] + velocity[2] * t};
  const FortressVec moving{velocity[0], velocity[1] - 9.81f * t, velocity[2]};
  const float w = fortressMix(targetSeed_ * 683129967u + 364527u + std::uint32_t(slot) * 0x9E3779B1u);
  const FortressVec after{0.4f * moving.x + 5 * (2 * w - 1), 0.2f * moving.y + 6, -0.28f * moving.z};
  // Time to fall to y 0: the positive root of y + vy t - 4.905 t^2 = 0, capped at 4 s; from y 26
  // with vy 6 that is about 2.99 s.
  const float flight = std::min(4.0f, (after.y + std::sqrt(after.y * after.y + 19.62f * at.y)) / 9.81f);
  // Starting 0.3 back keeps the rebound off the face; clearing landed_ lets land catch the second
  // fall.
  launch = {at.x, at.y, at.z - 0.3f, float(time_)};
  velocity = {after.x, after.y, after.z, flight};
  landed_[slot] = false;
  bounced_[slot] = true;
}

}  // namespace lum
