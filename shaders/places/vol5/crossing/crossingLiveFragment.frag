#version 460
// The crossing worked out in full every frame: the street from scratch, and the walkers found by looking
// through the ground cells around each pixel's point rather than through the screen tiles' lists.
#extension GL_GOOGLE_include_directive : require
#include "crossingScene.glsl"
#include "crossingFrame.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// Each walker of the cells around a ground point, in turn: shadows (`shadows` true) or figures.
void nearby(vec2 around, vec2 at, vec3 ray, vec3 light, bool shadows, inout float shade, inout Figure seen) {
  const ivec2 centre = ivec2(floor(around + 9.0));
  for (int row = centre.y - 3; row <= centre.y + 3; ++row) {
    for (int column = centre.x - 2; column <= centre.x + 2; ++column) {
      if (row < 0 || row >= 19 || column < 0 || column >= 52) continue;
      const uint word = crossing.cells[row * 52 + column];
      for (int slot = 0; slot < 4; ++slot) {
        const uint index = (word >> (7 * slot)) & 127u;
        if (index >= 100u) break;
        if (shadows) {
          shade = max(shade, shadowOf(int(index), at));
        } else {
          meetWalker(int(index), ray, light, seen);
        }
      }
    }
  }
}

void main() {
  const float clock = crossing.view.z;
  const vec3 ray = viewRay(pictureCoordinate);
  const vec2 at = onLevel(ray, 0.0).xy;
  const Street s = street(at);
  vec3 floorColour = wetGround(s, at, clock);
  float shade = 0.0;
  Figure seen = Figure(vec4(0.0), 1e9);
  nearby(at, at, ray, s.light, true, shade, seen);
  floorColour *= 1.0 - 0.75 * shade;
  nearby(onLevel(ray, 1.5).xy, at, ray, s.light, false, shade, seen);
  colour = vec4(finish(floorColour, seen, pictureCoordinate, s.light, clock), 1.0);
}
