#version 460
// The ship on the horizon, broadside to the eye, from six quads: its hull, its decks, its cargo or boats, its
// funnel, its masts (each a quad standing over the ship's whole length and height, cut to shape by the
// fragment stage) and its wake lying on the water behind it.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 0
#include "oceanShared.glsl"
layout(location = 0) out vec2 local;  // metres: along the ship from its middle towards the bow, and up
layout(location = 1) flat out uint part;
layout(location = 2) flat out vec4 hazing;  // haze colour, haze amount

void main() {
  part = uint(gl_InstanceIndex);
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  const float shipLength = ocean.shipLook.x;
  const float bow = ocean.ship.w < 1.0 ? 1.0 : -1.0;
  vec3 world;
  if (part == 5u) {
    // The wake: from the stern back over most of a length, widening.
    local = vec2(mix(-0.5, -1.4, corner.x) * shipLength, (corner.y - 0.5) * 0.12 * shipLength);
    world = vec3(ocean.ship.x + bow * local.x, 0.02, ocean.ship.z + local.y);
  } else {
    local = vec2((corner.x - 0.5) * shipLength, mix(-0.01, 0.3, corner.y) * shipLength);
    world = vec3(ocean.ship.x + bow * local.x, local.y, ocean.ship.z);
  }
  const vec3 toPoint = world - ocean.eye;
  const float distance = length(toPoint);
  hazing = vec4(hazeColour(toPoint / distance), 1.0 - exp(-distance * ocean.seaHaze * ocean.air.x * 0.6));
  gl_Position = toClip(world);
}
