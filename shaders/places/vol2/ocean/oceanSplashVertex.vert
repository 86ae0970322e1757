#version 460
// One splash a quad standing on the water and facing the eye: as wide as the splash throws its spray and as tall
// as the spray rises, with the haze its distance puts over it.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 1
#include "oceanShared.glsl"
struct OceanSplash {
  float x, age, z, size, kind, zero0, zero1, zero2;
};
layout(std430, set = 0, binding = 0) readonly buffer Splashes { OceanSplash splashes[]; } rings;
layout(location = 0) out vec2 across;  // -1 to 1 across the quad, 0 to 1 up it
layout(location = 1) flat out vec4 splash;  // age, size, kind, haze
layout(location = 2) flat out vec3 haze;

void main() {
  const OceanSplash s = rings.splashes[gl_InstanceIndex];
  const vec2 corners[6] = vec2[6](vec2(-1, -0.15), vec2(1, -0.15), vec2(1, 1), vec2(-1, -0.15), vec2(1, 1),
                                  vec2(-1, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  const vec3 base = vec3(s.x, swell(vec2(s.x, s.z), ocean.time, 1.0).x, s.z);
  const vec3 toBase = base - ocean.eye;
  const vec3 side = normalize(vec3(toBase.z, 0.0, -toBase.x));
  const float width = 0.9 * s.size * (1.0 + 0.8 * s.age);
  const float height = (s.kind > 0.5 ? 1.3 : 0.9) * s.size;
  const vec3 world = base + side * (corner.x * width) + vec3(0.0, corner.y * height, 0.0);
  across = corner;
  const float distance = length(toBase);
  splash = vec4(s.age, s.size, s.kind, 1.0 - exp(-distance * ocean.seaHaze * ocean.air.x * 0.6));
  haze = hazeColour(toBase / distance);
  gl_Position = toClip(world);
}
