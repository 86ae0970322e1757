#pragma once
// The least a frame traces of a painting's lamp group, whatever the path budget says.
#include <cstdint>

namespace lum {

// The least a frame traces of a group's picture of width by height. Graphics too slow for the frame's aim still
// trace a tenth of the picture a frame, its grain coming before the frame rate. On the processor every frame costs
// about as much around its rays as tracing a fifth of the picture (the compose, the smoothing, the screen) and no
// frame meets the aim, so a frame traces half the picture: the rays come twice as fast, the frames half as often.
double pathFloor(std::uint32_t width, std::uint32_t height, bool processor);

}  // namespace lum
