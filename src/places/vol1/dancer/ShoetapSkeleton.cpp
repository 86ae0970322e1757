/*
 * Builds a frame's fifteen capsules. shoetapSkeleton puts hips and shoulders on the leaned body
 * axis, with sideways offsets shrunk by cos(turn). It pulls planted feet in with limitLeg, places
 * knees and elbows with solveLimb and mitten tips with mittenTip, then fills each ShoetapBone
 * slot. shoetapCheckKnees adds a diagnostic whose switch, frame count and quiet countdown share
 * one process-wide object; its mutex guards the count and the countdown.
 */
#include "places/vol1/dancer/ShoetapSkeleton.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {
namespace {

// A leg leaning up to 0.19 radians from straight down is unchanged; beyond that the lean is
// squeezed toward 0.19 + 0.09 = 0.28 without reaching it.
constexpr float kLegLimit = 0.19f;
constexpr float kLegSoftness = 0.09f;
// After a report, backward frames are counted but not logged for this many checked frames.
constexpr int kQuietFrames = 120;

ShoetapPoint plus(ShoetapPoint a, float scale, ShoetapPoint direction) {
  return {a.x + scale * direction.x, a.y + scale * direction.y};
}

ShoetapCapsule capsule(ShoetapPoint from, ShoetapPoint to, float startRadius, float endRadius) {
  return {from.x, from.y, to.x, to.y, startRadius, endRadius};
}

// Where the mitten's tip is: along the forearm, turned to point straight out by `flat`.
ShoetapPoint mittenTip(ShoetapPoint elbow, ShoetapPoint hand, float hipX, float flat, float length) {
  float dx = hand.x - elbow.x;
  float dy = hand.y - elbow.y;
  float norm = std::sqrt(dx * dx + dy * dy + 1e-8f);
  dx /= norm;
  dy /= norm;
  if (flat > 0) {
    // With `flat` the direction blends toward horizontal, away from the hip: tanh(20·(hand.x −
    // hipX)) is about 0.96 for a hand 0.1 out, and near 0 over the hip.
    dx += (std::tanh(20 * (hand.x - hipX)) - dx) * flat;
    dy += (0 - dy) * flat;
    norm = std::sqrt(dx * dx + dy * dy + 1e-8f);
    dx /= norm;
    dy /= norm;
  }
  return {hand.x + length * dx, hand.y + length * dy};
}

struct KneeCheck {
  bool enabled = false;
  std::uint32_t frames = 0;
  int quiet = 0;
  std::mutex mutex;
};

KneeCheck& kneeCheck() {
  static KneeCheck check;
  static std::once_flag read;
  // Read once per process; later changes to LUM_KNEE_CHECK have no effect.
  std::call_once(read, [] { check.enabled = tunableSet("LUM_KNEE_CHECK"); });
  return check;
}

// Knee x minus the midpoint of hip and ankle x. Thigh from 0 to 0.05 with the ankle at 0.02 gives
// 0.05 − 0.01 = 0.04.
float kneeJut(const ShoetapCapsule& thigh, const ShoetapCapsule& shin) {
  return thigh.bx - (thigh.ax + shin.bx) / 2;
}

void checkKnees(const ShoetapPose& pose, const ShoetapKneeContext& context, const ShoetapCapsules& bones) {
  KneeCheck& check = kneeCheck();
  // Frames with a knee swivel of 0.05 or more are not checked.
  if (!check.enabled || !verbose() || context.kneeSwivel >= 0.05f) return;
  const float cosine = std::cos(pose.turn);
  // Past a quarter turn the body shows its other side, so the facing flips, as in shownFacing.
  const float facing = cosine < 0 ? -context.facing : context.facing;
  const float left = kneeJut(bones[kLeftThigh], bones[kLeftShin]);
  const float right = kneeJut(bones[kRightThigh], bones[kRightShin]);
  const bool leftBack = facing * left < -0.02f;
  const bool rightBack = facing * right < -0.02f;
  const std::lock_guard<std::mutex> lock(check.mutex);
  if (leftBack || rightBack) {
    ++check.frames;
    if (check.quiet <= 0) {
      check.quiet = kQuietFrames;
      logOut("DANCER KNEES BACKWARDS: move %s on surface %d, %s%s against facing %+.0f (knee jut left %+.3f right "
             "%+.3f, travel %+.0f, turn %.2f rad, cos %+.2f); %ld such frames so far\n",
             context.move, static_cast<int>(pose.surface), leftBack ? "left knee " : "", rightBack ? "right knee" : "",
             static_cast<double>(facing), static_cast<double>(left), static_cast<double>(right),
             static_cast<double>(context.facing), static_cast<double>(pose.turn), static_cast<double>(cosine),
             static_cast<long>(check.frames));
    }
  }
  // The countdown runs on every checked frame, backwards or not, so at most one line is logged per
  // 120 checked frames.
  if (check.quiet > 0) --check.quiet;
}

}  // namespace

// Law of cosines, with the distance clamped into the reachable range so out-of-reach targets get a
// nearly straight or nearly folded limb. Example: bones 0.25 each, target 0.3 straight below:
// along 0.15, across 0.2, joint at (root.x + 0.2·bend, root.y − 0.15).
ShoetapPoint solveLimb(ShoetapPoint root, ShoetapPoint target, float upper, float lower, float bend) {
  const float dx = target.x - root.x;
  const float dy = target.y - root.y;
  const float reach = std::sqrt(dx * dx + dy * dy + 1e-8f);
  const float d = std::clamp(reach, std::fabs(upper - lower) + 0.001f, upper + lower - 0.001f);
  const float along = (d * d + upper * upper - lower * lower) / (2 * d);
  const float across = std::sqrt(std::max(upper * upper - along * along, 0.0f));
  // A target at the root has no direction: the joint then stays at the root.
  const float x = dx / reach;
  const float y = dy / reach;
  return {root.x + along * x - across * bend * y, root.y + along * y + across * bend * x};
}

ShoetapPoint limitLeg(ShoetapPoint hip, ShoetapPoint target) {
  const float dx = target.x - hip.x;
  const float dy = target.y - hip.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Uses |dx| so both sides are limited alike; a target above the hip still comes back below it.
  const float angle = std::atan2(std::fabs(dx), -dy);
  if (d <= 0 || angle <= kLegLimit) return target;
  // A lean of 0.4 becomes 0.19 + 0.09·tanh(2.33) ≈ 0.278; the foot swings about the hip, keeping
  // its distance d.
  const float m = kLegLimit + kLegSoftness * std::tanh((angle - kLegLimit) / kLegSoftness);
  const float side = dx < 0 ? -1.0f : 1.0f;
  return {hip.x + d * side * std::sin(m), hip.y - d * std::cos(m)};
}

int shoetapSkeleton(const ShoetapPose& pose, const ShoetapProportions& p, ShoetapCapsules* out) {
  if (!out) return 0;
  const float c = std::cos(pose.turn);
  const float s = std::sin(pose.lean);
  const float k = std::cos(pose.lean);
  const ShoetapPoint up{-s, k};
  // Scaled by cos(turn): at a quarter turn both hips and both shoulders meet on the axis.
  const ShoetapPoint across{k * c, s * c};
  const ShoetapPoint hip = pose.hip;
  const ShoetapPoint chest = plus(hip, p.chestHeight - p.hipHeight, up);
  const ShoetapPoint shoulder = plus(hip, p.shoulderHeight - p.hipHeight, up);
  const ShoetapPoint shoulders[2] = {plus(shoulder, -p.shoulderHalfWidth, across),
                                     plus(shoulder, p.shoulderHalfWidth, across)};
  const ShoetapPoint hips[2] = {plus(hip, -p.hipHalfWidth, across), plus(hip, p.hipHalfWidth, across)};
  ShoetapPoint knees[2];
  ShoetapPoint ankles[2];
  ShoetapPoint elbows[2];
  ShoetapPoint hands[2];
  ShoetapPoint tips[2];
  for (int side = 0; side < 2; ++side) {
    ankles[side] = {hip.x + c * (pose.foot[side].x - hip.x), pose.foot[side].lift};
    if (side != pose.freeFoot) ankles[side] = limitLeg(hips[side], ankles[side]);
    // Bends scale by cos(turn) too, so they change side past a quarter turn, and at a quarter turn
    // the joint lies on the root–target line.
    knees[side] = solveLimb(hips[side], ankles[side], p.thigh, p.shin, pose.kneeBend[side] * c);
    hands[side] = {hip.x + c * (pose.hand[side].x - hip.x), pose.hand[side].y};
    elbows[side] = solveLimb(shoulders[side], hands[side], p.upperArm, p.forearm, pose.elbowBend[side] * c);
    tips[side] = mittenTip(elbows[side], hands[side], hip.x, pose.mittenFlat[side], p.mittenLength);
  }
  const float tilt = pose.lean + pose.neckTilt;
  ShoetapPoint head = plus(shoulder, p.headHeight - p.shoulderHeight, {-std::sin(tilt), std::cos(tilt)});
  const float slideLimit = p.shoulderHalfWidth + p.headRadius;
  head.x += std::clamp(pose.headSlide, -slideLimit, slideLimit);
  const float limb = p.limbRadius;
  const float torso = p.torsoRadius;
  ShoetapCapsules& bones = *out;
  bones[kTorso] = capsule(hip, chest, torso, 0.82f * torso);
  bones[kShoulders] = capsule(shoulders[0], shoulders[1], 0.62f * torso, 0.62f * torso);
  bones[kPelvis] = capsule(hips[0], hips[1], 0.7f * torso, 0.7f * torso);
  for (int side = 0; side < 2; ++side) {
    // Right limb slots sit two after the left ones and the right mitten one after the left, as
    // 2·side and side assume.
    bones[kLeftUpperArm + 2 * side] = capsule(shoulders[side], elbows[side], 1.12f * limb, 0.92f * limb);
    bones[kLeftForearm + 2 * side] = capsule(elbows[side], hands[side], 0.92f * limb, 0.72f * limb);
    bones[kLeftThigh + 2 * side] = capsule(hips[side], knees[side], 1.42f * limb, 1.1f * limb);
    bones[kLeftShin + 2 * side] = capsule(knees[side], ankles[side], 1.1f * limb, 0.86f * limb);
    bones[kLeftMitten + side] = capsule(hands[side], tips[side], p.mittenHandRadius, p.mittenTipRadius);
  }
  bones[kNeck] = capsule(shoulder, head, 0.9f * limb, 0.5f * p.headRadius);
  // A zero-length capsule draws the head as a circle.
  bones[kHead] = capsule(head, head, p.headRadius, p.headRadius);
  return kShoetapCapsules;
}

int shoetapCheckKnees(const ShoetapPose& pose, const ShoetapProportions& proportions,
                      const ShoetapKneeContext& context, ShoetapCapsules* out) {
  const int count = shoetapSkeleton(pose, proportions, out);
  // Checks only when slots 7 to 10, thighs and shins, were filled; a null output gives 0.
  if (count >= 11) checkKnees(pose, context, *out);
  return count;
}

std::uint32_t shoetapBackwardFrames() {
  KneeCheck& check = kneeCheck();
  // Includes frames whose log line the quiet countdown held back.
  const std::lock_guard<std::mutex> lock(check.mutex);
  return check.frames;
}

}  // namespace lum
