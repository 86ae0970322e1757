#version 460
// The sky behind the traced picture, one texel a traced pixel: its glow, the moon and the stars along each
// pixel's ray. The view only travels, never turns, so the sky stands still and is baked once a size.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer SceneBlock { SandScene scene; };
layout(std430, set = 0, binding = 1) readonly buffer Band { uint firstRow; };
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D sky;
#include "sandriftLight.glsl"

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  if (any(greaterThanEqual(id, grid.xyz))) return;
  const ivec2 at = ivec2(id.x, firstRow + id.y);
  const vec2 size = vec2(scene.tracedWidth, scene.tracedHeight);
  if (at.x >= int(size.x) || at.y >= int(size.y)) return;
  const vec3 dir = rayThrough((vec2(at) + 0.5) / size, size.x / size.y, scene);
  imageStore(sky, at, vec4(skyRadiance(dir, scene) + moonDisc(dir, scene) + starField(dir), 1.0));
}
