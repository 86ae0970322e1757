#version 460
// The cave's rock, baked once for each picture size: a limestone wall of bulges, cracks and grain, stained with
// ochre and soot and streaked where water ran, over a floor of trodden earth. Wall 0 takes the colour and how
// open the rock is to light, wall 1 the surface's facing and its height.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(std430, set = 0, binding = 16) readonly buffer Bake { vec4 size; } bake;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 wall0;
layout(location = 1) out vec4 wall1;
#include "cave.glsl"

void main() {
  const float aspect = bake.size.x / max(bake.size.y, 1.0);
  const vec2 p = pictureWall(pictureCoordinate, aspect);
  const float e = 2.0 * kHalfHeight / max(bake.size.y, 1.0);
  const float h = rockHeight(p * 1.6);
  const float hx = rockHeight((p + vec2(e, 0.0)) * 1.6), hy = rockHeight((p + vec2(0.0, e)) * 1.6);
  const float floorMix = smoothstep(0.62, 0.38, p.y + 0.08 * cellNoise(p * 3.0));
  const float relief = mix(0.55, 0.2, floorMix);
  const vec3 normal = normalize(vec3(-(hx - h) / e * relief * 0.1, -(hy - h) / e * relief * 0.1, 1.0));

  const float broad = cellNoise(p * 0.7 + 3.0);
  vec3 stone = mix(vec3(0.62, 0.49, 0.36), vec3(0.78, 0.66, 0.5), broad);
  const float ochre = smoothstep(0.55, 0.8, cellNoise(p * 1.1 + 17.0));
  stone = mix(stone, vec3(0.66, 0.33, 0.16), 0.55 * ochre);
  const float streak = smoothstep(0.6, 0.9, cellNoise(vec2(p.x * 9.0, p.y * 0.35) + 5.0));
  stone *= 1.0 - 0.22 * streak * smoothstep(0.5, 2.5, p.y);
  const float soot = smoothstep(2.4, 3.9, p.y) * (0.5 + 0.5 * cellNoise(p * 2.0 + 9.0));
  stone *= 1.0 - 0.55 * soot;
  stone *= 0.85 + 0.3 * cellNoise(p * 40.0);
  const vec3 earth = vec3(0.3, 0.21, 0.14) * (0.8 + 0.4 * cellNoise(p * 25.0));
  const vec3 colour = mix(stone, earth, floorMix);
  const float open = clamp(0.55 + 1.6 * (h - 0.45), 0.25, 1.0);
  wall0 = vec4(colour, open);
  wall1 = vec4(normal, h);
}
