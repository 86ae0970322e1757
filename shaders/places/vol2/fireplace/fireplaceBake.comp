#version 460
// One more sample of the light arriving at every texel of the light map: the ceiling panels and the lamp
// directly, and their light once bounced off the room, found by one cosine-weighted ray. The running sum is kept
// in full floats; the baked picture is its mean. The fire's own light changes with the music and is added by
// the trace, not baked.
#extension GL_EXT_ray_query : require
#extension GL_EXT_buffer_reference : require
#extension GL_EXT_shader_explicit_arithmetic_types_int64 : require
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "fireplaceShared.glsl"
#include "fireplaceScene.glsl"
struct Surface {
  vec4 origin;
  vec4 u;
  vec4 v;
  vec4 normal;
  vec4 atlas;
};
layout(std430, set = 0, binding = 4) readonly buffer Surfaces { Surface surfaces[]; } list;
layout(set = 0, binding = 32, rgba32f) uniform image2D bakeSum;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image2D baked;

vec3 cosineDirection(vec3 n, vec2 r) {
  const vec3 side = normalize(abs(n.x) > 0.5 ? cross(n, vec3(0.0, 1.0, 0.0)) : cross(n, vec3(1.0, 0.0, 0.0)));
  const vec3 other = cross(n, side);
  const float radius = sqrt(r.x), angle = 2.0 * kPi * r.y;
  return normalize(side * radius * cos(angle) + other * radius * sin(angle) + n * sqrt(max(1.0 - r.x, 0.0)));
}

void main() {
  const Surface surface = list.surfaces[gl_GlobalInvocationID.z];
  const ivec2 corner = ivec2(round(surface.atlas.xy * 1024.0));
  const ivec2 size = ivec2(round(surface.atlas.zw * 1024.0));
  const ivec2 local = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(local, size))) return;
  const uint samples = uint(fp.jitterSample.z);
  uint state = hashOf(uint(corner.x + local.x) * 1031u + uint(corner.y + local.y) * 7919u + samples * 92821u);
  // The outermost texels' centres lie on the rectangle's edges; the sample moves within its texel.
  const vec2 within = clamp((vec2(local) + vec2(nextRandom(state), nextRandom(state)) - 0.5) / vec2(max(size - 1, 1)),
                            0.0, 1.0);
  const vec3 n = surface.normal.xyz;
  const vec3 p = surface.origin.xyz + within.x * surface.u.xyz + within.y * surface.v.xyz + n * 1e-3;
  vec3 light = lampLight(p, n, state);
  if (termOn(8u)) {
    const vec3 direction = cosineDirection(n, vec2(nextRandom(state), nextRandom(state)));
    const Hit bounce = traceRoom(p, direction, 30.0);
    if (bounce.met && !isMetal(bounce.material)) {
      light += albedoOf(bounce.material, bounce.place) * lampLight(bounce.place + bounce.normal * 2e-3, bounce.normal, state);
    }
  }
  const ivec2 texel = corner + local;
  const vec4 sum = (samples == 0u ? vec4(0.0) : imageLoad(bakeSum, texel)) + vec4(light, 1.0);
  imageStore(bakeSum, texel, sum);
  imageStore(baked, texel, vec4(sum.rgb / sum.w, 1.0));
}
