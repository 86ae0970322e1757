#version 460
#extension GL_GOOGLE_include_directive : require
// The whole view traced each frame: the night outside and the compartment around the window.
#include "trainNight.glsl"
#include "trainCompartment.glsl"

layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 p = windowPoint(pictureCoordinate);
  const vec4 room = compartment(p);
  colour = vec4(nightOutside(p) * (1.0 - room.a) + room.rgb, 1.0);
}
