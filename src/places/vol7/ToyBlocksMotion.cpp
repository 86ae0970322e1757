/*
 * Runs the blocks for one frame at a time: `hear` clamps the frame time, `followMusic` turns the
 * beat clock and loudness into a `Frame` and smoothed levels, `advanceShow` moves the show along,
 * `stepPhysics` runs fixed 120 Hz steps and copies the world's poses back, and during Build
 * `checkDisturbance` looks for knocked placed blocks. `scene` then reads the shared state for the
 * picture. When the physics world cannot be built, no bodies exist, every block counts as at rest
 * and `scene` hands out the fixed finished building.
 */
#include "places/vol7/ToyBlocksMotion.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "physics/PhysicsWorld.h"

namespace lum {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr float kStepSeconds = 1.0f / ToyBlocksMotion::kStepsPerSecond;

// Moves `value` towards `target` with time constant `tau`.
void follow(float& value, float target, double dt, double tau) {
  // The fraction 1 − e^(−dt/τ) keeps the speed independent of frame rate: with dt equal to τ the
  // value closes about 63% of the gap.
  value += (target - value) * static_cast<float>(1 - std::exp(-dt / tau));
}

// The loudness divided by a running peak that decays over `decay` seconds and never falls below 0.02.
float normalised(float loudness, double dt, double decay, double& peak) {
  // Silence or junk returns 0 without touching the peak, so the peak does not decay while nothing
  // is heard.
  if (!std::isfinite(loudness) || loudness <= 0.01f) return 0;
  const double heard = std::min(loudness, 1.0f);
  // The peak decays exponentially, is raised at once to any louder sound and is floored at 0.02,
  // so a quiet passage cannot blow a whisper up to full scale.
  peak = std::max({peak * std::exp(-dt / decay), heard, 0.02});
  return static_cast<float>(std::clamp(heard / peak, 0.0, 1.0));
}

float lowBandsMean(const float* bands, std::uint64_t count) {
  // With fewer than three bands there is no low third to average.
  if (bands == nullptr || count < 3) return 0;
  // Integer division: 32 bands give the first 10. Non-finite or non-positive bands add nothing but
  // still count in the divisor.
  const std::uint64_t low = count / 3;
  double sum = 0;
  for (std::uint64_t i = 0; i < low; ++i) {
    if (std::isfinite(bands[i]) && bands[i] > 0) sum += bands[i];
  }
  return static_cast<float>(sum / double(low));
}

BodyDescription blockDescription(const BodyPose& pose, Vec3f velocity) {
  BodyDescription d{};
  d.position = pose.position;
  d.axes[0] = pose.axes[0];
  d.axes[1] = pose.axes[1];
  d.axes[2] = pose.axes[2];
  d.linearVelocity = velocity;
  d.restitution = 0.08f;
  d.friction = 0.55f;
  d.convexRadius = 0.01f;
  d.linearDamping = 0.1f;
  d.angularDamping = 0.3f;
  d.mayRest = true;
  return d;
}

}  // namespace

// Poses come from the fixed table, nothing sways or pops, the ball is hidden with identity axes
// and presence is held at full.
void toyBlocksFixedScene(ToyBlocksScene& scene) {
  scene.poses = toyBlocksFixedPoses();
  for (auto& pair : scene.swayPop) pair = {0, 0};
  scene.ballActive = 0;
  scene.ballPosition = {0, 0, 0};
  scene.ballAxes[0] = {1, 0, 0};
  scene.ballAxes[1] = {0, 1, 0};
  scene.ballAxes[2] = {0, 0, 1};
  scene.presence = 1;
  scene.level = 0;
  scene.beatClock = 0;
}

ToyBlocksMotion::ToyBlocksMotion() {
  poses_ = toyBlocksHomePoses();
  // Targets start at the home poses; `disturbed` compares the live poses against them.
  targets_ = poses_;
  world_ = PhysicsWorld::create();
  // Without a world every `bodies_` entry stays 0, which `atRest`, `snapshot` and the step loop
  // read as "no body".
  if (!world_) {
    logErr("ToyBlocksMotion: the physics world could not be built; the blocks stay where they lie.\n");
    return;
  }
  world_->setGravity({0, -4, 0});
  // Its centre at −0.45 plus its half height of 0.5 puts the top at 0.05, the height the planner
  // expects a resting block's bottom to be.
  world_->addStaticBox({3.4f, 0.5f, 2.45f}, {0, -0.45f, 1.35f}, 0.15f, 0.7f);  // the mat, its top at 0.05
  world_->addStaticBox({20, 0.5f, 20}, {0, -0.5f, 0}, 0.1f, 0.6f);  // the floor
  world_->addStaticBox({20, 4, 0.5f}, {0, 4, -3.1f}, 0.1f, 0.4f);  // the wall behind
  // Its face towards the scene lies at z = 2.0, between the blocks and the camera at 4.8, so
  // nothing can be batted out towards the viewer.
  world_->addStaticBox({20, 4, 0.5f}, {0, 4, 2.5f}, 0.1f, 0.4f);  // an unseen wall before the camera
  for (int i = 0; i < kToyBlockCount; ++i) addBlock(i, poses_[i], {0, 0, 0});
}

ToyBlocksMotion::~ToyBlocksMotion() = default;

// Does nothing without a world. The arch goes in as three boxes: two legs 0.6 wide at x = ±0.6 and
// a 1.8-wide lintel over them, leaving a 0.6-wide gap beneath. The one id returned is kept.
void ToyBlocksMotion::addBlock(int block, const BodyPose& pose, Vec3f velocity) {
  if (!world_) return;
  const BodyDescription d = blockDescription(pose, velocity);
  if (toyBlockTable()[block].shape == 1) {
    static constexpr Vec3f kHalves[3] = {{0.3f, 0.15f, 0.3f}, {0.3f, 0.15f, 0.3f}, {0.9f, 0.15f, 0.3f}};
    static constexpr Vec3f kPlaces[3] = {{-0.6f, -0.15f, 0}, {0.6f, -0.15f, 0}, {0, 0.15f, 0}};
    bodies_[block] = world_->addStaticBoxes(3, kHalves, kPlaces, d);
  } else {
    bodies_[block] = world_->addBoxBody(toyBlockHalf(block), d);
  }
  poses_[block] = pose;
}

void ToyBlocksMotion::hear(const ToyBlocksHeard& heard) {
  // The aspect is taken even while paused; a paused frame moves nothing else.
  if (std::isfinite(heard.aspect) && heard.aspect > 0) lastAspect_ = heard.aspect;
  if (heard.paused) return;
  const double dt = std::isfinite(heard.dt) ? std::clamp(heard.dt, 0.0, 1.0) : 0.0;
  Frame frame;
  followMusic(heard, dt, frame);
  // The settled time only grows while every body is at rest and resets on any movement.
  settled_ = allAtRest() ? settled_ + dt : 0;
  // The show advances before the physics steps so its changes act on this frame's steps, and the
  // disturbance check then sees the freshly stepped poses.
  advanceShow(frame, heard.section);
  stepPhysics(dt, frame);
  if (show_ == ToyBlocksShow::build) checkDisturbance();
}

void ToyBlocksMotion::followMusic(const ToyBlocksHeard& heard, double dt, Frame& frame) {
  if (std::isfinite(heard.beats)) {
    if (haveLastBeats_) {
      const double delta = heard.beats - lastBeats_;
      // Only forward moves of up to four beats count, so a rewind or a jump in the hearing's clock
      // never makes the local beat clock leap; the first finite value only seeds the baseline.
      frame.delta = delta >= 0 && delta <= 4 ? delta : 0;
    }
    lastBeats_ = heard.beats;
    haveLastBeats_ = true;
  }
  const double beatBefore = std::floor(beatClock_);
  beatClock_ += frame.delta;
  // A beat starts whenever the whole-beat count rises, e.g. 3.9 → 4.1.
  frame.newBeat = std::floor(beatClock_) > beatBefore;

  const float level = normalised(heard.loudness, dt, 8, levelPeak_);
  // The level rises fast (0.05 s) and falls slowly (0.6 s); presence then needs a smoothed level
  // above 0.08 and fades over about 2 s.
  follow(smoothLevel_, level, dt, level > smoothLevel_ ? 0.05 : 0.6);
  const float presenceTarget = smoothLevel_ > 0.08f ? 1.0f : 0.0f;
  follow(presence_, presenceTarget, dt, presenceTarget > presence_ ? 0.3 : 2.0);
  frame.music = presence_ > 0.5f;
  // Without music the bass is forced to 0 and its peak is left alone.
  const float bass = frame.music ? normalised(lowBandsMean(heard.bands, heard.bandCount), dt, 6, bassPeak_) : 0.0f;
  follow(smoothBass_, bass, dt, bass > smoothBass_ ? 0.2 : 0.6);

  // A raised cosine: 0 on each beat and 1 half-way between, scaled from 0.25 to 1 by the level; at
  // beat 2.5 with full level the target is 1.
  const float swayTarget =
      frame.music ? float(0.5 * (1 - std::cos(2 * kPi * beatClock_)) * (0.25 + 0.75 * smoothLevel_)) : 0.0f;
  const int beatInFour = static_cast<int>(std::fmod(std::floor(beatClock_), 4.0));
  for (int i = 0; i < kToyBlockCount; ++i) {
    follow(swayPop_[i][0], swayTarget, dt, 0.06);
    // On beat 5, for instance, `beatInFour` is 1, so blocks 1, 5 and 9 are kicked.
    if (frame.newBeat && frame.music && i % 4 == beatInFour) kick_[i] = 1;
    follow(kick_[i], 0, dt, 0.3);
    kick_[i] = std::max(kick_[i], 0.0f);
    follow(swayPop_[i][1], kick_[i], dt, 0.08);
  }
  // When the beat clock gains less than a quarter beat per second, or there is no music, the
  // show's progress gets 2·dt extra so the ball still rolls.
  const bool stalled = frame.delta <= 0.25 * dt;
  frame.progress = frame.delta + (!frame.music || stalled ? 2 * dt : 0.0);
}

void ToyBlocksMotion::stepPhysics(double dt, const Frame& frame) {
  accumulator_ += dt;
  const int due = static_cast<int>(std::floor(accumulator_ * kStepsPerSecond));
  const int steps = std::min(due, kMostStepsPerFrame);
  // A backlog of eight or more steps is thrown away rather than carried, so after a stall the
  // physics does not race to catch up; e.g. dt = 0.1 makes 12 due, runs 8 and keeps no remainder.
  if (due < kMostStepsPerFrame) {
    accumulator_ -= double(due) / kStepsPerSecond;
  } else {
    accumulator_ = 0;
  }
  stepsLastFrame_ = steps;
  // Ball progress only builds up during Roll and is spread evenly over this frame's steps; with no
  // step it waits for the next frame.
  ball_.pending = show_ == ToyBlocksShow::roll ? ball_.pending + frame.progress : 0.0;
  const double share = steps > 0 ? ball_.pending / steps : 0.0;
  for (int s = 0; s < steps; ++s) {
    if (show_ == ToyBlocksShow::roll) {
      rollBall(share, kStepSeconds);
      ball_.pending = std::max(0.0, ball_.pending - share);
    }
    if (!world_) continue;
    world_->step(kStepSeconds);
    for (int i = 0; i < kToyBlockCount; ++i) {
      if (bodies_[i] != 0) world_->poseOf(bodies_[i], poses_[i]);
    }
  }
  // Without a world the remaining progress (all of it when no step ran) is rolled in one go over
  // the whole frame time.
  if (!world_ && show_ == ToyBlocksShow::roll) {
    rollBall(ball_.pending, static_cast<float>(dt));
    ball_.pending = 0;
  }
}

bool ToyBlocksMotion::atRest(int block) const {
  // A block without a body never counts as at rest here, but `allAtRest` skips such blocks.
  if (bodies_[block] == 0) return false;
  Vec3f linear{};
  Vec3f angular{};
  float energy = 0;
  float mass = 0;
  // No world, or no motion reported, counts as at rest.
  if (!world_ || !world_->motionOf(bodies_[block], linear, angular, energy, mass)) return true;
  const float speed = std::sqrt(linear.x * linear.x + linear.y * linear.y + linear.z * linear.z);
  const float turn = std::sqrt(angular.x * angular.x + angular.y * angular.y + angular.z * angular.z);
  return speed < 0.06f && turn < 0.25f;
}

bool ToyBlocksMotion::allAtRest() const {
  for (int i = 0; i < kToyBlockCount; ++i) {
    if (bodies_[i] != 0 && !atRest(i)) return false;
  }
  return true;
}

ToyBlocksSnapshot ToyBlocksMotion::snapshot() const {
  ToyBlocksSnapshot s;
  s.poses = poses_;
  for (int i = 0; i < kToyBlockCount; ++i) s.atRest[i] = !world_ || atRest(i) ? 1 : 0;
  return s;
}

// Only placed blocks with bodies can be disturbed: tipped off square, slid more than 0.4 sideways
// from the target or sunk more than 0.25 below it.
bool ToyBlocksMotion::disturbed(int block) const {
  if (!placed_[block] || bodies_[block] == 0) return false;
  const BodyPose& now = poses_[block];
  const BodyPose& target = targets_[block];
  if (toyBlocksSquareness(now, block) < 0.906f) return true;
  if (std::hypot(now.position.x - target.position.x, now.position.z - target.position.z) > 0.4f) return true;
  return now.position.y < target.position.y - 0.25f;
}

void ToyBlocksMotion::checkDisturbance() {
  bool any = false;
  for (int i = 0; i < kToyBlockCount && !any; ++i) any = disturbed(i);
  if (!any) return;
  ++disturbances_;
  // Any carried block is put back into the world where it is, still, before the building is given
  // up and every placed mark cleared.
  if (carried_ >= 0) {
    addBlock(carried_, poses_[carried_], {0, 0, 0});
    carried_ = -1;
  }
  show_ = ToyBlocksShow::topple;
  nudged_ = -1;
  placed_.fill(0);
}

void ToyBlocksMotion::scene(ToyBlocksScene& out) const {
  if (!world_) {
    toyBlocksFixedScene(out);
    return;
  }
  out.poses = poses_;
  out.swayPop = swayPop_;
  out.ballActive = ball_.active ? 1 : 0;
  out.ballPosition = ball_.position;
  // The bounce lifts only the shown ball, not its stored position.
  if (ball_.active) out.ballPosition.y += ball_.bounce;
  for (int axis = 0; axis < 3; ++axis) out.ballAxes[axis] = ball_.axes[axis];
  out.presence = presence_;
  out.level = smoothLevel_;
  out.beatClock = beatClock_;
}

void ToyBlocksMotion::advanceShow(const Frame& frame, std::int32_t section) {
  switch (show_) {
    case ToyBlocksShow::build:
      build(frame);
      break;
    case ToyBlocksShow::topple:
      topple(frame, section);
      break;
    case ToyBlocksShow::wait:
      wait(frame, section);
      break;
    // Roll has no per-frame logic here; `stepPhysics` drives the ball.
    case ToyBlocksShow::roll:
      break;
    case ToyBlocksShow::rest:
      rest(frame);
      break;
  }
}

}  // namespace lum
