#version 460
#extension GL_EXT_control_flow_attributes : require
// The stored compartment drawn down to the window: the window's middle strip of the picture, each pixel the mean
// of taps by taps samples over its footprint, so a large picture does not shimmer when made small.
layout(std430, set = 0, binding = 16) readonly buffer TrainBlock { float v[60]; } train;
layout(set = 0, binding = 96) uniform texture2D stored;
layout(set = 0, binding = 160) uniform sampler storedLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const float scale = train.v[8];
  const float offset = train.v[9];
  const int taps = int(train.v[10]);
  const vec2 at = vec2(offset + pictureCoordinate.x * scale, pictureCoordinate.y);
  const vec2 footprint = fwidth(pictureCoordinate) * vec2(scale, 1.0);
  vec4 sum = vec4(0.0);
  [[dont_unroll]] for (int j = 0; j < taps; ++j) {
    [[dont_unroll]] for (int i = 0; i < taps; ++i) {
      const vec2 tap = (vec2(i, j) + 0.5) / float(taps) - 0.5;
      sum += texture(sampler2D(stored, storedLinear), at + tap * footprint);
    }
  }
  colour = sum / float(taps * taps);
}
