#pragma once
// The least a frame traces of a painting's lamp group, whatever the path budget says.
#include <cstdint>

namespace lum {

// The least a frame traces of a group's picture of width by height. Graphics too slow for the frame's aim still
// trace a tenth of the picture a frame, its grain coming before the frame rate. On the processor no frame meets
// the aim, and every frame costs about as much around its rays (the compose, the smoothing, the screen) as tracing
// an eighth of the picture, so a frame traces a quarter: the rays come half again as fast, at two frames in three.
double pathFloor(std::uint32_t width, std::uint32_t height, bool processor);

}  // namespace lum
