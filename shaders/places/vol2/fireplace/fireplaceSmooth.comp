#version 460
// The baked light map smoothed once, within each surface's own rectangle (so that no light bleeds from a
// neighbour in the atlas): a 5 by 5 tent around each texel.
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
struct Surface {
  vec4 origin;
  vec4 u;
  vec4 v;
  vec4 normal;
  vec4 atlas;
};
layout(std430, set = 0, binding = 0) readonly buffer Surfaces { Surface surfaces[]; } list;
layout(set = 0, binding = 32) uniform texture2D baked;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image2D smoothed;

void main() {
  const Surface surface = list.surfaces[gl_GlobalInvocationID.z];
  const ivec2 corner = ivec2(round(surface.atlas.xy * 1024.0));
  const ivec2 size = ivec2(round(surface.atlas.zw * 1024.0));
  const ivec2 local = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(local, size))) return;
  vec4 sum = vec4(0.0);
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      const ivec2 at = clamp(local + ivec2(x, y), ivec2(0), size - 1);
      const float weight = float(3 - abs(x)) * float(3 - abs(y));
      sum += vec4(texelFetch(baked, corner + at, 0).rgb, 1.0) * weight;
    }
  }
  imageStore(smoothed, corner + local, vec4(sum.rgb / sum.w, 1.0));
}
