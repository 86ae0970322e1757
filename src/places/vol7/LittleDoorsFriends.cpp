#include <algorithm>
#include <cmath>

#include "places/vol7/LittleDoorsState.h"

namespace lum {
namespace {

struct Drawn {
  std::uint32_t h;
  std::uint32_t g;
};

// The board's draw: two words from one, the second taken from the middle of the mixed word.
Drawn draw(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  const std::uint32_t y = x * 0x846ca68bu;
  return {y ^ (y >> 16), (y >> 8) ^ (y >> 24)};
}

std::uint32_t doorConstant(std::size_t k) { return std::uint32_t(k) * 0x9e3779b9u; }

constexpr std::uint32_t kPictureSalt = 0x3a62b0f0u;
constexpr std::uint32_t kSectionStep = 0x85ebca6bu;
// Doors 0 to 5 change this many beats after a section event: from the middle of the top row outwards.
constexpr std::array<double, 6> kSectionDelays = {0.25, 0.75, 1.25, 0, 0.5, 1.0};

}  // namespace

LittleDoorsState LittleDoorsState::seed(std::uint32_t s) {
  LittleDoorsState state;
  state.seedNumber = s;
  for (std::size_t k = 0; k < kDoors; ++k) {
    const Drawn d = draw(s ^ doorConstant(k));
    state.doors[k].friendNumber = std::int32_t(d.h % 5);
    state.doors[k].variant = std::int32_t(d.g % 6);
  }
  state.pictureDoor = std::int32_t(draw(s ^ kPictureSalt).h % 6);
  state.doors[std::size_t(state.pictureDoor)].pictureTurn = 1;
  return state;
}

bool LittleDoorsState::still(std::size_t k) const {
  const LittleDoorPanel& d = doors[k];
  return !d.open && d.opening < 0.01 && std::fabs(d.speed) < 0.05;
}

// A change of section at least 40 beats after the last one opens (or, when the music grew quieter, shuts) the
// doors one after another.
void LittleDoorsState::sectionEvent(std::int32_t section) {
  if (section < 1 || section > 4 || ear.doorBeats - lastSection < 40) return;
  lastSection = ear.doorBeats;
  ++sections;
  const bool target = section != 2;
  for (std::size_t k = 0; k < kDoors; ++k) {
    LittleDoorPanel& d = doors[k];
    if (d.open == target) continue;
    d.scheduledAt = ear.doorBeats + kSectionDelays[k];
    d.scheduledOpen = target;
  }
}

// After each counted section event every door gets a new friend and variant on the first frame it stands shut.
void LittleDoorsState::redrawFriends() {
  for (std::size_t k = 0; k < kDoors; ++k) {
    LittleDoorPanel& d = doors[k];
    if (d.open || d.opening >= 0.01 || d.friendDrawnAt == sections) continue;
    const Drawn drawn = draw((std::uint32_t(sections) * kSectionStep) ^ seedNumber ^ doorConstant(k));
    std::int32_t f = std::int32_t(drawn.h % 5);
    if (f == d.friendNumber) f = (f + 1) % 5;
    std::int32_t v = std::int32_t(drawn.g % 6);
    if (v == d.variant) v = (v + 1) % 6;
    d.friendNumber = f;
    d.variant = v;
    d.friendDrawnAt = sections;
  }
}

// The picture moves on to another still door, preferring one whose band is lively, then the one that held it
// longest ago.
void LittleDoorsState::movePicture() {
  if (!moveWanted || !still(std::size_t(pictureDoor))) return;
  const std::uint32_t salt = std::uint32_t(closings) * 0x79b90000u + kPictureSalt;
  const std::size_t start = draw((std::uint32_t(sections) * kSectionStep) ^ seedNumber ^ salt).h % 6;
  std::int32_t taken = -1;
  for (std::size_t step = 0; step < kDoors; ++step) {
    const std::size_t c = (start + step) % kDoors;
    if (std::int32_t(c) == pictureDoor || !still(c)) continue;
    if (taken < 0) {
      taken = std::int32_t(c);
      continue;
    }
    const std::size_t t = std::size_t(taken);
    const bool quietC = ear.listeners[c].level < 0.2, quietT = ear.listeners[t].level < 0.2;
    const bool livelier = quietT && !quietC;
    const bool older = quietC == quietT && std::uint32_t(doors[c].pictureTurn) < std::uint32_t(doors[t].pictureTurn);
    if (livelier || older) taken = std::int32_t(c);
  }
  if (taken < 0) return;
  pictureDoor = taken;
  moveWanted = false;
  doors[std::size_t(taken)].pictureTurn = ++turns;
}

// Each time the picture door has swung and come back to rest shut, a closing is counted and the picture is to
// move on.
void LittleDoorsState::countClosings() {
  const LittleDoorPanel& d = doors[std::size_t(pictureDoor)];
  const bool shut = !d.open && d.opening < 0.01;
  if (!shut) {
    restCounted = false;
  } else if (std::fabs(d.speed) < 0.05 && !restCounted) {
    ++closings;
    moveWanted = true;
    restCounted = true;
  }
}

void LittleDoorsState::chooseDancer() {
  dancer = -1;
  double latest = -1e18;
  for (std::size_t k = 0; k < kDoors; ++k) {
    if (std::int32_t(k) == pictureDoor || !doors[k].open || doors[k].changedAt <= latest) continue;
    latest = doors[k].changedAt;
    dancer = std::int32_t(k);
  }
}

void LittleDoorsState::pulseAndSway(const LittleDoorsHeard& heard) {
  if (heard.fired) {
    pulse = 1;
    swaySign = -swaySign;
  } else {
    pulse *= std::exp(-heard.dt / 0.22);
  }
  const double a = pulse * ear.presence;
  pulseShown = a + (pulseShown - a) * std::exp(-heard.dt / 0.04);
  const double b = swaySign * ear.presence;
  sway = b + (sway - b) * std::exp(-4 * heard.dt);
}

}  // namespace lum
