#pragma once
// The program's only door to the rigid-body library. A place that throws, stacks or knocks things over makes
// one world in its `create`, adds bodies, steps the world once a frame from its `hear`, reads poses back for
// drawing, and lets it go when it closes; the world ends every body it made. Bodies are known to callers only by
// a 32-bit id that never is 0 and carries a generation, so an id outlives its body harmlessly.
//
// Three object layers: 0 fixed bodies, meeting layers 1 and 2; 1 moving bodies, meeting layers 0 and 1; 2 moving
// bodies that meet fixed bodies only. A world holds at most 1,024 bodies; an add beyond that answers 0 without
// a line. Every operation on an id the world did not make, or has removed, does nothing (queries answer false).
// One thread uses a world; a step runs on that thread.
#include <cstdint>
#include <memory>

#include "physics/PhysicsRecords.h"

namespace lum {

class PhysicsWorld {
 public:
  static constexpr const char* kVersion = "1.0.0";
  static constexpr std::uint32_t kMaxBodies = 1024;
  static constexpr float kMaxStep = 1.0f / 30.0f;

  // Starts the library's process-wide hooks on first use; always gives a world.
  static std::unique_ptr<PhysicsWorld> create();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void setGravity(Vec3f gravity);

  // A falling box of the library's plain material (friction 0.2, no bounce) in layer 1.
  std::uint32_t addBox(Vec3f halfExtents, Vec3f position, Vec3f linearVelocity, Vec3f angularVelocity);
  // A fixed box in layer 0.
  std::uint32_t addStaticBox(Vec3f halfExtents, Vec3f position, float restitution, float friction);
  std::uint32_t addSphere(float radius, const BodyDescription& description);
  // The convex hull of `count` points in the body's own coordinates; refused when fewer than 4 or flat.
  std::uint32_t addHull(const Vec3f* points, int count, const BodyDescription& description);
  std::uint32_t addBoxBody(Vec3f halfExtents, const BodyDescription& description);
  // One body of `count` (1 to 16) unturned boxes at `positions` in the body's coordinates.
  std::uint32_t addStaticBoxes(int count, const Vec3f* halfExtents, const Vec3f* positions,
                               const BodyDescription& description);

  void addVelocity(std::uint32_t id, Vec3f impulse, Vec3f point);
  void setPosition(std::uint32_t id, Vec3f position);
  void setVelocity(std::uint32_t id, Vec3f linearVelocity, Vec3f angularVelocity);
  bool motionOf(std::uint32_t id, Vec3f& linearVelocity, Vec3f& angularVelocity, float& energy,
                float& mass) const;
  bool poseOf(std::uint32_t id, BodyPose& pose) const;
  void removeBody(std::uint32_t id);

  // Multiplies the world's gravity for one moving body (1 at first).
  void setGravityFactor(std::uint32_t id, float factor);
  // Whether a moving body may fall asleep at rest; a kinematic body never does.
  void allowSleep(std::uint32_t id, bool allowed);
  bool isAwake(std::uint32_t id) const;
  void wake(std::uint32_t id);
  // Puts a moving body that may rest to sleep where it stands, still, until something touches it or `wake` is
  // called: a stack set up by hand then waits for its first knock instead of settling on its own.
  void sleep(std::uint32_t id);
  // Sets a kinematic body's velocities so that it reaches the pose after `dt` of stepping.
  void moveKinematic(std::uint32_t id, const BodyPose& pose, float dt);

  // Hinges, known by their own ids (never 0); a hinge ends with either of its bodies.
  std::uint32_t addHinge(const HingeDescription& hinge);
  void removeHinge(std::uint32_t hinge);
  float hingeAngle(std::uint32_t hinge) const;
  void hingeMotorOff(std::uint32_t hinge);
  // Pulls the hinge towards `angle` (kept within its limits) with its motor's spring.
  void hingeMotorTo(std::uint32_t hinge, float angle);
  HingeMotor hingeMotor(std::uint32_t hinge) const;

  // Told of every new touch during `step`; null stops telling. The watcher must outlive its watching.
  void setContactWatcher(ContactWatcher* watcher);

  // Advances the world by min(dt, 1/30) in one collision step; nothing when dt is 0 or less.
  void step(float dt);

  struct Inner;

 private:
  PhysicsWorld();
  std::unique_ptr<Inner> inner_;
};

}  // namespace lum
