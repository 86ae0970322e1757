#pragma once
// How the cinema of cousins is seen each frame: the eye behind the audience looking at the screen, the size the
// room is drawn at, and the supersampling that is given up only when the machine has no other way to keep up.
#include <array>
#include <cstdint>

#include "places/common/Camera.h"

namespace lum {

struct HairCamera {
  std::array<float, 3> eye{};
  Matrix4 viewProjection;
};

// The eye at (0, 5 - 1.5 d, 50 d) looking at (0, 5, 0), d the distance scale; a narrower view on wide pictures.
HairCamera hairCamera(std::uint32_t width, std::uint32_t height, double distance);

// The scene's drawing size: the drawable times the factor, each side at least 1.
std::array<std::uint32_t, 2> hairSceneSize(std::uint32_t width, std::uint32_t height, std::uint32_t factor);

// The supersample factor's controller, from the smoothed share of the frame budget the graphics take.
struct HairSupersample {
  static constexpr std::int32_t kHold = 120;

  std::uint32_t factor = 0;  // 0 before the first frame
  std::int32_t hold = 0;
  double budgetRatio = 0;

  enum class Change { none, dropped, returned };

  // The drawable changed size: measuring starts again at the asked factor.
  void restart(std::uint32_t asked);
  // One frame: `gpuSeconds` the last frame's graphics time, `pace` pictures a second, `tierScale` the tier's
  // quality scale. Only while the factor is not fixed by the environment.
  Change step(double gpuSeconds, double pace, double tierScale, std::uint32_t asked);
};

}  // namespace lum
