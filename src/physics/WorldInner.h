#pragma once
// The physics world's inner state, shared by the world's source files and by nothing else.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "physics/HandleTable.h"
#include "physics/PhysicsWorld.h"

namespace lum {

// What the world keeps of one body besides the library's own object.
struct BodySlot {
  std::uint32_t id = 0;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // a compound's children
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> body;  // last, so it ends before the shapes it uses
  btTransform offset = btTransform::getIdentity();  // the library's frame in the body's own coordinates
  float linearDamping = 0.05f;
  float angularDamping = 0.05f;
  float gravityFactor = 1;
  int rank = 2;  // 2 dynamic, 1 kinematic, 0 fixed: the order a touch names its bodies in
  bool mayRest = true;
  btVector3 kinematicLinear{0, 0, 0};
  btVector3 kinematicAngular{0, 0, 0};
};

struct HingeSlot {
  std::uint32_t id = 0;
  std::unique_ptr<btHingeConstraint> constraint;
  std::uint32_t first = 0;
  std::uint32_t second = 0;
  btVector3 axisInFirst{1, 0, 0};  // the hinge axis in the first body's library frame
  float stiffness = 0;
  float damping = 0;
  float torqueLimit = 0;
  float target = 0;
  HingeMotor motor = HingeMotor::off;
};

// The library's world with a hook between finding contacts and solving them, where new touches are told.
class SteppingWorld final : public btDiscreteDynamicsWorld {
 public:
  SteppingWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* configuration, PhysicsWorld::Inner& inner)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), inner_(inner) {}
  void solveConstraints(btContactSolverInfo& info) override;

 private:
  PhysicsWorld::Inner& inner_;
};

struct PhysicsWorld::Inner {
  static constexpr std::size_t kPendingTouches = 256;

  Inner();
  ~Inner();

  BodySlot* slotOf(std::uint32_t id);
  const BodySlot* slotOf(std::uint32_t id) const;
  HingeSlot* hingeOf(std::uint32_t id);
  const HingeSlot* hingeOf(std::uint32_t id) const;
  // Adds a made body to the simulation under a fresh id; 0 (and nothing added) when the world is full.
  std::uint32_t admit(BodySlot&& made, int layer);
  void forget(std::uint32_t id);
  void tellTouches();
  void beforeEachStep(btScalar dt);
  void afterEachStep();

  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btBroadphaseInterface> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<SteppingWorld> world;
  HandleTable bodyIds{kMaxBodies};
  std::vector<BodySlot> bodies;
  HandleTable hingeIds{256};
  std::vector<HingeSlot> hinges;
  btVector3 gravity{0, -9.81f, 0};
  ContactWatcher* watcher = nullptr;
  std::array<btPersistentManifold*, kPendingTouches> pending{};
  std::size_t pendingCount = 0;
};

}  // namespace lum
