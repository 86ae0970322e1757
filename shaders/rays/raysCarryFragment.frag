#version 460
#extension GL_EXT_samplerless_texture_functions : require
// A film carried to a new size, all four channels filtered between the old film's four nearest texels. Header
// float 0 is the new aspect over the old: the height keeps its view and the width widens or narrows about the
// middle. With 1.0 and the same size (settling into half floats) every texel is copied as it is.
layout(std430, set = 0, binding = 16) readonly buffer RaysCarry { float header[32]; } raysCarry;
layout(set = 0, binding = 96) uniform texture2D raysOldFilm;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
vec4 texel(ivec2 at, ivec2 size) { return texelFetch(raysOldFilm, clamp(at, ivec2(0), size - 1), 0); }
void main() {
  const ivec2 size = textureSize(raysOldFilm, 0);
  const float scale = raysCarry.header[0];
  const vec2 at = vec2((pictureCoordinate.x - 0.5) * scale + 0.5, pictureCoordinate.y) * vec2(size) - 0.5;
  const ivec2 low = ivec2(floor(at));
  const vec2 f = at - vec2(low);
  const vec4 top = mix(texel(low, size), texel(low + ivec2(1, 0), size), f.x);
  const vec4 bottom = mix(texel(low + ivec2(0, 1), size), texel(low + ivec2(1, 1), size), f.x);
  colour = mix(top, bottom, f.y);
}
