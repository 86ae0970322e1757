#pragma once
// The 320-byte block every pass of the Falls reads: the camera, the water's settings and state, the lip, the
// slideshow's share and the last eight beats. The words without a name are constants the shaders read.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lum {

struct CascadeUniforms {
  std::array<float, 16> viewProjection{};
  std::array<float, 3> eye{};
  float time = 0;  // in a rank's emit copy, the rank's birth time
  float gravity = 9.81f;
  float speed = 2.2f;
  float turn = 0.35f;
  float keep = 0.55f;
  float jet = 9;
  float lipY = 8;
  float lipZ = 0;
  float spray = -0.06f;
  float halfWidth = 3;
  float height = 8;
  float farRun = 120;
  float life = 0;
  std::array<float, 3> sun{-0.5259011f, 0.2599511f, -0.8098478f};
  float exposure = 0.62f;
  std::array<float, 3> right{};
  float tanHalfFov = 0.38386405f;
  std::array<float, 3> up{};
  float mistReach = 0.052f;
  std::array<float, 3> forward{};
  float foamShare = 0.16f;
  float fog = 0.01f;
  float sheen = 0.12f;
  float wire = 0;
  float clay = 0;
  std::uint32_t columns = 0;
  std::uint32_t ranks = 0;
  std::uint32_t newestRank = 0;  // in a rank's emit copy, that rank's index
  std::uint32_t aliveRanks = 0;
  float isoHalfHeight = 0;
  float aspect = 1;
  float scoreLift = 0.16f;
  float bendEndZ = 0;
  float surge = 0.22f;
  float surgeKeep = 0.9f;
  float runSpeed = 0;
  float runKeep = 0.85f;
  float bandLift = 0.36f;
  float pictureShown = 0;
  float pictureFade = 0;
  float pictureScroll = 0;
  float cyclePhase = 0;
  float previousTime = 0;
  std::array<float, 8> beatTimes{};
  std::array<float, 2> zero{};
};
static_assert(sizeof(CascadeUniforms) == 320);
static_assert(offsetof(CascadeUniforms, time) == 76);
static_assert(offsetof(CascadeUniforms, sun) == 128);
static_assert(offsetof(CascadeUniforms, fog) == 192);
static_assert(offsetof(CascadeUniforms, columns) == 208);
static_assert(offsetof(CascadeUniforms, isoHalfHeight) == 224);
static_assert(offsetof(CascadeUniforms, bandLift) == 256);
static_assert(offsetof(CascadeUniforms, beatTimes) == 280);

}  // namespace lum
