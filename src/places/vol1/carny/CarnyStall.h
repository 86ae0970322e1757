#pragma once
// The carnival ball-toss stall: a booth with three shelves, three pyramids of milk bottles on the lowest, six
// hinged target discs on the middle one, plates and cups on the top one, a rail the visiting dancer rides, and a
// frame of 57 light bulbs. This part puts the stall up and takes it down: the fixed boards and walls, the
// bulbs, the pieces with their bodies and hinges, and the watch on the porcelain. Metres, y up, +z towards the
// thrower at z 4.05; the floor's top at y 0, the back wall at z −0.63. Each frame the stall plays the game: a
// ball at the bottles on each kick, a ring at the targets on each other onset, a dart at the porcelain when the
// high band rises; hard hits break porcelain into its shards; knocked pyramids, fallen targets and broken
// pieces are set up again after a while; and the dancer rides the rail as a flat card until a throw knocks it
// off. The physics runs in fixed steps of 1/120 s.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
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

  // One frame; nothing unless 0 < dt < 1 s.
  void step(const CarnyHeard& heard, const CarnyVisitor& visitor, double dt);
  // Throws a ball, ring or dart with a strength of 0 to 1.
  void toss(CarnyToss kind, float strength);
  // Breaks a whole plate or cup into its shards.
  void shatter(CarnyPiece& piece);
  void visit(const CarnyVisitor& visitor, double dt);
  void ride(double dt);
  void strikeVisitor(float knock, float spin);
  // Answers whether the dancer came to rest since the last call.
  bool takeRested();
  // The card's half height on the stall over the stall's half width of the dancer's floor.
  static constexpr float visitorScale() { return 0.15f / 2.32f; }

  // Writes everything to draw into `instances` (room for `capacity`; the rest is dropped) and the draws over
  // them; the bulbs' glow and the dancer's card come back apart. Side stalls stand dressed but lifeless at
  // x ±6 m. Answers the number of instances written.
  std::size_t drawList(CarnyInstance* instances, std::size_t capacity, std::vector<CarnyDraw>& draws,
                       CarnyDraw& glowDraw, CarnyDraw& cardDraw, bool sideStalls) const;

  int bottlesStanding() const;
  int targetsUp() const;
  int porcelainWhole() const;
  std::string targetsText() const;
  std::string danceCardText() const;

  const std::vector<CarnyThrow>& thrown() const { return thrown_; }
  const std::vector<CarnyShard>& shards() const { return shards_; }
  const std::array<int, 3>& thrownCount() const { return thrownCount_; }
  int brokenCount() const { return brokenCount_; }
  double bulbPhase() const { return bulbPhase_; }
  double clock() const { return clock_; }
  CarnyVisit visitorState() const { return visitorState_; }
  std::uint32_t visitorBody() const { return visitorBody_; }
  float visitorX() const { return visitorX_; }
  float visibility() const { return visibility_; }
  bool visitorShown() const { return visitorShown_; }
  int knockedOff() const { return knockedOff_; }
  int aimedAt() const { return aimedAt_; }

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

  double draw();
  bool stands(const CarnyPiece& bottle) const;
  bool isUp(const CarnyPiece& target) const;
  void throwOnTheMusic(const CarnyHeard& heard, double dt);
  void tendTargets(double dt);
  void ageFlyers(double dt);
  void resetPyramids(double dt);
  void mendPorcelain(double dt);
  bool aimsAtVisitor(CarnyToss kind);
  Vec3f aimPoint(CarnyToss kind, bool atVisitor);
  void board();
  void leave();
  void comeToRest();
  void driveCard(int step, int steps, double h);
  void breakStruck();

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
  std::vector<CarnyShard> shards_;
  std::vector<CarnyThrow> thrown_;
  CarnyVisit visitorState_ = CarnyVisit::away;
  std::uint32_t visitorBody_ = 0;
  bool visitorShown_ = false;
  float visibility_ = 0;
  float visitorX_ = 0;
  float previousX_ = 0;
  double railTime_ = 0;
  double stillTime_ = 0;
  double stateTime_ = 0;
  int knockedOff_ = 0;
  int aimedAt_ = 0;
  bool rested_ = false;
  CarnyPeakFollow lowFollow_{12, 0.004, 0.004};
  CarnyPeakFollow midFollow_{12, 0.001, 0.001};
  CarnyPeakFollow highFollow_{12, 0.0005, 0.0005};
  double highSmooth_ = 0;
  std::array<double, 3> sinceThrow_{};
  std::array<int, 3> thrownCount_{};
  int brokenCount_ = 0;
  double stepCarry_ = 0;
  double clock_ = 0;
  double bulbPhase_ = 0;
  std::vector<std::uint32_t> struck_;
};

}  // namespace lum
