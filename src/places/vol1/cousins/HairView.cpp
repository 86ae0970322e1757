/*
 * Makes each frame's view matrix and drawing size, and steers the supersample factor. The camera
 * is a look-at view times a perspective whose field narrows on wide pictures. The controller keeps
 * a smoothed share of the frame budget. It drops to 1 only under heavy load at a low tier scale
 * and returns to the asked factor once load is light. Every change is followed by a hold of 120
 * frames.
 */
#include "places/vol1/cousins/HairView.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

constexpr float kLookY = 5;
constexpr float kWideAspect = 1.7f;
constexpr float kTallHalfAngle = 0.3927f;
constexpr float kWideHalfAngle = 0.3316f;
// Near plane 0.5, far plane 160, depth 0 at the near plane and 1 at the far one.
constexpr float kDepthScale = -1.0031348f;
constexpr float kDepthOffset = -0.5015674f;

}  // namespace

HairCamera hairCamera(std::uint32_t width, std::uint32_t height, double distance) {
  HairCamera camera;
  // Distance 1 puts the eye at (0, 3.5, 50); distance 2 at (0, 2, 100).
  camera.eye = {0, static_cast<float>(5 - 1.5 * distance), static_cast<float>(50 * distance)};
  const float target[3] = {0, kLookY, 0};
  const float up[3] = {0, 1, 0};
  const Matrix4 view = lookAt(camera.eye.data(), target, up);
  const float aspect = height == 0 ? 1.0f : static_cast<float>(width) / static_cast<float>(height);
  // c is the cotangent of the half-angle; 16:9, about 1.78, takes the narrower one.
  const float c = 1.0f / std::tan(aspect < kWideAspect ? kTallHalfAngle : kWideHalfAngle);
  Matrix4 projection;
  projection.at(0, 0) = c / aspect;
  projection.at(1, 1) = c;
  // At z = -0.5: 0.5015674 - 0.5015674 = 0 over w 0.5. At z = -160: 160.5015674 - 0.5015674 = 160
  // over w 160, giving 1.
  projection.at(2, 2) = kDepthScale;
  projection.at(3, 2) = -1;
  projection.at(2, 3) = kDepthOffset;
  camera.viewProjection = projection * view;
  return camera;
}

std::array<std::uint32_t, 2> hairSceneSize(std::uint32_t width, std::uint32_t height, std::uint32_t factor) {
  // A zero factor or side still gives 1.
  return {std::max(1u, width * factor), std::max(1u, height * factor)};
}

void HairSupersample::restart(std::uint32_t asked) {
  budgetRatio = 0;
  factor = asked;
  hold = kHold;
}

HairSupersample::Change HairSupersample::step(double gpuSeconds, double pace, double tierScale,
                                              std::uint32_t asked) {
  // Does nothing until restart() has set a factor.
  if (factor == 0) return Change::none;
  // A pace of 0 or less is taken as 60 pictures a second.
  const double rate = pace > 0 ? pace : 60;
  // Moving average with weight 0.2: at 60 pictures a second and 12 ms of graphics the sample is
  // 0.72, and the first step from 0 reaches 0.144.
  budgetRatio += 0.2 * (rate * gpuSeconds - budgetRatio);
  // The average keeps moving during the hold, but nothing changes.
  if (hold >= 1) {
    --hold;
    return Change::none;
  }
  // Only when the tier's scale is already at 0.18 or below, that is, nothing else is left to give
  // up.
  if (factor > 1 && budgetRatio > 0.92 && tierScale <= 0.18) {
    factor = 1;
    hold = kHold;
    return Change::dropped;
  }
  if (factor < asked && budgetRatio < 0.2) {
    factor = asked;
    hold = kHold;
    return Change::returned;
  }
  return Change::none;
}

}  // namespace lum
