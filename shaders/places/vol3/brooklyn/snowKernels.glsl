// The bindings of Brooklyn's four kernels: the flakes, the snow field the ground draws, the count of flakes
// landed on each cell this frame (the third field), the block, and the field as it stood before the slump (the
// second field).
#define SNOW_BLOCK_BINDING 3
#include "snow.glsl"

// A flake: where it is and its flutter's phase; its size (0 to 1), its own speed, the light it catches (four
// bytes) and whether it is falling (1) or held back while it snows less.
struct SnowFlake {
  vec4 place;
  vec4 look;
};
layout(std430, set = 0, binding = 0) buffer Flakes { SnowFlake flakes[]; };
layout(std430, set = 0, binding = 1) buffer Field { float heights[]; };
layout(std430, set = 0, binding = 2) buffer Landed { uint landed[]; };
layout(std430, set = 0, binding = 4) buffer Before { float before[]; };

const uint kFlakeCount = 60000u;
const uint kCells = kSide * kSide;

// A new flake somewhere over the part of the street the camera sees, at a random height below `top`.
vec4 bornPlace(uint i, uint salt, float top) {
  const float z = mix(0.2, kFront, unit24(i * 5u + salt));
  const float halfWide = 1.1 + (z + 1.6) * 0.47 * 1.9;
  const float x = (unit24(i * 5u + salt + 1u) * 2.0 - 1.0) * min(halfWide, snow.rows[7].x);
  return vec4(x, top * unit24(i * 5u + salt + 2u), z, 6.2831853 * unit24(i * 5u + salt + 3u));
}

// The cell under a street point, or kCells when it lies off the field.
uint cellAt(vec2 xz) {
  const vec2 at = (xz - fieldOrigin()) / fieldStep() + 0.5;
  if (any(lessThan(at, vec2(0.0))) || any(greaterThanEqual(at, vec2(float(kSide))))) return kCells;
  return uint(at.y) * kSide + uint(at.x);
}
