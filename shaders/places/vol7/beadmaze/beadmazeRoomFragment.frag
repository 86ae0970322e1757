#version 460
// The playroom behind the toy: a wall of soft stripes and dots above a warm wooden floor, with the toy's shadow
// on the floor; the room brightens a little while music is heard.
#extension GL_GOOGLE_include_directive : require
#define LUM_BEADMAZE_BINDING 16
#include "beadmazeScene.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kFloor = -0.26;
const float kWall = -3.2;

vec3 wall(vec3 p) {
  const float stripe = smoothstep(0.45, 0.55, fract(p.x * 0.9)) * 0.05;
  const vec2 cell = fract(p.xy * 2.2) - 0.5;
  const float dot = 1.0 - smoothstep(0.08, 0.1, length(cell));
  const vec3 base = mix(vec3(0.98, 0.86, 0.72), vec3(0.93, 0.75, 0.66), clamp(p.y * 0.25, 0.0, 1.0));
  return base * (1.0 - stripe) + dot * vec3(0.05, 0.08, 0.1);
}

vec3 floorBoards(vec3 p) {
  const float board = floor(p.x * 2.5);
  const float seam = smoothstep(0.0, 0.03, fract(p.x * 2.5)) * smoothstep(1.0, 0.97, fract(p.x * 2.5));
  const float grain = 0.5 + 0.5 * sin(p.z * 9.0 + sin(board * 12.9) * 6.0 + sin(p.z * 2.3 + board) * 2.0);
  const vec3 wood = mix(vec3(0.58, 0.36, 0.2), vec3(0.7, 0.47, 0.28), grain * 0.6 + 0.2 * fract(board * 0.618));
  // The toy's soft shadow, a little behind and to the right of it, away from the key light.
  const vec2 q = (p.xz - vec2(0.25, -0.2)) / vec2(2.1, 1.25);
  const float shadow = 1.0 - 0.55 * (1.0 - smoothstep(0.7, 1.15, length(q)));
  return wood * mix(0.7, 1.0, seam) * shadow;
}

void main() {
  const vec3 eye = eyePoint();
  const vec3 ray = viewRay(pictureCoordinate);
  vec3 c;
  const float toFloor = ray.y < -1e-4 ? (kFloor - eye.y) / ray.y : 1e9;
  const float toWall = ray.z < -1e-4 ? (kWall - eye.z) / ray.z : 1e9;
  if (toFloor < toWall) {
    const vec3 p = eye + ray * toFloor;
    c = floorBoards(p) * (0.75 + 0.25 * exp(-0.08 * toFloor));
  } else {
    const vec3 p = eye + ray * toWall;
    c = wall(p) * mix(0.82, 1.0, smoothstep(kFloor, 2.5, p.y));
    c *= 1.0 - 0.35 * exp(-(p.y - kFloor) * 6.0);  // the wall darkens where it meets the floor
  }
  const vec2 v = pictureCoordinate - 0.5;
  c *= (0.88 + 0.12 * hearingGlow()) * (1.0 - 0.35 * dot(v, v));
  colour = vec4(c, 1.0);
}
