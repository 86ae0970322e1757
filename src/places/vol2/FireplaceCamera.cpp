/*
 * Moves the Fireplace's camera one step along an axis, or raises and lowers its aim, and clamps
 * each value to fixed bounds. Only the sideways bound depends on the room. For example, a
 * half-width of 2.0 gives a side bound of 1.7, so an eye at x 1.6 stepping right stops at 1.7
 * rather than 1.8.
 */
#include "places/vol2/FireplaceCamera.h"

#include <algorithm>

namespace lum {
namespace {

constexpr float kStep = 0.2f;
constexpr float kAimStep = 0.12f;

}  // namespace

CameraMove moveCamera(FireplaceCamera& camera, std::int32_t direction, float roomHalfWidth) {
  std::array<float, 3>& eye = camera.eye;
  // A step short of the side walls, so that the camera never stands in one.
  const float side = std::max(roomHalfWidth - 0.3f, 0.0f);
  switch (direction) {
    case 0: eye[0] = std::max(eye[0] - kStep, -side); break;
    case 1: eye[0] = std::min(eye[0] + kStep, side); break;
    case 2: eye[1] = std::min(eye[1] + kStep, 2.8f); break;
    case 3: eye[1] = std::max(eye[1] - kStep, 0.4f); break;
    case 4: eye[2] = std::max(eye[2] - kStep, -1.5f); break;
    case 5: eye[2] = std::min(eye[2] + kStep, 2.9f); break;
    // Returns before the Moved result, so the caller neither re-aims nor restarts the picture.
    case 6: return CameraMove::Unchanged;
    case 7: camera.aim = std::min(camera.aim + kAimStep, 1.2f); break;
    case 8: camera.aim = std::max(camera.aim - kAimStep, -0.8f); break;
    default: return CameraMove::Unknown;
  }
  return CameraMove::Moved;
}

}  // namespace lum
