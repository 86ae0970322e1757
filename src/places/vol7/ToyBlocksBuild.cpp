// The Build state of the blocks' show: stray blocks are tidied onto the mat, a plan is made, and its steps are
// carried out one a beat, each block rising, swinging over in an arc and dropping into place.
#include <algorithm>
#include <cmath>

#include "physics/PhysicsWorld.h"
#include "places/vol7/ToyBlocksMotion.h"

namespace lum {
namespace {

constexpr float kPi = 3.14159265f;
// Blocks whose centre lies beyond this z count as strays.
constexpr float kFrontLimit = 1.36f;
// Tidying and planning wait until settled_ reaches this.
constexpr double kSettledEnough = 0.35;

Vec3f flatUnit(Vec3f v) {
  const float length = std::hypot(v.x, v.z);
  // The vector is flattened onto the floor and made unit length. A vertical or zero vector gives
  // +x.
  return length > 0 ? Vec3f{v.x / length, 0, v.z / length} : Vec3f{1, 0, 0};
}

float smoothStep(float s) { return s * s * (3 - 2 * s); }

}  // namespace

void ToyBlocksMotion::build(const Frame& frame) {
  // Work happens only on a new beat with music, while nothing is carried. Each later stage checks
  // carried_ again, so at most one pickUp happens per beat, and stray tidying always comes before
  // planning.
  if (frame.newBeat && frame.music && carried_ < 0 && (planActive_ || settled_ >= kSettledEnough)) {
    // The first survey lists the strays once and sets surveyDone_.
    if (!planActive_ && !surveyDone_) listStrays(false);
    if (!planActive_ && tidyRead_ < tidyCount_) {
      ToyBlocksPlan blank;
      // Before any plan exists, strays are tidied into a row at depth −0.3.
      blank.rowDepth = -0.3f;
      tidyNext(blank);
    }
    // A plan is made only once every listed stray has been dealt with and the pile has settled
    // enough.
    if (carried_ < 0 && !planActive_ && tidyRead_ >= tidyCount_ && settled_ >= kSettledEnough) makePlan();
    if (carried_ < 0 && planActive_) takeNextStep();
    const bool stepsDone = planActive_ && carried_ < 0 && tidyRead_ >= tidyCount_ && nextStep_ >= plan_.stepCount;
    // After the last step has been tried, the strays not built in are listed and tidied into the
    // plan's row, once per plan.
    if (stepsDone && !finalTidy_) {
      finalTidy_ = true;
      listStrays(true);
      tidyNext(plan_);
    }
    // The show moves on to toppling only after that last tidy.
    if (planActive_ && carried_ < 0 && tidyRead_ >= tidyCount_ && nextStep_ >= plan_.stepCount && finalTidy_) {
      startTopple();
    }
  }
  if (carried_ >= 0) carry(frame.progress);
}

void ToyBlocksMotion::startTopple() {
  show_ = ToyBlocksShow::topple;
  nudged_ = -1;
  pushes_.fill(0);
  // pushes_ and nudged_ are cleared so that chooseNudged starts fresh.
  chooseNudged();
}

// Blocks lying too near the viewer or out of the picture; with `unplacedOnly`, only those not built in.
void ToyBlocksMotion::listStrays(bool unplacedOnly) {
  tidyCount_ = 0;
  tidyRead_ = 0;
  for (int i = 0; i < kToyBlockCount; ++i) {
    // A zero body is a block being carried, and it is skipped.
    if (bodies_[i] == 0 || (unplacedOnly && placed_[i])) continue;
    if (poses_[i].position.z > kFrontLimit || !toyBlocksInView(poses_[i], toyBlockHalf(i))) tidy_[tidyCount_++] = i;
  }
  // Only the full survey marks the survey as done.
  if (!unplacedOnly) surveyDone_ = true;
}

void ToyBlocksMotion::tidyNext(const ToyBlocksPlan& plan) {
  // Each stray is taken at most once, because tidyRead_ advances before the checks. A block that
  // is moving or covered is dropped from the list rather than tried again.
  while (tidyRead_ < tidyCount_) {
    const int block = tidy_[tidyRead_++];
    // A fresh snapshot is taken for each stray.
    const ToyBlocksSnapshot s = snapshot();
    if (!atRest(block) || !toyBlocksNothingOnTop(s, block)) continue;
    const float centreX = std::clamp(poses_[block].position.x, -1.5f, 1.5f);
    // The spot keeps the block's own x, within ±1.5, and moves it to the plan's row depth, within
    // ±0.9.
    const float centreZ = std::clamp(plan.rowDepth, -0.9f, 0.9f);
    const float randomYaw = kPi * signedRandom();
    const float ownYaw = toyBlocksYaw(poses_[block]);
    const float yaws[3] = {randomYaw, ownYaw, 0};
    // Spots that keep the block in view are tried first, using a random, then its own, then a
    // straight yaw. Only after those are spots out of view accepted. The first spot found is
    // taken.
    for (const bool keepVisible : {true, false}) {
      for (const float yaw : yaws) {
        if (auto spot = toyBlocksFloorSpot(s, plan, block, centreX, centreZ, keepVisible, yaw)) {
          pickUp(block, -1, &*spot);
          return;
        }
      }
    }
  }
}

void ToyBlocksMotion::makePlan() {
  plan_ = toyBlocksPlan(snapshot());
  planActive_ = true;
  nextStep_ = 0;
  finalTidy_ = false;
  placedCount_ = 0;
  placed_.fill(0);
  for (int i = 0; i < kToyBlockCount; ++i) {
    // Blocks the plan keeps where they stand count as already built, with their present pose as
    // their target.
    if (!plan_.keep[i]) continue;
    placed_[i] = 1;
    targets_[i] = poses_[i];
  }
}

void ToyBlocksMotion::takeNextStep() {
  const ToyBlocksSnapshot s = snapshot();
  // Steps that can't be done now are passed over for good, since nextStep_ has already moved past
  // them.
  while (nextStep_ < plan_.stepCount) {
    const int index = nextStep_++;
    if (stepPossible(s, plan_.steps[index])) {
      pickUp(plan_.steps[index].block, index, nullptr);
      return;
    }
  }
}

bool ToyBlocksMotion::firmBeneath(const ToyBlocksSnapshot& s, int block) const {
  // The block must be built, resting, uncovered and upright. 0.9994 allows about 2° of lean. The
  // arch must stand right way up, and any other block may have any face up.
  return placed_[block] && s.atRest[block] && toyBlocksNothingOnTop(s, block) &&
         toyBlocksSquareness(s.poses[block], block) > 0.9994f;
}

bool ToyBlocksMotion::stepPossible(const ToyBlocksSnapshot& s, const ToyBlocksStep& step) const {
  const int block = step.block;
  // The block to move must be resting, in the world, not yet built and uncovered.
  if (block < 0 || !s.atRest[block] || bodies_[block] == 0 || placed_[block] || !toyBlocksNothingOnTop(s, block)) {
    return false;
  }
  if (step.beneath < 0 || !firmBeneath(s, step.beneath)) return false;
  if (step.secondBeneath < 0) return true;
  if (!firmBeneath(s, step.secondBeneath)) return false;
  const BodyPose& u = s.poses[step.beneath];
  const BodyPose& v = s.poses[step.secondBeneath];
  const float apart = std::hypot(u.position.x - v.position.x, u.position.z - v.position.z);
  const float tops = std::fabs(toyBlocksTop(u, toyBlockHalf(step.beneath)) -
                               toyBlocksTop(v, toyBlockHalf(step.secondBeneath)));
  // The two supports for the arch must stand 0.9 to 1.5 apart across the floor, with tops level
  // within 0.03.
  return apart >= 0.9f && apart <= 1.5f && tops < 0.03f;
}

void ToyBlocksMotion::pickUp(int block, int step, const BodyPose* destination) {
  carried_ = block;
  // Step −1 marks a tidy move toward the fixed destination.
  carriedStep_ = step;
  carryProgress_ = 0;
  carryStart_ = poses_[block].position;
  carryStartTurn_ = turnOf(poses_[block]);
  carryFixed_ = destination != nullptr;
  if (destination != nullptr) carryDestination_ = *destination;
  const bool arch = toyBlockTable()[block].shape == 1;
  // The arch's landing gets a smaller random offset and twist than a cube's.
  const float sideways = arch ? 0.03f : 0.06f;
  const float turn = arch ? 0.04f : 0.14f;
  jitter_[0] = signedRandom() * sideways;
  jitter_[1] = signedRandom() * sideways;
  jitter_[2] = signedRandom() * turn;
  // carryTarget reads carried_, carriedStep_, carryFixed_ and jitter_, so all of them must be set
  // before this line.
  const Vec3f to = carryTarget().position;
  const float distance = std::sqrt((to.x - carryStart_.x) * (to.x - carryStart_.x) +
                                   (to.y - carryStart_.y) * (to.y - carryStart_.y) +
                                   (to.z - carryStart_.z) * (to.z - carryStart_.z));
  // The carry takes one beat per 1.1 of distance, rounded up and kept within 2..6. A distance of 3
  // gives ceil(2.73) = 3 beats.
  carryBeats_ = std::clamp(std::ceil(distance / 1.1f), 2.0f, 6.0f);
  if (world_ && bodies_[block] != 0) world_->removeBody(bodies_[block]);
  // A zero body marks the block as carried. listStrays and stepPossible skip it.
  bodies_[block] = 0;
  if (!world_) return;
  // What rested on the block falls now that it is gone.
  for (const std::uint32_t body : bodies_) {
    Vec3f linear{};
    Vec3f angular{};
    float energy = 0;
    float mass = 0;
    if (body != 0 && world_->motionOf(body, linear, angular, energy, mass)) world_->setVelocity(body, linear, angular);
  }
}

BodyPose ToyBlocksMotion::carryTarget() const {
  if (carryFixed_) return carryDestination_;
  // The target is worked out again each frame from where the supports stand now, so it follows
  // them if they shift.
  const ToyBlocksStep& step = plan_.steps[carriedStep_];
  BodyPose target;
  if (step.secondBeneath >= 0) {
    target = toyBlocksArchPose(poses_[step.beneath], poses_[step.secondBeneath]);
  } else {
    const BodyPose& below = poses_[step.beneath];
    const Vec3f at{below.position.x, toyBlocksTop(below, toyBlockHalf(step.beneath)) + 0.3f, below.position.z};
    // The block sits 0.3 above the top of the one beneath, matching its yaw with a small fixed
    // twist: 0.05 · sin(1.7 · (block + 1)).
    target = toyBlocksPose(at, toyBlocksYaw(below) + 0.05f * std::sin(1.7f * float(carried_ + 1)));
  }
  const Vec3f along = flatUnit(target.axes[0]);
  const Vec3f across = flatUnit(target.axes[2]);
  // The jitter goes along and across the target's own floor axes, so it keeps to the block's
  // footing whatever its yaw.
  const Vec3f at{target.position.x + jitter_[0] * along.x + jitter_[1] * across.x, target.position.y,
                 target.position.z + jitter_[0] * along.z + jitter_[1] * across.z};
  return toyBlocksPose(at, toyBlocksYaw(target) + jitter_[2]);
}

void ToyBlocksMotion::carry(double progress) {
  carryProgress_ = std::min(1.0, carryProgress_ + progress / carryBeats_);
  const float t = static_cast<float>(carryProgress_);
  const BodyPose destination = carryTarget();
  const Vec3f& d = destination.position;
  // The carry peak clears the higher end by 0.45, kept within 1.2..3.
  const float lift = std::clamp(std::max(carryStart_.y, d.y) + 0.45f, 1.2f, 3.0f);
  float y = 0;
  if (t < 0.45f) {
    // The block rises over the first 45 % of the carry and falls over the rest. s²(2 − s) goes
    // from 0 to 1 without leaving that range.
    y = carryStart_.y + (lift - carryStart_.y) * smoothStep(t / 0.45f);
  } else {
    const float s = (t - 0.45f) / 0.55f;
    y = lift + (d.y - lift) * s * s * (2 - s);
  }
  // Sideways travel runs from 5 % to 80 % of the carry. At t = 0.5 the travel is smoothStep(0.6) =
  // 0.648 of the way.
  const float e = smoothStep(std::clamp((t - 0.05f) / 0.75f, 0.0f, 1.0f));
  BodyPose pose;
  pose.position = {carryStart_.x + (d.x - carryStart_.x) * e, y, carryStart_.z + (d.z - carryStart_.z) * e};

  Quat from = carryStartTurn_;
  Quat to = turnOf(destination);
  float cosine = from.w * to.w + from.x * to.x + from.y * to.y + from.z * to.z;
  // Flipping the sign of one end makes the turn take the shorter way round.
  if (cosine < 0) {
    to = {-to.w, -to.x, -to.y, -to.z};
    cosine = -cosine;
  }
  float a = 1 - e;
  float b = e;
  // When the two turns are nearly equal, plain linear weights are used, since dividing by
  // sin(angle) would blow up. The sum is normalised below.
  if (cosine <= 0.9995f) {
    const float angle = std::acos(std::min(cosine, 1.0f));
    a = std::sin((1 - e) * angle) / std::sin(angle);
    b = std::sin(e * angle) / std::sin(angle);
  }
  Quat turn{a * from.w + b * to.w, a * from.x + b * to.x, a * from.y + b * to.y, a * from.z + b * to.z};
  const float length = std::sqrt(turn.w * turn.w + turn.x * turn.x + turn.y * turn.y + turn.z * turn.z);
  turn = {turn.w / length, turn.x / length, turn.y / length, turn.z / length};
  // A swing about the vertical while it travels.
  const float half = 0.5f * 0.6f * std::sin(kPi * t);
  const Quat swing{std::cos(half), 0, std::sin(half), 0};
  // This multiplies the swing by turn, a product written out for a swing that turns only about y.
  turn = {swing.w * turn.w - swing.y * turn.y, swing.w * turn.x + swing.y * turn.z,
          swing.w * turn.y + swing.y * turn.w, swing.w * turn.z - swing.y * turn.x};
  applyTurn(turn, pose);
  poses_[carried_] = pose;
  // Until the carry ends, only the drawn pose moves.
  if (t < 1) return;

  BodyPose dropped = destination;
  // The block is dropped 0.01 above its target at 0.45 downward, plus the support's own motion, so
  // it lands with whatever it is landing on.
  dropped.position.y += 0.01f;
  Vec3f velocity{0, -0.45f, 0};
  if (!carryFixed_) {
    const std::uint32_t below = bodies_[plan_.steps[carriedStep_].beneath];
    Vec3f linear{};
    Vec3f angular{};
    float energy = 0;
    float mass = 0;
    if (below != 0 && world_ && world_->motionOf(below, linear, angular, energy, mass)) {
      velocity = {velocity.x + linear.x, velocity.y + linear.y, velocity.z + linear.z};
    }
  }
  const int block = carried_;
  addBlock(block, dropped, velocity);
  // Tidy moves are never counted as built.
  if (!carryFixed_) {
    placed_[block] = 1;
    targets_[block] = destination;
    ++placedCount_;
  }
  carried_ = -1;
}

ToyBlocksMotion::Quat ToyBlocksMotion::turnOf(const BodyPose& pose) {
  const Vec3f* a = pose.axes;
  // Row r, column c of the rotation is component r of axis c.
  const float m00 = a[0].x, m11 = a[1].y, m22 = a[2].z;
  const float trace = m00 + m11 + m22;
  Quat q;
  // The branch is chosen on the largest diagonal term so that s stays well away from zero.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1) * 2;
    q = {0.25f * s, (a[1].z - a[2].y) / s, (a[2].x - a[0].z) / s, (a[0].y - a[1].x) / s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1 + m00 - m11 - m22) * 2;
    q = {(a[1].z - a[2].y) / s, 0.25f * s, (a[1].x + a[0].y) / s, (a[2].x + a[0].z) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1 + m11 - m00 - m22) * 2;
    q = {(a[2].x - a[0].z) / s, (a[1].x + a[0].y) / s, 0.25f * s, (a[2].y + a[1].z) / s};
  } else {
    const float s = std::sqrt(1 + m22 - m00 - m11) * 2;
    q = {(a[0].y - a[1].x) / s, (a[2].x + a[0].z) / s, (a[2].y + a[1].z) / s, 0.25f * s};
  }
  const float length = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
  // A degenerate matrix gives a default Quat.
  if (!(length > 0)) return Quat{};
  return {q.w / length, q.x / length, q.y / length, q.z / length};
}

void ToyBlocksMotion::applyTurn(const Quat& q, BodyPose& pose) {
  const float w = q.w, x = q.x, y = q.y, z = q.z;
  // The rotation's columns are written as the pose's axes. The position is left untouched.
  pose.axes[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
  pose.axes[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
  pose.axes[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
}

}  // namespace lum
