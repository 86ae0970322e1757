#version 460
// The sky over the whole picture, and below the horizon the far sea beyond the sea grid's end, calm with
// distance and grey with haze, so that the grid's far edge melts into it.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 16
#include "oceanShared.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 ndc = vec2(2.0 * pictureCoordinate.x - 1.0, 1.0 - 2.0 * pictureCoordinate.y);
  const vec3 dir = normalize(ocean.forward + ocean.right * (ndc.x * ocean.tanHalfView * ocean.aspect) +
                             ocean.up * (ndc.y * ocean.tanHalfView));
  if (dir.y >= 0.0) {
    colour = vec4(withHaze(skyColour(dir), 12000.0 * (1.0 - smoothstep(0.0, 0.08, dir.y)), dir), 1.0);
    return;
  }
  const float distance = ocean.eye.y / -dir.y;
  const vec3 water = waterColour(dir, vec3(0.0, 1.0, 0.0), 0.0, 1.0);
  colour = vec4(withHaze(water, distance, dir), 1.0);
}
