#version 460
// The television's picture copied into a target of its own (the trace reads its smaller levels, made after this
// copy, so that a distant screen does not shimmer), its colours brightened a little as a lit screen shows them.
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 32) uniform texture2D source;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image2D television;

void main() {
  const ivec2 at = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(at, imageSize(television)))) return;
  const vec3 c = texelFetch(source, at, 0).rgb;
  imageStore(television, at, vec4(c * 1.1, 1.0));
}
