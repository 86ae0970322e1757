#version 460
// One flake a small square facing the camera, larger when near; a flake held back (it snows less) is drawn
// nowhere.
#extension GL_GOOGLE_include_directive : require
#include "snow.glsl"
struct SnowFlake {
  vec4 place;
  vec4 look;
};
layout(std430, set = 0, binding = 2) readonly buffer Flakes { SnowFlake flakes[]; };
layout(location = 0) out vec2 offset;
layout(location = 1) out float shown;
layout(location = 2) out vec3 light;

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                  vec2(1.0, 1.0), vec2(-1.0, 1.0));
  const SnowFlake flake = flakes[gl_InstanceIndex];
  offset = corners[gl_VertexIndex % 6];
  shown = flake.look.w;
  vec4 clip = snowProject(flake.place.xyz);
  const float rows = max(snow.rows[0].w, 1.0);
  const float pixels = snow.rows[5].z * rows / 720.0 * (0.6 + 0.8 * flake.look.x) * clamp(3.0 / clip.w, 0.4, 3.0);
  const float size = max(pixels, 1.2) / rows * 2.0 * clip.w;
  clip.xy += offset * vec2(size / snow.rows[0].x, size);
  gl_Position = flake.look.w > 0.0 ? clip : vec4(0.0, 0.0, -1.0, 1.0);
  light = unpackUnorm4x8(floatBitsToUint(flake.look.z)).rgb * 4.0;
}
