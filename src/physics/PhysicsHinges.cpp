// Hinges between two bodies, with limits and a spring motor that pulls towards a target angle.
#include <algorithm>
#include <cmath>

#include "physics/PhysicsWorld.h"
#include "physics/WorldInner.h"

namespace lum {
namespace {

btVector3 toBt(Vec3f v) { return {v.x, v.y, v.z}; }

// The hinge's frame in world space: z along the axis, x along the normal, both made perpendicular and unit.
bool hingeFrame(const HingeDescription& hinge, btTransform& frame) {
  btVector3 axis = toBt(hinge.axis);
  if (axis.length2() < 1e-12f) return false;
  axis.normalize();
  btVector3 normal = toBt(hinge.normal);
  normal -= axis * axis.dot(normal);
  if (normal.length2() < 1e-12f) return false;
  normal.normalize();
  const btVector3 third = axis.cross(normal);
  frame = btTransform(btMatrix3x3(normal.x(), third.x(), axis.x(), normal.y(), third.y(), axis.y(), normal.z(),
                                  third.z(), axis.z()),
                      toBt(hinge.pivot));
  return true;
}

}  // namespace

std::uint32_t PhysicsWorld::addHinge(const HingeDescription& hinge) {
  BodySlot* first = inner_->slotOf(hinge.first);
  BodySlot* second = inner_->slotOf(hinge.second);
  btTransform frame;
  if (first == nullptr || second == nullptr || first == second || !hingeFrame(hinge, frame)) return 0;
  if (!(hinge.lowerLimit <= hinge.upperLimit)) return 0;
  const std::uint32_t id = inner_->hingeIds.issue();
  if (id == 0) return 0;
  std::uint32_t index = 0;
  inner_->hingeIds.find(id, index);
  HingeSlot& slot = inner_->hinges[index];
  btRigidBody& a = *first->body;
  btRigidBody& b = *second->body;
  const btTransform inA = a.getWorldTransform().inverse() * frame;
  const btTransform inB = b.getWorldTransform().inverse() * frame;
  // Measured from the first body's frame, the angle turns the right way about the axis.
  slot.constraint = std::make_unique<btHingeConstraint>(a, b, inA, inB, true);
  // The library's default solving, once a limit is reached against a fixed body, also holds the moving body's
  // turn away from the limit, so a body resting on its stop could never be knocked off it; the plain form
  // holds only what the hinge and its limit hold.
  slot.constraint->setUseFrameOffset(false);
  slot.constraint->setLimit(hinge.lowerLimit, hinge.upperLimit);
  slot.id = id;
  slot.first = hinge.first;
  slot.second = hinge.second;
  slot.axisInFirst = inA.getBasis().getColumn(2);
  slot.stiffness = std::max(0.0f, hinge.stiffness);
  slot.damping = std::max(0.0f, hinge.damping);
  slot.torqueLimit = std::max(0.0f, hinge.torqueLimit);
  inner_->world->addConstraint(slot.constraint.get(), true);
  return id;
}

void PhysicsWorld::removeHinge(std::uint32_t hinge) {
  HingeSlot* slot = inner_->hingeOf(hinge);
  if (slot == nullptr) return;
  inner_->world->removeConstraint(slot->constraint.get());
  inner_->hingeIds.release(hinge);
  *slot = HingeSlot{};
}

float PhysicsWorld::hingeAngle(std::uint32_t hinge) const {
  const HingeSlot* slot = inner_->hingeOf(hinge);
  return slot == nullptr ? 0.0f : float(slot->constraint->getHingeAngle());
}

void PhysicsWorld::hingeMotorOff(std::uint32_t hinge) {
  if (HingeSlot* slot = inner_->hingeOf(hinge)) slot->motor = HingeMotor::off;
}

void PhysicsWorld::hingeMotorTo(std::uint32_t hinge, float angle) {
  HingeSlot* slot = inner_->hingeOf(hinge);
  if (slot == nullptr || !std::isfinite(angle)) return;
  slot->target = std::clamp(angle, float(slot->constraint->getLowerLimit()), float(slot->constraint->getUpperLimit()));
  slot->motor = HingeMotor::position;
  slot->constraint->getRigidBodyA().activate(true);
  slot->constraint->getRigidBodyB().activate(true);
}

HingeMotor PhysicsWorld::hingeMotor(std::uint32_t hinge) const {
  const HingeSlot* slot = inner_->hingeOf(hinge);
  return slot == nullptr ? HingeMotor::off : slot->motor;
}

}  // namespace lum
