// The cave's scene units and its rock. The wall is seen square on: x runs from -1.95 * aspect at the left edge
// to 1.95 * aspect at the right, y from 0 at the bottom to 3.9 at the top. The floor is the bottom strip of the
// picture; the painted horses stand on a ground line a little above it.
const float kHalfHeight = 1.95;
const float kHorseGround = 0.62;

// Picture coordinates ((0, 0) top left) of a point of the wall.
vec2 wallPicture(vec2 wall, float aspect) {
  return vec2(0.5 + wall.x / (2.0 * kHalfHeight * aspect), 1.0 - wall.y / (2.0 * kHalfHeight));
}

// Clip space (y up) of a point of the wall.
vec4 wallClip(vec2 wall, float aspect) {
  return vec4(wall.x / (kHalfHeight * aspect), wall.y / kHalfHeight - 1.0, 0.0, 1.0);
}

// A point of the wall from its picture coordinates.
vec2 pictureWall(vec2 picture, float aspect) {
  return vec2((picture.x - 0.5) * 2.0 * kHalfHeight * aspect, (1.0 - picture.y) * 2.0 * kHalfHeight);
}

// The floor's footprints: (x, depth) where depth 2.2 lies against the wall's foot and 3.0 at the picture's edge.
vec2 floorWall(vec2 print) {
  const float near = clamp((print.y - 2.2) / 0.8, 0.0, 1.0);
  return vec2(print.x * (1.0 + 0.35 * near), 0.5 - 0.42 * near);
}

#include "cellNoise.glsl"

// The rock's relief: broad bulges, cracks and grain, about 0 to 1.
float rockHeight(vec2 p) {
  float height = 0.0, amplitude = 0.55, frequency = 0.9;
  [[dont_unroll]] for (int octave = 0; octave < 6; ++octave) {
    height += amplitude * cellNoise(p * frequency + float(octave) * 7.31);
    amplitude *= 0.5;
    frequency *= 2.03;
  }
  const float crack = abs(cellNoise(p * vec2(1.3, 3.1) + 11.0) - 0.5);
  return height - 0.06 * (1.0 - smoothstep(0.0, 0.012, crack));
}

// Where the fire burns: on the floor in front of the wall's middle, swaying a little with the flicker.
vec3 fireAt(vec4 light) { return vec3(0.18 * (light.z - light.y), 0.78, 0.9); }

// The light on a point of the wall: the fire's warm light, falling off with distance and turned by the rock's
// facing, the traced light of the simulated flames, and a cold faint light from the cave's mouth.
vec3 caveLight(vec2 wall, vec4 facing, vec4 light, vec4 colour, vec4 glow, vec3 traced) {
  const vec3 toFire = fireAt(light) - vec3(wall, 0.15 * facing.w);
  const float lambert = 0.12 + 0.88 * max(dot(normalize(facing.xyz), normalize(toFire)), 0.0);
  const float falloff = 1.0 / (1.0 + 0.55 * dot(toFire, toFire));
  const vec3 warm = colour.rgb * light.w * 0.16 * (0.85 + 0.15 * light.x) * lambert * falloff;
  const vec3 flames = traced * glow.y * lambert;
  const vec3 cold = vec3(0.010, 0.013, 0.022) + colour.rgb * glow.x * 0.02;
  return warm + flames + cold;
}

vec3 caveToneMap(vec3 radiance, float exposure) { return vec3(1.0) - exp(-radiance * exposure); }
