#pragma once
// What the bead maze's three pipelines share each frame: a camera that swings round the toy and stands just far
// enough back to keep the whole toy in the picture at any aspect, and one block of 296 floats with the camera,
// where the wires enter the base, and each bead's place, size, frame and colours.
#include <array>
#include <span>

#include "places/vol7/BeadMazeEar.h"
#include "places/vol7/BeadMazeGeometry.h"
#include "places/vol7/BeadMazeMotion.h"

namespace lum {

struct BeadMazeCamera {
  BeadVec eye;
  BeadVec forward;
  BeadVec right;
  BeadVec up;
  float aspect = 1;    // the aspect the fit used
  float distance = 30;  // from the look-at point to the eye
};

inline constexpr std::size_t kBeadMazeBlockFloats = 296;

// The camera at `yaw` (clamped to ±0.62 rad, 0 when not finite) for a picture of `aspect` (1 when not finite or
// at most 0.05).
BeadMazeCamera beadMazeCamera(double aspect, double yaw);

// The farthest any of the toy's outer points moves, in pixels of a width x height picture, from where `before`
// shows it to where `after` does: below a pixel the picture drawn for one camera stands for the other's.
float beadMazeDrift(const BeadMazeCamera& before, const BeadMazeCamera& after, float width, float height);

struct BeadMazeFrame {
  const BeadWires& wires;
  const BeadMazeMotion& motion;
  const BeadMazeEar& ear;
};

// Fills the whole block (zero wherever nothing is written) for a picture of width x height pixels.
void fillBeadMazeBlock(std::span<float, kBeadMazeBlockFloats> block, const BeadMazeCamera& camera, float width,
                       float height, const BeadMazeFrame& frame);

}  // namespace lum
