#pragma once
// The Clothesline's fliers in the air: three swallows hunting from waypoint to waypoint over the yard (in the
// homestead frame), and the hawk gliding in a wide loop across the view (in the world). Plain records stepped
// by the functions below; the posing turns them into vertices.
#include <array>
#include <cstdint>

namespace lum {

using FlightVector = std::array<float, 3>;

// The air the swallows keep to: a box, the heights of a low pass over the lines, the floor they pull up above
// and the x they turn back from (the house stands beyond it).
struct FlightBox {
  FlightVector centre{1.0f, 6.0f, 1.0f};
  FlightVector half{4.5f, 2.5f, 5.0f};
  float lowPassFrom = 2.6f;
  float lowPassTo = 3.0f;
  float floor = 2.5f;
  float xLimit = 6.95f;
};

struct ClotheslineSwallow {
  FlightVector position{};
  FlightVector heading{1.0f, 0.0f, 0.0f};
  FlightVector up{0.0f, 1.0f, 0.0f};
  float speed = 5.0f;
  FlightVector target{};
  std::uint32_t waypoints = 0;  // counts waypoints chosen, from the swallow's seed
  std::uint32_t id = 0;         // 1, 2 or 3
  bool lowPass = false;
  float dash = 0.0f;  // seconds of fast turning left after a hat sent it off
  std::int32_t flapsLeft = 0;
  float flapPhase = 0.0f;
  float flapping = 0.0f;
  float dive = 0.0f;
  float spread = 0.1f;
  float bank = 0.0f;
};

// What a swallow hears in one step.
struct SwallowCue {
  bool beatCrossed = false;
  float beatRate = 0.0f;
  float level = 0.0f;
  bool sentOff = false;
};

struct HawkPath {
  FlightVector start{};
  FlightVector travel{};
  FlightVector axis{-0.0963242f, 0.0f, -0.9953501f};  // away from the viewer
  float length = 0.0f;
  float turnRate = 1.0f;
};

struct HawkFlight {
  float distance = 0.0f;
  float circle = 0.0f;
  double beatClock = 0.0;
  FlightVector position{};
  FlightVector heading{};
  FlightVector up{0.0f, 1.0f, 0.0f};
  std::int32_t flapsLeft = 0;
  bool hasFlapped = false;
  float flapPhase = 0.0f;
  float flapping = 0.0f;
  float wingLift = 0.0f;
  bool done = false;
};

// A uniform draw in [0, 1) from a 32-bit counter.
float flightDraw(std::uint32_t z);

// Swallow `index` (0 to 2) starting from `seed`, with its first waypoint chosen.
ClotheslineSwallow startSwallow(std::uint32_t index, std::uint32_t seed, const FlightBox& box);
void chooseWaypoint(ClotheslineSwallow& swallow, const FlightBox& box);
// One step of `h` seconds (positive).
void stepSwallow(ClotheslineSwallow& swallow, const FlightBox& box, float h, const SwallowCue& cue);

// The hawk's path and flight from its depth ahead of the eye, height, side (+1 or -1) and half-span.
void startHawk(HawkPath& path, HawkFlight& flight, float depth, float height, float side, float halfSpan);
void stepHawk(HawkFlight& flight, const HawkPath& path, float step, bool beatCrossed, float beatRate);

}  // namespace lum
