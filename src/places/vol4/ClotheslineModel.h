#pragma once
// The Clothesline's model: the washing's table, and the state the music moves once a frame (the level
// followers, the wind, the gusts thrown on kicks and the pokes on onsets, the curtain, the weathervane, the pump,
// the clouds, the swallows and the larger flier crossing the sky). Plain data, stepped by the functions of
// ClotheslineHearing.h and read by the scene block and the props.
#include <array>
#include <cstdint>

#include "places/vol4/ClotheslineFlight.h"

namespace lum {

// One piece of washing: its size in metres, the line it hangs from and the x of its left edge in the homestead
// frame.
struct ClotheslineGarment {
  float width = 0.0f;
  float height = 0.0f;
  std::uint32_t line = 0;
  float position = 0.0f;
};

inline constexpr std::array<ClotheslineGarment, 5> kClotheslineGarments = {{
    {1.6f, 1.3f, 0, -2.25f},
    {0.7f, 1.0f, 0, -0.45f},
    {1.6f, 1.3f, 1, 0.35f},
    {0.6f, 0.8f, 0, 0.75f},
    {1.2f, 1.0f, 1, -1.55f},
}};

// The lines hang 2.1 m high, 0.45 m either side of the homestead frame's x axis.
inline constexpr float kClotheslineHeight = 2.1f;
inline constexpr std::array<float, 2> kClotheslineLineZ = {0.45f, -0.45f};

// The larger fliers that cross the sky now and then.
enum ClotheslineFlier : std::uint32_t { kNoFlier = 0, kWitchFlier = 1, kHawkFlier = 2 };

struct ClotheslineModel {
  std::array<float, 3> gustPosition{};
  std::array<float, 3> gustVelocity{};
  bool gustActive = false;
  std::uint64_t lineSeed = 0;
  std::uint64_t kicks = 0;
  std::uint64_t onsetCount = 0;
  std::array<float, 3> wind{};
  double loudness = 0.0;  // the level followed with a 1.5-second release
  float clothDt = 0.0f;   // the step the cloth takes this frame
  double cloudPhase = 0.0;  // beats x 1.5
  double lastCloudBeats = 0.0;
  double windClock = 0.0;  // the wind's horizontal speed integrated over time
  float pixelAngle = 0.001f;
  double beatsNow = 0.0;
  double heldLevel = 0.0;  // the level followed with a 3-second release
  double pump = 0.0;       // the pump's stroke, 0 to 1
  std::uint32_t flierKind = kNoFlier;
  float flierDepth = 0.0f;
  float flierHeight = 0.0f;
  float flierSide = 1.0f;
  float flierSpan = 0.0f;
  float flierProgress = 0.0f;
  std::uint64_t fliersStarted = 0;
  double flierStartBeats = -1e9;
  std::uint32_t lastFlierKind = kNoFlier;
  double windmillAngle = 0.0;
  double curtainBillow = 0.12;
  double curtainSpeed = 0.0;
  double centroid = 0.5;
  double vaneAngle = 0.0;
  double vaneSpeed = 0.0;
  std::uint64_t hatCount = 0;
  double previousBeats = 0.0;
  // What this frame handed the swallows' flight: the swallow a hat sent (-1 none) and whether a beat was crossed.
  std::int32_t swallowSent = -1;
  bool beatCrossed = false;
  std::array<ClotheslineSwallow, 3> swallows{};
  HawkPath hawkPath;
  HawkFlight hawk;
};

// A point of the homestead frame (x along the lines, y up, z across them) in the world.
inline std::array<float, 3> homesteadPoint(float x, float y, float z) {
  const float along = x + 2.55f;
  return {-1.799f + along * 0.6427876f + z * 0.7660444f, y, -3.087f - along * 0.7660444f + z * 0.6427876f};
}

// A direction of the homestead frame in the world.
inline std::array<float, 3> homesteadDirection(float x, float y, float z) {
  return {x * 0.6427876f + z * 0.7660444f, y, -x * 0.7660444f + z * 0.6427876f};
}

}  // namespace lum
