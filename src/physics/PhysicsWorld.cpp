/*
 * Implements the physics world over Bullet's discrete dynamics world. Inner owns the library's
 * configuration, dispatcher, broadphase, solver and world, plus fixed arrays of body and hinge
 * slots reached through id tables. Each body's user pointer holds its Inner and its user index
 * holds its id, which is how the process-wide hooks find the world and the slot. A step moves
 * kinematic bodies by their stored velocities, then runs one library tick: the pre-tick hook damps
 * and drives hinge springs, new manifolds are queued and told to the watcher just before solving,
 * and the post-tick hook caps speeds. Slot rank 2 is dynamic, 1 kinematic, 0 fixed.
 */
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "os/Log.h"
#include "physics/WorldInner.h"

namespace lum {
namespace {

// Speed caps applied after every tick, after impulses and in setVelocity; 15π rad/s is 7.5 turns a
// second.
constexpr float kMaxLinearSpeed = 500.0f;
constexpr float kMaxAngularSpeed = 15.0f * 3.14159265f;
// How long a body must stay below the sleeping speeds before it sleeps.
constexpr float kSleepAfter = 0.5f;

// Friction of a touch is the geometric mean of the two bodies' frictions, restitution the larger of the two.
btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  // The max keeps the root's argument at zero or above, so a negative product gives 0 rather than
  // NaN; frictions 0.4 and 0.9 give sqrt(0.36) = 0.6.
  return std::sqrt(std::max(btScalar(0), a->getFriction() * b->getFriction()));
}

// Restitutions 0.2 and 0.7 give 0.7, so one bouncy body bounces off anything.
btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

// A manifold that just gained its first point: kept for the world that owns its bodies, told before solving.
void touchStarted(btPersistentManifold* const& manifold) {
  // Bodies without an Inner pointer, or a world without a watcher, queue nothing. Once `pending`
  // is full, later touches in the step are dropped without a word.
  auto* inner = static_cast<PhysicsWorld::Inner*>(manifold->getBody0()->getUserPointer());
  if (inner == nullptr || inner->watcher == nullptr) return;
  if (inner->pendingCount < inner->pending.size()) inner->pending[inner->pendingCount++] = manifold;
}

// Registered as the pre-tick callback; `step` asks for exactly one tick, so this runs once per
// step.
void preTick(btDynamicsWorld* world, btScalar dt) {
  static_cast<PhysicsWorld::Inner*>(world->getWorldUserInfo())->beforeEachStep(dt);
}

void postTick(btDynamicsWorld* world, btScalar) {
  static_cast<PhysicsWorld::Inner*>(world->getWorldUserInfo())->afterEachStep();
}

// The library's hooks are process-wide; they are installed once, whichever thread makes the first world.
void installHooks() {
  // The flag makes concurrent first calls install the globals exactly once.
  static std::once_flag once;
  std::call_once(once, [] {
    gCalculateCombinedFrictionCallback = combinedFriction;
    gCalculateCombinedRestitutionCallback = combinedRestitution;
    gContactStartedCallback = touchStarted;
    gDeactivationTime = kSleepAfter;
  });
}

// Scales the vector down, keeping its direction: (600, 0, 800) has length 1000, and a limit of 500
// gives (300, 0, 400). A zero vector is never longer than the limit, so it is never divided by.
btVector3 clampedLength(const btVector3& v, btScalar limit) {
  const btScalar length = v.length();
  return length > limit ? v * (limit / length) : v;
}

Vec3f toVec(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btVector3 toBt(Vec3f v) { return {v.x, v.y, v.z}; }

// The library wants the point relative to the centre of mass; a fixed body reports zero as
// ContactAdded promises.
btVector3 velocityAt(const btRigidBody& body, const btVector3& point) {
  if (body.isStaticObject()) return {0, 0, 0};
  return body.getVelocityInLocalPoint(point - body.getCenterOfMassPosition());
}

}  // namespace

// Runs after collision detection has made this tick's manifolds and before the solver changes
// velocities, so the watcher sees the bodies' velocities before impact.
void SteppingWorld::solveConstraints(btContactSolverInfo& info) {
  inner_.tellTouches();
  btDiscreteDynamicsWorld::solveConstraints(info);
}

// The world gets the other four parts and this Inner, through which its solveConstraints override
// reaches tellTouches. The hinge array has one slot per id the hinge table can issue.
PhysicsWorld::Inner::Inner()
    : configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<SteppingWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get(),
                                            *this)),
      bodies(kMaxBodies),
      hinges(hingeIds.capacity()) {
  world->setGravity(gravity);
  // The same Inner pointer goes in both registrations; true marks the pre-tick call, false the
  // post-tick one.
  world->setInternalTickCallback(preTick, this, true);
  world->setInternalTickCallback(postTick, this, false);
}

// Constraints leave the world before bodies, since each hinge refers to its two bodies.
PhysicsWorld::Inner::~Inner() {
  for (HingeSlot& hinge : hinges) {
    if (hinge.constraint) world->removeConstraint(hinge.constraint.get());
    hinge.constraint.reset();
  }
  for (BodySlot& slot : bodies) {
    if (slot.body) world->removeRigidBody(slot.body.get());
    slot = BodySlot{};
  }
}

// Ids never issued, or already released, fail `find`, which is what turns every operation on a
// stale id into a no-op.
BodySlot* PhysicsWorld::Inner::slotOf(std::uint32_t id) {
  std::uint32_t slot = 0;
  return bodyIds.find(id, slot) ? &bodies[slot] : nullptr;
}

const BodySlot* PhysicsWorld::Inner::slotOf(std::uint32_t id) const {
  std::uint32_t slot = 0;
  return bodyIds.find(id, slot) ? &bodies[slot] : nullptr;
}

HingeSlot* PhysicsWorld::Inner::hingeOf(std::uint32_t id) {
  std::uint32_t slot = 0;
  return hingeIds.find(id, slot) ? &hinges[slot] : nullptr;
}

const HingeSlot* PhysicsWorld::Inner::hingeOf(std::uint32_t id) const {
  std::uint32_t slot = 0;
  return hingeIds.find(id, slot) ? &hinges[slot] : nullptr;
}

// Takes the made slot; when the id table is full it answers 0 and the slot is dropped. `layer`
// must be 0, 1 or 2, since it indexes the tables directly.
std::uint32_t PhysicsWorld::Inner::admit(BodySlot&& made, int layer) {
  const std::uint32_t id = bodyIds.issue();
  if (id == 0) return 0;
  std::uint32_t index = 0;
  bodyIds.find(id, index);
  BodySlot& slot = bodies[index];
  slot = std::move(made);
  slot.id = id;
  btRigidBody& body = *slot.body;
  body.setUserPointer(this);
  body.setUserIndex(static_cast<int>(id));
  // Layers as group and mask: 0 fixed meets 1 and 2; 1 meets 0 and 1; 2 meets fixed bodies alone.
  static constexpr int kGroups[3] = {1, 2, 4};
  static constexpr int kMasks[3] = {2 | 4, 1 | 2, 1};
  world->addRigidBody(&body, kGroups[layer], kMasks[layer]);
  // The library gives a body the world's gravity as it is added, so the factor is applied
  // afterwards.
  if (slot.rank == 2) body.setGravity(gravity * slot.gravityFactor);
  return id;
}

// Hinges on the body are removed first, and the body's id is released last.
void PhysicsWorld::Inner::forget(std::uint32_t id) {
  BodySlot* slot = slotOf(id);
  if (slot == nullptr) return;
  // A hinge cannot outlive either body it joins.
  for (HingeSlot& hinge : hinges) {
    if (hinge.constraint && (hinge.first == id || hinge.second == id)) {
      world->removeConstraint(hinge.constraint.get());
      hingeIds.release(hinge.id);
      hinge = HingeSlot{};
    }
  }
  world->removeRigidBody(slot->body.get());
  *slot = BodySlot{};
  bodyIds.release(id);
}

// The count is cleared first, so each queued manifold is told once even if telling is stopped.
void PhysicsWorld::Inner::tellTouches() {
  const std::size_t count = pendingCount;
  pendingCount = 0;
  if (watcher == nullptr) return;
  for (std::size_t i = 0; i < count; ++i) {
    const btPersistentManifold& manifold = *pending[i];
    // A manifold can lose its points between being queued and being told; those are skipped, and
    // only the first point of the others is reported.
    if (manifold.getNumContacts() == 0) continue;
    const auto* a = static_cast<const btRigidBody*>(manifold.getBody0());
    const auto* b = static_cast<const btRigidBody*>(manifold.getBody1());
    // A manifold whose body was removed since it was queued gives a null slot and is skipped.
    const BodySlot* slotA = slotOf(static_cast<std::uint32_t>(a->getUserIndex()));
    const BodySlot* slotB = slotOf(static_cast<std::uint32_t>(b->getUserIndex()));
    if (slotA == nullptr || slotB == nullptr) continue;
    const btManifoldPoint& point = manifold.getContactPoint(0);
    // Dynamic vs fixed puts the dynamic one first whatever the ids; two dynamic bodies 9 and 5 put
    // 5 first.
    const bool aFirst = slotA->rank > slotB->rank || (slotA->rank == slotB->rank && slotA->id < slotB->id);
    // The manifold's normal points from its second body towards its first.
    const btVector3 at = aFirst ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
    const btVector3 normal = aFirst ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
    const btRigidBody& first = aFirst ? *a : *b;
    const btRigidBody& second = aFirst ? *b : *a;
    ContactAdded contact;
    contact.first = aFirst ? slotA->id : slotB->id;
    contact.second = aFirst ? slotB->id : slotA->id;
    contact.point = toVec(at);
    contact.normal = toVec(normal);
    contact.firstVelocity = toVec(velocityAt(first, at));
    contact.secondVelocity = toVec(velocityAt(second, at));
    watcher->contactAdded(contact);
  }
}

// Damping as v · (1 − c · dt), and the hinge motors' spring torques, before the step moves anything.
void PhysicsWorld::Inner::beforeEachStep(btScalar dt) {
  for (BodySlot& slot : bodies) {
    if (!slot.body || slot.rank != 2 || !slot.body->isActive()) continue;
    btRigidBody& body = *slot.body;
    body.setLinearVelocity(body.getLinearVelocity() * std::max(btScalar(0), 1 - slot.linearDamping * dt));
    body.setAngularVelocity(body.getAngularVelocity() * std::max(btScalar(0), 1 - slot.angularDamping * dt));
  }
  for (HingeSlot& hinge : hinges) {
    if (!hinge.constraint || hinge.motor != HingeMotor::position) continue;
    btRigidBody& a = hinge.constraint->getRigidBodyA();
    btRigidBody& b = hinge.constraint->getRigidBodyB();
    // The axis is stored in the first body's frame and turned into world space each tick.
    // Stiffness 10, damping 2, target 1, angle 0.5 and turn rate 0.25 give 5 − 0.5 = 4.5, clamped
    // to 3 by a torque limit of 3; a limit of 0 gives no torque. The pair get equal and opposite
    // torques.
    const btVector3 axis = a.getWorldTransform().getBasis() * hinge.axisInFirst;
    const btScalar turnRate = (b.getAngularVelocity() - a.getAngularVelocity()).dot(axis);
    const btScalar angle = hinge.constraint->getHingeAngle();
    btScalar torque = hinge.stiffness * (hinge.target - angle) - hinge.damping * turnRate;
    torque = std::clamp(torque, btScalar(-hinge.torqueLimit), btScalar(hinge.torqueLimit));
    b.applyTorque(axis * torque);
    a.applyTorque(-axis * torque);
  }
}

// Every dynamic body is capped after each tick, asleep or awake.
void PhysicsWorld::Inner::afterEachStep() {
  for (BodySlot& slot : bodies) {
    if (!slot.body || slot.rank != 2) continue;
    btRigidBody& body = *slot.body;
    body.setLinearVelocity(clampedLength(body.getLinearVelocity(), kMaxLinearSpeed));
    body.setAngularVelocity(clampedLength(body.getAngularVelocity(), kMaxAngularSpeed));
  }
}

PhysicsWorld::PhysicsWorld() : inner_(std::make_unique<Inner>()) {}

PhysicsWorld::~PhysicsWorld() = default;

// Hooks are installed before the first world can step.
std::unique_ptr<PhysicsWorld> PhysicsWorld::create() {
  installHooks();
  std::unique_ptr<PhysicsWorld> world(new PhysicsWorld());
  // The library is built without threads here, so every step runs on the thread that calls it.
  if (verbose()) logOut("PhysicsWorld %s: Bullet started — %u bodies, %d worker threads.\n", kVersion, kMaxBodies, 0);
  return world;
}

// Each dynamic body's own gravity is then set to world gravity times its factor: gravity (0, −9.8,
// 0) and factor 0.5 give (0, −4.9, 0).
void PhysicsWorld::setGravity(Vec3f gravity) {
  inner_->gravity = toBt(gravity);
  inner_->world->setGravity(inner_->gravity);
  for (BodySlot& slot : inner_->bodies) {
    if (slot.body && slot.rank == 2) slot.body->setGravity(inner_->gravity * slot.gravityFactor);
  }
}

// The library takes the point as an offset from the centre of mass. The body is woken so a
// sleeping body feels the push.
void PhysicsWorld::addVelocity(std::uint32_t id, Vec3f impulse, Vec3f point) {
  BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr || slot->rank != 2) return;
  btRigidBody& body = *slot->body;
  body.applyImpulse(toBt(impulse), toBt(point) - body.getCenterOfMassPosition());
  body.setLinearVelocity(clampedLength(body.getLinearVelocity(), kMaxLinearSpeed));
  body.setAngularVelocity(clampedLength(body.getAngularVelocity(), kMaxAngularSpeed));
  body.activate(true);
}

void PhysicsWorld::setPosition(std::uint32_t id, Vec3f position) {
  BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr) return;
  btRigidBody& body = *slot->body;
  // `offset` places the library body relative to the caller's origin: removing it gives the
  // origin, whose position is replaced while its turn is kept, then the offset is put back.
  btTransform origin = body.getWorldTransform() * slot->offset.inverse();
  origin.setOrigin(toBt(position));
  const btTransform moved = origin * slot->offset;
  body.setWorldTransform(moved);
  // The interpolation transform is set too so the body does not appear to slide from its old
  // place; the bounding box is updated so the broadphase sees the move before the next tick.
  body.setInterpolationWorldTransform(moved);
  if (!body.isStaticObject()) body.activate(true);
  inner_->world->updateSingleAabb(&body);
}

void PhysicsWorld::setVelocity(std::uint32_t id, Vec3f linearVelocity, Vec3f angularVelocity) {
  BodySlot* slot = inner_->slotOf(id);
  // Kinematic velocities are also stored because `step` moves kinematic bodies by the stored ones,
  // which would otherwise overwrite these.
  if (slot == nullptr || slot->rank == 0) return;
  const btVector3 linear = clampedLength(toBt(linearVelocity), kMaxLinearSpeed);
  const btVector3 angular = clampedLength(toBt(angularVelocity), kMaxAngularSpeed);
  slot->body->setLinearVelocity(linear);
  slot->body->setAngularVelocity(angular);
  if (slot->rank == 1) {
    slot->kinematicLinear = linear;
    slot->kinematicAngular = angular;
  }
  slot->body->activate(true);
}

bool PhysicsWorld::motionOf(std::uint32_t id, Vec3f& linearVelocity, Vec3f& angularVelocity, float& energy,
                            float& mass) const {
  const BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr) return false;
  const btRigidBody& body = *slot->body;
  const bool moving = slot->rank != 0;
  const btVector3 v = moving ? body.getLinearVelocity() : btVector3(0, 0, 0);
  const btVector3 w = moving ? body.getAngularVelocity() : btVector3(0, 0, 0);
  linearVelocity = toVec(v);
  angularVelocity = toVec(w);
  energy = 0;
  mass = 0;
  // Mass 2 at speed 3 gives 0.5 · 9 · 2 = 9 J of moving energy; axes with zero inverse inertia add
  // nothing.
  if (slot->rank == 2 && body.getInvMass() > 0) {
    mass = float(1 / body.getInvMass());
    // The library's frame lies along the principal axes, so the turn rate is read there.
    const btVector3 local = body.getWorldTransform().getBasis().transpose() * w;
    const btVector3 inverseInertia = body.getInvInertiaDiagLocal();
    btScalar rotational = 0;
    for (int axis = 0; axis < 3; ++axis) {
      if (inverseInertia[axis] > 0) rotational += local[axis] * local[axis] / inverseInertia[axis];
    }
    energy = float(0.5 * v.length2() * mass + 0.5 * rotational);
  }
  return true;
}

bool PhysicsWorld::poseOf(std::uint32_t id, BodyPose& pose) const {
  const BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr) return false;
  // Removes the offset so callers see their own origin, as in setPosition.
  const btTransform origin = slot->body->getWorldTransform() * slot->offset.inverse();
  pose.position = toVec(origin.getOrigin());
  const btMatrix3x3& basis = origin.getBasis();
  for (int axis = 0; axis < 3; ++axis) pose.axes[axis] = toVec(basis.getColumn(axis));
  return true;
}

void PhysicsWorld::removeBody(std::uint32_t id) { inner_->forget(id); }

void PhysicsWorld::setGravityFactor(std::uint32_t id, float factor) {
  BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr || slot->rank != 2) return;
  slot->gravityFactor = factor;
  slot->body->setGravity(inner_->gravity * factor);
}

void PhysicsWorld::allowSleep(std::uint32_t id, bool allowed) {
  BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr || slot->rank == 0) return;
  // A kinematic body is always kept from deactivating. Allowing rest restarts the body's stillness
  // timer from 0.
  slot->mayRest = allowed && slot->rank == 2;
  btRigidBody& body = *slot->body;
  if (slot->mayRest) {
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
  } else {
    body.forceActivationState(DISABLE_DEACTIVATION);
  }
}

bool PhysicsWorld::isAwake(std::uint32_t id) const {
  const BodySlot* slot = inner_->slotOf(id);
  return slot != nullptr && slot->rank != 0 && slot->body->isActive();
}

void PhysicsWorld::wake(std::uint32_t id) {
  BodySlot* slot = inner_->slotOf(id);
  if (slot != nullptr && slot->rank != 0) slot->body->activate(true);
}

void PhysicsWorld::sleep(std::uint32_t id) {
  BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr || slot->rank != 2 || !slot->mayRest) return;
  btRigidBody& body = *slot->body;
  // Velocities are cleared so the body wakes at rest rather than with what it had.
  body.setLinearVelocity(btVector3(0, 0, 0));
  body.setAngularVelocity(btVector3(0, 0, 0));
  body.forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::moveKinematic(std::uint32_t id, const BodyPose& pose, float dt) {
  BodySlot* slot = inner_->slotOf(id);
  if (slot == nullptr || slot->rank != 1 || !(dt > 0)) return;
  // The pose's axes are columns, as in BodyPose.
  const btMatrix3x3 basis(pose.axes[0].x, pose.axes[1].x, pose.axes[2].x, pose.axes[0].y, pose.axes[1].y,
                      pose.axes[2].y, pose.axes[0].z, pose.axes[1].z, pose.axes[2].z);
  const btTransform target = btTransform(basis, toBt(pose.position)) * slot->offset;
  btVector3 linear;
  btVector3 angular;
  // Only velocities change; the move happens in `step`. From x = 0 to x = 1 with dt 0.5 gives 2
  // m/s along x, so the pose is reached after 0.5 s of total stepping.
  btTransformUtil::calculateVelocity(slot->body->getWorldTransform(), target, dt, linear, angular);
  slot->kinematicLinear = linear;
  slot->kinematicAngular = angular;
}

void PhysicsWorld::setContactWatcher(ContactWatcher* watcher) {
  inner_->watcher = watcher;
  // Touches queued for an earlier watcher are not told to this one.
  inner_->pendingCount = 0;
}

void PhysicsWorld::step(float dt) {
  if (!(dt > 0)) return;
  // dt 0.1 becomes h = 1/30. With zero sub-steps the library takes exactly one tick of length h,
  // with no leftover carried to the next step.
  const btScalar h = std::min(dt, kMaxStep);
  // Kinematic bodies move by their own velocities; the library reads those back from the move.
  for (BodySlot& slot : inner_->bodies) {
    if (!slot.body || slot.rank != 1) continue;
    btTransform moved;
    btTransformUtil::integrateTransform(slot.body->getWorldTransform(), slot.kinematicLinear, slot.kinematicAngular,
                                        h, moved);
    slot.body->setWorldTransform(moved);
  }
  // Cleared so only touches found in this step are told.
  inner_->pendingCount = 0;
  inner_->world->stepSimulation(h, 0);
}

}  // namespace lum
