#pragma once
// The papyrus marsh's birds: one figure with spread wings, bent at wrist, elbow and shoulder with the wing beat,
// placed mirrored, tilted and scaled on the canvas; the three kingfishers and the flushed flock all use it.
#include <array>
#include <cstdint>

#include "painting/PapyrusCanvas.h"
#include "painting/PapyrusMarsh.h"

namespace lum {

struct BirdPose {
  double opening = 0, curl = 0, bob = 0;
};

// The pose of a wing phase in radians.
BirdPose birdPose(double phase);

struct BirdPlacement {
  double x = 0, y = 0, size = 1;
  double facing = 1;  // -1 mirrors; between, the figure is squeezed across mid-turn
  double tilt = 0;    // turns the figure by 0.08 x tilt radians
  bool halo = false;  // a pale margin around the dark silhouette instead of the figure
};

void drawBird(PapyrusCanvas& canvas, const BirdPlacement& place, const BirdPose& pose);
void drawKingfisher(PapyrusCanvas& canvas, const PapyrusMarsh& marsh, std::uint32_t index);

}  // namespace lum
