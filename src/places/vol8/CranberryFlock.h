#pragma once
// Now and then 24 sparrows burst out high above the far water of the bog, each thrown outward and upward, and
// the flock then drifts sideways, upward and toward the viewer until every bird has left the view.
#include <array>
#include <cstdint>

namespace lum {

struct CranberrySparrow {
  std::array<float, 3> start{};
  std::array<float, 3> burst{};
  std::array<float, 3> position{};
  float sway = 1;
  float swayPhase = 0;
  float wingPhase = 0;
  float wingRate = 6;
  float delay = 0;
};

class CranberryFlock {
 public:
  static constexpr std::size_t kBirds = 24;
  // The flock's part of the place's block: 24 birds of four floats, its centre, its radius, its drift.
  static constexpr std::size_t kPackedFloats = kBirds * 4 + 8;

  // In a frame the beat clock advances: counts grounded time and launches a flight when the section allows.
  void decide(double dt, std::int32_t section, float viewHalf, std::uint32_t& random);
  void launch(float x, float flightDirection, std::uint32_t& random);
  // A bird's burst: `speed` outward from the flight's start and 2 m up, or straight up when that is nothing.
  static std::array<float, 3> burstOf(const std::array<float, 3>& start, const std::array<float, 3>& origin, float speed);
  void step(double dt, float viewHalf);
  void pack(float* block) const;

  std::array<CranberrySparrow, kBirds> sparrows{};
  bool aloft = false;
  double flightTime = 0;
  float startX = 0;
  float startY = 0;
  float startZ = 0;
  float direction = 1;
  float lastStartX = 0;
  std::uint64_t flocks = 0;
  double sinceFlight = 17;

 private:
  void place(double t);
};

}  // namespace lum
