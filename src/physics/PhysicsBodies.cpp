// How the physics world makes bodies: the shapes, their mass at a density of 1,000 kg/m³, and the body
// settings from a description.
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "os/Log.h"
#include "physics/MassFrame.h"
#include "physics/PhysicsWorld.h"
#include "physics/WorldInner.h"

namespace lum {
namespace {

// Masses are this density times the shape's volume in cubic metres.
constexpr btScalar kDensity = 1000;
constexpr btScalar kDefaultRadius = 0.05f;
constexpr btScalar kDefaultDamping = 0.05f;
constexpr float kMaxLinearSpeed = 500.0f;
// 15π rad/s, seven and a half turns a second.
constexpr float kMaxAngularSpeed = 15.0f * 3.14159265f;
// Starting velocities stay just inside the clamps.
constexpr float kStartShare = 0.99f;
// The linear sleep threshold; the angular one is this divided by the shape's reach, so a point on
// its bounding sphere moves at the same speed.
constexpr btScalar kSleepSpeed = 0.03f;
// Also the size of the fixed places array in addStaticBoxes.
constexpr int kMaxCompoundBoxes = 16;

// A shape ready for a body: its mass, its inertia along its principal axes and where those lie.
struct Shaped {
  std::unique_ptr<btCollisionShape> shape;
  // The compound holds only raw pointers to its children, so they are kept alive here beside it.
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  // The principal frame in the body's own coordinates; identity for plain boxes and spheres.
  btTransform offset = btTransform::getIdentity();
  btScalar mass = 0;
  btVector3 inertia{0, 0, 0};
};

btVector3 toBt(Vec3f v) { return {v.x, v.y, v.z}; }
bool finite(Vec3f v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
btScalar smallest(const btVector3& v) { return std::min({v.x(), v.y(), v.z()}); }
// Raises each component to at least `least`; (0, 0.5, -1) with 0.001 becomes (0.001, 0.5, 0.001).
btVector3 raisedTo(const btVector3& v, btScalar least) {
  return {std::max(v.x(), least), std::max(v.y(), least), std::max(v.z(), least)};
}

// Only a negative request takes the default; zero is kept as zero.
btScalar radiusOrDefault(float asked) { return asked < 0 ? kDefaultRadius : btScalar(asked); }
float dampingOrDefault(float asked) { return asked < 0 ? float(kDefaultDamping) : asked; }

// A box whose rounding lies inside its extents, never deeper than its thinnest half.
std::unique_ptr<btBoxShape> roundedBox(const btVector3& halfExtents, btScalar radius) {
  auto box = std::make_unique<btBoxShape>(halfExtents);
  // With half extents (0.02, 0.5, 0.5) and radius 0.05, the margin is 0.02.
  box->setMargin(std::min(radius, smallest(halfExtents)));
  return box;
}

Shaped boxShaped(const btVector3& halfExtents, btScalar radius) {
  Shaped made;
  // Volume from the full extents, 8·x·y·z, times the density; the library gives the box's inertia
  // for that mass.
  made.mass = kDensity * 8 * halfExtents.x() * halfExtents.y() * halfExtents.z();
  made.shape = roundedBox(halfExtents, radius);
  made.shape->calculateLocalInertia(made.mass, made.inertia);
  return made;
}

// Children placed in the principal frame, so the library's body sits at the centre of mass.
Shaped compoundShaped(std::vector<std::unique_ptr<btCollisionShape>> parts, const btTransform* places,
                      const MassFrame& mass) {
  Shaped made;
  // The callers pass only positive volume; on false, offset stays identity and inertia stays zero.
  mass.principal(kDensity, made.offset, made.inertia);
  made.mass = kDensity * mass.volume();
  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
  // Children are moved into the principal frame, so the compound's origin is the centre of mass;
  // describedBody multiplies the offset back in when it places the body.
  const btTransform toPrincipal = made.offset.inverse();
  for (std::size_t i = 0; i < parts.size(); ++i) compound->addChildShape(toPrincipal * places[i], parts[i].get());
  made.shape = std::move(compound);
  made.parts = std::move(parts);
  return made;
}

// The hull of the points shrunk by the rounding, which the library adds back outside; empty, with the reason,
// when the points enclose no volume.
std::optional<Shaped> hullShaped(const Vec3f* points, int count, btScalar radius, const char*& reason) {
  btConvexHullComputer hull;
  // A first hull without shrinking gives the true solid for its mass.
  hull.compute(&points[0].x, sizeof(Vec3f), count, 0, 0);
  MassFrame mass;
  if (hull.vertices.size() >= 4) {
    // Each face is split into a fan of triangles from its first corner, and each triangle with the
    // first hull vertex makes a tetrahedron; together these fill the hull once.
    const btVector3 inside = hull.vertices[0];
    for (int face = 0; face < hull.faces.size(); ++face) {
      const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[face]];
      const btConvexHullComputer::Edge* edge = start->getNextEdgeOfFace();
      const btVector3& corner = hull.vertices[start->getSourceVertex()];
      for (; edge->getNextEdgeOfFace() != start; edge = edge->getNextEdgeOfFace()) {
        mass.addTetrahedron(inside, corner, hull.vertices[edge->getSourceVertex()],
                            hull.vertices[edge->getTargetVertex()]);
      }
    }
  }
  // Below 1e-9 m³ the points count as flat.
  if (!(mass.volume() > 1e-9f)) {
    reason = "the points lie on one plane or line, so they enclose no volume";
    return std::nullopt;
  }
  // The second hull is shrunk by the radius; the amount reported back becomes the margin, never
  // below 0, so the rounded surface sits near the first hull.
  const btScalar shrunk = hull.compute(&points[0].x, sizeof(Vec3f), count, radius, 0.5f);
  auto shape = std::make_unique<btConvexHullShape>();
  for (int i = 0; i < hull.vertices.size(); ++i) shape->addPoint(hull.vertices[i], false);
  shape->recalcLocalAabb();
  shape->setMargin(std::max(btScalar(0), shrunk));
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  parts.push_back(std::move(shape));
  const btTransform place = btTransform::getIdentity();
  // The hull becomes the single child of a compound so its principal offset can be applied like
  // any compound's.
  return compoundShaped(std::move(parts), &place, mass);
}

btMatrix3x3 basisOf(const Vec3f axes[3]) {
  // The axes are the matrix's columns; going through a quaternion turns a set that is not
  // orthonormal into a rotation, and a zero quaternion becomes identity.
  const btMatrix3x3 columns(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y, axes[2].y, axes[0].z,
                            axes[1].z, axes[2].z);
  btQuaternion turn;
  columns.getRotation(turn);
  if (turn.length2() == 0) turn = btQuaternion::getIdentity();
  return btMatrix3x3(turn.normalized());
}

btVector3 startVelocity(Vec3f asked, float limit) {
  const btVector3 v = toBt(asked);
  const btScalar length = v.length();
  const btScalar most = kStartShare * limit;
  // Only the length is capped, keeping the direction; 600 m/s against the 500 limit becomes 495.
  return length > most ? v * (most / length) : v;
}

// The library's body for a shape, set up from the description; rank 2 for dynamic, 1 for kinematic.
BodySlot describedBody(Shaped&& made, const BodyDescription& d) {
  BodySlot slot;
  // A kinematic body takes mass and inertia 0, which the library treats as not dynamic.
  const btScalar mass = d.kinematic ? 0 : made.mass;
  const btVector3 inertia = d.kinematic ? btVector3(0, 0, 0) : made.inertia;
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, made.shape.get(), inertia);
  // The library's transform is the centre of mass: the described pose times the principal offset.
  info.m_startWorldTransform = btTransform(basisOf(d.axes), toBt(d.position)) * made.offset;
  info.m_friction = d.friction;
  info.m_restitution = d.restitution;
  slot.body = std::make_unique<btRigidBody>(info);
  btRigidBody& body = *slot.body;
  slot.rank = d.kinematic ? 1 : 2;
  slot.linearDamping = dampingOrDefault(d.linearDamping);
  slot.angularDamping = dampingOrDefault(d.angularDamping);
  slot.offset = made.offset;
  slot.mayRest = d.mayRest && !d.kinematic;
  if (d.kinematic) body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (d.planar == 1) {
    // Planar bodies move only in x and y and turn only about z.
    body.setLinearFactor(btVector3(1, 1, 0));
    body.setAngularFactor(btVector3(0, 0, 1));
  }
  btVector3 centre;
  btScalar reach = 0;
  made.shape->getBoundingSphere(centre, reach);
  reach = std::max(reach, btScalar(0.001));
  // Reach 0.5 gives an angular threshold of 0.06 rad/s; reach is floored at 0.001 to avoid
  // dividing by zero.
  body.setSleepingThresholds(kSleepSpeed, kSleepSpeed / reach);
  if (d.motionQuality == 1) {
    btVector3 low;
    btVector3 high;
    made.shape->getAabb(btTransform::getIdentity(), low, high);
    // Half the thinnest side of the unturned bounds; a box 0.1 thick gives 0.05, a threshold of
    // 0.025 and a swept radius of 0.04.
    const btScalar thinnest = smallest(high - low) / 2;
    body.setCcdMotionThreshold(thinnest * 0.5f);
    body.setCcdSweptSphereRadius(thinnest * 0.8f);
  }
  const btVector3 linear = startVelocity(d.linearVelocity, kMaxLinearSpeed);
  const btVector3 angular = startVelocity(d.angularVelocity, kMaxAngularSpeed);
  body.setLinearVelocity(linear);
  body.setAngularVelocity(angular);
  if (d.kinematic) {
    // The kinematic velocities are also kept in the slot.
    slot.kinematicLinear = linear;
    slot.kinematicAngular = angular;
  }
  // A body that may not rest never deactivates.
  body.forceActivationState(slot.mayRest ? ACTIVE_TAG : DISABLE_DEACTIVATION);
  slot.shape = std::move(made.shape);
  slot.parts = std::move(made.parts);
  return slot;
}

bool describable(const BodyDescription& d) {
  return finite(d.position) && finite(d.axes[0]) && finite(d.axes[1]) && finite(d.axes[2]) &&
         finite(d.linearVelocity) && finite(d.angularVelocity);
}

constexpr const char* kNotFinite = "a size, place or speed is not a finite number";

}  // namespace

std::uint32_t PhysicsWorld::addBox(Vec3f halfExtents, Vec3f position, Vec3f linearVelocity,
                                   Vec3f angularVelocity) {
  // Any non-finite input is logged and answered with 0, adding nothing.
  if (!finite(halfExtents) || !finite(position) || !finite(linearVelocity) || !finite(angularVelocity)) {
    logErr("PhysicsWorld %s: the physics engine would not accept a box of the size asked for — %s\nThat piece "
           "simply does not become a falling object; everything already in flight is unaffected.\n",
           kVersion, kNotFinite);
    return 0;
  }
  const btVector3 asked = toBt(halfExtents);
  const btVector3 size = raisedTo(asked, 0.001f);
  // The rounding is 5% of the smallest asked half extent, kept within 0.0001..0.01; 0.1 gives
  // 0.005 and 0.5 gives 0.01.
  const btScalar radius = std::max(std::min(btScalar(0.01), btScalar(0.05) * smallest(asked)), btScalar(0.0001));
  BodyDescription d{};
  d.position = position;
  d.axes[0] = {1, 0, 0};
  d.axes[1] = {0, 1, 0};
  d.axes[2] = {0, 0, 1};
  d.linearVelocity = linearVelocity;
  d.angularVelocity = angularVelocity;
  d.friction = 0.2f;
  d.restitution = 0;
  // -1 asks for the default damping of 0.05.
  d.linearDamping = -1;
  d.angularDamping = -1;
  d.mayRest = true;
  return inner_->admit(describedBody(boxShaped(size, radius), d), 1);
}

std::uint32_t PhysicsWorld::addStaticBox(Vec3f halfExtents, Vec3f position, float restitution, float friction) {
  if (!finite(halfExtents) || !finite(position)) {
    logErr("PhysicsWorld %s: the physics engine would not accept a static box of the size asked for — %s\n",
           kVersion, kNotFinite);
    return 0;
  }
  const btVector3 size = raisedTo(toBt(halfExtents), 0.001f);
  BodySlot slot;
  // Static boxes have mass 0, no inertia and the default rounding of 0.05.
  slot.shape = roundedBox(size, kDefaultRadius);
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, slot.shape.get(), btVector3(0, 0, 0));
  info.m_startWorldTransform = btTransform(btMatrix3x3::getIdentity(), toBt(position));
  info.m_friction = friction;
  info.m_restitution = restitution;
  slot.body = std::make_unique<btRigidBody>(info);
  slot.rank = 0;
  slot.mayRest = true;
  return inner_->admit(std::move(slot), 0);
}

std::uint32_t PhysicsWorld::addSphere(float radius, const BodyDescription& description) {
  if (!std::isfinite(radius) || !describable(description)) {
    logErr("PhysicsWorld %s: the physics engine would not accept a sphere of radius %.3f — %s\n", kVersion,
           radius, kNotFinite);
    return 0;
  }
  const btScalar r = std::max(btScalar(radius), btScalar(0.001));
  Shaped made;
  made.shape = std::make_unique<btSphereShape>(r);
  made.mass = kDensity * btScalar(4.0 / 3.0 * 3.14159265358979) * r * r * r;
  made.shape->calculateLocalInertia(made.mass, made.inertia);
  return inner_->admit(describedBody(std::move(made), description), description.meetsOnlyFixed ? 2 : 1);
}

std::uint32_t PhysicsWorld::addHull(const Vec3f* points, int count, const BodyDescription& description) {
  // Fewer than four points or no points returns 0 without logging.
  if (count < 4 || points == nullptr) return 0;
  const char* reason = kNotFinite;
  std::optional<Shaped> made;
  // The reason stays kNotFinite unless hullShaped reports flat points.
  if (describable(description) && std::all_of(points, points + count, finite)) {
    made = hullShaped(points, count, radiusOrDefault(description.convexRadius), reason);
  }
  if (!made) {
    logErr("PhysicsWorld %s: the physics engine would not build a hull from %d points — %s\n", kVersion, count,
           reason);
    return 0;
  }
  return inner_->admit(describedBody(std::move(*made), description), description.meetsOnlyFixed ? 2 : 1);
}

std::uint32_t PhysicsWorld::addBoxBody(Vec3f halfExtents, const BodyDescription& description) {
  const char* reason = nullptr;
  if (!finite(halfExtents) || !describable(description)) {
    reason = kNotFinite;
  } else if (std::min({halfExtents.x, halfExtents.y, halfExtents.z}) < 0) {
    reason = "a half extent is negative";
  }
  if (reason != nullptr) {
    logErr("PhysicsWorld %s: the physics engine would not accept a box of the size asked for — %s\n", kVersion,
           reason);
    return 0;
  }
  Shaped made = boxShaped(toBt(halfExtents), radiusOrDefault(description.convexRadius));
  return inner_->admit(describedBody(std::move(made), description), description.meetsOnlyFixed ? 2 : 1);
}

std::uint32_t PhysicsWorld::addStaticBoxes(int count, const Vec3f* halfExtents, const Vec3f* positions,
                                           const BodyDescription& description) {
  // A count outside 1..16 or a null array returns 0 without logging.
  if (halfExtents == nullptr || positions == nullptr || count < 1 || count > kMaxCompoundBoxes) return 0;
  const char* reason = describable(description) ? nullptr : kNotFinite;
  for (int i = 0; i < count && reason == nullptr; ++i) {
    if (!finite(halfExtents[i]) || !finite(positions[i])) reason = kNotFinite;
    else if (std::min({halfExtents[i].x, halfExtents[i].y, halfExtents[i].z}) <= 0) reason = "a box has no size";
  }
  if (reason != nullptr) {
    logErr("PhysicsWorld %s: the physics engine would not accept the boxes asked for — %s\n", kVersion, reason);
    return 0;
  }
  const btScalar radius = radiusOrDefault(description.convexRadius);
  MassFrame mass;
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  // Each box is placed unturned at its position, both in the mass sum and as a compound child.
  btTransform places[kMaxCompoundBoxes];
  for (int i = 0; i < count; ++i) {
    mass.addBox(toBt(halfExtents[i]), toBt(positions[i]));
    parts.push_back(roundedBox(toBt(halfExtents[i]), radius));
    places[i] = btTransform(btMatrix3x3::getIdentity(), toBt(positions[i]));
  }
  Shaped made = compoundShaped(std::move(parts), places, mass);
  return inner_->admit(describedBody(std::move(made), description), description.meetsOnlyFixed ? 2 : 1);
}

}  // namespace lum
