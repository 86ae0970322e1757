#pragma once
// The Dancing place's eight kinds of shoe, in bake order: each one's name, its sampling box in shoe space
// (metres: x from heel to toe, y up from the floor, z across the shoe) and its grid step. The box also bounds
// the shoe when it is drawn.
#include <array>

#include "places/common/VolumeMeshBake.h"

namespace lum {

inline constexpr std::array<VolumeShape, 8> kFeetShoeKinds = {{
    {"military boot", {-0.100f, -0.01f, -0.075f}, {0.250f, 0.270f, 0.075f}, 0.0030f},
    {"cowboy boot", {-0.110f, -0.01f, -0.075f}, {0.290f, 0.370f, 0.075f}, 0.0030f},
    {"character shoe", {-0.095f, -0.01f, -0.064f}, {0.245f, 0.150f, 0.064f}, 0.0015f},
    {"western dress boot", {-0.110f, -0.01f, -0.072f}, {0.265f, 0.290f, 0.072f}, 0.0030f},
    {"oxford", {-0.100f, -0.01f, -0.070f}, {0.258f, 0.150f, 0.070f}, 0.0022f},
    {"clown shoes", {-0.115f, -0.01f, -0.095f}, {0.385f, 0.180f, 0.095f}, 0.0040f},
    {"sneaker", {-0.095f, -0.01f, -0.065f}, {0.245f, 0.140f, 0.065f}, 0.0020f},
    {"spats", {-0.100f, -0.01f, -0.074f}, {0.258f, 0.185f, 0.074f}, 0.0018f},
}};

}  // namespace lum
