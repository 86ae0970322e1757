#version 460
// One corner of a stroke's quad, from portrait pixels (y down, as the fragment stage's pixel places count) to
// clip space (y up); the stroke itself goes on unchanged to the fragment stage, which rounds it.
#extension GL_GOOGLE_include_directive : require
#include "dancerStroke.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Frame { float words[552]; } frame;
layout(std430, set = 0, binding = 1) readonly buffer Strokes { DancerVertex vertices[]; } strokes;
layout(location = 0) flat out vec4 ends;
layout(location = 1) flat out vec2 radii;
layout(location = 2) flat out vec4 tint;

void main() {
  const DancerVertex corner = strokes.vertices[gl_VertexIndex];
  const vec2 size = max(vec2(frame.words[4], frame.words[5]), vec2(1.0));
  const vec2 place = corner.corner / size * 2.0 - 1.0;
  gl_Position = vec4(place.x, -place.y, 0.0, 1.0);
  ends = vec4(corner.start, corner.end);
  radii = corner.radii;
  tint = corner.colour;
}
