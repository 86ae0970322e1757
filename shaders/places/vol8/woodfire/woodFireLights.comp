#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// Twelve lights gathered from the gas, one a group: the box is cut into 4 x 3 columns across its width and depth,
// and each column's light is summed over a quarter-size level of the gas. A light is its light-weighted centre in
// metres and its power (xyz, w), then its colour, hotter gas whiter (rgb) and the column's flame share (a).
layout(std430, set = 0, binding = 1) writeonly buffer Lights { vec4 lights[24]; };
layout(set = 0, binding = 32) uniform texture3D gasNow;

shared vec4 sums[256];
shared float heats[256];

void main() {
  const uint column = gl_WorkGroupID.x, thread = gl_LocalInvocationID.x;
  const int level = min(2, textureQueryLevels(gasNow) - 1);
  const ivec3 size = textureSize(gasNow, level);
  const ivec2 across = ivec2(column % 4u, column / 4u);
  const ivec2 low = across * ivec2(size.x, size.z) / ivec2(4, 3);
  const ivec2 high = max((across + 1) * ivec2(size.x, size.z) / ivec2(4, 3), low + 1);
  const ivec3 extent = ivec3(high.x - low.x, size.y, high.y - low.y);
  const int count = extent.x * extent.y * extent.z;
  vec4 sum = vec4(0.0);
  float heat = 0.0;
  [[dont_unroll]] for (int i = int(thread); i < count; i += 256) {
    const ivec3 at = ivec3(low.x + i % extent.x, (i / extent.x) % extent.y, low.y + i / (extent.x * extent.y));
    const vec4 cell = texelFetch(gasNow, at, level);
    const float light = gasLight(cell);
    const vec3 where = (vec3(at) + 0.5) / vec3(size);
    sum += vec4(where * light, light);
    heat += light * min(cell.x, 4.0);
  }
  sums[thread] = sum;
  heats[thread] = heat;
  barrier();
  [[dont_unroll]] for (uint half_ = 128u; half_ > 0u; half_ >>= 1) {
    if (thread < half_) {
      sums[thread] += sums[thread + half_];
      heats[thread] += heats[thread + half_];
    }
    barrier();
  }
  if (thread != 0u) return;
  const vec4 total = sums[0];
  const vec3 box = vec3(gasCells()) * gas.cell;
  const vec3 centre = total.w > 0.0 ? total.xyz / total.w : (vec3(across.x + 0.5, 0.0, across.y + 0.5) / vec3(4, 1, 3));
  const float power = total.w * float(gasCells().x * gasCells().y * gasCells().z) / float(size.x * size.y * size.z);
  const float whiteness = clamp(total.w > 0.0 ? heats[0] / total.w / 4.0 : 0.0, 0.0, 1.0);
  const vec3 origin = vec3(gas.originX, gas.originY, gas.originZ);
  lights[2u * column] = vec4(origin + centre * box, power * gas.cell * gas.cell * gas.cell);
  lights[2u * column + 1u] = vec4(mix(vec3(1.0, 0.42, 0.12), vec3(1.0, 0.8, 0.55), whiteness), whiteness);
}
