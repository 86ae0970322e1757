#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The pressure's gradient taken off the velocity, which leaves it free of divergence.
layout(set = 0, binding = 32) uniform texture3D velocityIn;
layout(set = 0, binding = 33) uniform texture3D pressureIn;
layout(set = 0, binding = 34, rgba16f) uniform writeonly image3D velocityOut;
float loadPressure(ivec3 c) { return texelFetch(sampler3D(pressureIn, linearClamp), c, 0).x; }
ivec3 pressureSize() { return fireCells(); }
#include "campingFirePressure.glsl"

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const float own = loadPressure(c);
  const vec3 gradient = 0.5 * vec3(pressureAt(c + ivec3(1, 0, 0), own) - pressureAt(c - ivec3(1, 0, 0), own),
                                   pressureAt(c + ivec3(0, 1, 0), own) - pressureAt(c - ivec3(0, 1, 0), own),
                                   pressureAt(c + ivec3(0, 0, 1), own) - pressureAt(c - ivec3(0, 0, 1), own));
  vec3 v = texelFetch(sampler3D(velocityIn, linearClamp), c, 0).xyz - gradient;
  if (c.y == 0) v.y = max(v.y, 0.0);
  imageStore(velocityOut, c, vec4(v, 0.0));
}
