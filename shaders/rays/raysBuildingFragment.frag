#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// A traced place's film while it is only being built, drawn on the processor: the developed picture stretched over
// the screen and toned as the place tones its light (float 0 of the block the exposure, 0 for none), without the
// place's own drawing over it, which costs the processor as much again as the picture.
layout(std430, set = 0, binding = 16) readonly buffer RaysBuilding { float header[4]; } raysBuilding;
layout(set = 0, binding = 96) uniform texture2D raysBuilt;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  // The nearest pixel rather than a filtered one: the picture is coarse while it is built, and filtering it would
  // cost the processor more for nothing seen.
  const ivec2 size = textureSize(raysBuilt, 0);
  const vec3 film = texelFetch(raysBuilt, clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1), 0).rgb;
  const float exposure = raysBuilding.header[0];
  if (exposure <= 0.0) {
    colour = vec4(film, 1.0);
    return;
  }
  colour = vec4(filmShoulder(film * exposure), 1.0);
}
