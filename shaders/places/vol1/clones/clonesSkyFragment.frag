#version 460
// The black the field stands in: no floor and no stars, only the faintest cold haze at the horizon so that the
// eye reads a distance, and a glow where the spotlight's beam hangs in the air.
#extension GL_GOOGLE_include_directive : require
#define CLONES_BLOCK_BINDING 16
#include "clonesShared.glsl"
layout(location = 0) in vec2 screen;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 forward = normalize(clonesLook());
  const vec3 right = normalize(cross(forward, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(right, forward);
  const float tanAcross = 0.57735027;  // half of the sixty degrees across
  const vec3 ray = normalize(forward + screen.x * tanAcross * right + screen.y * tanAcross / clonesAspect() * up);
  const float horizon = exp(-abs(ray.y) * 14.0) * 0.018;
  const vec3 beam = normalize(clonesSpotAt() - clonesSpotFrom());
  const float haze = pow(max(dot(ray, beam), 0.0), 60.0) * 0.012;
  colour = vec4(vec3(horizon * 0.8, horizon * 0.9, horizon) + haze, 1.0);
}
