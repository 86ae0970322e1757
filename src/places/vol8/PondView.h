#pragma once
// The skating pond's fixed camera: an eye 1.85 m above the point (0, 0) of the ice, looking along +z and tilted
// down by the angle whose sine is 0.055822. Everything of the pond that is placed on the picture (the figures'
// boxes, the ice layer's rectangles, the string lights) goes through these few lines, as the shaders do.
#include <algorithm>
#include <cmath>

namespace lum::pond {

constexpr float kTiltSin = 0.055822f;
constexpr float kTiltCos = 0.998441f;
constexpr float kEyeHeight = 1.85f;

// The view's half height at unit depth: atan 0.27 down to an aspect of 1.5, wider below so the pond stays whole.
inline float halfHeight(float aspect) { return 0.27f / std::min(1.0f, std::max(0.1f, aspect) / 1.5f); }

inline float depthOf(float y, float z) { return kTiltCos * z - kTiltSin * (y - kEyeHeight); }

struct ViewPoint {
  float depth = 0, u = 0, v = 0;
};

inline ViewPoint seen(float x, float y, float z) {
  const float d = depthOf(y, z);
  return {d, -x / d, (kTiltSin * z + kTiltCos * (y - kEyeHeight)) / d};
}

// The ice's kept layer: 3072 by 1536 pixels over u -0.66..0.66 and v 0.045 down to -0.42, row 0 at the top.
constexpr int kLayerWidth = 3072;
constexpr int kLayerHeight = 1536;
constexpr float kLayerHalfU = 0.66f;
constexpr float kLayerTopV = 0.045f;
constexpr float kLayerSpanV = 0.465f;

}  // namespace lum::pond
