#version 460
// What the wet sand and the sea reflect: the sky over every bearing, from the zenith (top row) down to the
// horizon (bottom row), with the moon and its halo but no single stars. Its smaller levels serve rougher
// surfaces.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer SceneBlock { SandScene scene; };
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D reflection;
#include "sandriftLight.glsl"

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  const ivec2 size = imageSize(reflection);
  if (any(greaterThanEqual(id, grid.xyz)) || any(greaterThanEqual(id.xy, uvec2(size)))) return;
  const vec2 uv = (vec2(id.xy) + 0.5) / vec2(size);
  const float azimuth = uv.x * kTau, elevation = (1.0 - uv.y) * 0.5 * 3.1415927;
  const vec3 dir = vec3(cos(azimuth) * cos(elevation), sin(elevation), sin(azimuth) * cos(elevation));
  vec3 light = skyRadiance(dir, scene) + vec3(0.004, 0.005, 0.008);
  light += vec3(2.2, 2.1, 1.9) * pow(max(dot(dir, moonDirection(scene)), 0.0), 1800.0);
  imageStore(reflection, ivec2(id.xy), vec4(light, 1.0));
}
