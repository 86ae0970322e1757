#version 460
// The view through the glass at a half or a third of the glass's cells: the tunnel as it is, the light the ice
// catches with its glitter, and the tunnel again for the show pass's blur behind the frost (its levels are made
// after this pass).
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16) in;
layout(std430, set = 0, binding = 0) readonly buffer ViewBlock { vec4 rows[5]; } view;
#include "frostGlass.glsl"
#include "frostTunnel.glsl"

layout(set = 0, binding = 32) uniform texture2D frost;
layout(set = 0, binding = 33) uniform texture2D cover;
layout(set = 0, binding = 34, rgba16f) uniform writeonly image2D seen;
layout(set = 0, binding = 35, rgba16f) uniform writeonly image2D iceLight;
layout(set = 0, binding = 36, rgba16f) uniform writeonly image2D blurSource;

void main() {
  const ivec2 pixel = ivec2(gl_GlobalInvocationID.xy);
  const ivec2 size = imageSize(seen);
  if (any(greaterThanEqual(pixel, size))) return;
  const vec2 at = (vec2(pixel) + 0.5) / vec2(size);
  const vec3 tunnel = tunnelSeen(at, 0.95 / float(size.y));
  imageStore(seen, pixel, vec4(tunnel, 1.0));
  imageStore(blurSource, pixel, vec4(tunnel, 1.0));
  // The ice scatters the light around the car, bluish where it is thin; a cell whose crystal faces the light
  // at this moment glitters.
  const ivec2 cell = pixel * textureSize(frost, 0) / size;
  const vec4 state = texelFetch(frost, cell, 0);
  const float covered = texelFetch(cover, cell, 0).r;
  const vec3 around = nearbyLight();
  const vec3 ice = vec3(0.05, 0.07, 0.1) + around * (0.05 + 0.12 * state.b) + view.rows[2].x * around * 0.08;
  const float key = unit24(cellKey(cell) ^ 0x7f4a7c15u);
  const float facing = pow(max(0.0, cos(6.0 * state.g + view.rows[2].w * 40.0 * (0.5 + key) + key * 6.2831853)), 40.0);
  const float glitter = step(0.94, key) * step(0.5, state.r) * facing * covered * (0.4 + 2.5 * view.rows[2].z) * (0.5 + view.rows[2].x);
  imageStore(iceLight, pixel, vec4(ice, glitter));
}
