#version 460
// One flag on its pole above the roof in 72 corners: twelve strips from the pole out, rippling in the wind
// with a phase of its own.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 0
#include "halftimeScene.glsl"

struct Flag {
  vec3 top;
  float phase;
  vec3 colour;
  float zero;
};
layout(std430, set = 0, binding = 1) readonly buffer Flags { Flag flags[]; } poles;

layout(location = 0) out vec3 scenePoint;
layout(location = 1) out vec3 sceneNormal;
layout(location = 2) flat out vec3 albedo;
layout(location = 3) out float along;

const vec3 kWind = vec3(0.8, 0.0, 0.6);
const float kLength = 3.0;
const float kHeight = 1.9;

vec3 clothAt(vec3 top, float s, float y, float phase) {
  const vec3 wind = normalize(kWind);
  const vec3 side = vec3(-wind.z, 0.0, wind.x);
  const float t = placeTime() * 3.4 + phase * 6.2832;
  const float ripple = sin(t - s * 5.5) * 0.35 * s / kLength + sin(t * 1.7 - s * 9.0) * 0.08;
  return top + wind * s + side * ripple * kLength * 0.35 + vec3(0.0, -y - 0.12 * s * s / kLength, 0.0);
}

void main() {
  const Flag flag = poles.flags[gl_InstanceIndex];
  const int strip = gl_VertexIndex / 6;
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  const vec2 c = corners[gl_VertexIndex % 6];
  const float s = (float(strip) + c.x) / 12.0 * kLength;
  const float y = c.y * kHeight;
  scenePoint = clothAt(flag.top, s, y, flag.phase);
  const vec3 nextAlong = clothAt(flag.top, s + 0.05, y, flag.phase) - scenePoint;
  sceneNormal = normalize(cross(nextAlong, vec3(0.0, -1.0, 0.0)));
  albedo = flag.colour;
  along = s / kLength;
  gl_Position = project(scenePoint);
}
