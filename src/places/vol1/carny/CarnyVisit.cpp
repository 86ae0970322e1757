// The dancer on the stall, and the fixed steps of the physics: the dancer boards the rail as a flat card while
// it is on show near enough to the middle, rides it until a throw knocks it off, falls, comes to rest and
// leaves; every fixed step also breaks the porcelain struck hard during it.
#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "places/vol1/carny/CarnyStall.h"

namespace lum {
namespace {

constexpr double kFixedStep = 1.0 / 120;
// Caps the carried time at 8 fixed steps, so one long frame never runs an unbounded burst.
constexpr double kMostCarried = 1.0 / 15;
constexpr float kRailY = 2.541f;
constexpr float kRailZ = -0.38f;
constexpr float kStallHalfWidth = 2.32f;
// Boarding needs the dancer 0.08 m inside the stall's half width.
constexpr float kBoardingEdge = 2.24f;
// A step's change of velocity beyond either of these thresholds counts as a knock from a throw.
constexpr float kKnockSpeed = 0.15f;
constexpr float kKnockSpin = 2;

float lengthOf(Vec3f a, Vec3f b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vec3f crossOf(Vec3f a, Vec3f b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

}  // namespace

void CarnyStall::visit(const CarnyVisitor& visitor, double dt) {
  visitorShown_ = visitor.shown;
  visibility_ = std::clamp(visitor.visibility, 0.0f, 1.0f);
  // The last x is kept before the new one, so driveCard can spread the move across the frame's
  // steps. Example: across 0.5 gives x 1.16 m.
  previousX_ = visitorX_;
  visitorX_ = kStallHalfWidth * visitor.across;
  // Once hidden, the dancer leaves from any state.
  if (!visitorShown_ && visitorState_ != CarnyVisit::away) {
    leave();
    return;
  }
  const bool mayBoard = world_ && visibility_ >= 0.5f && std::fabs(visitorX_) <= kBoardingEdge && visitorShown_;
  switch (visitorState_) {
    case CarnyVisit::away:
      if (mayBoard) board();
      break;
    case CarnyVisit::walking:
      if (mayBoard) {
        railTime_ += dt;
      } else {
        // Losing the boarding conditions while walking drops the card at once, without a fall.
        leave();
      }
      break;
    case CarnyVisit::falling: {
      stateTime_ += dt;
      Vec3f v;
      Vec3f w;
      float energy = 0;
      float mass = 0;
      if (!world_ || !world_->motionOf(visitorBody_, v, w, energy, mass)) {
        leave();
        break;
      }
      // Rest comes after 0.4 s still (under 0.05 m/s and 0.3 rad/s), or when the body sleeps, or
      // after 6 s of falling.
      const bool still = lengthOf(v, {}) < 0.05f && lengthOf(w, {}) < 0.3f;
      stillTime_ = still ? stillTime_ + dt : 0;
      if ((still && stillTime_ >= 0.4) || !world_->isAwake(visitorBody_) || stateTime_ >= 6) comeToRest();
      break;
    }
    case CarnyVisit::resting:
      stateTime_ += dt;
      // Resting ends after 4 s or once the dancer fades below 0.02.
      if (visibility_ < 0.02f || stateTime_ >= 4) leave();
      break;
  }
}

void CarnyStall::board() {
  // A 0.14 × 0.30 × 0.012 m box; its 0.15 m half height matches visitorScale.
  const Vec3f corners[8] = {{-0.07f, -0.15f, -0.006f}, {0.07f, -0.15f, -0.006f}, {-0.07f, 0.15f, -0.006f},
                            {0.07f, 0.15f, -0.006f},   {-0.07f, -0.15f, 0.006f}, {0.07f, -0.15f, 0.006f},
                            {-0.07f, 0.15f, 0.006f},   {0.07f, 0.15f, 0.006f}};
  BodyDescription description{};
  description.position = {visitorX_, kRailY, kRailZ};
  description.axes[0] = {1, 0, 0};
  description.axes[1] = {0, 1, 0};
  description.axes[2] = {0, 0, 1};
  description.restitution = 0.2f;
  description.friction = 0.6f;
  description.convexRadius = 0.003f;
  description.linearDamping = -1;
  description.angularDamping = -1;
  description.mayRest = true;
  visitorBody_ = world_->addHull(corners, 8, description);
  // If the world refuses the body, the dancer stays away and boarding is tried again next frame.
  if (visitorBody_ == 0) return;
  // Without gravity or sleep the card hangs on the rail, and each step's driven velocity keeps
  // acting.
  world_->setGravityFactor(visitorBody_, 0);
  world_->allowSleep(visitorBody_, false);
  visitorState_ = CarnyVisit::walking;
  railTime_ = 0;
  // Stops the first drive from interpolating from a stale x.
  previousX_ = visitorX_;
}

void CarnyStall::leave() {
  if (world_) world_->removeBody(visitorBody_);
  visitorState_ = CarnyVisit::away;
  visitorBody_ = 0;
  railTime_ = stillTime_ = stateTime_ = 0;
}

void CarnyStall::comeToRest() {
  visitorState_ = CarnyVisit::resting;
  stateTime_ = 0;
  // Stays latched until takeRested reads it, so each rest is reported once.
  rested_ = true;
  BodyPose pose;
  if (verbose() && world_->poseOf(visitorBody_, pose)) {
    logOut("CarnyStall %s: Shoetap comes to rest at (%.2f, %.2f, %.2f) at %.2f s; his exit\n", kVersion,
           static_cast<double>(pose.position.x), static_cast<double>(pose.position.y),
           static_cast<double>(pose.position.z), clock_);
  }
}

bool CarnyStall::takeRested() {
  const bool rested = rested_;
  rested_ = false;
  return rested;
}

void CarnyStall::ride(double dt) {
  // Frames shorter than a step run none and carry the time on. Example: dt 1/60 runs 2 steps; dt
  // 0.1 is capped to 1/15 and runs 8, and the excess is dropped.
  stepCarry_ = std::min(stepCarry_ + dt, kMostCarried);
  // A hair of slack, so that a whole number of steps carried in floating point is not lost to rounding.
  const int steps = static_cast<int>(std::floor(stepCarry_ / kFixedStep + 1e-9));
  for (int i = 1; i <= steps; ++i) {
    stepCarry_ -= kFixedStep;
    if (visitorState_ == CarnyVisit::walking) {
      driveCard(i, steps, kFixedStep);
    } else {
      world_->step(static_cast<float>(kFixedStep));
    }
    // Broken porcelain is handled after every fixed step, not once a frame.
    breakStruck();
  }
}

// Drives the card along the rail towards this step's share of the dancer's move, upright, and notices a throw
// that knocks it: a sudden change of its velocity across the step.
void CarnyStall::driveCard(int step, int steps, double h) {
  BodyPose pose;
  if (!world_->poseOf(visitorBody_, pose)) {
    world_->step(static_cast<float>(h));
    return;
  }
  // Step i of n takes the fraction i/n of the frame's move, so the last step reaches visitorX_.
  const float x = previousX_ + (visitorX_ - previousX_) * static_cast<float>(step) / static_cast<float>(steps);
  const float inverse = static_cast<float>(1 / h);
  // This velocity closes the gap to the rail point within one step.
  const Vec3f linear{(x - pose.position.x) * inverse, (kRailY - pose.position.y) * inverse,
                     (kRailZ - pose.position.z) * inverse};
  // The small turn that brings each axis back to upright within the step.
  const Vec3f ax = crossOf(pose.axes[0], {1, 0, 0});
  // For a small tilt θ about an axis n, the three cross products sum to −2θn, so half of it turns
  // the card back upright.
  const Vec3f ay = crossOf(pose.axes[1], {0, 1, 0});
  const Vec3f az = crossOf(pose.axes[2], {0, 0, 1});
  const Vec3f angular{0.5f * (ax.x + ay.x + az.x) * inverse, 0.5f * (ax.y + ay.y + az.y) * inverse,
                      0.5f * (ax.z + ay.z + az.z) * inverse};
  world_->setVelocity(visitorBody_, linear, angular);
  Vec3f vBefore;
  Vec3f wBefore;
  Vec3f vAfter;
  Vec3f wAfter;
  float energy = 0;
  float mass = 0;
  // The velocity was just set, so a change across the step beyond the thresholds comes from a
  // contact. With gravity off, nothing else changes it.
  world_->motionOf(visitorBody_, vBefore, wBefore, energy, mass);
  world_->step(static_cast<float>(h));
  world_->motionOf(visitorBody_, vAfter, wAfter, energy, mass);
  const float knock = lengthOf(vAfter, vBefore);
  const float spin = lengthOf(wAfter, wBefore);
  if (knock <= kKnockSpeed && spin <= kKnockSpin) return;
  if (verbose()) {
    logOut("CarnyStall %s: Shoetap's knock (%+.2f, %+.2f, %+.2f) m/s, driven (%+.2f, %+.2f, %+.2f)\n", kVersion,
           static_cast<double>(vAfter.x - vBefore.x), static_cast<double>(vAfter.y - vBefore.y),
           static_cast<double>(vAfter.z - vBefore.z), static_cast<double>(vBefore.x), static_cast<double>(vBefore.y),
           static_cast<double>(vBefore.z));
  }
  strikeVisitor(knock, spin);
}

void CarnyStall::strikeVisitor(float knock, float spin) {
  // Gravity and sleep come back, so the card falls and may come to rest.
  world_->setGravityFactor(visitorBody_, 1);
  world_->allowSleep(visitorBody_, true);
  visitorState_ = CarnyVisit::falling;
  stillTime_ = stateTime_ = 0;
  ++knockedOff_;
  if (verbose()) {
    logOut("CarnyStall %s: Shoetap is struck at x %+.2f at %.2f s, after %.1f s on the rail: knocked %.2f m/s, spun "
           "%.1f rad/s\n",
           kVersion, static_cast<double>(visitorX_), clock_, railTime_, static_cast<double>(knock),
           static_cast<double>(spin));
  }
}

void CarnyStall::breakStruck() {
  if (!contacts_) return;
  contacts_->takeStruck(struck_);
  for (const std::uint32_t body : struck_) {
    for (CarnyPiece& piece : pieces_) {
      // The whole test keeps a body listed twice from shattering twice, because shatter clears it.
      if (piece.whole && piece.body == body && (piece.kind == CarnyKind::plate || piece.kind == CarnyKind::cup)) {
        shatter(piece);
      }
    }
  }
}

}  // namespace lum
