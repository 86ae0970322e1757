#pragma once
// What the Sea hands its shaders: the 272-byte block every pass reads, one 112-byte record an animal or bird,
// and one 32-byte record a splash ring.
#include <array>
#include <cstdint>

namespace lum {

struct OceanUniforms {
  std::array<float, 16> viewProjection{};  // four columns
  std::array<float, 3> eye{};
  float time = 0;                          // the scene clock plus the run's time offset
  std::array<float, 3> forward{};
  float tanHalfView = 0;
  std::array<float, 3> right{};
  float aspect = 0;
  std::array<float, 3> up{};
  float unused31 = 0;
  std::array<float, 4> sun{};              // direction and strength
  std::array<float, 4> air{};              // the haze's colour weights
  std::uint32_t drawWidth = 0, drawHeight = 0;
  std::uint32_t seaColumns = 0, seaRows = 0;
  float seaFar = 0, seaHaze = 0;
  std::uint32_t splashCount = 0, instanceCount = 0;
  std::array<float, 4> ship{};             // x, 0, z, heading
  std::array<float, 4> shipLook{};         // scale (drawn when above 0), kind, random bits, 0
  std::array<float, 4> hull{};
  std::array<float, 4> shipSecond{};
  std::array<float, 4> buoy{};             // x, height (drawn when above 0), z, size
};
static_assert(sizeof(OceanUniforms) == 272);

struct OceanInstance {
  std::array<float, 16> model{};  // four columns: place, heading, pitch, roll and size
  std::array<float, 3> body{};
  float shape = 0;                // 0 fish, 1 dolphin, 2 orca, 3 cormorant, 4 buoy
  std::array<float, 3> second{};
  float size = 0;
  float bend = 0;
  float fade = 0;
  float wing = 0;
  float flap = 0;
};
static_assert(sizeof(OceanInstance) == 112);

struct OceanSplashRecord {
  float x = 0, age = 0, z = 0, size = 0;
  float kind = 0;  // 0 entering the water, 1 leaving it
  float zero[3] = {0, 0, 0};
};
static_assert(sizeof(OceanSplashRecord) == 32);

}  // namespace lum
