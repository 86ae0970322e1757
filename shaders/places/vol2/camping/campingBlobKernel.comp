#version 460
// The herd's soft shadows laid into the fire's light: every pixel of the backdrop sees where its ray lands and
// how much of the fire's ball the two cows hold back from there.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
#define CAMPING_SCENE_BINDING 0
#include "campingScene.glsl"
#include "campingHerd.glsl"
layout(set = 0, binding = 32) uniform texture2D difference;
layout(set = 0, binding = 33) uniform writeonly image2D lit;

void main() {
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy);
  if (at.x >= int(scene.width) || at.y >= int(scene.height)) return;
  const vec4 light = texelFetch(difference, at, 0);
  const vec3 ro = sceneEye(), rd = sceneRay(vec2(at) + 0.5);
  const Hit h = traceWorld(ro, rd, true);
  const float shade = h.kind == 0 ? 0.0 : herdShade(ro + h.t * rd, kFireLight);
  imageStore(lit, at, vec4(light.rgb * (1.0 - 0.88 * shade), light.a));
}
