#pragma once
// The Fireplace's camera and the moves command 8 makes of it: sideways, up and down, in and out within the room,
// and the point looked at raised or lowered. The camera always looks at the fire wall.
#include <array>
#include <cstdint>

namespace lum {

struct FireplaceCamera {
  std::array<float, 3> eye{0, 1.15f, 1.385f};
  float aim = 0;
};

enum class CameraMove : std::uint8_t { Moved, Unchanged, Unknown };

// Applies direction 0 to 8 of command 8 inside a room of the given half-width: 0 and 1 left and right, 2 and 3
// up and down, 4 and 5 nearer the fire and back, 6 nothing (the room is perspective only), 7 and 8 the aim up and
// down. Unknown for any other direction.
CameraMove moveCamera(FireplaceCamera& camera, std::int32_t direction, float roomHalfWidth);

}  // namespace lum
