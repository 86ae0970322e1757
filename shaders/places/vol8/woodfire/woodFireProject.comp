#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The pressure's gradient across each cell's lower faces taken off their flow, which leaves the velocity free of
// divergence; the faces on the walls carry nothing.
layout(set = 0, binding = 32) uniform texture3D velocityIn;
layout(set = 0, binding = 33) uniform texture3D pressureIn;
layout(set = 0, binding = 34, rgba16f) uniform writeonly image3D velocityOut;
float loadPressure(ivec3 c) { return texelFetch(pressureIn, c, 0).x; }
#include "woodFirePressure.glsl"

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const float own = loadPressure(c);
  const vec3 gradient = own - vec3(pressureAt(c - ivec3(1, 0, 0), own), pressureAt(c - ivec3(0, 1, 0), own),
                                   pressureAt(c - ivec3(0, 0, 1), own));
  vec3 v = texelFetch(velocityIn, c, 0).xyz - gradient;
  v = mix(v, vec3(0.0), equal(c, ivec3(0)));
  imageStore(velocityOut, c, vec4(v, 0.0));
}
