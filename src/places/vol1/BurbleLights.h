#pragma once
// Burble's three lights: a lead light high over the tank that lights the whole water, and two small ones that
// wander low over it on noise paths, each pulsing at its own slowly wandering rate and coloured round the hue
// circle as the 40-second cycle turns.
#include <array>

#include "places/common/TeapotMesh.h"
#include "places/vol1/BurbleFlight.h"

namespace lum {

struct BurbleLight {
  float x = 0;
  float y = 0;
  float z = 0;
  float intensity = 0;
  float red = 0;
  float green = 0;
  float blue = 0;
  float reach = 0;
};

class BurbleLights {
 public:
  static constexpr std::size_t kCount = 3;

  // The wanderers step by the frame's beat step; the lights are placed at the beat clock and coloured at the
  // cycle's phase.
  void step(double beatStep, double beats, double cycle);

  const std::array<BurbleLight, kCount>& lights() const { return lights_; }
  const RateWanderer& wanderer(std::size_t i) const { return wanderers_[i]; }

 private:
  BurbleLight place(std::size_t i, double beats, double cycle) const;

  std::array<RateWanderer, kCount> wanderers_{{{1.0 / 19, 0.4, 11, 7, 2609},
                                                {1.0 / 29, 0.4, 17, 7, 3193},
                                                {1.0 / 43, 0.4, 23, 7, 3741}}};
  std::array<BurbleLight, kCount> lights_{};
};

// The teapot's corners as drawn, 32 bytes each: position and −1, normal and 0.
struct BurbleTeapotVertex {
  float position[4];
  float normal[4];
};
static_assert(sizeof(BurbleTeapotVertex) == 32);

// The teapot hung 110 units away in a fixed compass direction just above the horizon seen from an eye at
// (x, y, z), unindexed.
void placeBurbleTeapot(const float eye[3], std::array<BurbleTeapotVertex, kTeapotIndexCount>& vertices);

}  // namespace lum
