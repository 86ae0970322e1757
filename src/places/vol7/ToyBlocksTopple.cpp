// The blocks' show after a build: the highest block is nudged on the beat until it falls (Topple), everything
// settles (Wait), a big ball rolls across the mat hopping on every beat and bats the blocks aside (Roll), and
// after a short Rest building begins again.
#include <algorithm>
#include <cmath>

#include "physics/PhysicsWorld.h"
#include "places/vol7/ToyBlocksMotion.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265f;
// The rolling angle uses this radius: moving by d turns the ball by d / 0.62 radians about z.
constexpr float kBallRadius = 0.62f;
constexpr float kBallHeight = 0.67f;
constexpr float kBallSpeed = 2.2f;  // scene units a beat
// A block is batted when the distance from the ball's centre to the nearest point of the block's
// box is no more than this.
constexpr float kHitDistance = 0.66f;

float dot(Vec3f a, Vec3f b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Lays the vector flat on the mat and makes it unit length, so {3, 5, 4} gives {0.6, 0, 0.8}. A
// vertical or zero vector gives +x, so callers always get a usable direction.
Vec3f flatUnit(Vec3f v) {
  const float length = std::hypot(v.x, v.z);
  return length > 0 ? Vec3f{v.x / length, 0, v.z / length} : Vec3f{1, 0, 0};
}

}  // namespace

// The block counts as down when its lowest point is under 0.11 and one of its axes points almost
// straight up or down, that is, when it lies on a face. A block tipped onto an edge does not
// count.
bool ToyBlocksMotion::standsOnFloor(int block) const {
  const BodyPose& pose = poses_[block];
  const float upright = std::max({std::fabs(pose.axes[0].y), std::fabs(pose.axes[1].y), std::fabs(pose.axes[2].y)});
  return toyBlocksBottom(pose, toyBlockHalf(block)) < 0.11f && upright > 0.97f;
}

// Carrying a block takes up the whole frame. A finished nudge is cleared on every frame, but
// choosing or pushing happens only on a new beat while music plays. With smoothBass_ at 0.4 the
// strength is 0.85, or 1.105 outside section 0.
void ToyBlocksMotion::topple(const Frame& frame, std::int32_t section) {
  if (carried_ >= 0) {
    carry(frame.progress);
    return;
  }
  if (nudged_ >= 0 && nudgeDone()) nudged_ = -1;
  if (!frame.newBeat || !frame.music) return;
  if (nudged_ < 0) {
    if (settled_ >= 0.35) chooseNudged();
  } else {
    nudge((0.75f + 0.25f * smoothBass_) * (section != 0 ? 1.3f : 1.0f));
  }
}

// Takes the block with the highest bottom among those that exist, are off the floor, are not given
// up, are at rest and have nothing on them, so towers come down from the top. nudgeAxis_ is the
// axis nearest vertical now, and nudgeDone measures tilt about it.
void ToyBlocksMotion::chooseNudged() {
  const ToyBlocksSnapshot s = snapshot();
  int chosen = -1;
  float highest = -1e30f;
  for (int i = 0; i < kToyBlockCount; ++i) {
    if (bodies_[i] == 0 || standsOnFloor(i) || givenUp_[i] || !atRest(i) || !toyBlocksNothingOnTop(s, i)) continue;
    const float bottom = toyBlocksBottom(poses_[i], toyBlockHalf(i));
    if (bottom > highest) {
      highest = bottom;
      chosen = i;
    }
  }
  if (chosen >= 0) {
    nudged_ = chosen;
    nudgePose_ = poses_[chosen];
    nudgeAxis_ = 0;
    for (int axis = 1; axis < 3; ++axis) {
      if (std::fabs(nudgePose_.axes[axis].y) > std::fabs(nudgePose_.axes[nudgeAxis_].y)) nudgeAxis_ = axis;
    }
    nudgeDirection_ = nudgeDirection(chosen);
    return;
  }
  // When nothing is left to nudge, building is tried once more from a fresh plan if nothing was
  // placed. fallbackUsed_ stops this from looping, and otherwise the show goes on to Wait.
  placed_.fill(0);
  if (placedCount_ == 0 && !fallbackUsed_) {
    fallbackUsed_ = true;
    show_ = ToyBlocksShow::build;
    planActive_ = false;
    surveyDone_ = false;
    return;
  }
  show_ = ToyBlocksShow::wait;
  waited_ = 0;
}

Vec3f ToyBlocksMotion::nudgeDirection(int block) {
  // theta is π times uniform(), so for uniform() in 0..1 this fallback direction never has a
  // positive z. Its z is shortened by 0.6 before it is made unit length.
  const float theta = kPi * uniform();
  const Vec3f away = flatUnit({std::cos(theta), 0, -0.6f * std::sin(theta)});
  const BodyPose& pose = poses_[block];
  const Vec3f half = toyBlockHalf(block);
  const float bottom = toyBlocksBottom(pose, half);
  int beneath = -1;
  // The support is the first block whose top lies within 0.05 of this block's bottom and whose
  // centre is close along both of its flat axes.
  for (int i = 0; i < kToyBlockCount && beneath < 0; ++i) {
    if (i == block || bodies_[i] == 0) continue;
    const BodyPose& other = poses_[i];
    if (std::fabs(toyBlocksTop(other, toyBlockHalf(i)) - bottom) > 0.05f) continue;
    const Vec3f offset{pose.position.x - other.position.x, pose.position.y - other.position.y,
                       pose.position.z - other.position.z};
    if (std::fabs(dot(offset, other.axes[0])) <= toyBlockHalf(i).x + 0.1f &&
        std::fabs(dot(offset, other.axes[2])) <= 0.4f) {
      beneath = i;
    }
  }
  if (beneath < 0) return away;
  const BodyPose& below = poses_[beneath];
  const ToyBlocksSnapshot s = snapshot();
  Vec3f best = away;
  float bestCost = 1e30f;
  // Tries the support's ±x and ±z directions. Any with z above 0.5 is skipped, and so is −z near z
  // −2.25. The cost is the distance to the support's edge along d: with a half x of 0.6 and the
  // block 0.2 along +x, +x costs 0.4 and −x costs 0.8. The block, moved 0.25 that way, must also
  // be clear of the others.
  for (int k = 0; k < 4; ++k) {
    const Vec3f axis = flatUnit(below.axes[k < 2 ? 0 : 2]);
    const Vec3f d = (k % 2 == 0) ? axis : Vec3f{-axis.x, 0, -axis.z};
    if (d.z > 0.5f) continue;
    if (pose.position.z - 0.45f < -2.25f && d.z < -0.5f) continue;
    const Vec3f offset{pose.position.x - below.position.x, 0, pose.position.z - below.position.z};
    const float cost = (k < 2 ? toyBlockHalf(beneath).x : 0.3f) - dot(offset, d);
    BodyPose moved = pose;
    moved.position = {pose.position.x + 0.25f * d.x, pose.position.y + 0.03f, pose.position.z + 0.25f * d.z};
    if (!toyBlocksClear(s, moved, {0.98f * half.x, 0.294f, 0.294f}, block)) continue;
    if (cost < bestCost) {
      bestCost = cost;
      best = d;
    }
  }
  return best;
}

// The nudge is done when the block is gone, has tilted more than 0.43706 from its starting tilt,
// stands on the floor, has dropped 0.25, or has slid 0.8. The tilt uses |y|, so an axis turned end
// for end reads the same.
bool ToyBlocksMotion::nudgeDone() const {
  if (nudged_ < 0 || bodies_[nudged_] == 0) return true;
  const BodyPose& now = poses_[nudged_];
  const float then = std::acos(std::min(1.0f, std::fabs(nudgePose_.axes[nudgeAxis_].y)));
  const float tilt = std::acos(std::min(1.0f, std::fabs(now.axes[nudgeAxis_].y)));
  if (std::fabs(tilt - then) > 0.43706f || standsOnFloor(nudged_)) return true;
  if (now.position.y < nudgePose_.position.y - 0.25f) return true;
  return std::hypot(now.position.x - nudgePose_.position.x, now.position.z - nudgePose_.position.z) > 0.8f;
}

void ToyBlocksMotion::nudge(float strength) {
  if (!world_) return;
  const std::uint32_t body = bodies_[nudged_];
  Vec3f linear{};
  Vec3f angular{};
  float energy = 0;
  float mass = 0;
  // A block moving faster than 0.3, or one whose motion cannot be read, is not pushed, so pushes
  // do not pile up on a block that is already falling.
  if (!world_->motionOf(body, linear, angular, energy, mass) || std::sqrt(dot(linear, linear)) > 0.3f) return;
  const int n = pushes_[nudged_];
  if (n >= 6) {
    carryOff();
    return;
  }
  // From the fourth push on, the direction is worked out afresh, the lift is 1.3 times larger, and
  // a spin of up × d tips the top towards d. The sideways speed runs 0.24, 0.36, 0.48, and then
  // 0.6 for every later push.
  if (n == 3) nudgeDirection_ = nudgeDirection(nudged_);
  const Vec3f& d = nudgeDirection_;
  const float s = std::min(0.6f, 0.24f * (1 + 0.5f * float(n)));
  const float f = n >= 3 ? 1.0f : 0.0f;
  const float k = n >= 3 ? 1.3f : 1.0f;
  const float r1 = signedRandom();
  const float r2 = signedRandom();
  const float r3 = signedRandom();
  const float r4 = signedRandom();
  const float r5 = signedRandom();
  world_->setVelocity(body, {d.x * s + 0.015f * r1, d.y * s + 0.85f * strength * k, d.z * s + 0.015f * r2},
                      {f * d.z + 0.35f * r3, 0.9f * r4, 0.35f * r5 - f * d.x});
  ++pushes_[nudged_];
}

// After six pushes, nudged_ is cleared first. A spot is sought one unit along the nudge, then near
// (0, 0.3), with the yaw kept. If neither has room, the block is given up until rest().
void ToyBlocksMotion::carryOff() {
  const int block = nudged_;
  nudged_ = -1;
  const ToyBlocksSnapshot s = snapshot();
  const ToyBlocksPlan empty;
  const BodyPose& pose = poses_[block];
  const float yaw = toyBlocksYaw(pose);
  auto spot = toyBlocksFloorSpot(s, empty, block, pose.position.x + nudgeDirection_.x,
                                 pose.position.z + nudgeDirection_.z, true, yaw);
  if (!spot) spot = toyBlocksFloorSpot(s, empty, block, 0, 0.3f, true, yaw);
  if (spot) {
    pickUp(block, -1, &*spot);
  } else {
    givenUp_[block] = 1;
  }
}

void ToyBlocksMotion::wait(const Frame& frame, std::int32_t section) {
  const bool still = allAtRest();
  // waited_ grows only while everything is still, and it is not reset when something moves again.
  if (still) waited_ += frame.delta;
  if (!still || !(waited_ >= 1 || section != 0) || !frame.music) return;
  // The lane is the plan's row depth. The reach puts the ball past the view's edge: lane 0 and
  // aspect 1.78 give 4.8 × 0.45 × 2.6 + 0.92 = 6.536.
  const float lane = std::clamp(plan_.rowDepth, -0.98f, 0.88f);
  ball_.lane = lane;
  ball_.reach = (4.8f - lane) * 0.45f * std::max(2.6f, lastAspect_) + kBallRadius + 0.3f;
  ball_.active = true;
  ball_.position = {-ball_.direction * ball_.reach, kBallHeight, lane};
  ball_.axes[0] = {1, 0, 0};
  ball_.axes[1] = {0, 1, 0};
  ball_.axes[2] = {0, 0, 1};
  ball_.progress = 0;
  ball_.angle = 0;
  ball_.bounce = 0;
  hit_.fill(0);
  show_ = ToyBlocksShow::roll;
}

void ToyBlocksMotion::rollBall(double share, float dt) {
  ball_.progress += share;
  // progress counts beats, so the hop f(1 − f) is zero on each beat and reaches 0.25 halfway
  // between beats.
  const float f = static_cast<float>(ball_.progress - std::floor(ball_.progress));
  ball_.bounce = f * (1 - f);
  const float before = ball_.position.x;
  const float x = ball_.direction * (kBallSpeed * static_cast<float>(ball_.progress) - ball_.reach);
  ball_.angle += -(x - before) / kBallRadius;
  ball_.position = {x, kBallHeight, ball_.lane};
  const float c = std::cos(ball_.angle);
  const float s = std::sin(ball_.angle);
  ball_.axes[0] = {c, s, 0};
  ball_.axes[1] = {-s, c, 0};
  ball_.axes[2] = {0, 0, 1};
  if (world_ && dt > 0) {
    const float ballSpeed = (x - before) / dt;
    for (int i = 0; i < kToyBlockCount; ++i) {
      if (bodies_[i] == 0) continue;
      const BodyPose& pose = poses_[i];
      const Vec3f half = toyBlockHalf(i);
      const Vec3f offset{x - pose.position.x, kBallHeight - pose.position.y, ball_.lane - pose.position.z};
      const float local[3] = {dot(offset, pose.axes[0]), dot(offset, pose.axes[1]), dot(offset, pose.axes[2])};
      const float limits[3] = {half.x, 0.3f, 0.3f};
      float gap = 0;
      for (int axis = 0; axis < 3; ++axis) {
        // The squared distance from the ball's centre to the block's box, summed over the block's
        // own axes. It is zero when the centre is inside the box.
        const float outside = local[axis] - std::clamp(local[axis], -limits[axis], limits[axis]);
        gap += outside * outside;
      }
      if (std::sqrt(gap) > kHitDistance) continue;
      Vec3f linear{};
      Vec3f angular{};
      float energy = 0;
      float mass = 0;
      world_->motionOf(bodies_[i], linear, angular, energy, mass);
      // A block that was already hit is hit again only once its sideways speed has fallen to 0.6
      // or less.
      if (hit_[i] && std::fabs(linear.z) > 0.6f) continue;
      const float h = std::max(0.0f, pose.position.y - 0.35f);
      const float across = pose.position.z - ball_.lane;
      float side = 0;
      // The block is thrown away from the lane. A block nearly in the lane goes towards +z when
      // lane < −0.35.
      if (std::fabs(across) >= 0.25f) {
        side = across > 0 ? 1.0f : -1.0f;
      } else {
        side = ball_.lane + 2.1999998f < 1.5f - ball_.lane ? 1.0f : -1.0f;
      }
      // Blocks nearer the lane fly harder: across 0 gives k ≈ 1.53, while across 0.6 on its side
      // gives k ≈ 0.94. Higher blocks are slowed by 1 + 1.5h.
      const float e = std::max(0.0f, 1.0699999f - side * across);
      const float r = std::sqrt(0.90909088f * (e + 0.15f) + 0.20249999f);
      const float k = std::clamp((r - 0.45f) / 0.45454544f, 0.3f, 2.2f);
      const float u = uniform();
      const float r1 = signedRandom();
      const float r2 = signedRandom();
      const float r3 = signedRandom();
      world_->setVelocity(bodies_[i],
                          {0.25f * ballSpeed, 0.9f + 0.1f * u + (h > 0.1f ? 0.35f : 0.0f), side * k / (1 + 1.5f * h)},
                          {1.2f * r1, 0.8f * r2, 1.2f * r3});
      hit_[i] = 1;
    }
  }
  // Once past the far reach, the ball's direction flips, so the next roll crosses the other way.
  if (ball_.direction * x > ball_.reach) {
    ball_.active = false;
    ball_.direction = -ball_.direction;
    waited_ = 0;
    show_ = ToyBlocksShow::rest;
  }
}

void ToyBlocksMotion::rest(const Frame& frame) {
  waited_ += frame.delta;
  // Waits for a new beat with music, and for either 2 of waited_ or everything at rest. Then all
  // build marks are cleared so that a fresh build begins.
  if (!frame.newBeat || !frame.music || !(waited_ >= 2 || allAtRest())) return;
  show_ = ToyBlocksShow::build;
  planActive_ = false;
  surveyDone_ = false;
  placed_.fill(0);
  givenUp_.fill(0);
  fallbackUsed_ = false;
}

}  // namespace lum
