#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The traced frame stretched to full size: each full-size pixel filters the traced colour between its four
// nearest traced texels, at the jitter the frame was traced with, and blends it into the previous full-size
// picture by the block's weight (1 on a fresh start). The two-channel picture's second channel, and the mask
// where the frame has one, say how new a traced pixel is: 1 takes the traced colour alone.
//   block: 0, 1 full pixel to traced texture coordinate; 2, 3 jitter; 4, 5 last traced texel centre; 6, 7 one
//   texel; 8, 9 full size; 10, 11 traced size; 12 weight of the new picture; 13 1 with a mask.
layout(local_size_x = 32, local_size_y = 1, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) readonly buffer Stretch { float v[14]; } stretch;
layout(set = 0, binding = 32) uniform texture2D tracedColour;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image2D stretched;
layout(set = 0, binding = 34) uniform texture2D tracedPair;
layout(set = 0, binding = 35) uniform texture2D previous;
layout(set = 0, binding = 36) uniform texture2D tracedMask;

vec4 filtered(texture2D picture, vec2 at) {
  const ivec2 last = ivec2(stretch.v[10], stretch.v[11]) - 1;
  const ivec2 low = ivec2(floor(at));
  const vec2 f = at - vec2(low);
  const vec4 top = mix(texelFetch(picture, clamp(low, ivec2(0), last), 0),
                       texelFetch(picture, clamp(low + ivec2(1, 0), ivec2(0), last), 0), f.x);
  const vec4 bottom = mix(texelFetch(picture, clamp(low + ivec2(0, 1), ivec2(0), last), 0),
                          texelFetch(picture, clamp(low + ivec2(1, 1), ivec2(0), last), 0), f.x);
  return mix(top, bottom, f.y);
}

void main() {
  const uvec2 at = gl_GlobalInvocationID.xy;
  if (at.x >= uint(stretch.v[8]) || at.y >= uint(stretch.v[9])) return;
  const vec2 texel = vec2(stretch.v[6], stretch.v[7]);
  vec2 coordinate = (vec2(at) + 0.5) * vec2(stretch.v[0], stretch.v[1]) + vec2(stretch.v[2], stretch.v[3]);
  coordinate = clamp(coordinate, 0.5 * texel, vec2(stretch.v[4], stretch.v[5]));
  const vec2 tracedAt = coordinate / texel - 0.5;
  const vec4 traced = filtered(tracedColour, tracedAt);
  float weight = stretch.v[12];
  weight = max(weight, clamp(filtered(tracedPair, tracedAt).y, 0.0, 1.0));
  if (stretch.v[13] > 0.5) weight = max(weight, clamp(filtered(tracedMask, tracedAt).r, 0.0, 1.0));
  const vec4 before = texelFetch(previous, ivec2(at), 0);
  imageStore(stretched, ivec2(at), weight >= 1.0 ? traced : mix(before, traced, weight));
}
