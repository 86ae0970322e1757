#pragma once
// The plain records callers hand the physics world and get back from it. Lengths are metres, times seconds,
// angles radians; vectors are three floats in world coordinates unless a field says otherwise.
#include <cstdint>

namespace lum {

struct Vec3f {
  float x = 0;
  float y = 0;
  float z = 0;
};

// How a body is made. Callers fill every field; the record has no defaults of its own.
struct BodyDescription {
  Vec3f position;  // the body's origin
  Vec3f axes[3];  // the body's x, y and z axes in world coordinates (the columns of its rotation)
  Vec3f linearVelocity;
  Vec3f angularVelocity;
  float restitution;
  float friction;
  std::uint8_t motionQuality;  // 0 discrete collision, 1 swept (for fast bodies)
  bool kinematic;  // moved only by the caller, pushed by nothing
  float convexRadius;  // rounding of the corners; below 0 means 0.05
  std::uint8_t planar;  // 1: moves only in x and y and turns only about z
  float linearDamping;  // below 0 means 0.05
  float angularDamping;  // below 0 means 0.05
  bool mayRest;  // may fall asleep at rest
  bool meetsOnlyFixed;  // meets fixed bodies only, passing through every moving one
};

// Where a body is: its origin, then its three axes as columns.
struct BodyPose {
  Vec3f position;
  Vec3f axes[3];
};
static_assert(sizeof(BodyPose) == 12 * sizeof(float));

// A new touch between two bodies, as the step finds it, before the solver acts on it. The moving body comes
// first (dynamic before kinematic before fixed; the lower id first between equals); `point` lies on the first
// body's surface, `normal` points from the first body towards the second, and the velocities are each body's
// velocity at `point` (zero for a fixed body).
struct ContactAdded {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  Vec3f point;
  Vec3f normal;
  Vec3f firstVelocity;
  Vec3f secondVelocity;
};

// Told of every new touch during `step`, on the thread that steps the world.
class ContactWatcher {
 public:
  virtual ~ContactWatcher() = default;
  virtual void contactAdded(const ContactAdded& contact) = 0;
};

// A hinge between two bodies in world space: both turn about `axis` through `pivot`. `normal` is perpendicular
// to the axis and fixes where the angle is 0. The angle is the second body's turn against the first about the
// axis, kept within [lowerLimit, upperLimit]. The motor, when switched on, is a spring of `stiffness` (N·m/rad)
// and `damping` (N·m·s/rad) whose torque is kept within ±`torqueLimit`.
struct HingeDescription {
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  Vec3f pivot;
  Vec3f axis{1, 0, 0};
  Vec3f normal{0, 1, 0};
  float lowerLimit = -3.14159265f;
  float upperLimit = 3.14159265f;
  float stiffness = 0;
  float damping = 0;
  float torqueLimit = 0;
};

// What a hinge's motor is doing: off, driving a turn rate, or pulling towards a target angle.
enum class HingeMotor : std::uint8_t { off = 0, velocity = 1, position = 2 };

}  // namespace lum
