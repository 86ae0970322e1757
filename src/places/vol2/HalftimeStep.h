#pragma once
// The Sports place's frame step, kept apart from drawing: a silence detector, a tempo that follows the
// loudness, the blimp's crossings, the skycam's sweep along the pitch and its aim (the blimp framed while it
// crosses and kept out of sight while it waits), and the small integer mixers behind every random choice.
#include <array>
#include <cstdint>

namespace lum {

using Point3 = std::array<float, 3>;

// Quiet after 3 s below 0.01, sounding again after 0.3 s at or above it; a paused frame changes nothing.
struct QuietWatch {
  bool quiet = true;
  float quietSeconds = 0;
  float loudSeconds = 0;

  bool update(float level, float dt, bool paused);
};

// A phase that runs faster when the music swells against its slow mean and slows to a stop in silence.
struct HalftimeTempo {
  double phase = 0;
  double speed = 1;
  float slowLevel = 0;
  float fastLevel = 0;
  bool primed = false;

  void advance(double dt, float level, bool quiet);
};

struct HalftimeStart {
  int wave = 0;
  double phase = 0;
  float offset = 0;
};

// The first wave pattern, the tempo's phase and the blimp's offset drawn from the place's seed.
HalftimeStart halftimeStartDraws(std::uint32_t seed, int waves, float span);

// A number in [0, 1) from the random counter, which it advances by one.
float counterDraw(std::uint32_t& counter);
// A draw from a value mixed by MurmurHash3's finaliser: its top 24 bits.
float sectionDraw(std::uint32_t mixed);

float smoothstep01(float x);

// Where the blimp is at the place's time `t` with its start offset.
struct BlimpCrossing {
  Point3 position{};
  float progress = 0;  // 0 while parked, else how far across, at least 0.001
  float heading = 1;   // +1 or -1 along x
  float weight = 0;    // how strongly the skycam turns toward it, 0 while parked
  float parking = 0;   // near 1 just before and after a crossing, when the parked blimp must stay hidden
  Point3 parked{};     // where it waits, off the side it is heading from or to
};

BlimpCrossing blimpAt(float t, float offset);

// The skycam's position and its base target for the tempo's phase.
struct SkycamPlace {
  Point3 camera{};
  Point3 target{};
};

SkycamPlace skycamAt(double tempoPhase, float t);

// The camera's basis toward `aim`: right (its y 0), up and forward.
struct CameraBasis {
  Point3 right{};
  Point3 up{};
  Point3 forward{};
};

CameraBasis cameraBasis(const Point3& camera, const Point3& aim);

// Whether any of 45 points round `point` (the blimp's size) is in the view from `camera` toward `aim`, the
// field widened by `margin`.
bool blimpInView(const Point3& camera, const Point3& aim, const Point3& point, float aspect, float margin);
// How far to lower `target` so that the parked blimp leaves the view; 0 when it is not in view, at most 24.
float blimpLowering(const Point3& camera, const Point3& target, const Point3& parked, float aspect);
// The skycam's aim: the base target lowered away from the parked blimp by `parking`, turned toward the
// crossing blimp by `weight`, no further than frames it.
Point3 aimWithBlimp(const Point3& camera, const Point3& target, const Point3& blimp, float weight, float aspect,
                    float parking, const Point3& parked);

}  // namespace lum
