#pragma once
// The marble wall's simulation: four marbles that wait behind three doors on the top rail, are let go by their
// band group's rise, roll down the run (through the corkscrew, or down the trap chute when the trap is open),
// land on a seesaw that kicks tip to and fro, hop into a cup and ride the lift back up to a free door, or
// queue above a taken one. Each frame decides the release, the queue targets, the trap and the kick, then
// moves everything in sub-steps of at most 1/120 s.
#include <array>
#include <cstdint>

#include "places/vol7/MarbleRun.h"
#include "places/vol7/MarbleWallEar.h"

namespace lum {

enum MarbleStage : std::uint8_t {
  kWaiting = 0,
  kRolling = 1,
  kOnSeesaw = 2,
  kHopping = 3,
  kInCup = 4,
  kRising = 5,
  kQueued = 6,
};

struct Marble {
  std::uint8_t stage = kWaiting;
  std::uint8_t path = 0;
  std::uint8_t kind = 0;
  double along = 0;
  double speed = 0;
  double boardAt = 0;
  double boardSpeed = 0;
  double x = 0;
  double y = 0;
  double z = 0;
  double hopFromX = 0;
  double hopFromY = 0;
  std::int32_t door = -1;
  std::int32_t nextDoor = -1;
  std::int32_t band = 0;
  std::int32_t hopSide = 1;
  double squash = 0;
  double squashSpeed = 0;
  double roll = 0;
  double motion = 0;
  double lean = 0;
  double waited = 0;
};

// The top rail's rest height at x, and door d's x.
double marbleRail(double x);
double marbleDoorX(std::int32_t door);

struct MarbleWallState {
  static constexpr int kMarbles = 4;

  std::array<Marble, kMarbles> marbles{};
  double seesawAngle = 0;
  double seesawSpeed = 0;
  double seesawTarget = 0;
  std::int32_t nextKickSide = 1;
  std::array<double, 2> glow{};
  std::array<double, 2> cupLevel{1, 1};
  std::array<double, 2> cupWobble{};
  std::array<double, 2> cupWobbleSpeed{};
  bool trapOpen = false;
  double trapFlap = 0;
  std::uint32_t released = 0;
  std::uint32_t caught = 0;
  std::uint32_t switched = 0;
  std::uint8_t lastBranch = 0;
  std::int32_t branchStreak = 0;
  std::array<std::int32_t, kMarbles> order = {0, 1, 2, 3};

  // The seeded start; the ear is reset with it.
  void reset(MarbleWallEar& ear, std::uint32_t seed);
  // The free door nearest `want`, the lower on a tie; -1 when all three are held.
  std::int32_t nearestFreeDoor(std::int32_t want) const;
  // The door of the waiting or rising marble that has waited longest, 0 when none.
  std::int32_t queueDoor() const;
  // The marble to let go this frame, or -1.
  std::int32_t chooseRelease(const MarbleWallEar& ear, const MarbleRun& run) const;
  bool maySwitch(const MarbleWallEar& ear, const MarbleRun& run, int extra) const;
  void step(MarbleWallEar& ear, const MarbleRun& run, double dt);
  HopPoint hopPoint(const Marble& marble, double d) const;

  int onUpperRun() const;
  bool active(const Marble& marble) const;

 private:
  void release(std::int32_t r, MarbleWallEar& ear, const MarbleRun& run);
  void aimQueues();
  void switchTrap(MarbleWallEar& ear, const MarbleRun& run);
  void kickSeesaw(double size, bool push);
  void substep(const MarbleWallEar& ear, const MarbleRun& run, double sub, double speedScale);
  double levelOf(const MarbleWallEar& ear, int i) const;
  void work(int i, const MarbleWallEar& ear, const MarbleRun& run, double sub, double speedScale, double lift);
  void roll(Marble& m, const MarbleWallEar& ear, const MarbleRun& run, double sub, double speedScale);
  void ride(Marble& m, double sub);
  void hop(Marble& m, double sub);
  void carry(Marble& m, int i, double sub, double lift);
  void rise(Marble& m, double sub);
  void queue(Marble& m, int i, const MarbleWallEar& ear, double sub);
  void finish(Marble& m, double x0, double y0, double sub);
  void keepApartOnTheRun(const MarbleRun& run);
  void keepApartOnTheBoard();
  void clearFallingMarbles();
  void keepApartInTheAir();
  void easeWall(const MarbleWallEar& ear, double sub);
  void toBoard(Marble& m) const;
};

}  // namespace lum
