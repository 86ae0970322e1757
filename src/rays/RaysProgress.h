#pragma once
// How far a bake's film has come: rays a pixel in whole sweeps, passes, seconds of building, and where the
// sweep under way stands.
#include <cstdint>

namespace lum {

struct RaysPassPlan;

struct RaysProgress {
  std::uint64_t raysPerPixel = 0;
  std::uint64_t passes = 0;
  double seconds = 0;
  std::int32_t band = 0;
  std::int32_t bandsInSweep = 1;
  std::uint64_t sweeps = 0;

  // Counts one pass of the plan: a pass ending its sweep adds its rays a pixel.
  void addPass(const RaysPassPlan& plan, double timeStep);
};

}  // namespace lum
