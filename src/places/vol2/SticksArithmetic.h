#pragma once
// The arithmetic of the Passion place's spring-steel sticks, free of the physics world so that it can be checked
// number by number: the tunables, the hearing signals and their slowly sinking tops, where each stick starts,
// the three thrusters of a beat, the governor that keeps the tips from running away, the flex of each stick and
// the wrap that makes each room a torus.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lum {

inline constexpr int kStickCount = 24;
inline constexpr int kStickSlots = 32;
inline constexpr float kStickHalfLength = 1.5625f;
inline constexpr float kRoomHeight = 10;
// The gap between two rooms along x, so that sticks of different rooms never meet.
inline constexpr float kRoomGap = 20;

struct SticksTunables {
  float slide = 0;
  float middle = 1;
  float ends = 1;
  float begins = 14;
  float most = 26;
  float flight = 1;
  float spread = 1.5f;
};

// A tunable's value from its text: the whole text must be one finite number; anything else keeps the default
// without a word, since these are for trying looks out, not settings a person keeps.
float sticksTunable(const std::optional<std::string>& text, float fallback);
// The seven LUM_PASSION_ tunables.
SticksTunables readSticksTunables();

struct SticksSignals {
  float loudness = 0;
  float bass = 0;
  float mid = 0;
  float treble = 0;
};

// Where the bass ends and the treble begins among `bandCount` bands.
struct SticksBandSplit {
  int lowCount = 0;
  int highStart = 0;
};
SticksBandSplit sticksBandSplit(int bandCount);

// The loudest sample's magnitude and the means of the bands' positive parts.
SticksSignals sticksSignals(std::span<const float> samples, std::span<const float> bands);

// Slowly sinking maxima of the band means, so that a push measures a band against its recent best.
struct SticksTops {
  float bass = 0.0001f;
  float treble = 0.0001f;
  float mid = 0.0001f;

  void follow(const SticksSignals& signals, float t);
};

// The room's width for a picture aspect; rooms are always 10 high.
float stickRoomWidth(float aspect);

// A stick's starting centre and angle about z, from its index and the place's seed.
struct StickPlacement {
  float x = 0;
  float y = 0;
  float angle = 0;
};
StickPlacement placeStick(std::uint32_t index, std::uint32_t seed, float roomWidth);

// The impulses of a beat: along the stick's normal at its middle, at its east end and (against the normal) at
// its west end.
struct StickThrusts {
  float middle = 0;
  float east = 0;
  float west = 0;
};
StickThrusts stickThrusts(const SticksTunables& tunables, const SticksSignals& signals, const SticksTops& tops,
                          float mass);
// The push along the stick from the middle bands, alternating in sign from stick to stick and beat to beat.
float stickSlide(const SticksTunables& tunables, const SticksSignals& signals, const SticksTops& tops, float mass,
                 std::int64_t beat, int index);

// The speed of a stick's end: its centre's speed in the plane plus the turning at half its length.
float stickTipSpeed(float vx, float vy, float spin);

// What the governor does to a stick moving its tip at `tipSpeed` over a frame of `t` seconds.
struct StickGovernor {
  float scale = 1;  // the factor on both velocities; below 1 when the stick is slowed
  float kept = 0;   // the tip speed let through
};
StickGovernor governStick(float tipSpeed, float begins, float most, float t);

// The flex of the middle and both ends: springs of 3 Hz, lightly damped, kicked by the thrusters.
struct StickBends {
  std::array<float, 3> bend{};
  std::array<float, 3> speed{};

  void kick(const StickThrusts& thrusts, float mass);
  void step(float t);
};

// A centre moved back into its room (room k starts at x = k × (W + 20)), across the opposite edge.
struct StickSpot {
  float x = 0;
  float y = 0;
};
StickSpot wrapIntoRoom(StickSpot spot, int room, float roomWidth);

}  // namespace lum
