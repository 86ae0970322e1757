/*
 * Owns the sticks' bodies in the physics world and advances them each heard frame. build removes
 * any old bodies and adds kStickCount new ones for an aspect. step, given positive time, updates
 * the tops, fires beat pushes, governs speeds, steps the world, flexes the bends, wraps positions
 * and gathers measures, in that order. view reads the poses back into room-local views for
 * drawing. lastBeat_ carries from frame to frame, so a push fires once each time the beat count
 * crosses a whole number.
 */
#include "places/vol2/SticksMotion.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

BodyDescription stickBody(const StickPlacement& p) {
  BodyDescription d{};
  d.position = {p.x, p.y, 0};
  const float c = std::cos(p.angle);
  const float s = std::sin(p.angle);
  // Axis 0 runs along the stick, axis 1 is its normal in the plane and axis 2 is z.
  d.axes[0] = {c, s, 0};
  d.axes[1] = {-s, c, 0};
  d.axes[2] = {0, 0, 1};
  d.restitution = 0.5f;
  d.friction = 0.45f;
  d.motionQuality = 1;
  d.kinematic = false;
  d.convexRadius = 0.015f;
  d.planar = 1;
  d.linearDamping = 0.35f;
  // Spin is damped much harder than travel, 5 against 0.35.
  d.angularDamping = 5.0f;
  d.mayRest = true;
  // Sticks pass through each other: the only things they meet are fixed, and the room has none.
  d.meetsOnlyFixed = true;
  return d;
}

Vec3f along(Vec3f origin, Vec3f direction, float distance) {
  return {origin.x + distance * direction.x, origin.y + distance * direction.y, origin.z + distance * direction.z};
}

Vec3f scaled(Vec3f v, float k) { return {v.x * k, v.y * k, v.z * k}; }

}  // namespace

bool SticksMotion::needsBuild(float aspect) const {
  // A change of one percent keeps the sticks; the slack keeps an aspect rounded to a float on that side.
  return count_ == 0 || std::fabs(double(aspect) - builtAspect_) > 0.01 * builtAspect_ * (1 + 1e-5);
}

void SticksMotion::build(float aspect, std::uint32_t seed) {
  // The old bodies go while count_ still holds how many there are.
  for (int i = 0; i < count_; ++i) world_.removeBody(sticks_[std::size_t(i)].body);
  roomWidth_ = stickRoomWidth(aspect);
  count_ = kStickCount;
  for (int j = 0; j < count_; ++j) {
    Stick& stick = sticks_[std::size_t(j)];
    // Resetting the stick drops the bends of the old build.
    stick = {};
    stick.room = j / kStickCount;
    // The half extents are half the length by 0.03 by 0.03.
    stick.body = world_.addBoxBody({kStickHalfLength, 0.03f, 0.03f},
                                   stickBody(placeStick(std::uint32_t(j), seed, roomWidth_)));
  }
  builtAspect_ = aspect;
}

void SticksMotion::step(const SticksBeat& beat, const SticksTunables& tunables) {
  if (!(beat.t > 0)) {
    // Time standing still takes the beat as heard, so that resuming does not fire a stale one.
    if (!beat.paused) lastBeat_ = beat.beats;
    return;
  }
  // Tops follow before the push, so a band's ratio is taken against a top already raised to it.
  tops_.follow(beat.signals, beat.t);
  push(beat, tunables);
  // Governing comes after the push and before the world steps, so a beat's kick is capped in the
  // frame it lands.
  govern(tunables, beat.t);
  world_.step(beat.t);
  totalSeconds_ += beat.t;
  for (int i = 0; i < count_; ++i) sticks_[std::size_t(i)].bends.step(beat.t);
  // Wrapping comes after the world step, so measures and views see centres inside the room.
  wrap();
  measure(beat.t);
}

void SticksMotion::push(const SticksBeat& beat, const SticksTunables& tunables) {
  // Beats going from 3.9 to 4.1 fire a push, 4.1 to 4.9 do not, and a backward jump never does.
  const bool newBeat = std::floor(beat.beats) > std::floor(lastBeat_);
  lastBeat_ = beat.beats;
  if (!newBeat || count_ == 0) return;
  for (int i = 0; i < count_; ++i) pushStick(i, beat, tunables);
  // Counts beats that pushed, not sticks.
  ++pushes_;
}

void SticksMotion::pushStick(int index, const SticksBeat& beat, const SticksTunables& tunables) {
  Stick& stick = sticks_[std::size_t(index)];
  BodyPose pose;
  Vec3f linear;
  Vec3f angular;
  float energy = 0;
  float mass = 0;
  // A stick whose pose or motion cannot be read gets no push or kick.
  if (!world_.poseOf(stick.body, pose) || !world_.motionOf(stick.body, linear, angular, energy, mass)) return;
  const Vec3f a{pose.axes[0].x, pose.axes[0].y, 0};
  // The normal is the axis turned a quarter turn counterclockwise in the plane.
  const Vec3f n{-a.y, a.x, 0};
  const Vec3f c = pose.position;
  const StickThrusts thrusts = stickThrusts(tunables, beat.signals, tops_, mass);
  world_.addVelocity(stick.body, scaled(n, thrusts.middle), c);
  world_.addVelocity(stick.body, scaled(n, thrusts.east), along(c, a, kStickHalfLength));
  // The east thrust at +L along the normal and the west at -L against it both turn the stick
  // counterclockwise. Equal east and west thrusts cancel in travel and only spin it.
  world_.addVelocity(stick.body, scaled(n, -thrusts.west), along(c, a, -kStickHalfLength));
  const float slide = stickSlide(tunables, beat.signals, tops_, mass, std::int64_t(std::floor(beat.beats)), index);
  if (slide != 0) world_.addVelocity(stick.body, scaled(a, slide), c);
  stick.bends.kick(thrusts, mass);
  // The totals follow stick 0 alone.
  if (index == 0) {
    thrusts_.middle += thrusts.middle;
    thrusts_.east += thrusts.east;
    thrusts_.west += thrusts.west;
  }
}

void SticksMotion::govern(const SticksTunables& tunables, float t) {
  for (int i = 0; i < count_; ++i) {
    const std::uint32_t body = sticks_[std::size_t(i)].body;
    Vec3f linear;
    Vec3f angular;
    float energy = 0;
    float mass = 0;
    if (!world_.motionOf(body, linear, angular, energy, mass)) continue;
    const float tip = stickTipSpeed(linear.x, linear.y, angular.z);
    // fastest_ and kept_ are maxima over the whole run.
    fastest_ = std::max(fastest_, tip);
    const StickGovernor g = governStick(tip, tunables.begins, tunables.most, t);
    kept_ = std::max(kept_, g.kept);
    if (!(g.scale < 1)) continue;
    // Both velocities take the same factor, so the stick's path keeps its curve.
    world_.setVelocity(body, scaled(linear, g.scale), scaled(angular, g.scale));
    ++governed_;
  }
}

void SticksMotion::wrap() {
  for (int i = 0; i < count_; ++i) {
    const Stick& stick = sticks_[std::size_t(i)];
    BodyPose pose;
    if (!world_.poseOf(stick.body, pose)) continue;
    const StickSpot spot = wrapIntoRoom({pose.position.x, pose.position.y}, stick.room, roomWidth_);
    // Only a stick that crossed an edge is moved.
    if (spot.x != pose.position.x || spot.y != pose.position.y) world_.setPosition(stick.body, {spot.x, spot.y, 0});
  }
}

void SticksMotion::measure(float t) {
  for (int i = 0; i < count_; ++i) {
    const Stick& stick = sticks_[std::size_t(i)];
    BodyPose pose;
    Vec3f linear;
    Vec3f angular;
    float energy = 0;
    float mass = 0;
    if (!world_.poseOf(stick.body, pose) || !world_.motionOf(stick.body, linear, angular, energy, mass)) continue;
    const float base = (roomWidth_ + kRoomGap) * float(stick.room);
    // Measures are taken in room-local coordinates, with the room's offset along x removed.
    const StickSight sight{pose.position.x - base, pose.position.y, pose.axes[0].x, pose.axes[0].y,
                           linear.x, linear.y, angular.z};
    measureStick(measures_[std::size_t(i)], sight, roomWidth_, t);
  }
}

void SticksMotion::view(std::span<StickView> views) const {
  // Views past count_ are left as they are; a stick whose pose cannot be read gets a default view.
  for (std::size_t i = 0; i < views.size() && i < std::size_t(count_); ++i) {
    const Stick& stick = sticks_[i];
    BodyPose pose;
    views[i] = {};
    if (!world_.poseOf(stick.body, pose)) continue;
    const float base = (roomWidth_ + kRoomGap) * float(stick.room);
    views[i] = {true, pose.position.x - base, pose.position.y, pose.axes[0].x, pose.axes[0].y,
                {stick.bends.bend[0], stick.bends.bend[1], stick.bends.bend[2]}};
  }
}

}  // namespace lum
