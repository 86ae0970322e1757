#pragma once
// The carnival ball-toss stall: a booth with three shelves, three pyramids of milk bottles on the lowest, six
// hinged target discs on the middle one, plates and cups on the top one, a rail the visiting dancer rides, and a
// frame of 57 light bulbs. This part puts the stall up and takes it down: the fixed boards and walls, the
// bulbs, the pieces with their bodies and hinges, and the watch on the porcelain. Metres, y up, +z towards the
// thrower at z 4.05; the floor's top at y 0, the back wall at z −0.63.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/PhysicsWorld.h"
#include "places/vol1/carny/CarnyContacts.h"
#include "places/vol1/carny/CarnyMeshes.h"
#include "places/vol1/carny/CarnyRecords.h"

namespace lum {

class CarnyStall {
 public:
  static constexpr const char* kVersion = "1.0.0";
  static constexpr std::size_t kBulbs = 57;
  static constexpr float kMiddleShelf = 1.6f;

  CarnyStall();
  ~CarnyStall();
  CarnyStall(const CarnyStall&) = delete;
  CarnyStall& operator=(const CarnyStall&) = delete;

  // Puts the stall up in `world` (none: everything laid out without bodies, drawn standing still); true when
  // the stall has a world.
  bool build(std::uint32_t seed, std::unique_ptr<PhysicsWorld> world);
  // Takes everything down.
  void clear();
  // A piece's body (and a target's hinge) at its home; 0 without a world or when the world refused it.
  std::uint32_t makePieceBody(CarnyPiece& piece);

  const CarnyMeshes& meshes() const { return meshes_; }
  const std::vector<CarnyInstance>& fixtures() const { return fixtures_; }
  const std::vector<CarnyInstance>& bulbs() const { return bulbs_; }
  const std::vector<CarnyPiece>& pieces() const { return pieces_; }
  PhysicsWorld* world() const { return world_.get(); }
  CarnyContacts* contacts() const { return contacts_.get(); }
  std::uint32_t hingeAnchor() const { return hingeAnchor_; }

 private:
  void layFixtures();
  void layBulbs();
  void layPieces();
  // The fixture's instance, and its fixed body (answered; 0 without a world).
  std::uint32_t addFixture(Vec3f centre, Vec3f size, Vec3f colour, bool wooden, float friction);

  CarnyMeshes meshes_;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<CarnyContacts> contacts_;
  std::vector<CarnyInstance> fixtures_;
  std::vector<CarnyInstance> bulbs_;
  std::vector<CarnyPiece> pieces_;
  std::uint32_t hingeAnchor_ = 0;
  std::vector<double> pyramidTimers_;
  bool aimAtVisitor_ = false;
  std::uint32_t random_ = 1;
};

}  // namespace lum
