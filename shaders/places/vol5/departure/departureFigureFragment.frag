#version 460
#extension GL_GOOGLE_include_directive : require
// A figure's or the pigeon's surface as the eye sees it, opaque, so that its picture holds colours already
// multiplied by their coverage once the samples are resolved. The hall's depth laid down first hides it.
#define DEPARTURE_FIGURE_LIVE_BINDING 19
#include "departureFigureRecords.glsl"
#include "departureFigureSpace.glsl"
layout(std430, set = 0, binding = 16) readonly buffer Frame { DepartureFrameEye shown; } frame;
layout(std430, set = 0, binding = 18) readonly buffer Draw { DepartureFigureDraw part; } draw;

layout(location = 0) in vec3 hallPoint;
layout(location = 1) in vec3 hallNormal;
layout(location = 0) out vec4 colour;

void main() {
  colour = vec4(departureFigureSeen(draw.part, hallPoint, hallNormal, frame.shown.eye.xyz), 1.0);
}
