#pragma once
// Everything of the carp print that moves, simulated on the processor: the wind and its gusts, six streamers,
// five banners, the walkers, nine clumps and the boat, and the scene block written from them for the shaders.
// Every member starts from its own initialiser, so a new scene is whole before it is settled.
#include <array>
#include <cstdint>
#include <span>

#include "painting/CarpBanner.h"
#include "painting/CarpBoat.h"
#include "painting/CarpClumps.h"
#include "painting/CarpCrowd.h"
#include "painting/CarpSceneBlock.h"
#include "painting/CarpStreamer.h"
#include "painting/CarpWalkers.h"
#include "painting/CarpWind.h"

namespace lum {

// What one frame of music brings the scene.
struct CarpSceneFrame {
  std::span<const float> wave;
  bool onset = false;
  double beats = 0.0;
  double dt = 0.0;
  float aspect = 1.0f;  // width over height
  bool paused = false;
};

struct CarpScene {
  CarpWind wind;
  std::array<CarpStreamer, kCarpChains> chains{};
  std::array<CarpBanner, kCarpBanners> banners{};
  CarpWalkers walkers{0};
  CarpBusy busy;
  std::array<CarpClump, kCarpClumps> clumps{};
  CarpBoat boat;
  CarpSceneBlock block{};
};

// Makes the scene look as if it had been running: the wind pieces hung out in a light breeze, the road peopled,
// and the boat somewhere along its route, all drawn from the seeds of the place's `launch`.
void settleCarpScene(CarpScene& scene, std::uint32_t launch);
// Moves everything on by one frame of music; nothing moves while paused.
void stepCarpScene(CarpScene& scene, const CarpSceneFrame& frame);
// Rewrites the scene block from the scene as it stands.
void fillCarpSceneBlock(CarpScene& scene);

}  // namespace lum
