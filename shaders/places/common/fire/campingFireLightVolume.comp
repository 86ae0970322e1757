#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The light the fire sends out, on the coarse grid, from the scalar fields' half-size level.
layout(set = 0, binding = 32) uniform texture3D scalars;
layout(set = 0, binding = 33, r16f) uniform writeonly image3D light;
layout(set = 0, binding = 164) uniform sampler levelsClamp;

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const vec3 at = (vec3(c) + 0.5) / vec3(fireCells());
  imageStore(light, c, vec4(emitted(textureLod(sampler3D(scalars, levelsClamp), at, 1.0))));
}
