#pragma once
// One lane of the toll plaza: a queue of cars waiting at the gate, the first let go when its lane's sound comes,
// driving off and leaving beyond the end of the road while the queue closes up and refills from behind. Road
// x runs along the lanes: a waiting car's front stops at the gate line, cars are born at the back of the road
// and leave far beyond the gate. Plain values, stepped on the main thread, allocating nothing.
#include <cstdint>
#include <span>

namespace lum {

struct PlazaCar {
  double middle = 0;
  double speed = 0;
  bool letGo = false;
  std::int32_t kind = 0;    // 0 to 3, see `plazaCarMeasures`
  std::int32_t colour = 0;  // 0 to 11
  float random = 0;         // 0 to 1, for the shader's own choices
};

// A car kind's length and three further measures the shader draws with.
struct PlazaCarMeasures {
  float length, second, third, fourth;
};
PlazaCarMeasures plazaCarMeasures(std::int32_t kind);

struct PlazaLane {
  static constexpr int kLanes = 8;
  static constexpr int kMostCars = 48;
  static constexpr double kGateLine = -5;
  static constexpr double kBirth = -72;
  static constexpr double kLeave = 420;
  static constexpr std::uint32_t kSerials = 1000000;

  PlazaCar cars[kMostCars] = {};
  std::int32_t count = 0;
  std::uint32_t serial = 0;
  double liftTimer = 0;

  // Every lane's queue laid back from the gate line, drawn from `serial` on.
  static void fill(std::span<PlazaLane, kLanes> lanes, std::uint32_t serial);
  // Lets the lane's first waiting car go when its front is within 8 of the gate line; only that car is looked at.
  static bool letGo(PlazaLane& lane);
  // Moves every car over `dt`, retires those beyond the road's end and adds new cars at the back.
  static void drive(std::span<PlazaLane, kLanes> lanes, double dt);

  // The next car of lane `index`, drawn from its serial, which moves on.
  PlazaCar draw(int index);
};

}  // namespace lum
