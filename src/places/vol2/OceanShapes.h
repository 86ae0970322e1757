#pragma once
// The Sea place's five baked shapes, in bake order and by shape number: each one's name, its sampling box in
// shape space (x from tail to head, y up, z across; the place scales a shape by its instance's size) and its
// grid step.
#include <array>

#include "places/common/VolumeMeshBake.h"

namespace lum {

enum OceanShape : int { kOceanFish = 0, kOceanDolphin = 1, kOceanOrca = 2, kOceanCormorant = 3, kOceanBuoy = 4 };
inline constexpr int kOceanShapeCount = 5;

inline constexpr std::array<VolumeShape, kOceanShapeCount> kOceanShapes = {{
    {"fish", {-0.56f, -0.20f, -0.16f}, {0.40f, 0.26f, 0.16f}, 0.006f},
    {"dolphin", {-0.58f, -0.18f, -0.24f}, {0.52f, 0.29f, 0.24f}, 0.005f},
    {"orca", {-0.62f, -0.22f, -0.30f}, {0.52f, 0.42f, 0.30f}, 0.005f},
    {"cormorant", {-0.55f, -0.14f, -0.56f}, {0.54f, 0.20f, 0.56f}, 0.004f},
    {"buoy", {-0.50f, -0.62f, -0.50f}, {0.50f, 1.20f, 0.50f}, 0.007f},
}};

}  // namespace lum
