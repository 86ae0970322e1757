#version 460
#extension GL_GOOGLE_include_directive : require
// An eye's guides for its bake's smoothing, drawn from the hall's meshes: the facing guide holds the surface's
// normal and how far it lies (4 ln(1 + metres)), the paint guide its colour and its material (over 27).
#define DEPARTURE_RECORD_BINDING 16
#define DEPARTURE_DRAW_BINDING 18
#include "departureDrawnMeets.glsl"

layout(location = 0) in vec3 hallPoint;
layout(location = 1) in vec3 hallNormal;
layout(location = 0) out vec4 guide;

void main() {
  const vec3 away = hallPoint - departureMapsEye();
  if (mapsDraw.guide < 0.5) {
    guide = vec4(departureFacing(hallNormal, away), log(1.0 + length(away)) * 4.0);
  } else {
    guide = vec4(hallLook(mapsDraw.material, hallPoint).albedo, float(mapsDraw.material) / 27.0);
  }
}
